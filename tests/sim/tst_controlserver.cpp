/*
 * Drives one simulator through two paths at once: text commands on its control channel, and raw
 * ADS frames from a client that exposes each reply's fields. A test usually sets a condition by
 * command, sends requests, then checks the replies, the log or the counters. The simulator is
 * shared by the tests, while the client gets a fresh connection for each data row, with invoke ids
 * starting at 1. Commands that change behaviour are undone after each row, but symbol values are
 * not. Tests that end a simulator start one of their own.
 */
#include "tests/sim/rawadsclient.h"
#include "tests/support/plcsim.h"

#include <QtEndian>
#include <QtTest>

namespace {

// ADS command numbers as they stand in the frame header. logNamesSymbols also sends command 1,
// written there as a plain number.
constexpr quint16 CmdRead = 2;
constexpr quint16 CmdReadState = 4;

} // namespace

// The simulator's control channel: symbol values, injected failures and the request log.
class TestControlServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void setAndGet_data();
    void setAndGet();
    void failures_data();
    void failures();
    void unfail();
    void stallDropsRequests();
    void stallAfter();
    void dropAndRefuse();
    void endsBusyConnections_data();
    void endsBusyConnections();
    void malformedReplies_data();
    void malformedReplies();
    void logNamesSymbols();
    void countersAndPeer();
    void quitEndsTheProcess();

private:
    PlcSim m_sim;
    RawAdsClient m_client;
};

// Runs once before the tests. If the simulator does not start, Qt Test runs none of them and the
// message shows the simulator's own error.
void TestControlServer::initTestCase()
{
    QVERIFY2(m_sim.start(), qPrintable(m_sim.lastError()));
}

void TestControlServer::init()
{
    QVERIFY(m_client.connectTo(m_sim.address()));
    // Counters count only this connection: the previous test's one may still be closing
    // in its own serving thread, and this one is counted once it has been served.
    m_client.sendRaw(m_client.frame(CmdReadState, QByteArray(), 0)); // keeps invoke ids at 1
    QVERIFY(m_client.receive(testTimeout(3000)).received);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim.counters().value(QStringLiteral("open_connections")), 1,
                              testTimeout(3000));
    // Removes the readstate entry made by the query above, so a test's log starts with its own
    // first request. Counters are not reset, which is why countersAndPeer compares two snapshots.
    m_sim.clearLog();
}

// Qt Test calls this after each data row, also when the row failed, so a rule left behind by an
// aborted test does not reach the next one. Values changed with set or by a write stay as they
// are, so a test must not count on initial values.
void TestControlServer::cleanup()
{
    m_client.close();
    QVERIFY(m_sim.command(QStringLiteral("unfail *")));
    QVERIFY(m_sim.command(QStringLiteral("stall off")));
    QVERIFY(m_sim.command(QStringLiteral("refuse off")));
    QVERIFY(m_sim.command(QStringLiteral("malform none")));
}

