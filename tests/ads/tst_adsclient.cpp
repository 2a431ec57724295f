/*
 * Exercises the client against one simulator that is started once and shared, while each test gets
 * a new client with an open port. A typical test looks up a symbol's handle, injects a fault with
 * a text command to the simulator, and then checks the error code, whether the link is still alive
 * and how the next request fares. Because the simulator outlives the tests, cleanup() has to
 * switch its faults off again.
 */
#include <QtTest>

#include <cstring>
#include <memory>

#include "controller/adsclient.h"
#include "tests/support/plcsim.h"

namespace {

// Index groups: the first turns a symbol name into a handle, the second reads a value with that
// handle as the offset.
constexpr quint32 HandleByName = 0xF003;
constexpr quint32 ValueByHandle = 0xF005;
const QString BoolSymbol = QStringLiteral("GVL_System.b_System_is_SAFE_CONTROLLER");
const QString DoubleSymbol = QStringLiteral("GVL_System.lr_TC_Discrepancy_Allow");

// Gives the dotted form used in the simulator's peer report: {127, 0, 0, 5, 1, 1} becomes
// "127.0.0.5.1.1".
QString netIdText(const std::array<quint8, 6> &netId)
{
    QStringList parts;
    for (const quint8 b : netId)
        parts << QString::number(b);
    return parts.join(QLatin1Char('.'));
}

} // namespace

// The AMS/TCP client against plc-sim over real sockets, mostly its behaviour when the
// controller's replies go wrong.
class TestAdsClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void frameAddresses();
    void readReturnsWhatTheControllerSent();
    void adsErrorFailsTheRequest();
    void malformedReply_data();
    void malformedReply();
    void stalledControllerTimesOutThenFailsFast();
    void serverClosingKillsTheLink();
    void connectionRefused();
    void portNumbers();

private:
    AmsAddress plc() const;
    quint32 lookup(const QString &name, quint32 *handle);
    quint32 readBool(quint32 handle, quint8 *value);
    qint64 requestsServed();

    // Symbol values written with set() are not restored by cleanup(), so a test that depends on a
    // value sets it itself.
    std::unique_ptr<PlcSim> m_sim;
    std::unique_ptr<AdsClient> m_client;
};

void TestAdsClient::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so they can rely on a running
    // simulator.
    m_sim = std::make_unique<PlcSim>();
    QVERIFY2(m_sim->start(), qPrintable(m_sim->lastError()));
}

void TestAdsClient::init()
{
    m_client = std::make_unique<AdsClient>();
    m_client->setTimeout(testTimeout(300));
    m_client->setConnectTimeout(testTimeout(1000));
    QVERIFY(m_client->portOpen() != 0);
}

void TestAdsClient::cleanup()
{
    // Passing the command as the message names the one that failed.
    m_client.reset();
    for (const char *line : {"stall off", "refuse off", "unfail *", "log clear"})
        QVERIFY2(m_sim->command(QString::fromLatin1(line)), line);
}

AmsAddress TestAdsClient::plc() const
{
    AmsAddress a;
    // The fourth octet comes from the simulator, so the address follows the instance that was
    // started.
    a.netId = {127, 0, 0, quint8(m_sim->lastOctet()), 1, 1};
    a.port = 851;
    return a;
}

quint32 TestAdsClient::lookup(const QString &name, quint32 *handle)
{
    const QByteArray utf8 = name.toUtf8();
    // The 4 is the size of the handle that comes back. The name goes out without a terminating
    // zero, as size() does not count it.
    return m_client->syncReadWriteReq(plc(), HandleByName, 0, 4, handle, quint32(utf8.size()),
                                      utf8.constData());
}

quint32 TestAdsClient::readBool(quint32 handle, quint8 *value)
{
    return m_client->syncReadReq(plc(), ValueByHandle, handle, 1, value);
}

qint64 TestAdsClient::requestsServed()
{
    return m_sim->counters().value(QStringLiteral("requests"), -1);
}

