#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class AdsServer;
class QTcpSocket;
class QTimer;

// One ADS client connection: reassembles AMS/TCP frames, answers each request the way a TC3
// PLC runtime does, and owns the symbol handles created on it (they die with the connection).
class AdsSession : public QObject
{
    Q_OBJECT
public:
    AdsSession(AdsServer *server, QTcpSocket *socket);
    ~AdsSession() override;

    int handleCount() const { return m_handles.size(); }

signals:
    void closed();

private:
    struct Request {
        QByteArray target;
        quint16 targetPort = 0;
        QByteArray source;
        quint16 sourcePort = 0;
        quint16 command = 0;
        quint32 invokeId = 0;
        QByteArray data;
    };
    struct Reply {
        quint32 amsError = 0;
        quint32 result = 0;
        QByteArray data;     // the part behind result (and the length field, where it has one)
        QString logLine;
    };
    struct Chunk {
        QByteArray bytes;
        bool split = false;
    };

    void readFrames();
    bool takeFrame();
    void serve(const Request &request);
    Reply dispatch(const Request &request);
    Reply read(quint32 group, quint32 offset, quint32 length);
    Reply write(quint32 group, quint32 offset, const QByteArray &data);
    Reply readWrite(quint32 group, quint32 offset, quint32 readLength, const QByteArray &data);
    Reply lookup(const QByteArray &nameBytes, quint32 readLength);
    Reply readByName(const QByteArray &nameBytes, quint32 readLength);
    Reply release(const QByteArray &data);
    QByteArray encode(const Request &request, const Reply &reply, quint32 adsLengthExtra) const;
    void send(const Request &request, const Reply &reply);
    void queue(const QByteArray &bytes, bool split);
    void drain();
    void close();

    AdsServer *m_server;
    QTcpSocket *m_socket;
    QTimer *m_splitTimer;
    QByteArray m_buffer;
    QHash<quint32, int> m_handles; // handle -> symbol index
    QList<Chunk> m_out;
    bool m_closing = false;
};
