/*
 * Checks the AMS frame code on byte arrays alone, with no socket or controller. Requests are built
 * and compared with hand-written hex. Replies are built with the same buildFrame(), cut into
 * chunks or damaged in one field, and passed through AmsFrameParser. The decoding tests skip the
 * parser and fill a Frame directly, so they can pair a header error with a payload at will. Since
 * the replies rely on buildFrame(), the fixed hex in requestLayout() is what ties the tests to the
 * wire format.
 */
#include <QtTest>

#include "controller/amsframe.h"

namespace {

AmsAddress address(std::array<quint8, 6> netId, quint16 port)
{
    AmsAddress a;
    a.netId = netId;
    a.port = port;
    return a;
}

// Addresses run from controller to client, the reverse of a request. The data length stays unset
// because buildFrame() derives it from the payload.
Ams::Header replyHeader(quint16 command, quint32 invokeId, quint32 errorCode = 0)
{
    Ams::Header h;
    h.target = address({127, 0, 0, 1, 1, 1}, 30000);
    h.source = address({127, 0, 0, 7, 1, 1}, 851);
    h.command = command;
    h.stateFlags = Ams::StateResponse | Ams::StateAdsCommand;
    h.errorCode = errorCode;
    h.invokeId = invokeId;
    return h;
}

// Least significant byte first, as in the frames: 0x705 becomes 05 07 00 00.
QByteArray u32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// The payload is a zero result code, the value's length and the value. With 38 bytes of headers,
// an eight-byte value makes a frame of 38 + 4 + 4 + 8 = 54 bytes.
QByteArray readReply(quint32 invokeId, const QByteArray &value)
{
    return Ams::buildFrame(replyHeader(Ams::CommandRead, invokeId),
                           u32(0) + u32(quint32(value.size())) + value);
}

// Feeds the stream in chunks of chunkSize bytes and collects every frame the parser yields.
QList<Ams::Frame> parseInChunks(const QByteArray &stream, int chunkSize, bool *broken)
{
    AmsFrameParser parser;
    QList<Ams::Frame> frames;
    *broken = false;
    // The last chunk may be shorter, as mid() stops at the end of the stream.
    for (int pos = 0; pos < stream.size(); pos += chunkSize) {
        parser.append(stream.mid(pos, chunkSize));
        Ams::Frame frame;
        AmsFrameParser::Status status;
        // One chunk can complete several frames, so the parser is drained until it yields no more.
        // Taking one frame per chunk would lose the rest when the whole stream arrives at once.
        while ((status = parser.next(frame)) == AmsFrameParser::Status::Frame)
            frames.append(frame);
        // Once set, the flag stays set for the rest of the stream, so a break in an early chunk is
        // still reported at the end.
        if (status == AmsFrameParser::Status::Broken)
            *broken = true;
    }
    return frames;
}

// Overwrites the AMS/TCP length field (bytes 2-5) or the AMS data length (bytes 26-29).
QByteArray withField(QByteArray frame, int offset, quint32 value)
{
    // The frame is a copy, so the caller's good frame stays intact and can be appended after the
    // damaged one.
    frame.replace(offset, 4, u32(value));
    return frame;
}

} // namespace

class TestAmsFrame : public QObject
{
    Q_OBJECT
private slots:
    void requestLayout_data();
    void requestLayout();
    void reassembly_data();
    void reassembly();
    void brokenStream_data();
    void brokenStream();
    void routerFrameSkipped();
    void replyMatch_data();
    void replyMatch();
    void dataReply_data();
    void dataReply();
    void resultReply_data();
    void resultReply();
};