void TestAdsClient::frameAddresses()
{
    quint32 handle = 0;
    // This request puts a frame on the wire, giving the simulator addresses to report for "peer"
    // below.
    QCOMPARE(lookup(BoolSymbol, &handle), 0u);

    AmsAddress local;
    QCOMPARE(m_client->getLocalAddress(&local), 0u);
    QCOMPARE(local.port, m_client->port());
    QCOMPARE(local.netId[4], quint8(1));
    QCOMPARE(local.netId[5], quint8(1));
    QStringList peer;
    QVERIFY(m_sim->command(QStringLiteral("peer"), &peer));
    QVERIFY2(peer.contains(QStringLiteral("source_netid ") + netIdText(local.netId)),
             qPrintable(peer.join(QLatin1String(", "))));
    QVERIFY(peer.contains(QStringLiteral("source_port %1").arg(m_client->port())));
    QVERIFY(peer.contains(QStringLiteral("target_netid ") + netIdText(plc().netId)));
    QVERIFY(peer.contains(QStringLiteral("target_port 851")));
}

void TestAdsClient::readReturnsWhatTheControllerSent()
{
    // 812.25 is exact in binary, so the conversion from text loses nothing.
    QVERIFY(m_sim->set(DoubleSymbol, QStringLiteral("812.25")));
    quint32 handle = 0;
    QCOMPARE(lookup(DoubleSymbol, &handle), 0u);

    // Asking for more than the symbol holds yields the symbol's own size.
    char buffer[64];
    // The fill pattern exposes stray writes: the value takes bytes 0 to 7, and byte 8 must still
    // be 0x5A afterwards.
    std::memset(buffer, 0x5A, sizeof buffer);
    quint32 received = 0;
    QCOMPARE(m_client->syncReadReq(plc(), ValueByHandle, handle, sizeof buffer, buffer,
                                   &received),
             0u);
    QCOMPARE(received, 8u);
    double value = 0;
    // Copied rather than cast, because a char buffer need not be aligned for a double.
    std::memcpy(&value, buffer, sizeof value);
    QCOMPARE(value, 812.25);
    QCOMPARE(buffer[8], char(0x5A));
}

void TestAdsClient::adsErrorFailsTheRequest()
{
    quint32 handle = 0;
    // An unknown name yields the controller's own error code, and the next lookup succeeds on the
    // same link without reopening the port.
    QCOMPARE(lookup(QStringLiteral("GVL_Nowhere.nothing"), &handle), 0x710u);
    QCOMPARE(lookup(BoolSymbol, &handle), 0u);
    QVERIFY(m_sim->command(QStringLiteral("fail %1 read 0x705").arg(BoolSymbol)));
    quint8 value = 0;
    QCOMPARE(readBool(handle, &value), 0x705u);
    // An error reply is a reply: the link stays usable.
    QVERIFY(m_sim->command(QStringLiteral("unfail *")));
    QCOMPARE(readBool(handle, &value), 0u);
}

// Qt Test finds this by its _data suffix and runs malformedReply() once per row, with init() and
// cleanup() around each run.
void TestAdsClient::malformedReply_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<quint32>("error");
    QTest::addColumn<bool>("linkSurvives");

    // A reply sent byte by byte takes a while to trickle in; give it time.
    QTest::newRow("split into single bytes") << "split" << 3000 << 0u << true;
    // The stray reply must be passed over, not taken as the answer to the pending request.
    QTest::newRow("stray reply merged before") << "merge" << 300 << 0u << true;
    // A reply with a foreign id does not answer the request, which therefore runs into its
    // timeout, and a timeout ends the link.
    QTest::newRow("wrong invoke id") << "badinvoke" << 300 << Ams::ErrorTimeout << false;
    // With a false length the start of the next frame is unknown, so the link cannot go on.
    QTest::newRow("lying AMS/TCP length") << "badlength" << 300 << Ams::ErrorInvalidResponse
                                          << false;
    // In this row and the next the frame boundaries stay intact, so just the one request fails.
    QTest::newRow("wrong command id") << "badcmd" << 300 << Ams::ErrorInvalidResponse << true;
    QTest::newRow("read length beyond the frame") << "short" << 300
                                                  << Ams::ErrorInvalidResponse << true;
}

void TestAdsClient::malformedReply()
{
    QFETCH(QString, kind);
    QFETCH(int, timeoutMs);
    QFETCH(quint32, error);
    QFETCH(bool, linkSurvives);

    QVERIFY(m_sim->set(BoolSymbol, QStringLiteral("true")));
    quint32 handle = 0;
    // The handle is fetched before the fault is armed, so that the read, not the lookup, receives
    // the malformed reply.
    QCOMPARE(lookup(BoolSymbol, &handle), 0u);
    m_client->setTimeout(testTimeout(timeoutMs));
    QVERIFY(m_sim->command(QStringLiteral("malform ") + kind));

    quint8 value = 0;
    QCOMPARE(readBool(handle, &value), error);
    if (error == 0)
        QCOMPARE(value, quint8(1));
    QCOMPARE(m_client->isAlive(), linkSurvives);

    // The second read expects a normal answer with no command in between, so "malform" spoils a
    // single reply. On a dead link it expects the port error instead.
    const quint32 expectedNext = linkSurvives ? 0u : Ams::ErrorPortNotOpen;
    // Reset so that a 1 left from the first read cannot pass for the second result.
    value = 0;
    QCOMPARE(readBool(handle, &value), expectedNext);
    if (linkSurvives)
        QCOMPARE(value, quint8(1));
}

