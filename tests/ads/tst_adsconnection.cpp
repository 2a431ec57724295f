/*
 * Runs one AdsConnection at a time against a simulated controller and judges it from both ends: by
 * its return values and data, and by the simulator's log, counters and peer report. One simulator
 * serves the whole run, while a fresh connection is made before each test row. A test usually
 * prepares a value or a failure in the simulator, opens the connection, accesses symbols by name
 * and compares the logged requests with the expected ones. The log, the stall state and forced
 * failures outlive a connection, so they are cleared after each row. Stored values are not, so
 * tests that depend on one set it themselves.
 */
#include <QtTest>

#include <cstring>
#include <memory>

#include "controller/adsclient.h"
#include "controller/adsconnection.h"
#include "tests/support/plcsim.h"

namespace {

const QString BoolSymbol = QStringLiteral("GVL_System.b_System_is_SAFE_CONTROLLER");
const QString DoubleSymbol = QStringLiteral("GVL_System.lr_TC_Discrepancy_Allow");
const QString NameSymbol = QStringLiteral("GVL_Heating.Ch[0].Channel_Name");
// Has room for more text than one string read fetches, which the truncation row of
// stringRead_data() needs.
const QString LongSymbol = QStringLiteral("GVL_Test.str_Long");
const QString MissingSymbol = QStringLiteral("GVL_Heating.Ch[0].No_Such_Thing");

// Keeps the order and the duplicates of the log, so callers can check both the sequence and the
// number of requests of one kind.
QStringList linesStartingWith(const QStringList &lines, const QString &prefix)
{
    QStringList out;
    for (const QString &line : lines) {
        if (line.startsWith(prefix))
            out << line;
    }
    return out;
}

} // namespace

// The symbol connection against plc-sim: addressing, the handle cache, strings and the
// failed-symbol set.
class TestAdsConnection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openSetsTheAddress_data();
    void openSetsTheAddress();
    void shortListKeepsLocalNetIdBytes();
    void oneLookupPerSymbolPerLink();
    void closeAndReopenReleaseHandles();
    void stringRead_data();
    void stringRead();
    void stringWrite_data();
    void stringWrite();
    void shortReadIsZeroFilled();
    void failedAccess_data();
    void failedAccess();
    void unknownSymbol();
    void deadLinkClosesWithoutStalling();

private:
    QVector<quint8> simNetId() const;

    // Declared before the connection, so it is destroyed after it: members go in reverse order of
    // declaration.
    std::unique_ptr<PlcSim> m_sim;
    std::unique_ptr<AdsConnection> m_connection;
};

// Runs once, before the first test. If the simulator does not start, Qt Test runs none of the test
// functions, and the simulator's own error text is the message.
void TestAdsConnection::initTestCase()
{
    m_sim = std::make_unique<PlcSim>();
    QVERIFY2(m_sim->start(), qPrintable(m_sim->lastError()));
}

// Runs before each data row, not just before each test function, so handles and failed names kept
// by one connection cannot leak into the next row.
void TestAdsConnection::init()
{
    m_connection = std::make_unique<AdsConnection>();
    // Set before open(), so they already hold for the first request. They limit how long a request
    // to a stalled simulator can block the test.
    m_connection->setTimeouts(testTimeout(300), testTimeout(1000));
}

void TestAdsConnection::cleanup()
{
    // The connection goes first, so that whatever the simulator logs while it is being destroyed
    // is wiped by "log clear" below.
    m_connection.reset();
    // This runs after a failed test too. A test that stops between "stall on" and "stall off"
    // would otherwise leave the simulator silent for the rows that follow.
    for (const char *line : {"stall off", "unfail *", "log clear"})
        QVERIFY2(m_sim->command(QString::fromLatin1(line)), line);
}

// open() takes the net id back to front: element i becomes byte 5 - i. With a last octet of 5 this
// list gives 127.0.0.5.1.1, the form openSetsTheAddress() finds in the peer report.
QVector<quint8> TestAdsConnection::simNetId() const
{
    return {1, 1, quint8(m_sim->lastOctet()), 0, 0, 127};
}

void TestAdsConnection::openSetsTheAddress_data()
{
    QTest::addColumn<QVector<quint8>>("extra");
    QTest::newRow("six elements") << QVector<quint8>{};
    QTest::newRow("seven elements, the last ignored") << QVector<quint8>{42};
}

