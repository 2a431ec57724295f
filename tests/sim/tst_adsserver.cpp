/*
 * Tests the simulator's ADS server by sending hand-built frames and checking reply headers, result
 * codes and data byte by byte. One simulator is started for the whole run, while init() opens a
 * fresh connection before every test function and every data row, so no handle carries over from
 * one to the next. Symbol values do stay in the shared simulator, and nothing here resets them
 * between tests. Where a test needs a second view of a value, it goes through the control channel
 * of PlcSim, which bypasses ADS.
 */
#include "tests/sim/rawadsclient.h"
#include "tests/support/plcsim.h"

#include <QThread>
#include <QtEndian>
#include <QtTest>

namespace {

constexpr quint16 CmdDeviceInfo = 1;
constexpr quint16 CmdRead = 2;
constexpr quint16 CmdWrite = 3;
constexpr quint16 CmdReadState = 4;
constexpr quint16 CmdReadWrite = 9;

// Does no bounds check: at + 4 must not exceed the size of b.
quint32 le32(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

QByteArray lreal(double v)
{
    char raw[8];
    qToLittleEndian(v, raw);
    return QByteArray(raw, 8);
}

double lrealAt(const QByteArray &b, int at)
{
    return qFromLittleEndian<double>(b.constData() + at);
}

QByteArray u32s(std::initializer_list<quint32> values)
{
    QByteArray bytes;
    for (quint32 v : values)
        bytes += RawAdsClient::u32(v);
    return bytes;
}

// A sum command: a ReadWrite on the sum group with the sub-request count as offset.
QByteArray sumRequest(quint32 group, quint32 count, quint32 readLength, const QByteArray &data)
{
    // The write length is computed from data, so the outer request is always consistent and an
    // error must come from the sub-requests or the read length. The data holds all sub-request
    // headers first, then any bytes they write.
    return u32s({group, count, readLength, quint32(data.size())}) + data;
}

} // namespace

// The simulator's ADS endpoint, spoken to in hand-built frames over a real socket.
class TestAdsServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void replyHeader();
    void lookupByName_data();
    void lookupByName();
    void longLookupReply_data();
    void longLookupReply();
    void readByHandle_data();
    void readByHandle();
    void writeByHandle_data();
    void writeByHandle();
    void stringWriteZeroFills();
    void releaseHandle();
    void handlesBelongToTheirConnection();
    void addressing_data();
    void addressing();
    void serviceErrors_data();
    void serviceErrors();
    void deviceInfoAndState();
    void splitAndMergedRequests();
    void impossibleLengthClosesConnection_data();
    void impossibleLengthClosesConnection();
    void wholeArrays_data();
    void wholeArrays();
    void sumRead();
    void sumWrite();
    void sumReadWrite();
    void sumErrors_data();
    void sumErrors();

private:
    // Shared by all tests. A value written in one test is still there in the next, so a test that
    // relies on a value should set it first or use a symbol the others leave alone.
    PlcSim m_sim;
    // Reconnected by init(), which drops the old socket with any unread bytes and starts the
    // invoke ids at 1 again.
    RawAdsClient m_client;
};

void TestAdsServer::initTestCase()
{
    QVERIFY2(m_sim.start(), qPrintable(m_sim.lastError()));
}

void TestAdsServer::init()
{
    QVERIFY(m_client.connectTo(m_sim.address()));
    // Counters count only this connection: the previous test's one may still be closing
    // in its own serving thread, and this one is counted once it has been served.
    m_client.sendRaw(m_client.frame(CmdReadState, QByteArray(), 0)); // keeps invoke ids at 1
    // Taking this reply also clears it from the stream; left there, it would be mistaken for the
    // answer to the test's first request.
    QVERIFY(m_client.receive(testTimeout(3000)).received);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim.counters().value(QStringLiteral("open_connections")), 1,
                              testTimeout(3000));
}

void TestAdsServer::cleanupTestCase()
{
    m_sim.stop();
}

void TestAdsServer::replyHeader()
{
    // Invoke id 0 is what some clients start with; it must be echoed like any other.
    m_client.sendRaw(m_client.frame(CmdReadState, QByteArray(), 0));
    const RawAdsClient::Reply reply = m_client.receive(testTimeout(3000));
    QVERIFY(reply.received);
    QCOMPARE(reply.invokeId, 0u);
    // The request's flags 0x0004 come back with the response bit 0x0001 added.
    QCOMPARE(reply.flags, quint16(0x0005));
    QCOMPARE(reply.command, CmdReadState);
    // Source and target change places in a reply: what the client sent as its own address is now
    // the target.
    QCOMPARE(reply.target, m_client.sourceNetId);
    QCOMPARE(reply.targetPort, RawAdsClient::SourcePort);
    QCOMPARE(reply.source, m_client.serverNetId());
    QCOMPARE(reply.sourcePort, quint16(851));
    QCOMPARE(reply.dataLength, quint32(reply.data.size()));
    // The two length fields must agree. A ReadState reply has 8 data bytes, so its AMS/TCP length
    // is 40.
    QCOMPARE(reply.amsLength, 32 + reply.dataLength);
}