void TestAmsFrame::requestLayout_data()
{
    QTest::addColumn<quint16>("command");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("expectedHex");

    // Header: reserved 0, length, target 192.168.0.10.1.1:851, source 10.0.0.5.1.1:30001,
    // command, flags 0x0004, data length, error 0, invoke id 0x01020304.
    const QByteArray head = "0000";
    // Ports are little-endian: 851 is 0x0353 and appears as 5303, 30001 is 0x7531 and appears as
    // 3175.
    const QByteArray addresses = "c0a8000a01015303" "0a00000501013175";
    // The read payload is three 32-bit fields, 12 bytes (0c). The TCP length counts the 32-byte
    // AMS header as well, giving 44 (2c).
    QTest::newRow("read by handle")
        << quint16(Ams::CommandRead) << Ams::readPayload(0xF005, 0x11223344, 8)
        << head + "2c000000" + addresses + "0200" "0400" "0c000000" "00000000" "04030201"
               + "05f00000" "44332211" "08000000";
    const char name[] = "MAIN.x";
    // Four 32-bit fields and six name bytes give 22 (16), and 54 (36) with the header. The name is
    // sent without its terminating zero, so its length field is 6.
    QTest::newRow("handle by name")
        << quint16(Ams::CommandReadWrite)
        << Ams::readWritePayload(0xF003, 0, 4, name, 6)
        << head + "36000000" + addresses + "0900" "0400" "16000000" "00000000" "04030201"
               + "03f00000" "00000000" "04000000" "06000000" + QByteArray(name).toHex();
    const quint32 handle = 0xA0B0C0D0;
    // The handle travels as the four bytes of written data, not as the offset, which is 0.
    QTest::newRow("release handle")
        << quint16(Ams::CommandWrite) << Ams::writePayload(0xF006, 0, &handle, 4)
        << head + "30000000" + addresses + "0300" "0400" "10000000" "00000000" "04030201"
               + "06f00000" "00000000" "04000000" "d0c0b0a0";
}

void TestAmsFrame::requestLayout()
{
    QFETCH(quint16, command);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, expectedHex);

    Ams::Header h;
    h.target = address({192, 168, 0, 10, 1, 1}, 851);
    h.source = address({10, 0, 0, 5, 1, 1}, 30001);
    h.command = command;
    h.stateFlags = Ams::StateRequest;
    h.invokeId = 0x01020304;
    // The header's data length was not set above; the expected hex proves that buildFrame() fills
    // in both lengths.
    QCOMPARE(Ams::buildFrame(h, payload).toHex(), expectedHex);
}

void TestAmsFrame::reassembly_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("chunkSize");
    QTest::addColumn<QList<quint32>>("invokeIds");

    const QByteArray one = readReply(7, "abcdefgh");
    const QByteArray two = readReply(8, QByteArray(1, 'z'));
    const QByteArray empty = Ams::buildFrame(replyHeader(Ams::CommandWrite, 9), {});
    // The frames are 54, 47 and 38 bytes long, so they end at offsets 54, 101 and 139.
    const QByteArray three = one + two + empty;

    QTest::newRow("whole frame") << one << one.size() << QList<quint32>{7};
    QTest::newRow("byte by byte") << one << 1 << QList<quint32>{7};
    // The AMS/TCP header has six bytes, so after the first chunk the parser does not yet have the
    // whole length field.
    QTest::newRow("split inside the AMS/TCP header") << one << 4 << QList<quint32>{7};
    QTest::newRow("split after the headers") << one << 38 << QList<quint32>{7};
    QTest::newRow("three frames in one read") << three << three.size()
                                              << QList<quint32>{7, 8, 9};
    // Chunks end at 29, 58, 87, 116 and 139. The second one finishes frame 7 and already holds
    // four bytes of frame 8, which the parser has to keep.
    QTest::newRow("three frames, cut across boundaries") << three << 29
                                                         << QList<quint32>{7, 8, 9};
    QTest::newRow("three frames byte by byte") << three << 1 << QList<quint32>{7, 8, 9};
    QTest::newRow("frame without data") << empty << 5 << QList<quint32>{9};
}

void TestAmsFrame::reassembly()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, chunkSize);
    QFETCH(QList<quint32>, invokeIds);

    bool broken = false;
    const QList<Ams::Frame> frames = parseInChunks(stream, chunkSize, &broken);
    QVERIFY(!broken);
    QList<quint32> seen;
    QByteArray rebuilt;
    for (const Ams::Frame &f : frames) {
        seen.append(f.header.invokeId);
        QCOMPARE(f.header.dataLength, quint32(f.data.size()));
        // Re-encoding uses the parsed header, so a field the parser misread changes the rebuilt
        // bytes.
        rebuilt += Ams::buildFrame(f.header, f.data);
    }
    QCOMPARE(seen, invokeIds);
    // Nothing lost or shifted: the frames re-encode to the very stream that came in.
    QCOMPARE(rebuilt.toHex(), stream.toHex());
}