// Checks the address twice: as the connection states it, in four octets, and as it arrived at the
// simulator, with the full six-byte net id and the port.
void TestAdsConnection::openSetsTheAddress()
{
    QFETCH(QVector<quint8>, extra);

    QVERIFY(!m_connection->isConnected());
    QVERIFY(m_connection->open(simNetId() + extra));
    QVERIFY(m_connection->isConnected());
    QCOMPARE(m_connection->netIdString(), m_sim->address());

    // A request has to reach the simulator before it can report the addresses it was sent with.
    bool value = false;
    QVERIFY(m_connection->read(BoolSymbol, &value, 1));
    QStringList peer;
    QVERIFY(m_sim->command(QStringLiteral("peer"), &peer));
    QVERIFY2(peer.contains(QStringLiteral("target_netid %1.1.1").arg(m_sim->address())),
             qPrintable(peer.join(QLatin1String(", "))));
    QVERIFY(peer.contains(QStringLiteral("target_port 851")));
    // Only the leading digit of the source port is fixed, so the test does not depend on the exact
    // port the client was given.
    QVERIFY(linesStartingWith(peer, QStringLiteral("source_port 3")).size() == 1);
}

// A list of fewer than six elements replaces only the net id bytes it reaches. From {9, 8, 7}, 9
// goes to byte 5, 8 to byte 4 and 7 to byte 3, while bytes 0 to 2 stay those of the local address.
// The string shows bytes 0 to 3, hence three local numbers followed by 7.
void TestAdsConnection::shortListKeepsLocalNetIdBytes()
{
    // A separate client supplies the expected local bytes, since they depend on the machine the
    // test runs on. Its port is opened before the address is asked for.
    AdsClient reference;
    reference.portOpen();
    AmsAddress local;
    QCOMPARE(reference.getLocalAddress(&local), 0u);

    QVERIFY(m_connection->open({9, 8, 7}));
    QCOMPARE(m_connection->netIdString(), QStringLiteral("%1.%2.%3.7")
                                              .arg(local.netId[0])
                                              .arg(local.netId[1])
                                              .arg(local.netId[2]));
}

// Nine accesses and two direct getHandle() calls use two symbols, and the simulator may see just
// two lookups. Reads, writes and getHandle() must therefore share one cache, keyed by symbol.
void TestAdsConnection::oneLookupPerSymbolPerLink()
{
    QVERIFY(m_connection->open(simNetId()));
    bool flag = true;
    double temperature = 0;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(m_connection->read(BoolSymbol, &flag, 1));
        QVERIFY(m_connection->write(DoubleSymbol, &temperature, sizeof temperature));
        QVERIFY(m_connection->read(DoubleSymbol, &temperature, sizeof temperature));
    }
    quint32 first = 0;
    quint32 second = 0;
    QVERIFY(m_connection->getHandle(BoolSymbol, first));
    QVERIFY(m_connection->getHandle(BoolSymbol, second));
    QCOMPARE(first, second);
    // The order is that of first use: the flag is read before the temperature is written.
    const QStringList lookups = linesStartingWith(m_sim->log(), QStringLiteral("lookup "));
    QCOMPARE(lookups, (QStringList{QStringLiteral("lookup ") + BoolSymbol,
                                   QStringLiteral("lookup ") + DoubleSymbol}));
}

// Follows the simulator's count of open handles: 2 after two symbols are read, 0 after the second
// open(), 1 after one read and 0 after close(). A handle left behind by the connection would show
// up as a higher count.
void TestAdsConnection::closeAndReopenReleaseHandles()
{
    QVERIFY(m_connection->open(simNetId()));
    bool flag = false;
    double temperature = 0;
    QVERIFY(m_connection->read(BoolSymbol, &flag, 1));
    QVERIFY(m_connection->read(DoubleSymbol, &temperature, sizeof temperature));
    QCOMPARE(m_sim->counters().value(QStringLiteral("open_handles")), 2);

    // A second open releases the old link's handles before it makes new ones.
    QVERIFY(m_connection->open(simNetId()));
    QCOMPARE(m_sim->counters().value(QStringLiteral("open_handles")), 0);
    QVERIFY(m_connection->read(BoolSymbol, &flag, 1));
    QCOMPARE(m_sim->counters().value(QStringLiteral("open_handles")), 1);
    // Entries 0 to 3 belong to the first link, 4 and 5 are the releases, 6 and 7 belong to the
    // second link. The flag is looked up again because a handle from the old link must not be
    // reused.
    const QStringList expected{
        QStringLiteral("lookup ") + BoolSymbol, QStringLiteral("read %1 1").arg(BoolSymbol),
        QStringLiteral("lookup ") + DoubleSymbol,
        QStringLiteral("read %1 8").arg(DoubleSymbol),
        QStringLiteral("release ") + BoolSymbol, QStringLiteral("release ") + DoubleSymbol,
        QStringLiteral("lookup ") + BoolSymbol, QStringLiteral("read %1 1").arg(BoolSymbol)};
    QStringList log = m_sim->log();
    // Releases go out in cache order; compare them as a set.
    std::sort(log.begin() + 4, log.begin() + qMin(6, log.size()));
    QStringList sortedExpected = expected;
    std::sort(sortedExpected.begin() + 4, sortedExpected.begin() + 6);
    QCOMPARE(log, sortedExpected);

    // The log was copied before this call, so the release made here is not part of the expected
    // list.
    m_connection->close();
    QVERIFY(!m_connection->isConnected());
    QCOMPARE(m_sim->counters().value(QStringLiteral("open_handles")), 0);
    QVERIFY(!m_connection->read(BoolSymbol, &flag, 1));
}