void TestAdsServer::lookupByName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<quint32>("result");
    // The size is given because QByteArray would otherwise stop at the zero: 25 characters plus
    // the terminator make 26. The server has to accept names with and without it.
    QTest::newRow("exact, zero-terminated") << QByteArray("GVL_Heating.Ch[2].Running\0", 26)
                                            << 0u;
    QTest::newRow("exact, no zero") << QByteArray("GVL_Heating.Ch[2].Running") << 0u;
    QTest::newRow("lower case") << QByteArray("gvl_heating.ch[2].running") << 0u;
    QTest::newRow("upper case") << QByteArray("GVL_SYSTEM.NUM_CHANNELS\0", 24) << 0u;
    // The highest valid indexes on both levels: channels run from 0 to 23, ring elements from 1 to
    // 100. The rows for channel 24 and ring index 0 go one step beyond.
    QTest::newRow("ring element") << QByteArray("GVL_Heating.Ch[23].lr_arr_Set_Points[100]")
                                  << 0u;
    QTest::newRow("recipe step") << QByteArray("GVL_Heating.Ch[0].Recipe.Steps[29].is_Hold")
                                 << 0u;
    QTest::newRow("recall slave")
        << QByteArray("GVL_FileRecall.Recalled_Data.ui_arr_Slave_Num[23]") << 0u;
    QTest::newRow("unknown") << QByteArray("GVL_Heating.Ch[2].Nothing") << 0x710u;
    QTest::newRow("channel out of range") << QByteArray("GVL_Heating.Ch[24].Running") << 0x710u;
    QTest::newRow("ring index 0") << QByteArray("GVL_Heating.Ch[0].lr_arr_Set_Points[0]")
                                  << 0x710u;
    QTest::newRow("reserved id has no symbol") << QByteArray("GVL_System.") << 0x710u;
    QTest::newRow("empty") << QByteArray() << 0x710u;
}

void TestAdsServer::lookupByName()
{
    QFETCH(QByteArray, name);
    QFETCH(quint32, result);
    const RawAdsClient::Reply reply = m_client.lookup(name);
    QVERIFY(reply.received);
    QCOMPARE(reply.result(), result);
    QCOMPARE(reply.value().size(), result == 0 ? 4 : 0);
    // A failed lookup must still carry a length field of 0. If the field were missing,
    // lengthField() would give ~0u and the comparison would fail.
    QCOMPARE(reply.lengthField(), quint32(reply.value().size()));
}

void TestAdsServer::longLookupReply_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint32>("readLength");
    QTest::addColumn<quint32>("size");
    QTest::addColumn<QByteArray>("typeName");
    QTest::addColumn<int>("replyLength");
    // The long reply is 14 fixed bytes, the type name and a zero: "BOOL" gives 14 + 4 + 1 = 19,
    // "STRING(80)" gives 14 + 10 + 1 = 25. The size column counts a string's terminator, hence 81
    // for STRING(80).
    QTest::newRow("BOOL") << "GVL_Heating.Ch[0].Start" << 0xFFFFFFFFu << 1u
                          << QByteArray("BOOL") << 19;
    QTest::newRow("UINT") << "GVL_System.Num_Channels" << 0xFFFFFFFFu << 2u
                          << QByteArray("UINT") << 19;
    QTest::newRow("LREAL") << "GVL_System.Kp" << 0xFFFFFFFFu << 8u << QByteArray("LREAL") << 20;
    QTest::newRow("STRING(80)") << "GVL_Heating.Ch[1].Channel_Name" << 0xFFFFFFFFu << 81u
                                << QByteArray("STRING(80)") << 25;
    QTest::newRow("STRING(2000)") << "GVL_Test.str_Long" << 0xFFFFFFFFu << 2001u
                                  << QByteArray("STRING(2000)") << 27;
    // 12 bytes end before the name length at offset 12, so the type name is left empty here and
    // its checks are skipped. The symbol size at offset 4 is still compared.
    QTest::newRow("cut to read length") << "GVL_System.Kp" << 12u << 8u << QByteArray() << 12;
    // A handle needs four bytes, so a read length of 3 is refused with 0x705 and nothing is
    // returned.
    QTest::newRow("too short for a handle") << "GVL_System.Kp" << 3u << 0u << QByteArray() << 0;
}

