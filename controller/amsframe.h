#pragma once

#include <QByteArray>
#include <QtGlobal>

#include "controller/amsaddress.h"

// AMS/TCP frame codec: building request frames and cutting a received byte stream into
// whole, validated frames. No sockets here, so the fuzzer and the unit tests drive it
// directly. Every integer on the wire is little-endian.
namespace Ams {

constexpr int TcpHeaderSize = 6;
constexpr int HeaderSize = 32;
constexpr int FrameHeaderSize = TcpHeaderSize + HeaderSize;
// No reply the station asks for comes near this; a larger length field is a lie that would
// make us buffer without end.
constexpr quint32 MaxTcpLength = 16u * 1024u * 1024u;

constexpr quint16 StateResponse = 0x0001;
constexpr quint16 StateAdsCommand = 0x0004;
constexpr quint16 StateRequest = StateAdsCommand;

enum Command : quint16 {
    CommandReadDeviceInfo = 1,
    CommandRead = 2,
    CommandWrite = 3,
    CommandReadState = 4,
    CommandWriteControl = 5,
    CommandReadWrite = 9,
};

// Client-side error codes: these never travel on the wire.
constexpr quint32 ErrorInvalidParameter = 0x741;
constexpr quint32 ErrorTimeout = 0x745;
constexpr quint32 ErrorPortNotOpen = 0x748;
constexpr quint32 ErrorInvalidResponse = 0x754;

struct Header
{
    AmsAddress target;
    AmsAddress source;
    quint16 command = 0;
    quint16 stateFlags = 0;
    quint32 dataLength = 0;
    quint32 errorCode = 0;
    quint32 invokeId = 0;
};

struct Frame
{
    Header header;
    QByteArray data;
};

// A whole frame: AMS/TCP header, AMS header (dataLength is set from data) and data.
QByteArray buildFrame(Header header, const QByteArray &data);

// ADS request payloads.
QByteArray readPayload(quint32 indexGroup, quint32 indexOffset, quint32 length);
QByteArray writePayload(quint32 indexGroup, quint32 indexOffset, const void *data,
                        quint32 length);
QByteArray readWritePayload(quint32 indexGroup, quint32 indexOffset, quint32 readLength,
                            const void *writeData, quint32 writeLength);

// Whether a frame is the reply to the request with this command and invoke id. Anything
// else (a request, a stray or late reply, another command) is to be dropped.
bool isReplyTo(const Header &header, quint16 command, quint32 invokeId);

// Result of decoding a reply payload. data points into the frame's data.
struct Reply
{
    quint32 error = 0;
    const char *data = nullptr;
    quint32 length = 0;
};

// Decodes a Read or ReadWrite reply: result, length, data. The returned length may be less
// than maxLength; a length above maxLength or above what the frame carries is invalid.
Reply decodeDataReply(const Frame &frame, quint32 maxLength);
// Decodes a reply that carries only the result (Write, WriteControl).
quint32 decodeResultReply(const Frame &frame);

quint16 readU16(const char *p);
quint32 readU32(const char *p);

} // namespace Ams

// Takes bytes as they arrive from the socket and yields whole frames. A frame whose length
// fields contradict each other or exceed the cap leaves no way to find the next frame
// boundary: the parser then stays broken until reset() and the stream must be closed.
class AmsFrameParser
{
public:
    enum class Status { NeedMore, Frame, Broken };

    void append(const char *data, qsizetype size);
    void append(const QByteArray &data) { append(data.constData(), data.size()); }
    // Takes the next whole frame out of the buffer.
    Status next(Ams::Frame &frame);
    void reset();
    bool isBroken() const { return m_broken; }
    qsizetype bufferedBytes() const { return m_buffer.size() - m_pos; }

private:
    Status fail();

    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_broken = false;
};