void TestAdsConnection::stringRead_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");

    // The digits follow their position, so text that is shifted by a few characters or starts at
    // the wrong place differs from the expected 1023.
    QString digits;
    for (int i = 0; i < 2000; ++i)
        digits += QChar(QLatin1Char(char('0' + i % 10)));
    QTest::newRow("2000 bytes come back as 1023") << LongSymbol << digits << digits.left(1023);
    QTest::newRow("short text in a long symbol") << LongSymbol << "Ofen 3" << "Ofen 3";
    QTest::newRow("channel name") << NameSymbol << "Furnace A" << "Furnace A";
    QTest::newRow("empty") << NameSymbol << "" << "";
}

void TestAdsConnection::stringRead()
{
    QFETCH(QString, symbol);
    QFETCH(QString, stored);
    QFETCH(QString, expected);

    QVERIFY(m_sim->set(symbol, stored));
    QVERIFY(m_connection->open(simNetId()));
    // A non-empty start value makes the "empty" row meaningful: readString() has to overwrite it,
    // not just leave it alone.
    QString value = QStringLiteral("stale");
    QVERIFY(m_connection->readString(symbol, value));
    QCOMPARE(value, expected);
    // The request is 1024 bytes whatever the length of the stored text. One byte of it is for the
    // terminator, which is why 1023 characters is the longest result.
    QCOMPARE(linesStartingWith(m_sim->log(), QStringLiteral("read ")),
             QStringList{QStringLiteral("read %1 1024").arg(symbol)});
}

void TestAdsConnection::stringWrite_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hex");

    QTest::newRow("empty text is one zero byte") << "" << "00";
    QTest::newRow("text and its terminator") << "Oven 1" << "4f76656e203100";
}

void TestAdsConnection::stringWrite()
{
    QFETCH(QString, text);
    QFETCH(QString, hex);

    // The old text is longer than both new ones, so a missing terminator would show: replacing
    // only six bytes of "previous" with "Oven 1" would leave "Oven 1us".
    QVERIFY(m_sim->set(NameSymbol, QStringLiteral("previous")));
    QVERIFY(m_connection->open(simNetId()));
    QVERIFY(m_connection->writeString(NameSymbol, text));
    // Two hex digits make one byte: "4f76656e203100" has 14 digits, so the logged length must be
    // 7, six characters and the terminator.
    const QString written = QStringLiteral("write %1 %2 ").arg(NameSymbol).arg(hex.size() / 2);
    const QStringList writes = linesStartingWith(m_sim->log(), QStringLiteral("write "));
    QCOMPARE(writes.size(), 1);
    QVERIFY2(writes.first().startsWith(written), qPrintable(writes.first()));
    QCOMPARE(writes.first().mid(written.size()).remove(QLatin1Char(' ')).toLower(), hex);
    QCOMPARE(m_sim->get(NameSymbol), text);
}

// A read that asks for more than the symbol holds succeeds, and the rest of the caller's buffer is
// cleared. Here 8 of 24 bytes carry the value and bytes 8 to 23 must be zero.
void TestAdsConnection::shortReadIsZeroFilled()
{
    QVERIFY(m_sim->set(DoubleSymbol, QStringLiteral("-40.5")));
    QVERIFY(m_connection->open(simNetId()));
    char buffer[24];
    // A non-zero filler, so that zeros found later were written by read() and were not there
    // before.
    std::memset(buffer, 0x77, sizeof buffer);
    QVERIFY(m_connection->read(DoubleSymbol, buffer, sizeof buffer));
    double value = 0;
    std::memcpy(&value, buffer, sizeof value);
    QCOMPARE(value, -40.5);
    for (size_t i = sizeof value; i < sizeof buffer; ++i)
        QCOMPARE(buffer[i], char(0));
}

void TestAdsConnection::failedAccess_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("access");
    QTest::addColumn<bool>("listed");

    QTest::newRow("lookup fails a read") << "lookup" << "read" << true;
    QTest::newRow("lookup fails a write") << "lookup" << "write" << true;
    QTest::newRow("lookup fails a string read") << "lookup" << "readString" << true;
    QTest::newRow("lookup fails a string write") << "lookup" << "writeString" << true;
    QTest::newRow("read fails") << "read" << "read" << true;
    QTest::newRow("write fails") << "write" << "write" << true;
    QTest::newRow("string write fails") << "write" << "writeString" << true;
    // getHandle() reports failure only through its return value; the reads and writes are what add
    // a name to the failed set.
    QTest::newRow("a bare lookup is not listed") << "lookup" << "getHandle" << false;
}