void TestAdsServer::longLookupReply()
{
    QFETCH(QString, name);
    QFETCH(quint32, readLength);
    QFETCH(quint32, size);
    QFETCH(QByteArray, typeName);
    QFETCH(int, replyLength);
    const RawAdsClient::Reply reply = m_client.lookup(name.toLatin1() + '\0', readLength);
    QCOMPARE(reply.result(), replyLength == 0 ? 0x705u : 0u);
    const QByteArray v = reply.value();
    QCOMPARE(v.size(), replyLength);
    QCOMPARE(reply.lengthField(), quint32(replyLength));
    if (replyLength >= 8)
        QCOMPARE(le32(v, 4), size);
    if (!typeName.isEmpty()) {
        // The name length at offset 12 does not count the terminator. The text starts at 14, and
        // comparing everything from there on also proves that nothing follows the zero.
        QCOMPARE(qFromLittleEndian<quint16>(v.constData() + 12), quint16(typeName.size()));
        QCOMPARE(v.mid(14), typeName + '\0');
        // The handle of the long form works like any other.
        QCOMPARE(m_client.read(le32(v, 0), size).result(), 0u);
    }
}

void TestAdsServer::readByHandle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint32>("length");
    QTest::addColumn<int>("returned");
    QTest::newRow("exact") << "GVL_System.Kp" << 8u << 8;
    // A UINT has two bytes, so asking for eight succeeds and returns two. A read is limited by the
    // smaller of the two lengths, and the reply's length field tells which one it was.
    QTest::newRow("longer than the symbol") << "GVL_System.Num_Channels" << 8u << 2;
    QTest::newRow("string through a big buffer") << "GVL_System.PLC_Code_Version" << 1024u << 81;
    // A short read is no error either: it returns the first four of the LREAL's eight bytes.
    QTest::newRow("shorter than the symbol") << "GVL_System.Kp" << 4u << 4;
}

void TestAdsServer::readByHandle()
{
    QFETCH(QString, name);
    QFETCH(quint32, length);
    QFETCH(int, returned);
    const quint32 handle = m_client.handleOf(name);
    QVERIFY(handle != 0);
    const RawAdsClient::Reply reply = m_client.read(handle, length);
    QCOMPARE(reply.result(), 0u);
    QCOMPARE(reply.lengthField(), quint32(returned));
    QCOMPARE(reply.value().size(), returned);
}

void TestAdsServer::writeByHandle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<quint32>("result");
    QTest::addColumn<QString>("readBack"); // control-channel text after the write
    QTest::newRow("BOOL") << "GVL_Heating.HMI_Shunt_On[3]" << QByteArray(1, '\1') << 0u << "true";
    // Little-endian 70 11 is 0x1170, which is 4464.
    QTest::newRow("UINT") << "GVL_Heating.Ch[3].CT_Upper_Ratio" << QByteArray("\x70\x11", 2)
                          << 0u << "4464";
    QTest::newRow("LREAL") << "GVL_System.Kp" << lreal(-1.25) << 0u << "-1.25";
    // In the refused rows readBack differs from what was sent, so a write that failed but still
    // changed the symbol would be noticed.
    QTest::newRow("LREAL too short") << "GVL_System.Tn" << QByteArray(4, '\0') << 0x705u
                                     << "120";
    QTest::newRow("BOOL too long") << "GVL_Heating.Ch[3].Stop" << QByteArray(2, '\1') << 0x705u
                                   << "false";
    QTest::newRow("STRING with zero") << "GVL_Heating.Ch[3].Channel_Name"
                                      << QByteArray("Oven 3\0", 7) << 0u << "Oven 3";
    // Strings may be shorter than the symbol, with or without a zero, while numbers and BOOLs must
    // match their size exactly.
    QTest::newRow("STRING without zero") << "GVL_Heating.Ch[4].Channel_Name"
                                         << QByteArray("Oven 4") << 0u << "Oven 4";
    // 80 characters and the zero fill the 81 bytes of a STRING(80) exactly; the next row sends 82,
    // one byte too many.
    QTest::newRow("STRING of full size") << "GVL_Heating.Ch[5].Channel_Name"
                                         << QByteArray(80, 'x') + '\0' << 0u
                                         << QString(80, QLatin1Char('x'));
    QTest::newRow("STRING too long") << "GVL_Heating.Ch[6].Channel_Name" << QByteArray(82, 'x')
                                     << 0x705u << "Channel 7";
}

void TestAdsServer::writeByHandle()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, value);
    QFETCH(quint32, result);
    QFETCH(QString, readBack);
    const quint32 handle = m_client.handleOf(name);
    QVERIFY(handle != 0);
    QCOMPARE(m_client.write(handle, value).result(), result);
    // Reading back through the control channel keeps a byte-order mistake that ADS read and write
    // might share from cancelling itself out.
    QCOMPARE(m_sim.get(name), readBack);
}