void TestAmsFrame::brokenStream_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<bool>("broken");

    const QByteArray good = readReply(3, "12345678");
    // The length covers the 32-byte AMS header, so 31 cannot hold even an empty frame.
    QTest::newRow("length below the AMS header")
        << withField(good, 2, 31) + good << true;
    QTest::newRow("length zero") << withField(good, 2, 0) << true;
    QTest::newRow("length far above the cap") << withField(good, 2, 0x7FFFFFF0) << true;
    QTest::newRow("length one above the cap")
        << withField(good, 2, Ams::MaxTcpLength + 1) << true;
    // The largest accepted length is not an error: the parser asks for more data. Together with
    // the row above it fixes the limit as inclusive.
    QTest::newRow("length at the cap waits for data")
        << withField(good, 2, Ams::MaxTcpLength) << false;
    // The real payload is 4 + 4 + 8 = 16 bytes. With 17 here and 15 in the next row, the AMS
    // length disagrees with the TCP length by one in each direction.
    QTest::newRow("AMS data length larger than the frame")
        << withField(good, 26, 17) + good << true;
    QTest::newRow("AMS data length smaller than the frame")
        << withField(good, 26, 15) + good << true;
}

void TestAmsFrame::brokenStream()
{
    QFETCH(QByteArray, stream);
    QFETCH(bool, broken);

    AmsFrameParser parser;
    parser.append(stream);
    Ams::Frame frame;
    const auto expected = broken ? AmsFrameParser::Status::Broken
                                 : AmsFrameParser::Status::NeedMore;
    QCOMPARE(parser.next(frame), expected);
    // A broken stream cannot be trusted again, even when good frames follow.
    parser.append(readReply(4, "x"));
    // For the row at the cap this only demands that the parser is not broken; the added bytes are
    // still far too few to finish that frame.
    QCOMPARE(parser.next(frame) == AmsFrameParser::Status::Broken, broken);
    if (broken) {
        // reset() is the way back: it drops the damaged bytes as well as the state, or the frame
        // appended next would not be the first one found.
        parser.reset();
        parser.append(readReply(5, "y"));
        QCOMPARE(parser.next(frame), AmsFrameParser::Status::Frame);
        QCOMPARE(frame.header.invokeId, 5u);
    }
}

// A frame whose first two bytes are not zero is passed over by its length, without being yielded
// and without breaking the stream. The first frame out is therefore the one with invoke id 2.
void TestAmsFrame::routerFrameSkipped()
{
    QByteArray router = readReply(1, "zz");
    router[0] = char(0x01);
    router[1] = char(0x10);
    AmsFrameParser parser;
    parser.append(router + readReply(2, "ok"));
    Ams::Frame frame;
    QCOMPARE(parser.next(frame), AmsFrameParser::Status::Frame);
    QCOMPARE(frame.header.invokeId, 2u);
    QCOMPARE(parser.next(frame), AmsFrameParser::Status::NeedMore);
}

// Each failing row differs from the matching one in a single field, so flags, command and invoke
// id are each shown to be checked. Flags 0x0005 and 0x0004 differ in the response bit.
void TestAmsFrame::replyMatch_data()
{
    QTest::addColumn<quint16>("flags");
    QTest::addColumn<quint16>("command");
    QTest::addColumn<quint32>("invokeId");
    QTest::addColumn<bool>("matches");

    QTest::newRow("the reply") << quint16(0x0005) << quint16(2) << 42u << true;
    QTest::newRow("other invoke id") << quint16(0x0005) << quint16(2) << 41u << false;
    QTest::newRow("other command") << quint16(0x0005) << quint16(9) << 42u << false;
    QTest::newRow("a request, not a reply") << quint16(0x0004) << quint16(2) << 42u << false;
}

void TestAmsFrame::replyMatch()
{
    QFETCH(quint16, flags);
    QFETCH(quint16, command);
    QFETCH(quint32, invokeId);
    QFETCH(bool, matches);

    Ams::Header h = replyHeader(command, invokeId);
    h.stateFlags = flags;
    QCOMPARE(Ams::isReplyTo(h, Ams::CommandRead, 42), matches);
}

