#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QTcpSocket;

// A deliberately bare ADS client for testing the simulator: frames are built by hand and
// replies are returned as they came off the wire, so a test sees every header field.
class RawAdsClient
{
public:
    struct Reply {
        bool received = false;
        QByteArray target;
        quint16 targetPort = 0;
        QByteArray source;
        quint16 sourcePort = 0;
        quint16 command = 0;
        quint16 flags = 0;
        quint32 amsLength = 0;   // the AMS/TCP length field
        quint32 dataLength = 0;  // the AMS header's data length field
        quint32 amsError = 0;
        quint32 invokeId = 0;
        QByteArray data;         // the ADS payload
        quint32 result() const;  // leading u32 of the payload, or ~0u when absent
        QByteArray value() const; // Read/ReadWrite: the bytes behind result and length
        quint32 lengthField() const;
    };

    static constexpr quint16 SourcePort = 32905;

    RawAdsClient();
    ~RawAdsClient();

    bool connectTo(const QString &address);
    bool isConnected() const;
    void close();
    // True once the server has closed the connection (waits up to timeoutMs).
    bool waitForClose(int timeoutMs);

    QByteArray serverNetId() const { return m_serverNetId; }
    static QByteArray netId(const QString &dotted);
    static QByteArray u32(quint32 v);
    static QByteArray u16(quint16 v);

    QByteArray frame(quint16 command, const QByteArray &data, quint32 invokeId) const;
    QByteArray frameTo(const QByteArray &target, quint16 targetPort, quint16 command,
                       const QByteArray &data, quint32 invokeId) const;
    void sendRaw(const QByteArray &bytes);
    Reply receive(int timeoutMs);
    Reply request(quint16 command, const QByteArray &data);

    Reply lookup(const QByteArray &name, quint32 readLength = 4);
    quint32 handleOf(const QString &name); // 0 when the lookup fails
    Reply read(quint32 handle, quint32 length);
    Reply write(quint32 handle, const QByteArray &value);
    Reply release(quint32 handle);

    QByteArray sourceNetId = QByteArray::fromHex("0a0102030101");

private:
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_serverNetId;
    QByteArray m_buffer;
    quint32 m_nextInvoke = 1;
};