void TestAdsServer::stringWriteZeroFills()
{
    const quint32 handle = m_client.handleOf(QStringLiteral("GVL_Test.str_Long"));
    QCOMPARE(m_client.write(handle, QByteArray(1500, 'a') + '\0').result(), 0u);
    // The second write is far shorter than the first. Without zero filling, the letters of the
    // first would still stand from index 3 onwards.
    QCOMPARE(m_client.write(handle, QByteArray("bc\0", 3)).result(), 0u);
    const RawAdsClient::Reply reply = m_client.read(handle, 4096);
    // The read asks for 4096 bytes but gets the symbol's 2001: "bc" and 1999 zeros.
    QCOMPARE(reply.value(), QByteArray("bc") + QByteArray(1999, '\0'));
}

void TestAdsServer::releaseHandle()
{
    const quint32 handle = m_client.handleOf(QStringLiteral("GVL_System.Kp"));
    QVERIFY(handle != 0);
    QCOMPARE(m_client.release(handle).result(), 0u);
    // A second release must fail like any use of an unknown handle, and so must a read or write
    // through it.
    QCOMPARE(m_client.release(handle).result(), 0x711u);
    QCOMPARE(m_client.read(handle, 8).result(), 0x711u);
    QCOMPARE(m_client.write(handle, lreal(1)).result(), 0x711u);
    QCOMPARE(m_client.read(0xDEAD, 8).result(), 0x711u);
}

void TestAdsServer::handlesBelongToTheirConnection()
{
    // Only the change is compared, so handles that are already open do not matter.
    const qint64 before = m_sim.counters().value(QStringLiteral("open_handles"));
    RawAdsClient other;
    QVERIFY(other.connectTo(m_sim.address()));
    const quint32 handle = other.handleOf(QStringLiteral("GVL_System.Tv"));
    QVERIFY(handle != 0);
    QCOMPARE(m_sim.counters().value(QStringLiteral("open_handles")), before + 1);
    // m_client has opened no handle on this connection, so the other client's number must be
    // unknown to it even though it is valid over there.
    QCOMPARE(m_client.read(handle, 8).result(), 0x711u);
    other.close();
    // Closing is noticed by the server in its own time, so the count is polled here, while the one
    // after the lookup can be compared at once.
    QTRY_COMPARE_WITH_TIMEOUT(m_sim.counters().value(QStringLiteral("open_handles")), before,
                              testTimeout(3000));
}

void TestAdsServer::addressing_data()
{
    QTest::addColumn<bool>("wrongNetId");
    QTest::addColumn<quint16>("port");
    QTest::addColumn<quint32>("amsError");
    QTest::newRow("right target") << false << quint16(851) << 0u;
    // Addressing errors are reported in the AMS header, before any ADS command is looked at: 0x6
    // for a port that is not served, 0x7 for a foreign NetId.
    QTest::newRow("wrong port") << false << quint16(852) << 0x6u;
    QTest::newRow("system service port") << false << quint16(10000) << 0x6u;
    QTest::newRow("wrong NetId") << true << quint16(851) << 0x7u;
}

void TestAdsServer::addressing()
{
    QFETCH(bool, wrongNetId);
    QFETCH(quint16, port);
    QFETCH(quint32, amsError);
    const QByteArray target = wrongNetId ? RawAdsClient::netId(QStringLiteral("192.168.9.9.1.1"))
                                         : m_client.serverNetId();
    m_client.sendRaw(m_client.frameTo(target, port, CmdReadState, QByteArray(), 77));
    const RawAdsClient::Reply reply = m_client.receive(testTimeout(3000));
    QVERIFY(reply.received);
    QCOMPARE(reply.invokeId, 77u);
    QCOMPARE(reply.amsError, amsError);
    // With an AMS error there is no payload at all, not even a result code.
    QCOMPARE(reply.data.isEmpty(), amsError != 0);
    // The reply comes from the address that was asked for, even when nobody is there, so that a
    // client can match it to its request.
    QCOMPARE(reply.source, target);
    QCOMPARE(reply.sourcePort, port);
}

