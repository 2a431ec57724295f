#pragma once

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

#include "controller/amsaddress.h"

class AdsClient;

// The station's only door to the controller: symbol handles by name (cached), values by
// handle, and the set of symbols whose access failed. Everything but the two operations on
// the failed-symbol set runs in the controller thread.
class AdsConnection : public QObject
{
    Q_OBJECT
public:
    explicit AdsConnection(QObject *parent = nullptr);
    ~AdsConnection() override;

    // netId holds the controller's NetId from its last byte to its first: for a.b.c.d the
    // controller passes 1, 1, d, c, b, a.
    bool open(const QVector<quint8> &netId);
    void close();
    bool isConnected() const;

    bool getHandle(const QString &name, quint32 &handle);
    bool read(const QString &name, void *buffer, quint32 length);
    bool readString(const QString &name, QString &value);
    bool write(const QString &name, const void *buffer, quint32 length);
    bool writeString(const QString &name, const QString &value);
    void releaseHandles();

    QStringList failedNames() const;
    void clearFailedNames();
    QString netIdString() const;
    // Adds a symbol to the failed-symbol set (for accesses that could not even be tried).
    void recordFailedName(const QString &name);

    // Bounds every request and connect attempt (defaults: AdsClient's).
    void setTimeouts(int requestMilliseconds, int connectMilliseconds);

private:
    bool transferFailed(const QString &name);

    AmsAddress m_address;
    bool m_connected = false;
    QMap<QString, quint32> m_handles;
    QSet<QString> m_failed;
    mutable QMutex m_failedMutex;
    std::unique_ptr<AdsClient> m_client;
};