void TestControlServer::setAndGet_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected"); // what get returns; empty with an error below
    QTest::addColumn<bool>("accepted");
    QTest::newRow("bool true") << "GVL_Heating.HMI_Shunt_On[1]" << "true" << "true" << true;
    QTest::newRow("bool 1") << "GVL_System.b_Test_Outputs" << "1" << "true" << true;
    QTest::newRow("bool 0") << "GVL_System.b_Test_Outputs" << "0" << "false" << true;
    QTest::newRow("bool nonsense") << "GVL_System.b_Test_Outputs" << "maybe" << "" << false;
    QTest::newRow("uint") << "GVL_Heating.Ch[1].CT_Upper_Ratio" << "65535" << "65535" << true;
    // One above the 16-bit maximum of 65535 accepted in the row before: the value must be refused,
    // not wrapped to 0.
    QTest::newRow("uint over range") << "GVL_Heating.Ch[1].CT_Upper_Ratio" << "65536" << ""
                                     << false;
    QTest::newRow("uint negative") << "GVL_Heating.Ch[1].CT_Lower_Ratio" << "-1" << "" << false;
    // get prints 17 significant digits, enough to restore the same double, so 0.1 comes back as
    // 0.10000000000000001. Values that are exact in binary, such as -273.5, stay short.
    QTest::newRow("lreal full precision") << "GVL_System.Kp" << "0.1" << "0.10000000000000001"
                                          << true;
    QTest::newRow("lreal negative") << "GVL_System.Tn" << "-273.5" << "-273.5" << true;
    QTest::newRow("lreal nonsense") << "GVL_System.Tv" << "abc" << "" << false;
    // Only the first space after the symbol separates it from the value. The two leading spaces,
    // the double space inside and the trailing one all belong to the value.
    QTest::newRow("string with spaces") << "GVL_Heating.Ch[1].Channel_Name" << "  Oven  A "
                                        << "  Oven  A " << true;
    QTest::newRow("string empty") << "GVL_Heating.Ch[1].Channel_Name" << "" << "" << true;
    QTest::newRow("string utf-8") << "GVL_System.i_Lock_Code" << "Zürich" << "Zürich" << true;
    QTest::newRow("string too long") << "GVL_System.i_Lock_Code" << QString(81, 'x') << ""
                                     << false;
    QTest::newRow("name in other case") << "gvl_system.kp" << "2" << "2" << true;
    QTest::newRow("unknown symbol") << "GVL_System.Nothing" << "1" << "" << false;
}

void TestControlServer::setAndGet()
{
    QFETCH(QString, symbol);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QFETCH(bool, accepted);
    QString error;
    // The two-argument arg() fills both places in one pass, so a value that itself contained %1
    // would not be expanded again.
    QCOMPARE(m_sim.command(QStringLiteral("set %1 %2").arg(symbol, value), nullptr, &error),
             accepted);
    // An error text must come with a refusal and only then.
    QCOMPARE(error.isEmpty(), accepted);
    if (accepted)
        QCOMPARE(m_sim.get(symbol), expected);
}

void TestControlServer::failures_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<quint32>("lookupResult");
    QTest::addColumn<quint32>("readResult");
    QTest::addColumn<quint32>("writeResult");
    QTest::newRow("lookup, default code") << "lookup" << 0x710u << 0u << 0u;
    QTest::newRow("read, hex code") << "read 0x745" << 0u << 0x745u << 0u;
    // Decimal 1797 is 0x705, so both notations must reach the client as the same kind of number.
    QTest::newRow("write, decimal code") << "write 1797" << 0u << 0u << 0x705u;
    QTest::newRow("any") << "any 0x711" << 0x711u << 0x711u << 0x711u;
}

// Each row puts one rule on one symbol and tries all three operations, so a rule for reads must
// leave lookups and writes at result 0.
void TestControlServer::failures()
{
    QFETCH(QString, rule);
    QFETCH(quint32, lookupResult);
    QFETCH(quint32, readResult);
    QFETCH(quint32, writeResult);
    const QString symbol = QStringLiteral("GVL_Heating.Ch[0].Output");
    // A handle taken before the rule, so that reads and writes can be tried under any rule.
    const quint32 handle = m_client.handleOf(symbol);
    QVERIFY(handle != 0);
    QVERIFY(m_sim.command(QStringLiteral("fail %1 %2").arg(symbol, rule)));
    QCOMPARE(m_client.lookup(symbol.toLatin1()).result(), lookupResult);
    QCOMPARE(m_client.read(handle, 1).result(), readResult);
    QCOMPARE(m_client.write(handle, QByteArray(1, '\0')).result(), writeResult);
    // Other symbols are untouched.
    QVERIFY(m_client.handleOf(QStringLiteral("GVL_Heating.Ch[1].Output")) != 0);
}