void TestAdsServer::serviceErrors_data()
{
    using C = RawAdsClient;
    QTest::addColumn<quint16>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<quint32>("result");
    // These requests reach the right port, so the AMS error stays 0 and the failure is in the ADS
    // result.
    QTest::newRow("unknown command") << quint16(0x42) << QByteArray() << 0x701u;
    QTest::newRow("notification not served") << quint16(6) << QByteArray(40, '\0') << 0x701u;
    QTest::newRow("read, unknown group") << CmdRead << C::u32(0x4020) + C::u32(0) + C::u32(4)
                                         << 0x702u;
    QTest::newRow("write, unknown group")
        << CmdWrite << C::u32(0x4020) + C::u32(0) + C::u32(1) + QByteArray(1, '\0') << 0x702u;
    // Group 0xF005 serves reads and writes by handle but not ReadWrite, which answers 0x710 here
    // and not 0x702.
    QTest::newRow("readwrite by handle")
        << CmdReadWrite << C::u32(0xF005) + C::u32(1) + C::u32(4) + C::u32(0) << 0x710u;
    // Four bytes of the twelve that a read request needs.
    QTest::newRow("read, truncated request") << CmdRead << C::u32(0xF005) << 0x705u;
    // Announces 8 bytes and brings 2. No handle is open on this connection, so 0x705 in place of
    // 0x711 shows that the lengths are checked before the handle.
    QTest::newRow("write, data shorter than its length")
        << CmdWrite << C::u32(0xF005) + C::u32(1) + C::u32(8) + QByteArray(2, '\0') << 0x705u;
    QTest::newRow("readwrite, data shorter than its length")
        << CmdReadWrite << C::u32(0xF003) + C::u32(0) + C::u32(4) + C::u32(30) + QByteArray("GVL")
        << 0x705u;
    // A release must carry exactly the four bytes of a handle; two are refused.
    QTest::newRow("release, wrong size")
        << CmdWrite << C::u32(0xF006) + C::u32(0) + C::u32(2) + QByteArray(2, '\0') << 0x705u;
}

void TestAdsServer::serviceErrors()
{
    QFETCH(quint16, command);
    QFETCH(QByteArray, data);
    QFETCH(quint32, result);
    const RawAdsClient::Reply reply = m_client.request(command, data);
    QVERIFY(reply.received);
    QCOMPARE(reply.amsError, 0u);
    QCOMPARE(reply.command, command);
    QCOMPARE(reply.result(), result);
}

void TestAdsServer::deviceInfoAndState()
{
    const RawAdsClient::Reply info = m_client.request(CmdDeviceInfo, QByteArray());
    QCOMPARE(info.result(), 0u);
    QCOMPARE(info.data.size(), 24);
    // The name field is 16 bytes at offset 8, behind the result and four version bytes. "Plc30
    // App" has 9 characters, so 7 zeros must follow.
    QCOMPARE(info.data.mid(8), QByteArray("Plc30 App").leftJustified(16, '\0'));
    const RawAdsClient::Reply state = m_client.request(CmdReadState, QByteArray());
    QCOMPARE(state.result(), 0u);
    QCOMPARE(state.data.size(), 8);
    // Behind the result come two 16-bit values: the ADS state, where 5 means RUN, and the device
    // state.
    QCOMPARE(qFromLittleEndian<quint16>(state.data.constData() + 4), quint16(5));
    QCOMPARE(qFromLittleEndian<quint16>(state.data.constData() + 6), quint16(0));
}

void TestAdsServer::splitAndMergedRequests()
{
    const QByteArray name("GVL_System.Num_Channels");
    const QByteArray lookup = RawAdsClient::u32(0xF003) + RawAdsClient::u32(0)
                              + RawAdsClient::u32(4) + RawAdsClient::u32(quint32(name.size()))
                              + name;
    const QByteArray first = m_client.frame(CmdReadWrite, lookup, 11);
    // Single bytes with a pause between them make the server collect the 77-byte frame from many
    // reads, so neither prefix nor header arrives whole.
    for (char byte : first) {
        m_client.sendRaw(QByteArray(1, byte));
        QThread::msleep(1);
    }
    const RawAdsClient::Reply split = m_client.receive(testTimeout(3000));
    QCOMPARE(split.invokeId, 11u);
    QCOMPARE(split.result(), 0u);

    // Two whole requests and the first 10 bytes of a third go out together. The server has to
    // answer both and keep the rest, which ends inside the AMS header, until the other 28 bytes
    // arrive.
    const QByteArray merged = m_client.frame(CmdReadState, QByteArray(), 12)
                              + m_client.frame(CmdReadWrite, lookup, 13)
                              + m_client.frame(CmdDeviceInfo, QByteArray(), 14).left(10);
    m_client.sendRaw(merged);
    // The pause lets the server handle the incomplete third request before the remainder is sent.
    QThread::msleep(20);
    m_client.sendRaw(m_client.frame(CmdDeviceInfo, QByteArray(), 14).mid(10));
    // Replies must come in the order of the requests. Several may arrive in one read, and each
    // receive() takes just one of them.
    QCOMPARE(m_client.receive(testTimeout(3000)).invokeId, 12u);
    const RawAdsClient::Reply second = m_client.receive(testTimeout(3000));
    QCOMPARE(second.invokeId, 13u);
    QCOMPARE(second.result(), 0u);
    const RawAdsClient::Reply third = m_client.receive(testTimeout(3000));
    QCOMPARE(third.invokeId, 14u);
    QCOMPARE(third.command, CmdDeviceInfo);
}