void TestAdsConnection::failedAccess()
{
    QFETCH(QString, failing);
    QFETCH(QString, access);
    QFETCH(bool, listed);

    const QString symbol = access.contains(QLatin1String("String")) ? NameSymbol : DoubleSymbol;
    QVERIFY(m_connection->open(simNetId()));
    QVERIFY(m_sim->command(QStringLiteral("fail %1 %2 0x705").arg(symbol, failing)));
    double number = 1.5;
    QString text = QStringLiteral("x");
    quint32 handle = 0;
    bool ok = true;
    // The second round shows that a repeated failure returns false again but leaves the name in
    // the list once.
    for (int i = 0; i < 2; ++i) {
        if (access == QLatin1String("read"))
            ok = m_connection->read(symbol, &number, sizeof number);
        else if (access == QLatin1String("write"))
            ok = m_connection->write(symbol, &number, sizeof number);
        else if (access == QLatin1String("readString"))
            ok = m_connection->readString(symbol, text);
        else if (access == QLatin1String("writeString"))
            ok = m_connection->writeString(symbol, text);
        else
            ok = m_connection->getHandle(symbol, handle);
        QVERIFY(!ok);
    }
    QCOMPARE(m_connection->failedNames(), listed ? QStringList{symbol} : QStringList{});

    // The failure was the controller's, not the link's: once it stops, access works again.
    QVERIFY(m_sim->command(QStringLiteral("unfail *")));
    // No open() comes between the failures and this call, so it succeeds only if the connection
    // stayed up through them.
    QVERIFY(m_connection->getHandle(symbol, handle));
    m_connection->clearFailedNames();
    QVERIFY(m_connection->failedNames().isEmpty());
}

void TestAdsConnection::unknownSymbol()
{
    QVERIFY(m_connection->open(simNetId()));
    double value = 0;
    QVERIFY(!m_connection->read(MissingSymbol, &value, sizeof value));
    QVERIFY(!m_connection->read(MissingSymbol, &value, sizeof value));
    QVERIFY(!m_connection->write(MissingSymbol, &value, sizeof value));
    QString text;
    QVERIFY(!m_connection->readString(MissingSymbol, text));
    // Every access asks the controller again: nothing failed is cached.
    const QString failedLookup = QStringLiteral("lookup %1 error 0x710").arg(MissingSymbol);
    QCOMPARE(linesStartingWith(m_sim->log(), QStringLiteral("lookup ")),
             (QStringList{failedLookup, failedLookup, failedLookup, failedLookup}));
    QCOMPARE(m_connection->failedNames(), QStringList{MissingSymbol});

    m_connection->clearFailedNames();
    QVERIFY(m_connection->failedNames().isEmpty());
    // Success must not put a name back on the list. One byte is read into the double, whose value
    // is not used.
    QVERIFY(m_connection->read(BoolSymbol, &value, 1));
    QVERIFY(m_connection->failedNames().isEmpty());
    // Clearing forgets past failures but does not silence later ones: the same name is listed
    // again.
    QVERIFY(!m_connection->read(MissingSymbol, &value, sizeof value));
    QCOMPARE(m_connection->failedNames(), QStringList{MissingSymbol});
}

// After a request times out the link counts as lost, and close() must drop its handles without
// sending releases. The 24 reads give it 24 handles, which would mean up to 24 waits in a row.
void TestAdsConnection::deadLinkClosesWithoutStalling()
{
    QVERIFY(m_connection->open(simNetId()));
    bool flag = false;
    for (int c = 0; c < 24; ++c) {
        const QString symbol = QStringLiteral("GVL_Heating.Ch[%1].Running").arg(c);
        QVERIFY2(m_connection->read(symbol, &flag, 1), qPrintable(symbol));
    }
    QVERIFY(m_sim->command(QStringLiteral("stall on")));
    QVERIFY(!m_connection->read(BoolSymbol, &flag, 1));
    // The simulator answers again before close(), so a release would be received and logged. The
    // empty list below therefore shows that none was sent.
    QVERIFY(m_sim->command(QStringLiteral("stall off")));
    m_sim->clearLog();

    // Every release would otherwise wait out its own timeout on the lost link.
    m_connection->close();
    QVERIFY(!m_connection->isConnected());
    QVERIFY(linesStartingWith(m_sim->log(), QStringLiteral("release ")).isEmpty());

    // The lost state belongs to the old link; the same object can be opened and used again.
    QVERIFY(m_connection->open(simNetId()));
    QVERIFY(m_connection->read(BoolSymbol, &flag, 1));
}

QTEST_GUILESS_MAIN(TestAdsConnection)
#include "tst_adsconnection.moc"