// Names in unfail match without regard to case, and removing one symbol's rule keeps the other's.
// Tn therefore still fails with the default code 0x710 until the star clears the rest.
void TestControlServer::unfail()
{
    QVERIFY(m_sim.command(QStringLiteral("fail GVL_System.Kp read")));
    QVERIFY(m_sim.command(QStringLiteral("fail GVL_System.Tn read")));
    // Handles can be fetched with the rules already in place, because a read rule does not touch
    // lookups.
    const quint32 kp = m_client.handleOf(QStringLiteral("GVL_System.Kp"));
    const quint32 tn = m_client.handleOf(QStringLiteral("GVL_System.Tn"));
    QVERIFY(m_sim.command(QStringLiteral("unfail gvl_system.kp")));
    QCOMPARE(m_client.read(kp, 8).result(), 0u);
    QCOMPARE(m_client.read(tn, 8).result(), 0x710u);
    QVERIFY(m_sim.command(QStringLiteral("unfail *")));
    QCOMPARE(m_client.read(tn, 8).result(), 0u);
    // A rule word that is not known must be refused.
    QVERIFY(!m_sim.command(QStringLiteral("fail GVL_System.Kp sometimes")));
}

void TestControlServer::stallDropsRequests()
{
    QVERIFY(m_sim.command(QStringLiteral("stall on")));
    m_client.sendRaw(m_client.frame(CmdReadState, QByteArray(), 501));
    // Silence is expected, so a passing run waits the full 300 ms. This also gives the server time
    // to take request 501 while the stall is still on.
    QVERIFY(!m_client.receive(300).received);
    QVERIFY(m_sim.command(QStringLiteral("stall off")));
    m_client.sendRaw(m_client.frame(CmdReadState, QByteArray(), 502));
    const RawAdsClient::Reply reply = m_client.receive(testTimeout(3000));
    // Requests met during a stall are discarded, not queued: the first reply is for 502, and 501
    // must not turn up after it either.
    QCOMPARE(reply.invokeId, 502u);
    QVERIFY(!m_client.receive(100).received);
}

void TestControlServer::stallAfter()
{
    // The count starts at the command, so the query sent in init does not use it up. Of the three
    // requests 1 and 2 are answered, and 3 is lost for good: after the stall ends the next reply
    // is for 4.
    QVERIFY(m_sim.command(QStringLiteral("stall after 2")));
    for (quint32 invoke = 1; invoke <= 3; ++invoke)
        m_client.sendRaw(m_client.frame(CmdReadState, QByteArray(), invoke));
    QCOMPARE(m_client.receive(testTimeout(3000)).invokeId, 1u);
    QCOMPARE(m_client.receive(testTimeout(3000)).invokeId, 2u);
    QVERIFY(!m_client.receive(300).received);
    QVERIFY(m_sim.command(QStringLiteral("stall off")));
    m_client.sendRaw(m_client.frame(CmdReadState, QByteArray(), 4));
    QCOMPARE(m_client.receive(testTimeout(3000)).invokeId, 4u);
}

void TestControlServer::dropAndRefuse()
{
    QVERIFY(m_sim.command(QStringLiteral("drop")));
    // Waits until the client has seen the close, since the same object connects again below.
    QVERIFY(m_client.waitForClose(testTimeout(3000)));

    QVERIFY(m_sim.command(QStringLiteral("refuse on")));
    RawAdsClient refused;
    QVERIFY(!refused.connectTo(m_sim.address()));
    QVERIFY(m_sim.command(QStringLiteral("refuse off")));
    QVERIFY(m_client.connectTo(m_sim.address()));
    QCOMPARE(m_client.request(CmdReadState, QByteArray()).result(), 0u);
}

void TestControlServer::endsBusyConnections_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("drop") << "drop";
    QTest::newRow("quit") << "quit";
}