void TestAdsServer::impossibleLengthClosesConnection_data()
{
    QTest::addColumn<QByteArray>("header");
    // 31 is one less than the AMS header, and all 31 bytes are sent, so the server has nothing
    // left to wait for and must close because of the length itself.
    QTest::newRow("shorter than an AMS header")
        << RawAdsClient::u16(0) + RawAdsClient::u32(31) + QByteArray(31, '\0');
    // Only the six prefix bytes are sent: the server has to decide on the length alone and not
    // wait for the bytes it announces.
    QTest::newRow("absurdly long") << RawAdsClient::u16(0) + RawAdsClient::u32(0x7FFFFFF0);
    // The 20 zeros cover the AMS header up to the flags, so the 5 lands in its data length field.
    // An AMS/TCP length of 32 leaves room for no data, which contradicts it.
    QTest::newRow("data length disagrees")
        << RawAdsClient::u16(0) + RawAdsClient::u32(32) + QByteArray(20, '\0')
               + RawAdsClient::u32(5) + QByteArray(8, '\0');
}

void TestAdsServer::impossibleLengthClosesConnection()
{
    QFETCH(QByteArray, header);
    m_client.sendRaw(header);
    // waitForClose() returns true only when the connection is gone; a server that just ignored the
    // bytes would run into the timeout.
    QVERIFY(m_client.waitForClose(testTimeout(3000)));
    // The server itself lives on.
    RawAdsClient fresh;
    QVERIFY(fresh.connectTo(m_sim.address()));
    QCOMPARE(fresh.request(CmdReadState, QByteArray()).result(), 0u);
}

void TestAdsServer::wholeArrays_data()
{
    QTest::addColumn<QString>("array");
    // The first index as declared in the type: some arrays start at 0 and others at 1, and the
    // byte offset of an element depends on it.
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("elementSize");
    QTest::addColumn<QString>("type");
    QTest::newRow("ring") << "GVL_Heating.Ch[3].lr_arr_Heating_Points" << 1 << 100 << 8
                          << "ARRAY [1..100] OF LREAL";
    QTest::newRow("calibration deviations") << "GVL_Heating.Ch[0].Calib_deviation" << 1 << 12
                                            << 8 << "ARRAY [1..12] OF LREAL";
    QTest::newRow("calibration offsets") << "GVL_System.lr_arr_Calibration_Offset_Ch" << 0
                                         << 24 << 8 << "ARRAY [0..23] OF LREAL";
    QTest::newRow("recalled temperatures")
        << "GVL_FileRecall.Recalled_Data.lr_arr_Temperature" << 0 << 100 << 8
        << "ARRAY [0..99] OF LREAL";
    QTest::newRow("recalled slaves") << "GVL_FileRecall.Recalled_Data.ui_arr_Slave_Num" << 0
                                     << 24 << 2 << "ARRAY [0..23] OF UINT";
    QTest::newRow("shunts") << "GVL_Heating.HMI_Shunt_On" << 0 << 24 << 1
                            << "ARRAY [0..23] OF BOOL";
    // The only array of strings: each element takes 81 bytes with its terminator, so nine make
    // 729.
    QTest::newRow("file names") << "GVL_FileRecall.Ch_Files[2].File_Names" << 1 << 9 << 81
                                << "ARRAY [1..9] OF STRING(80)";
}