void TestAdsClient::stalledControllerTimesOutThenFailsFast()
{
    quint32 handle = 0;
    QCOMPARE(lookup(BoolSymbol, &handle), 0u);
    QVERIFY(m_sim->command(QStringLiteral("stall on")));
    quint8 value = 0;
    QCOMPARE(readBool(handle, &value), Ams::ErrorTimeout);
    // Answering is switched back on first, so the failures that follow come from the dead link and
    // not from a silent controller.
    QVERIFY(m_sim->command(QStringLiteral("stall off")));

    // A dead link sends nothing more: the controller would have to answer every request
    // again before the caller learns that it is gone.
    const qint64 before = requestsServed();
    for (int i = 0; i < 100; ++i)
        QCOMPARE(readBool(handle, &value), Ams::ErrorPortNotOpen);
    // An unchanged count shows that none of the 100 reads reached the simulator.
    QCOMPARE(requestsServed(), before);

    // Opening the port again replaces the dead link; the handle is then looked up anew.
    QVERIFY(m_client->portOpen() != 0);
    QCOMPARE(lookup(BoolSymbol, &handle), 0u);
    QCOMPARE(readBool(handle, &value), 0u);
}

void TestAdsClient::serverClosingKillsTheLink()
{
    quint32 handle = 0;
    QCOMPARE(lookup(BoolSymbol, &handle), 0u);
    QVERIFY(m_sim->command(QStringLiteral("drop")));
    quint8 value = 0;
    // A closed connection is reported as a port error, not as a timeout.
    QCOMPARE(readBool(handle, &value), Ams::ErrorPortNotOpen);
    QVERIFY(!m_client->isAlive());

    // Counted before the port is reopened, so the comparison below proves that reopening and
    // looking up together make exactly one connection.
    const qint64 connections = m_sim->counters().value(QStringLiteral("connections"));
    QVERIFY(m_client->portOpen() != 0);
    QCOMPARE(lookup(BoolSymbol, &handle), 0u);
    QCOMPARE(m_sim->counters().value(QStringLiteral("connections")), connections + 1);
}

void TestAdsClient::connectionRefused()
{
    // init() has already opened the port, so it is the first request that meets the refusal.
    QVERIFY(m_sim->command(QStringLiteral("refuse on")));
    quint32 handle = 0;
    QCOMPARE(lookup(BoolSymbol, &handle), Ams::ErrorPortNotOpen);
    QVERIFY(!m_client->isAlive());
    // Listening again does not revive the link by itself; the next port open does.
    QVERIFY(m_sim->command(QStringLiteral("refuse off")));
    QCOMPARE(lookup(BoolSymbol, &handle), Ams::ErrorPortNotOpen);
    QVERIFY(m_client->portOpen() != 0);
    QCOMPARE(lookup(BoolSymbol, &handle), 0u);
}

void TestAdsClient::portNumbers()
{
    // Both clients hold a port at the same time, so their numbers must differ.
    AdsClient other;
    const quint16 first = m_client->port();
    const quint16 second = other.portOpen();
    QVERIFY(first >= 30000);
    QVERIFY(second >= 30000);
    QVERIFY(first != second);

    // Once closed, the address query, a request and a second close all report the port error.
    QCOMPARE(m_client->portClose(), 0u);
    AmsAddress local;
    QCOMPARE(m_client->getLocalAddress(&local), Ams::ErrorPortNotOpen);
    quint32 handle = 0;
    QCOMPARE(lookup(BoolSymbol, &handle), Ams::ErrorPortNotOpen);
    QCOMPARE(m_client->portClose(), Ams::ErrorPortNotOpen);
    // A closed port's number is free again.
    QCOMPARE(m_client->portOpen(), first);
}

// Runs the tests under a QCoreApplication, without a GUI. The moc include that follows is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestAdsClient)
#include "tst_adsclient.moc"