void TestAmsFrame::dataReply_data()
{
    QTest::addColumn<quint32>("amsError");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<quint32>("requested");
    QTest::addColumn<quint32>("error");
    QTest::addColumn<QByteArray>("data");

    const QByteArray ok = u32(0);
    QTest::newRow("full length") << 0u << ok + u32(3) + "abc" << 3u << 0u << QByteArray("abc");
    // A controller may return less than was asked for: two bytes for a request of 1024 is a
    // success with length 2.
    QTest::newRow("shorter than asked") << 0u << ok + u32(2) + "ab" << 1024u << 0u
                                        << QByteArray("ab");
    QTest::newRow("empty value") << 0u << ok + u32(0) << 4u << 0u << QByteArray();
    // The result code is examined before the length field. Four bytes are enough for an error,
    // while a zero result without a length is rejected in "no length field".
    QTest::newRow("ADS error without data") << 0u << u32(0x710) << 4u << 0x710u
                                            << QByteArray();
    QTest::newRow("ADS error with data") << 0u << u32(0x705) + u32(1) + "a" << 4u << 0x705u
                                         << QByteArray();
    // The error in the AMS header comes first, even if the payload would decode cleanly.
    QTest::newRow("AMS error beats a good payload")
        << 0x7u << ok + u32(1) + "a" << 4u << 0x7u << QByteArray();
    // Two limits apply to the claimed length. Here 4 exceeds the 3 requested; in the next row 5 is
    // within the 8 requested but only 4 bytes are present.
    QTest::newRow("more than asked") << 0u << ok + u32(4) + "abcd" << 3u
                                     << Ams::ErrorInvalidResponse << QByteArray();
    QTest::newRow("claims more than carried") << 0u << ok + u32(5) + "abcd" << 8u
                                              << Ams::ErrorInvalidResponse << QByteArray();
    QTest::newRow("huge claimed length") << 0u << ok + u32(0xFFFFFFFF) + "abcd" << 8u
                                         << Ams::ErrorInvalidResponse << QByteArray();
    QTest::newRow("no length field") << 0u << ok << 4u << Ams::ErrorInvalidResponse
                                     << QByteArray();
    // The explicit size is needed, as a string constructor that looks for the terminator would
    // stop at the first zero and give an empty array.
    QTest::newRow("no result field") << 0u << QByteArray("\0\0", 2) << 4u
                                     << Ams::ErrorInvalidResponse << QByteArray();
}

void TestAmsFrame::dataReply()
{
    QFETCH(quint32, amsError);
    QFETCH(QByteArray, payload);
    QFETCH(quint32, requested);
    QFETCH(quint32, error);
    QFETCH(QByteArray, data);

    Ams::Frame frame;
    frame.header = replyHeader(Ams::CommandRead, 1, amsError);
    frame.data = payload;
    const Ams::Reply reply = Ams::decodeDataReply(frame, requested);
    QCOMPARE(reply.error, error);
    // Data and length are compared on success only; on failure the error code is all that the test
    // relies on.
    if (error == 0)
        QCOMPARE(QByteArray(reply.data, int(reply.length)), data);
}

void TestAmsFrame::resultReply_data()
{
    QTest::addColumn<quint32>("amsError");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<quint32>("error");

    QTest::newRow("success") << 0u << u32(0) << 0u;
    QTest::newRow("ADS error") << 0u << u32(0x711) << 0x711u;
    // Shows the order of the checks: if the payload were examined first, the empty one would give
    // ErrorInvalidResponse instead of 0x6.
    QTest::newRow("AMS error, no payload") << 0x6u << QByteArray() << 0x6u;
    // The result code needs four bytes, so three are rejected even though they are all zero.
    QTest::newRow("payload too short") << 0u << QByteArray(3, '\0')
                                       << Ams::ErrorInvalidResponse;
}

void TestAmsFrame::resultReply()
{
    QFETCH(quint32, amsError);
    QFETCH(QByteArray, payload);
    QFETCH(quint32, error);

    Ams::Frame frame;
    frame.header = replyHeader(Ams::CommandWrite, 1, amsError);
    frame.data = payload;
    QCOMPARE(Ams::decodeResultReply(frame), error);
}

QTEST_GUILESS_MAIN(TestAmsFrame)
#include "tst_amsframe.moc"