// A handle to a whole array reads and writes the elements' bytes one after the other, while
// each element stays a symbol of its own.
void TestAdsServer::wholeArrays()
{
    QFETCH(QString, array);
    QFETCH(int, low);
    QFETCH(int, count);
    QFETCH(int, elementSize);
    QFETCH(QString, type);
    const int size = count * elementSize;

    const RawAdsClient::Reply info = m_client.lookup(array.toLatin1() + '\0', 0xFFFFFFFFu);
    QCOMPARE(info.result(), 0u);
    QCOMPARE(le32(info.value(), 4), quint32(size));
    // The long lookup reply carries the type name from offset 14, here with the array bounds in
    // it.
    QVERIFY(info.value().mid(14).startsWith(type.toLatin1() + '\0'));

    // The last element shows a wrong offset or size best. The ring starts at 1 and has 100
    // elements, so it is [100]; the recalled temperatures start at 0, so it is [99].
    const QString last = QStringLiteral("%1[%2]").arg(array).arg(low + count - 1);
    // The element size stands for the type here: 8 is LREAL, 1 is BOOL, 2 is UINT and 81 is
    // STRING(80). An array of another type with one of these sizes would need its own case.
    const QString value = elementSize == 8 ? QStringLiteral("12.5")
                          : elementSize == 1 ? QStringLiteral("true")
                          : elementSize == 2 ? QStringLiteral("7")
                                             : QStringLiteral("last.log");
    QVERIFY2(m_sim.set(last, value), qPrintable(m_sim.lastError()));
    const quint32 handle = le32(info.value(), 0);
    const QByteArray whole = m_client.read(handle, quint32(size)).value();
    QCOMPARE(whole.size(), size);
    // The element set by name must show up at the very end of the block: for the ring, bytes 792
    // to 799 of 800.
    const QByteArray lastBytes = whole.right(elementSize);
    if (elementSize == 8)
        QCOMPARE(lrealAt(lastBytes, 0), 12.5);
    else if (elementSize == 81)
        QVERIFY(lastBytes.startsWith("last.log"));
    else
        QVERIFY(lastBytes.at(0) != 0);

    // Writing the whole array: exactly its size, and every element takes its part.
    QCOMPARE(m_client.write(handle, QByteArray(size - 1, '\0')).result(), 0x705u);
    QCOMPARE(m_client.write(handle, QByteArray(size, '\0')).result(), 0u);
    // The zeros written through the array handle must reach the element's own symbol, so the value
    // set above is gone.
    QVERIFY(m_sim.get(last) != value);
    QVERIFY(!m_sim.set(array, value)); // the control channel sets elements only
}

void TestAdsServer::sumRead()
{
    // An LREAL the PLC's process leaves alone: the temperature would take noise from a cycle
    // that falls between the set and the read.
    const quint32 a = m_client.handleOf(QStringLiteral("GVL_Heating.Ch[1].Manual_Step.Rate"));
    // Of a different size than the first symbol, so that blocks placed at wrong offsets would be
    // noticed.
    const quint32 b = m_client.handleOf(QStringLiteral("GVL_Heating.Ch[1].Running"));
    QVERIFY(a && b);
    QVERIFY(m_sim.set(QStringLiteral("GVL_Heating.Ch[1].Manual_Step.Rate"), "321.5"));
    QVERIFY(m_sim.set(QStringLiteral("GVL_Heating.Ch[1].Running"), "true"));
    // Cleared after the lookups and sets, so the log entries checked below come from the sum
    // request.
    m_sim.clearLog();
    // The middle one asks for an unknown handle: its result fails, its block stays zeros.
    const QByteArray subs = u32s({0xF005, a, 8, 0xF005, 0xDEAD, 4, 0xF005, b, 1});
    // The read length covers three result codes of 4 bytes and the blocks of 8, 4 and 1 bytes, 25
    // in all.
    const RawAdsClient::Reply reply =
        m_client.request(CmdReadWrite, sumRequest(0xF080, 3, 3 * 4 + 8 + 4 + 1, subs));
    QCOMPARE(reply.result(), 0u);
    const QByteArray data = reply.value();
    QCOMPARE(data.size(), 3 * 4 + 8 + 4 + 1);
    // All results come first, then the data blocks in request order, at offsets 12, 20 and 24.
    QCOMPARE(le32(data, 0), 0u);
    QCOMPARE(le32(data, 4), 0x711u);
    QCOMPARE(le32(data, 8), 0u);
    QCOMPARE(lrealAt(data, 12), 321.5);
    // The failed read keeps its four bytes. If its block were dropped, the BOOL would move from 24
    // to 20 and a client could no longer find it by the lengths it asked for.
    QCOMPARE(data.mid(20, 4), QByteArray(4, '\0'));
    QCOMPARE(data.at(24), char(1));
    const QStringList log = m_sim.log();
    // The sum is logged after its sub-requests, each of which has a line of its own, the failed
    // one included.
    QCOMPARE(log.last(), QStringLiteral("sum read 3"));
    QVERIFY(log.contains(QStringLiteral("read GVL_Heating.Ch[1].Running 1")));
    QVERIFY(log.contains(QStringLiteral("read 0xdead 4 error 0x711")));
}

void TestAdsServer::sumWrite()
{
    const quint32 a = m_client.handleOf(QStringLiteral("GVL_Heating.Ch[4].Output"));
    const quint32 b = m_client.handleOf(QStringLiteral("GVL_Heating.Ch[4].CT_Upper_Ratio"));
    QVERIFY(a && b);
    // The values follow the last header without padding: one byte for the BOOL, then two for the
    // UINT. The server finds each by adding up the lengths before it.
    const QByteArray subs = u32s({0xF005, a, 1, 0xF005, b, 2}) + QByteArray("\x01", 1)
                            + RawAdsClient::u16(4321);
    const RawAdsClient::Reply reply =
        m_client.request(CmdReadWrite, sumRequest(0xF081, 2, 8, subs));
    QCOMPARE(reply.result(), 0u);
    // A sum write returns just one result per sub-request, 8 bytes for two.
    QCOMPARE(reply.value(), u32s({0, 0}));
    QCOMPARE(m_sim.get(QStringLiteral("GVL_Heating.Ch[4].Output")), QStringLiteral("true"));
    QCOMPARE(m_sim.get(QStringLiteral("GVL_Heating.Ch[4].CT_Upper_Ratio")),
             QStringLiteral("4321"));
}

