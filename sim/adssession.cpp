/*
 * Serves one ADS connection on its own thread. run() collects received bytes, serveFrames() cuts
 * complete frames from them, and serveFrame() decodes the header into a request. serve() then has
 * dispatch() carry it out, logs the result and lets spoil() encode the reply, which transmit()
 * sends. Symbols, counters, log, handles and the closed flag are touched under the server's PLC
 * lock, while receiving and sending happen without it. Sum commands reuse the single read, write
 * and read-write methods for their sub-requests.
 */
#include "sim/adssession.h"

#include "sim/adsserver.h"
#include "sim/symboltable.h"

#include <QtEndian>
#include <chrono>
#include <mutex>
#include <vector>

namespace {

// Two reserved bytes, then the 32-bit length of what follows.
constexpr int TcpHeaderSize = 6;
// Target and source address, command at 16, flags at 18, data length at 20, error at 24 and invoke
// id at 28.
constexpr int AmsHeaderSize = 32;
// Anything above this cannot be a request to this PLC; the stream is then beyond repair.
constexpr quint32 MaxAmsLength = 1 << 20;
constexpr std::chrono::milliseconds SplitPause(2);
constexpr int ReceiveChunk = 64 * 1024;

constexpr quint16 CmdDeviceInfo = 1;
constexpr quint16 CmdRead = 2;
constexpr quint16 CmdWrite = 3;
constexpr quint16 CmdReadState = 4;
constexpr quint16 CmdReadWrite = 9;
constexpr quint16 FlagResponse = 0x0001;
// The response bit together with the bit that marks an ADS command.
constexpr quint16 FlagsReply = 0x0005;

constexpr quint32 GroupHandleByName = 0xF003;
constexpr quint32 GroupValueByName = 0xF004;
constexpr quint32 GroupValueByHandle = 0xF005;
constexpr quint32 GroupReleaseHandle = 0xF006;
constexpr quint32 GroupSymbolVersion = 0xF008;
constexpr quint32 GroupSumRead = 0xF080;
constexpr quint32 GroupSumWrite = 0xF081;
constexpr quint32 GroupSumReadWrite = 0xF082;
// More sub-requests than this in one sum command are refused; a TC3 runtime sets a limit too.
constexpr quint32 MaxSumRequests = 4096;

constexpr quint32 ErrTargetPort = 0x6;
constexpr quint32 ErrTargetMachine = 0x7;
constexpr quint32 ErrServiceNotSupported = 0x701;
constexpr quint32 ErrIndexGroup = 0x702;
constexpr quint32 ErrSize = 0x705;
constexpr quint32 ErrSymbolNotFound = 0x710;
constexpr quint32 ErrSymbolVersion = 0x711;

// Neither reader checks bounds: the caller must know that the bytes from "at" onwards exist.
quint16 u16(const QByteArray &b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 u32(const QByteArray &b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }

void putU16(QByteArray &b, quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

void putU32(QByteArray &b, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

// Overwrites four bytes in place, so the frame keeps its length and later offsets stay right.
void patchU32(QByteArray &b, int at, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.replace(at, 4, raw, 4);
}

void patchU16(QByteArray &b, int at, quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.replace(at, 2, raw, 2);
}

QString hex(quint32 v)
{
    return QStringLiteral("0x") + QString::number(v, 16);
}

QString other(quint16 command, quint32 group, quint32 offset)
{
    return QStringLiteral("other %1 %2 %3")
        .arg(command)
        .arg(QString::number(group, 16), QString::number(offset, 16));
}

// The name ends at the first zero byte; without one, all the bytes count.
QString nameFrom(const QByteArray &bytes)
{
    const int end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
}

// Replies to these two commands state the length of their data after the result code; the others
// go straight on.
bool hasLengthField(quint16 command)
{
    return command == CmdRead || command == CmdReadWrite;
}

} // namespace

AdsSession::AdsSession(AdsServer *server, qintptr descriptor)
    : m_server(server), m_socket(descriptor)
{
    // Started last, since run() uses the server and the socket at once.
    m_thread = std::thread(&AdsSession::run, this);
}

AdsSession::~AdsSession()
{
    // The shutdown wakes a thread blocked in receive(), or join() would wait for the peer. The
    // caller must not hold the PLC lock, which run() takes before it ends.
    m_socket.shutdown();
    m_thread.join();
}

void AdsSession::close()
{
    // Needs the PLC lock held by the caller. A thread already waiting for that lock with a
    // complete frame then finds the flag set and drops the frame unserved.
    m_closed = true;
    m_handles.clear();
    m_socket.shutdown();
}

void AdsSession::run()
{
    std::vector<char> chunk(ReceiveChunk);
    while (true) {
        const int n = m_socket.receive(chunk.data(), ReceiveChunk);
        if (n <= 0)
            break;
        // TCP keeps no frame borders: one receive may bring half a frame or several, so the rest
        // stays buffered for the next round.
        m_buffer.append(chunk.data(), n);
        if (!serveFrames())
            break;
    }
    // The peer sees the end at once; the descriptor is closed when the session is deleted,
    // so that a "drop" can never hit a number the system has given to someone else.
    m_socket.shutdown();
    // The main thread reads the closed flag and the handle count under this lock, so they change
    // only under it.
    const std::lock_guard<std::mutex> locker(m_server->lock());
    m_closed = true;
    m_handles.clear();
}

// False once the connection is to be closed.
bool AdsSession::serveFrames()
{
    while (m_buffer.size() >= TcpHeaderSize) {
        const quint16 reserved = u16(m_buffer, 0);
        const quint32 length = u32(m_buffer, 2);
        // With an impossible length the start of the next frame cannot be found, so the connection
        // ends.
        if (length < AmsHeaderSize || length > MaxAmsLength)
            return false;
        // Waits for the rest: a length of 44 needs 50 buffered bytes, header included.
        if (quint32(m_buffer.size()) < TcpHeaderSize + length)
            return true;
        const QByteArray frame = m_buffer.mid(TcpHeaderSize, int(length));
        m_buffer.remove(0, TcpHeaderSize + int(length));
        Outgoing out;
        {
            // Held for one request and released before sending, so a slow client or a split reply
            // does not hold up the PLC cycle.
            const std::lock_guard<std::mutex> locker(m_server->lock());
            // The flag is tested under the lock because close() may have run while this thread was
            // waiting for it.
            if (m_closed || !serveFrame(frame, reserved, &out))
                return false;
        }
        // For an ignored frame or a stalled request this holds no bytes, and the connection stays
        // open.
        if (!transmit(out))
            return false;
    }
    return true;
}

bool AdsSession::serveFrame(const QByteArray &frame, quint16 reserved, Outgoing *out)
{
    ++m_server->counters().framesIn;
    // The header's own data length must agree with the TCP length: a 44-byte frame has to state
    // 12. The subtraction cannot wrap, as serveFrames() refuses anything under 32.
    if (u32(frame, 20) != quint32(frame.size() - AmsHeaderSize))
        return false;
    // Non-zero leading bytes are router commands, which a PLC endpoint does not take.
    if (reserved != 0 || (u16(frame, 18) & FlagResponse))
        return true;
    Request request;
    // Each address is a six-byte net id followed by a two-byte port.
    request.target = frame.left(6);
    request.targetPort = u16(frame, 6);
    request.source = frame.mid(8, 6);
    request.sourcePort = u16(frame, 14);
    request.command = u16(frame, 16);
    request.invokeId = u32(frame, 28);
    request.data = frame.mid(AmsHeaderSize);
    *out = serve(request);
    return true;
}

AdsSession::Outgoing AdsSession::serve(const Request &request)
{
    AdsServer::Peer peer;
    peer.sourceNetId = request.source;
    peer.sourcePort = request.sourcePort;
    peer.targetNetId = request.target;
    peer.targetPort = request.targetPort;
    // Recorded before the stall check, so the peer is known even if its request is never answered.
    m_server->setPeer(peer);
    // A stalled request is not carried out either: it changes no symbol and leaves no log line,
    // and only framesIn has counted it.
    if (!m_server->admitRequest())
        return Outgoing();
    ++m_server->counters().requests;
    Reply reply = dispatch(request);
    // A routing error takes precedence over the command's own result.
    const quint32 error = reply.amsError ? reply.amsError : reply.result;
    if (error) {
        ++m_server->counters().errors;
        reply.logLine += QStringLiteral(" error ") + hex(error);
    }
    m_server->log(reply.logLine);
    // Spoiling comes last, so a malformed reply still belongs to a request that was carried out
    // and logged with its real result.
    return spoil(request, reply);
}

AdsSession::Reply AdsSession::dispatch(const Request &request)
{
    const QByteArray &d = request.data;
    // Short data gives zeros here instead of reading past the end; the cases below check the full
    // size themselves.
    const quint32 group = d.size() >= 4 ? u32(d, 0) : 0;
    const quint32 offset = d.size() >= 8 ? u32(d, 4) : 0;
    const bool addressed = request.command == CmdRead || request.command == CmdWrite
                           || request.command == CmdReadWrite;
    // The net id is judged before the port, so a request wrong in both gets the machine error.
    if (request.target != m_server->netId() || request.targetPort != AdsServer::AmsPort) {
        Reply reply;
        reply.amsError = request.target != m_server->netId() ? ErrTargetMachine : ErrTargetPort;
        reply.logLine = other(request.command, addressed ? group : 0, addressed ? offset : 0);
        return reply;
    }
    Reply reply;
    switch (request.command) {
    case CmdDeviceInfo:
        reply.data.append(char(3)).append(char(1));
        putU16(reply.data, 4024);
        // The name field is a fixed 16 bytes, so the nine characters are followed by seven zero
        // bytes.
        reply.data.append(QByteArray("Plc30 App").leftJustified(16, '\0'));
        reply.logLine = QStringLiteral("devinfo");
        return reply;
    case CmdReadState:
        putU16(reply.data, 5);
        putU16(reply.data, 0);
        reply.logLine = QStringLiteral("readstate");
        return reply;
    case CmdRead:
        // Leaving the switch leads to the shared size error at the end. A read needs group, offset
        // and length, 12 bytes together.
        if (d.size() < 12)
            break;
        return read(group, offset, u32(d, 8));
    case CmdWrite:
        // The size test comes first so that the subtraction cannot go negative. Bytes beyond the
        // stated length are ignored.
        if (d.size() < 12 || quint32(d.size() - 12) < u32(d, 8))
            break;
        return write(group, offset, d.mid(12, int(u32(d, 8))));
    case CmdReadWrite:
        // Four fields come before the data here: group, offset, read length and write length.
        if (d.size() < 16 || quint32(d.size() - 16) < u32(d, 12))
            break;
        return readWrite(group, offset, u32(d, 8), d.mid(16, int(u32(d, 12))));
    default:
        reply.result = ErrServiceNotSupported;
        reply.logLine = other(request.command, 0, 0);
        return reply;
    }
    reply.result = ErrSize;
    reply.logLine = other(request.command, group, offset);
    return reply;
}

AdsSession::Reply AdsSession::read(quint32 group, quint32 offset, quint32 length)
{
    Reply reply;
    // The version is a constant single byte, whatever length was asked for.
    if (group == GroupSymbolVersion) {
        reply.data.append(char(1));
        reply.logLine = other(CmdRead, group, offset);
        return reply;
    }
    if (group != GroupValueByHandle) {
        reply.result = ErrIndexGroup;
        reply.logLine = other(CmdRead, group, offset);
        return reply;
    }
    ++m_server->counters().reads;
    // The offset carries the handle. Handles belong to this session, so one obtained on another
    // connection is unknown here.
    const int index = m_handles.value(offset, -1);
    if (index < 0) {
        reply.result = ErrSymbolVersion;
        reply.logLine = QStringLiteral("read %1 %2").arg(hex(offset)).arg(length);
        return reply;
    }
    const SymbolTable *symbols = m_server->symbols();
    const QString &name = symbols->at(index).name;
    reply.logLine = QStringLiteral("read %1 %2").arg(name).arg(length);
    reply.result = m_server->failure(name, AdsServer::Access::Read);
    if (!reply.result) {
        const QByteArray value = symbols->bytes(index);
        // Cuts but never pads: asking 8 bytes of a 2-byte symbol returns 2, asking 1 returns 1.
        reply.data = value.left(int(qMin<quint32>(length, quint32(value.size()))));
    }
    return reply;
}

AdsSession::Reply AdsSession::write(quint32 group, quint32 offset, const QByteArray &data)
{
    // A release arrives as a write to its own group and is counted as a release, not as a write.
    if (group == GroupReleaseHandle)
        return release(data);
    Reply reply;
    if (group != GroupValueByHandle) {
        reply.result = ErrIndexGroup;
        reply.logLine = other(CmdWrite, group, offset);
        return reply;
    }
    ++m_server->counters().writes;
    const int index = m_handles.value(offset, -1);
    const QString target = index < 0 ? hex(offset) : m_server->symbols()->at(index).name;
    reply.logLine = QStringLiteral("write %1 %2").arg(target).arg(data.size());
    if (!data.isEmpty())
        reply.logLine += QLatin1Char(' ') + QString::fromLatin1(data.toHex());
    if (index < 0) {
        reply.result = ErrSymbolVersion;
        return reply;
    }
    // An injected failure keeps writeRaw() from running, so the symbol keeps its value although
    // the log already shows the bytes sent.
    reply.result = m_server->failure(target, AdsServer::Access::Write);
    if (!reply.result)
        reply.result = m_server->symbols()->writeRaw(index, data);
    return reply;
}

AdsSession::Reply AdsSession::release(const QByteArray &data)
{
    ++m_server->counters().releases;
    Reply reply;
    if (data.size() != 4) {
        reply.result = ErrSize;
        reply.logLine = QStringLiteral("release ?");
        return reply;
    }
    const quint32 handle = u32(data, 0);
    const int index = m_handles.value(handle, -1);
    if (index < 0) {
        reply.result = ErrSymbolVersion;
        reply.logLine = QStringLiteral("release ") + hex(handle);
        return reply;
    }
    // From here on the handle is unknown: using or releasing it again gives the symbol version
    // error.
    m_handles.remove(handle);
    reply.logLine = QStringLiteral("release ") + m_server->symbols()->at(index).name;
    return reply;
}

AdsSession::Reply AdsSession::readWrite(quint32 group, quint32 offset, quint32 readLength,
                                        const QByteArray &data)
{
    // In the name groups the data holds the symbol's name; in the sum groups the offset holds the
    // number of sub-requests.
    if (group == GroupHandleByName)
        return lookup(data, readLength);
    if (group == GroupValueByName)
        return readByName(data, readLength);
    if (group == GroupSumRead)
        return sumRead(offset, readLength, data);
    if (group == GroupSumWrite)
        return sumWrite(offset, readLength, data);
    if (group == GroupSumReadWrite)
        return sumReadWrite(offset, readLength, data);
    Reply reply;
    // TC3 does not serve ReadWrite by handle and calls it an unknown symbol.
    reply.result = group == GroupValueByHandle ? ErrSymbolNotFound : ErrIndexGroup;
    reply.logLine = other(CmdReadWrite, group, offset);
    return reply;
}

// The sub-requests of a sum command are served one by one, as if each had come on its own;
// the log shows a line for each sub-request and then the sum's own line.
AdsSession::Reply AdsSession::sumRead(quint32 count, quint32 readLength, const QByteArray &data)
{
    Reply reply;
    reply.logLine = QStringLiteral("sum read %1").arg(count);
    // Each sub-request header has 12 bytes: group, offset and length. Computed in 64 bits, so a
    // huge count cannot wrap past the check.
    const quint64 headers = quint64(count) * 12;
    if (count == 0 || count > MaxSumRequests || quint64(data.size()) < headers) {
        reply.result = ErrSize;
        return reply;
    }
    // Four bytes of result code per sub-request plus the lengths asked for: reads of 4 and 8 bytes
    // need 8 + 12 = 20.
    quint64 wanted = quint64(count) * 4;
    for (quint32 i = 0; i < count; ++i)
        wanted += u32(data, int(i * 12 + 8));
    // Checked before any sub-request runs, which also bounds the memory that padding the blocks
    // can take.
    if (readLength < wanted || wanted > MaxAmsLength) {
        reply.result = ErrSize;
        return reply;
    }
    QByteArray blocks;
    for (quint32 i = 0; i < count; ++i) {
        const int at = int(i * 12);
        const quint32 group = u32(data, at);
        const quint32 length = u32(data, at + 8);
        Reply sub = group == GroupValueByHandle || group == GroupSymbolVersion
                        ? read(group, u32(data, at + 4), length)
                        : Reply{0, ErrIndexGroup, {}, other(CmdRead, group, u32(data, at + 4))};
        putU32(reply.data, sub.result);
        // Each block stands at the length that was asked for, whatever came back.
        blocks.append(sub.data.leftJustified(int(length), '\0', true));
        logSub(sub);
    }
    // The result codes come first, together, and then the data in the same order.
    reply.data.append(blocks);
    return reply;
}

AdsSession::Reply AdsSession::sumWrite(quint32 count, quint32 readLength, const QByteArray &data)
{
    Reply reply;
    reply.logLine = QStringLiteral("sum write %1").arg(count);
    const quint64 headers = quint64(count) * 12;
    // The count limit is tested before count * 4, so that product cannot overflow.
    if (count == 0 || count > MaxSumRequests || quint64(data.size()) < headers
        || readLength < count * 4) {
        reply.result = ErrSize;
        return reply;
    }
    quint64 payload = 0;
    for (quint32 i = 0; i < count; ++i)
        payload += u32(data, int(i * 12 + 8));
    // The size must match exactly, so every slice taken below lies inside the data and no
    // sub-write runs on a bad request.
    if (quint64(data.size()) != headers + payload) {
        reply.result = ErrSize;
        return reply;
    }
    // The values follow the last header: with three writes the first value starts at 36.
    int next = int(headers);
    for (quint32 i = 0; i < count; ++i) {
        const int at = int(i * 12);
        const quint32 group = u32(data, at);
        const quint32 length = u32(data, at + 8);
        const QByteArray bytes = data.mid(next, int(length));
        // Advances whether or not the write succeeds, so a refused sub-request does not shift the
        // values after it.
        next += int(length);
        Reply sub = group == GroupValueByHandle || group == GroupReleaseHandle
                        ? write(group, u32(data, at + 4), bytes)
                        : Reply{0, ErrServiceNotSupported, {},
                                other(CmdWrite, group, u32(data, at + 4))};
        putU32(reply.data, sub.result);
        logSub(sub);
    }
    return reply;
}

AdsSession::Reply AdsSession::sumReadWrite(quint32 count, quint32 readLength,
                                           const QByteArray &data)
{
    Reply reply;
    reply.logLine = QStringLiteral("sum readwrite %1").arg(count);
    const quint64 headers = quint64(count) * 16;
    if (count == 0 || count > MaxSumRequests || quint64(data.size()) < headers) {
        reply.result = ErrSize;
        return reply;
    }
    // Each sub-request adds eight reply bytes, its result and its length, so one lookup of a
    // 4-byte handle needs 12.
    quint64 wanted = quint64(count) * 8;
    quint64 payload = 0;
    for (quint32 i = 0; i < count; ++i) {
        wanted += u32(data, int(i * 16 + 8));
        payload += u32(data, int(i * 16 + 12));
    }
    if (readLength < wanted || wanted > MaxAmsLength
        || quint64(data.size()) != headers + payload) {
        reply.result = ErrSize;
        return reply;
    }
    QByteArray blocks;
    int next = int(headers);
    for (quint32 i = 0; i < count; ++i) {
        const int at = int(i * 16);
        const quint32 group = u32(data, at);
        const quint32 subReadLength = u32(data, at + 8);
        const quint32 writeLength = u32(data, at + 12);
        const QByteArray bytes = data.mid(next, int(writeLength));
        next += int(writeLength);
        // A sum inside a sum is refused, which keeps readWrite() from recursing.
        const bool nested = group == GroupSumRead || group == GroupSumWrite
                            || group == GroupSumReadWrite;
        Reply sub = nested ? Reply{0, ErrIndexGroup, {},
                                   other(CmdReadWrite, group, u32(data, at + 4))}
                           : readWrite(group, u32(data, at + 4), subReadLength, bytes);
        // Blocks stand at the lengths that came back, and the reply says each one.
        putU32(reply.data, sub.result);
        // Without padding the client can find the next block only by this length.
        putU32(reply.data, quint32(sub.data.size()));
        blocks.append(sub.data);
        logSub(sub);
    }
    reply.data.append(blocks);
    return reply;
}

void AdsSession::logSub(const Reply &sub)
{
    QString line = sub.logLine;
    if (sub.result) {
        // Counted here because the sum's own result stays zero and serve() then adds no error.
        ++m_server->counters().errors;
        line += QStringLiteral(" error ") + hex(sub.result);
    }
    m_server->log(line);
}

AdsSession::Reply AdsSession::lookup(const QByteArray &nameBytes, quint32 readLength)
{
    ++m_server->counters().lookups;
    const QString asSent = nameFrom(nameBytes);
    const SymbolTable *symbols = m_server->symbols();
    const int index = symbols->indexOf(asSent);
    Reply reply;
    // The log uses the table's spelling when the symbol is found, otherwise the name as sent.
    reply.logLine = QStringLiteral("lookup ") + (index < 0 ? asSent : symbols->at(index).name);
    // An injected failure wins over the real outcome, even for a name the table does not have.
    reply.result = m_server->failure(asSent, AdsServer::Access::Lookup);
    if (!reply.result && index < 0)
        reply.result = ErrSymbolNotFound;
    if (!reply.result && readLength < 4)
        reply.result = ErrSize;
    if (reply.result)
        return reply;
    // Reached only on success, so a failed lookup uses up no handle. Looking the same symbol up
    // twice gives two handles, each to be released.
    const quint32 handle = m_server->newHandle();
    m_handles.insert(handle, index);
    putU32(reply.data, handle);
    // A client asking for more than the handle also gets size and type. For type "INT" that is 4 +
    // 4 + 4 + 2 + 3 + 1 = 18 bytes, cut to the length asked for.
    if (readLength > 4) {
        const QByteArray type = symbols->typeName(index).toLatin1();
        putU32(reply.data, quint32(symbols->size(index)));
        putU32(reply.data, 0);
        putU16(reply.data, quint16(type.size()));
        reply.data.append(type).append('\0');
        reply.data.truncate(int(qMin<quint32>(readLength, quint32(reply.data.size()))));
    }
    return reply;
}

AdsSession::Reply AdsSession::readByName(const QByteArray &nameBytes, quint32 readLength)
{
    Reply reply;
    reply.logLine = other(CmdReadWrite, GroupValueByName, 0);
    // Finds the symbol directly, so the client gets the value without a handle to release.
    const int index = m_server->symbols()->indexOf(nameFrom(nameBytes));
    if (index < 0) {
        reply.result = ErrSymbolNotFound;
        return reply;
    }
    const QByteArray value = m_server->symbols()->bytes(index);
    reply.data = value.left(int(qMin<quint32>(readLength, quint32(value.size()))));
    return reply;
}

QByteArray AdsSession::encode(const Request &request, const Reply &reply,
                              quint32 adsLengthExtra) const
{
    QByteArray payload;
    // With a routing error the reply is the bare header, and the code travels in its error field.
    if (!reply.amsError) {
        putU32(payload, reply.result);
        // The extra raises only the stated length: a 4-byte read reply spoiled as Short claims 68
        // bytes but carries 4.
        if (hasLengthField(request.command))
            putU32(payload, quint32(reply.data.size()) + adsLengthExtra);
        payload.append(reply.data);
    }
    QByteArray frame;
    putU16(frame, 0);
    putU32(frame, quint32(AmsHeaderSize + payload.size()));
    // Source and target change places, so the reply goes back to the sender.
    frame.append(request.source);
    putU16(frame, request.sourcePort);
    frame.append(request.target);
    putU16(frame, request.targetPort);
    putU16(frame, request.command);
    putU16(frame, FlagsReply);
    putU32(frame, quint32(payload.size()));
    putU32(frame, reply.amsError);
    putU32(frame, request.invokeId);
    frame.append(payload);
    return frame;
}

// The reply as it goes out: intact, or spoiled the way "malform" asked for.
AdsSession::Outgoing AdsSession::spoil(const Request &request, const Reply &reply)
{
    // Takes the pending fault and clears it, so it must be asked once per reply.
    const AdsServer::Malform kind = m_server->takeMalform(request.command);
    Outgoing out;
    out.bytes = encode(request, reply, kind == AdsServer::Malform::Short ? 64 : 0);
    constexpr int CommandAt = TcpHeaderSize + 16;
    constexpr int InvokeAt = TcpHeaderSize + 28;
    switch (kind) {
    case AdsServer::Malform::None:
    case AdsServer::Malform::Short:
        break;
    case AdsServer::Malform::Split:
        out.split = true;
        break;
    case AdsServer::Malform::Merge: {
        // The copy with a foreign invoke id goes in front, in the same send, so the client has to
        // skip it to reach its answer.
        QByteArray stray = out.bytes;
        patchU32(stray, InvokeAt, request.invokeId ^ 0xA5A5A5A5u);
        out.bytes.prepend(stray);
        break;
    }
    case AdsServer::Malform::BadInvoke:
        patchU32(out.bytes, InvokeAt, request.invokeId ^ 0x5A5A5A5Au);
        break;
    case AdsServer::Malform::BadLength:
        // Offset 2 is the length field of the TCP header, so the client is told to expect far more
        // than comes.
        patchU32(out.bytes, 2, 0x7FFFFFF0u);
        break;
    case AdsServer::Malform::BadCmd:
        // Gives a command from 1 to 9 that always differs from the request's: 2 becomes 3 and 9
        // becomes 1.
        patchU16(out.bytes, CommandAt, quint16(request.command % 9 + 1));
        break;
    }
    return out;
}

bool AdsSession::transmit(const Outgoing &out)
{
    if (!out.split)
        return m_socket.sendAll(out.bytes.constData(), out.bytes.size());
    // Sends one byte at a time with a pause between them: a 42-byte reply has 41 pauses and takes
    // at least 82 ms.
    for (int i = 0; i < out.bytes.size(); ++i) {
        if (i > 0)
            std::this_thread::sleep_for(SplitPause);
        if (!m_socket.sendAll(out.bytes.constData() + i, 1))
            return false;
    }
    return true;
}
