#pragma once

#include "sim/blockingsocket.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <thread>

class AdsServer;

// One ADS client connection, served by a thread of its own with blocking socket calls:
// reassembles AMS/TCP frames, answers each request the way a TC3 PLC runtime does, and owns
// the symbol handles created on it (they die with the connection). Each request is served
// under the server's PLC lock; the socket is read and written outside it.
class AdsSession
{
public:
    // Starts serving at once.
    AdsSession(AdsServer *server, qintptr descriptor);
    // Closes the connection and waits for the thread to end. Call without the PLC lock.
    ~AdsSession();
    AdsSession(const AdsSession &) = delete;
    AdsSession &operator=(const AdsSession &) = delete;

    // These three with the PLC lock held.
    bool isOpen() const { return !m_closed; }
    int handleCount() const { return m_handles.size(); }
    // Serves nothing more, forgets the handles and wakes the thread, which then ends.
    void close();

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
    struct Outgoing {
        QByteArray bytes;    // empty when the request goes unanswered
        bool split = false;
    };

    void run();
    bool serveFrames();
    bool serveFrame(const QByteArray &frame, quint16 reserved, Outgoing *out);
    Outgoing serve(const Request &request);
    Reply dispatch(const Request &request);
    Reply read(quint32 group, quint32 offset, quint32 length);
    Reply write(quint32 group, quint32 offset, const QByteArray &data);
    Reply readWrite(quint32 group, quint32 offset, quint32 readLength, const QByteArray &data);
    Reply lookup(const QByteArray &nameBytes, quint32 readLength);
    Reply readByName(const QByteArray &nameBytes, quint32 readLength);
    Reply sumRead(quint32 count, quint32 readLength, const QByteArray &data);
    Reply sumWrite(quint32 count, quint32 readLength, const QByteArray &data);
    Reply sumReadWrite(quint32 count, quint32 readLength, const QByteArray &data);
    void logSub(const Reply &sub);
    Reply release(const QByteArray &data);
    QByteArray encode(const Request &request, const Reply &reply, quint32 adsLengthExtra) const;
    Outgoing spoil(const Request &request, const Reply &reply);
    bool transmit(const Outgoing &out);

    AdsServer *m_server;
    BlockingSocket m_socket;
    QByteArray m_buffer;           // the serving thread's only
    QHash<quint32, int> m_handles; // handle -> symbol index; under the PLC lock
    bool m_closed = false;         // under the PLC lock
    std::thread m_thread;
};