void TestAdsServer::sumReadWrite()
{
    // Many handles at once, the way ADS tools create them; an unknown name fails alone.
    const QByteArray first("GVL_System.Num_Channels");
    const QByteArray second("GVL_Heating.Ch[0].Nothing");
    // Each header has four words, as a ReadWrite has both a read and a write length. The names
    // come after both headers, not each behind its own.
    const QByteArray subs = u32s({0xF003, 0, 4, quint32(first.size())})
                            + u32s({0xF003, 0, 4, quint32(second.size())}) + first + second;
    // Room for two pairs of result and length and for two handles, 24 bytes.
    const RawAdsClient::Reply reply =
        m_client.request(CmdReadWrite, sumRequest(0xF082, 2, 2 * 8 + 8, subs));
    QCOMPARE(reply.result(), 0u);
    const QByteArray data = reply.value();
    QCOMPARE(le32(data, 0), 0u);
    QCOMPARE(le32(data, 4), 4u);
    QCOMPARE(le32(data, 8), 0x710u);
    // Unlike in a sum read, a failed sub-request takes no space in the data: its length is 0, and
    // the reply shrinks from 24 to 20 bytes. The lengths must therefore be used to find later
    // blocks.
    QCOMPARE(le32(data, 12), 0u);
    QCOMPARE(data.size(), 16 + 4);
    const quint32 handle = le32(data, 16);
    // Setting the symbol by name and reading it through the handle proves that the handle belongs
    // to the right name.
    QVERIFY(m_sim.set(QStringLiteral("GVL_System.Num_Channels"), "9"));
    QCOMPARE(m_client.read(handle, 2).value(), RawAdsClient::u16(9));
}

void TestAdsServer::sumErrors_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<quint32>("result");    // of the whole sum
    QTest::addColumn<quint32>("subResult"); // of its first sub-request, when the sum went
    QTest::newRow("read, no sub-requests") << sumRequest(0xF080, 0, 4, QByteArray()) << 0x705u
                                           << 0u;
    // Announces two sub-requests but brings the header of one, 12 bytes of the 24 needed.
    QTest::newRow("read, headers cut short")
        << sumRequest(0xF080, 2, 100, u32s({0xF005, 1, 8})) << 0x705u << 0u;
    // One result and 8 data bytes need 12, but only 8 are allowed, so the whole sum is refused
    // before handle 1 is looked at.
    QTest::newRow("read, reply too small")
        << sumRequest(0xF080, 1, 8, u32s({0xF005, 1, 8})) << 0x705u << 0u;
    // The lengths are right here, so the sum itself succeeds and the error stays with its
    // sub-request.
    QTest::newRow("read, bad index group")
        << sumRequest(0xF080, 1, 12, u32s({0x4020, 0, 8})) << 0u << 0x702u;
    // The sub-request announces 8 bytes and only 4 follow, which fails the whole sum.
    QTest::newRow("write, data cut short")
        << sumRequest(0xF081, 1, 4, u32s({0xF005, 1, 8}) + QByteArray(4, '\0')) << 0x705u
        << 0u;
    // A bad group gives 0x701 inside a sum write, while a write on its own gets 0x702.
    QTest::newRow("write, bad index group")
        << sumRequest(0xF081, 1, 4, u32s({0x4020, 0, 1}) + QByteArray(1, '\0')) << 0u
        << 0x701u;
    // A sum group inside a sum is treated as an unknown group, so sums cannot be nested.
    QTest::newRow("readwrite, nested sum")
        << sumRequest(0xF082, 1, 8, u32s({0xF080, 0, 0, 0})) << 0u << 0x702u;
}

void TestAdsServer::sumErrors()
{
    QFETCH(QByteArray, request);
    QFETCH(quint32, result);
    QFETCH(quint32, subResult);
    const RawAdsClient::Reply reply = m_client.request(CmdReadWrite, request);
    QVERIFY(reply.received);
    QCOMPARE(reply.result(), result);
    // A refused sum promises no sub-results, and le32() would then read beyond an empty value.
    if (result == 0)
        QCOMPARE(le32(reply.value(), 0), subResult);
}

// Runs on a QCoreApplication, so no display is needed. The moc file has to be included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestAdsServer)
#include "tst_adsserver.moc"