// Each connection is served by a thread of its own: one waiting for a request, one in the
// middle of a reply sent a byte every few milliseconds (seconds in all). Both end at once.
void TestControlServer::endsBusyConnections()
{
    QFETCH(QString, command);
    // Uses its own simulator, because the quit row ends it and the shared one must survive for the
    // other tests.
    PlcSim sim;
    QVERIFY2(sim.start(), qPrintable(sim.lastError()));
    RawAdsClient idle;
    RawAdsClient busy;
    QVERIFY(idle.connectTo(sim.address()));
    QVERIFY(busy.connectTo(sim.address()));
    const quint32 handle = busy.handleOf(QStringLiteral("GVL_Test.str_Long"));
    QVERIFY(handle != 0);
    // Comes after the lookup, so that the reply sent in pieces is the long read and not the one
    // carrying the handle.
    QVERIFY(sim.command(QStringLiteral("malform split")));
    // Sent raw, without waiting for the answer, as the reply must still be under way when the
    // command arrives.
    busy.sendRaw(busy.frame(CmdRead, RawAdsClient::u32(0xF005) + RawAdsClient::u32(handle)
                                         + RawAdsClient::u32(2001), 99));
    // The log entry shows that the server has taken up the read. Without this wait the command
    // could find both connections idle.
    QTRY_VERIFY_WITH_TIMEOUT(sim.log().contains(QStringLiteral("read GVL_Test.str_Long 2001")),
                             testTimeout(3000));

    QVERIFY(sim.command(command));
    QVERIFY(idle.waitForClose(testTimeout(1000)));
    QVERIFY(busy.waitForClose(testTimeout(1000)));
    if (command == QLatin1String("quit")) {
        RawAdsClient late;
        // Retried because the process may take a moment to stop listening after it has closed its
        // connections.
        QTRY_VERIFY_WITH_TIMEOUT(!late.connectTo(sim.address()), testTimeout(3000));
        return;
    }
    const QMap<QString, qint64> counters = sim.counters();
    QCOMPARE(counters.value(QStringLiteral("open_connections")), 0);
    // The busy client never released its handle, so zero shows that handles go away with their
    // connection.
    QCOMPARE(counters.value(QStringLiteral("open_handles")), 0);
    RawAdsClient next;
    QVERIFY(next.connectTo(sim.address()));
    QCOMPARE(next.request(CmdReadState, QByteArray()).result(), 0u);
}

void TestControlServer::malformedReplies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("split") << "split";
    QTest::newRow("merge") << "merge";
    QTest::newRow("badinvoke") << "badinvoke";
    QTest::newRow("badlength") << "badlength";
    QTest::newRow("badcmd") << "badcmd";
    QTest::newRow("short") << "short";
}

void TestControlServer::malformedReplies()
{
    QFETCH(QString, kind);
    // This lookup takes invoke id 1, so the read below is 2, or 3 for "short", where a state query
    // comes between.
    const quint32 handle = m_client.handleOf(QStringLiteral("GVL_System.Kp"));
    QVERIFY(m_sim.command(QStringLiteral("malform ") + kind));
    if (kind == QLatin1String("short")) {
        // Waits for a Read: the state query in between goes out intact.
        QCOMPARE(m_client.request(CmdReadState, QByteArray()).result(), 0u);
    }
    const RawAdsClient::Reply reply = m_client.read(handle, 8);
    QVERIFY(reply.received);
    if (kind == QLatin1String("split") || kind == QLatin1String("short")) {
        QCOMPARE(reply.invokeId, quint32(kind == QLatin1String("short") ? 3 : 2));
        QCOMPARE(reply.value().size(), 8);
        // The short reply claims 72 bytes but carries 8, so its length field and its data
        // disagree.
        QCOMPARE(reply.lengthField(), kind == QLatin1String("short") ? 72u : 8u);
    } else if (kind == QLatin1String("merge")) {
        const RawAdsClient::Reply real = m_client.receive(testTimeout(3000));
        // Two replies arrive for one request: first one with a foreign invoke id, then the real
        // one with the same data.
        QVERIFY(reply.invokeId != 2u);
        QCOMPARE(real.invokeId, 2u);
        QCOMPARE(real.value(), reply.value());
    } else if (kind == QLatin1String("badinvoke")) {
        QVERIFY(reply.invokeId != 2u);
        // Here the reply with the wrong id replaces the real one, so nothing may follow.
        QVERIFY(!m_client.receive(100).received);
    } else if (kind == QLatin1String("badlength")) {
        QCOMPARE(reply.amsLength, 0x7FFFFFF0u);
    } else {
        QCOMPARE(reply.invokeId, 2u);
        QVERIFY(reply.command != CmdRead);
    }
    // Only one reply is spoiled.
    m_client.close();
    QVERIFY(m_client.connectTo(m_sim.address()));
    const quint32 again = m_client.handleOf(QStringLiteral("GVL_System.Kp"));
    const RawAdsClient::Reply next = m_client.read(again, 8);
    QCOMPARE(next.command, CmdRead);
    QCOMPARE(next.lengthField(), 8u);
}

