/*
 * Turns AMS requests into wire bytes, and received bytes back into checked frames and replies. The
 * output of a payload function goes into buildFrame. In the other direction, bytes enter
 * AmsFrameParser::append and next is called until it stops returning Frame. A frame is matched to
 * its request with isReplyTo, then opened by decodeDataReply or decodeResultReply, depending on
 * whether the command returns data. Only the parser keeps state: a buffer, a read position and a
 * broken flag that reset clears.
 */
#include "controller/amsframe.h"

#include <cstring>

namespace Ams {

namespace {

void putU16(char *p, quint16 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}

// Shifting out one byte at a time gives the same order on every host and needs no alignment of p:
// 0x745 becomes 45 07 00 00.
void putU32(char *p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

void putAddress(char *p, const AmsAddress &address)
{
    std::memcpy(p, address.netId.data(), 6);
    putU16(p + 6, address.port);
}

AmsAddress getAddress(const char *p)
{
    AmsAddress address;
    std::memcpy(address.netId.data(), p, 6);
    address.port = readU16(p + 6);
    return address;
}

// Reads 32 bytes without a bounds check, so the caller must already hold them. The offsets mirror
// those in buildFrame and have to change together with them.
Header decodeHeader(const char *p)
{
    Header h;
    h.target = getAddress(p);
    h.source = getAddress(p + 8);
    h.command = readU16(p + 16);
    h.stateFlags = readU16(p + 18);
    h.dataLength = readU32(p + 20);
    h.errorCode = readU32(p + 24);
    h.invokeId = readU32(p + 28);
    return h;
}

} // namespace

quint16 readU16(const char *p)
{
    // A plain char may be signed, and a byte such as 0x80 would then fill the upper bits with
    // ones.
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint16(u[0] | (u[1] << 8));
}

quint32 readU32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    // Each byte is widened before its shift, because a promoted int would overflow at << 24 for a
    // top byte of 0x80 or more.
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

QByteArray buildFrame(Header header, const QByteArray &data)
{
    char head[FrameHeaderSize] = {};
    // The two bytes before the length stay zero, which next() takes as an ordinary frame. The
    // length leaves out the TCP header: a 12-byte read payload gives 32 + 12 = 44 in a frame of 50
    // bytes.
    putU32(head + 2, quint32(HeaderSize + data.size()));
    char *h = head + TcpHeaderSize;
    putAddress(h, header.target);
    putAddress(h + 8, header.source);
    putU16(h + 16, header.command);
    putU16(h + 18, header.stateFlags);
    putU32(h + 20, quint32(data.size()));
    putU32(h + 24, header.errorCode);
    putU32(h + 28, header.invokeId);
    QByteArray frame;
    frame.reserve(FrameHeaderSize + data.size());
    frame.append(head, FrameHeaderSize);
    frame.append(data);
    return frame;
}

QByteArray readPayload(quint32 indexGroup, quint32 indexOffset, quint32 length)
{
    char fields[12];
    putU32(fields, indexGroup);
    putU32(fields + 4, indexOffset);
    putU32(fields + 8, length);
    return QByteArray(fields, sizeof fields);
}

QByteArray writePayload(quint32 indexGroup, quint32 indexOffset, const void *data,
                        quint32 length)
{
    // A write starts with the same three fields as a read; length then counts the bytes appended
    // behind them.
    QByteArray payload = readPayload(indexGroup, indexOffset, length);
    if (length > 0)
        payload.append(static_cast<const char *>(data), int(length));
    return payload;
}

QByteArray readWritePayload(quint32 indexGroup, quint32 indexOffset, quint32 readLength,
                            const void *writeData, quint32 writeLength)
{
    char fields[16];
    putU32(fields, indexGroup);
    putU32(fields + 4, indexOffset);
    putU32(fields + 8, readLength);
    putU32(fields + 12, writeLength);
    QByteArray payload(fields, sizeof fields);
    if (writeLength > 0)
        payload.append(static_cast<const char *>(writeData), int(writeLength));
    return payload;
}

bool isReplyTo(const Header &header, quint16 command, quint32 invokeId)
{
    return (header.stateFlags & StateResponse) && header.command == command
        && header.invokeId == invokeId;
}

Reply decodeDataReply(const Frame &frame, quint32 maxLength)
{
    Reply reply;
    // A router-level error comes with no payload worth reading.
    if (frame.header.errorCode != 0) {
        reply.error = frame.header.errorCode;
        return reply;
    }
    const quint32 size = quint32(frame.data.size());
    const char *p = frame.data.constData();
    if (size < 4) {
        reply.error = ErrorInvalidResponse;
        return reply;
    }
    // An error result is returned before the length field is required, so a 4-byte payload is
    // enough to carry it.
    reply.error = readU32(p);
    if (reply.error != 0)
        return reply;
    if (size < 8) {
        reply.error = ErrorInvalidResponse;
        return reply;
    }
    const quint32 length = readU32(p + 4);
    // size is at least 8 here, so the subtraction cannot wrap. With a 12-byte payload and a length
    // field of 6, only 4 data bytes are present and the reply is rejected.
    if (length > maxLength || length > size - 8) {
        reply.error = ErrorInvalidResponse;
        return reply;
    }
    // No copy is made, so the reply is usable only while the frame's data stays alive and
    // unchanged.
    reply.data = p + 8;
    reply.length = length;
    return reply;
}

quint32 decodeResultReply(const Frame &frame)
{
    if (frame.header.errorCode != 0)
        return frame.header.errorCode;
    if (frame.data.size() < 4)
        return ErrorInvalidResponse;
    return readU32(frame.data.constData());
}

} // namespace Ams

void AmsFrameParser::append(const char *data, qsizetype size)
{
    if (m_broken || size <= 0)
        return;
    // Drop what has been consumed before the buffer grows again, so that a long-lived link
    // does not keep every frame it ever received.
    if (m_pos > 0 && m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    } else if (m_pos > 4096 && m_pos * 2 > m_buffer.size()) {
        // Waiting until more than half is consumed keeps the bytes moved below the bytes dropped.
        // With m_pos at 5000, a 9000-byte buffer shrinks to 4000, while a 12000-byte one is left
        // alone.
        m_buffer.remove(0, int(m_pos));
        m_pos = 0;
    }
    m_buffer.append(data, int(size));
}

AmsFrameParser::Status AmsFrameParser::next(Ams::Frame &frame)
{
    using namespace Ams;
    while (!m_broken) {
        const qsizetype available = m_buffer.size() - m_pos;
        if (available < TcpHeaderSize)
            return Status::NeedMore;
        const char *p = m_buffer.constData() + m_pos;
        const quint32 length = readU32(p + 2);
        // Tested before waiting for the body, so a bad length fails at once instead of returning
        // NeedMore again and again.
        if (length < quint32(HeaderSize) || length > MaxTcpLength)
            return fail();
        if (available < qsizetype(TcpHeaderSize + length))
            return Status::NeedMore;
        const Header header = decodeHeader(p + TcpHeaderSize);
        // Both length fields must describe the same frame: a TCP length of 44 requires a
        // dataLength of 12.
        if (header.dataLength != length - quint32(HeaderSize))
            return fail();
        const quint16 reserved = readU16(p);
        m_pos += TcpHeaderSize + length;
        // A non-zero first word is a router command (port connect, router note), meant
        // for a local router and never a reply to us; the length still holds, so skip it.
        if (reserved != 0)
            continue;
        frame.header = header;
        // A deep copy, so later appends can shift or clear m_buffer without touching a frame
        // already handed out.
        frame.data = QByteArray(p + FrameHeaderSize, int(header.dataLength));
        return Status::Frame;
    }
    return Status::Broken;
}

void AmsFrameParser::reset()
{
    m_buffer.clear();
    m_pos = 0;
    m_broken = false;
}

AmsFrameParser::Status AmsFrameParser::fail()
{
    m_broken = true;
    m_buffer.clear();
    m_pos = 0;
    return Status::Broken;
}