// Symbols are logged in their declared spelling, whatever case the client used. A name that is not
// found is logged as sent, and a released handle has no symbol left, so it appears as a hex
// number.
void TestControlServer::logNamesSymbols()
{
    const quint32 handle = m_client.handleOf(QStringLiteral("gvl_heating.ch[2].start"));
    m_client.write(handle, QByteArray(1, '\1'));
    m_client.read(handle, 1);
    m_client.release(handle);
    m_client.read(handle, 1);
    m_client.lookup("GVL_Heating.Ch[2].Nothing");
    m_client.request(CmdReadState, QByteArray());
    m_client.request(1, QByteArray());
    m_client.request(CmdRead, RawAdsClient::u32(0x4020) + RawAdsClient::u32(0x10)
                                  + RawAdsClient::u32(4));
    const QStringList expected{
        "lookup GVL_Heating.Ch[2].Start",
        "write GVL_Heating.Ch[2].Start 1 01",
        "read GVL_Heating.Ch[2].Start 1",
        "release GVL_Heating.Ch[2].Start",
        QStringLiteral("read 0x%1 1 error 0x711").arg(handle, 0, 16),
        "lookup GVL_Heating.Ch[2].Nothing error 0x710",
        "readstate",
        "devinfo",
        "other 2 4020 10 error 0x702",
    };
    QCOMPARE(m_sim.log(), expected);
    m_sim.clearLog();
    QCOMPARE(m_sim.log(), QStringList());
}

void TestControlServer::countersAndPeer()
{
    const QMap<QString, qint64> before = m_sim.counters();
    const quint32 handle = m_client.handleOf(QStringLiteral("GVL_System.Kp"));
    m_client.read(handle, 8);
    // Three bytes do not fit the 8-byte value, and 0xBAD below is no issued handle. These are the
    // two errors, yet both requests still count under writes and reads.
    m_client.write(handle, QByteArray(3, '\0'));
    m_client.read(0xBAD, 8);
    const QMap<QString, qint64> after = m_sim.counters();
    const auto delta = [&](const char *key) {
        return after.value(QLatin1String(key)) - before.value(QLatin1String(key));
    };
    QCOMPARE(delta("requests"), 4);
    QCOMPARE(delta("frames_in"), 4);
    QCOMPARE(delta("lookups"), 1);
    QCOMPARE(delta("reads"), 2);
    QCOMPARE(delta("writes"), 1);
    QCOMPARE(delta("errors"), 2);
    // The handle is deliberately not released before the second snapshot.
    QCOMPARE(delta("open_handles"), 1);
    QCOMPARE(delta("connections"), 0);
    // A missing key would read as 0 and let the zero difference above pass, so this also proves
    // that the counter exists.
    QVERIFY(after.value(QStringLiteral("connections")) >= 1);

    QStringList peer;
    QVERIFY(m_sim.command(QStringLiteral("peer"), &peer));
    const QStringList expected{
        "source_netid 10.1.2.3.1.1",
        "source_port 32905",
        QStringLiteral("target_netid %1.1.1").arg(m_sim.address()),
        "target_port 851",
    };
    QCOMPARE(peer, expected);
}

// The shared simulator must still answer after the second one has gone, and its error has to quote
// the unknown command.
void TestControlServer::quitEndsTheProcess()
{
    PlcSim second;
    QVERIFY2(second.start(), qPrintable(second.lastError()));
    QVERIFY(second.command(QStringLiteral("quit")));
    RawAdsClient late;
    QTRY_VERIFY_WITH_TIMEOUT(!late.connectTo(second.address()), testTimeout(3000));
    QString error;
    QVERIFY(!m_sim.command(QStringLiteral("no-such-command"), nullptr, &error));
    QVERIFY(error.contains(QStringLiteral("no-such-command")));
}

// Provides a main without a GUI, so the test needs no display. The moc include has to follow
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestControlServer)
#include "tst_controlserver.moc"
