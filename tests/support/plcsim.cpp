/*
 * Launches a simulator process on a loopback address and drives it over a TCP channel that carries
 * one text line per request. start() draws free octets and hands them to startOn(), which waits
 * for the ready line and then has connectControl() open the socket. After that the set, get, log
 * and counter calls go through command(), which blocks until a closing reply line arrives. stop()
 * undoes it all and gives the octet back to a set shared by the objects of this process.
 */
#include "tests/support/plcsim.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLCSIM_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PLCSIM_SANITIZED 1
#endif

namespace {

// The one exit code that startOn() reports as a taken address, which makes start() try another
// octet.
constexpr int ExitAddressTaken = 3;
constexpr int StartAttempts = 25;
constexpr quint16 DefaultControlPort = 48900;

QRandomGenerator &octetGenerator()
{
    // Seeded per process so that test executables running side by side pick different
    // addresses; a clash is still possible and handled by retrying.
    static QRandomGenerator generator(quint32(QCoreApplication::applicationPid())
                                      ^ quint32(QDateTime::currentMSecsSinceEpoch()));
    return generator;
}

// Octets held by running simulators of this process, so two objects in one test never draw the
// same address. Clashes with other processes show up only through the exit code.
QSet<int> &octetsInUse()
{
    static QSet<int> inUse;
    return inUse;
}

} // namespace

// The factor is applied once even when both conditions hold: 5000 becomes 20000. CI counts as set
// whatever its value, even an empty one.
int testTimeout(int milliseconds)
{
    bool slow = qEnvironmentVariableIsSet("CI");
#ifdef PLCSIM_SANITIZED
    slow = true;
#endif
    return slow ? milliseconds * 4 : milliseconds;
}

PlcSim::PlcSim(const QStringList &extraArgs) : m_extraArgs(extraArgs)
{
}

PlcSim::~PlcSim()
{
    stop();
}

bool PlcSim::start()
{
    // A restart first ends the previous process and frees its octet.
    stop();
    const QString program = qEnvironmentVariable("PLC_SIM");
    if (program.isEmpty()) {
        m_error = QStringLiteral("PLC_SIM is not set");
        return false;
    }
    for (int attempt = 0; attempt < StartAttempts; ++attempt) {
        int octet = 0;
        do {
            // The upper bound is exclusive, so the draw yields 2 to 254.
            octet = octetGenerator().bounded(2, 255);
        } while (octetsInUse().contains(octet));
        // startOn() writes this only when the ready line is missing. A failed launch or control
        // connection leaves it false, which ends the loop and keeps the reason in m_error.
        bool taken = false;
        if (startOn(octet, &taken))
            return true;
        if (!taken)
            return false;
    }
    m_error = QStringLiteral("no free loopback address after %1 attempts").arg(StartAttempts);
    return false;
}

bool PlcSim::startOn(int octet, bool *addressTaken)
{
    const QString address = QStringLiteral("127.0.0.%1").arg(octet);
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setReadChannel(QProcess::StandardOutput);
    m_process->start(qEnvironmentVariable("PLC_SIM"),
                     QStringList{QStringLiteral("--address"), address} + m_extraArgs);
    if (!m_process->waitForStarted(testTimeout(5000))) {
        m_error = QStringLiteral("plc-sim did not start: %1").arg(m_process->errorString());
        m_process.reset();
        return false;
    }
    const QByteArray ready = "plc-sim ready " + address.toLatin1() + '\n';
    // Collected over several reads, because the ready line may arrive in pieces.
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (!output.contains(ready) && clock.elapsed() < testTimeout(10000)) {
        if (m_process->state() == QProcess::NotRunning)
            break;
        m_process->waitForReadyRead(100);
        output += m_process->readAllStandardOutput();
    }
    if (!output.contains(ready)) {
        // A process that is alive but silent is killed. It then does not count as a normal exit,
        // so a timeout is not mistaken for a taken address.
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(testTimeout(5000));
        }
        *addressTaken = m_process->exitStatus() == QProcess::NormalExit
                        && m_process->exitCode() == ExitAddressTaken;
        m_error = QStringLiteral("plc-sim on %1 gave no ready line: %2")
                      .arg(address, QString::fromLocal8Bit(m_process->readAllStandardError()));
        m_process.reset();
        return false;
    }
    // Set before connecting: connectControl() builds its target from address(), and stop() needs
    // the octet to release it if the connection fails.
    m_octet = octet;
    octetsInUse().insert(octet);
    if (!connectControl()) {
        stop();
        return false;
    }
    return true;
}

quint16 PlcSim::controlPort() const
{
    // The port must follow its flag as a separate argument; a flag in last place without a value
    // falls back to the default.
    const int at = m_extraArgs.indexOf(QStringLiteral("--control-port"));
    if (at >= 0 && at + 1 < m_extraArgs.size())
        return quint16(m_extraArgs.at(at + 1).toUInt());
    return DefaultControlPort;
}

bool PlcSim::connectControl()
{
    m_control = std::make_unique<QTcpSocket>();
    m_control->connectToHost(QHostAddress(address()), controlPort());
    if (m_control->waitForConnected(testTimeout(5000)))
        return true;
    m_error = QStringLiteral("control channel: %1").arg(m_control->errorString());
    m_control.reset();
    return false;
}

// Asks the simulator to quit, waits, and kills it only if it stays. With nothing running, the
// pointers are null and the octet is 0, so a repeated call does nothing.
void PlcSim::stop()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        if (m_control && m_control->state() == QAbstractSocket::ConnectedState) {
            m_control->write("quit\n");
            m_control->waitForBytesWritten(testTimeout(1000));
        }
        if (!m_process->waitForFinished(testTimeout(2000))) {
            m_process->kill();
            m_process->waitForFinished(testTimeout(5000));
        }
        // A sanitizer report or a crash of the simulator would otherwise go unseen.
        const QByteArray errors = m_process->readAllStandardError();
        if (m_process->exitStatus() != QProcess::NormalExit || m_process->exitCode() != 0
            || !errors.isEmpty())
            qWarning("plc-sim on %s ended with code %d: %s", qPrintable(address()),
                     m_process->exitCode(), errors.constData());
    }
    m_control.reset();
    m_process.reset();
    if (m_octet)
        octetsInUse().remove(m_octet);
    // Zero means no address. It is cleared last, since the warning above still prints address().
    m_octet = 0;
}

QString PlcSim::address() const
{
    return m_octet ? QStringLiteral("127.0.0.%1").arg(m_octet) : QString();
}

int PlcSim::lastOctet() const
{
    return m_octet;
}

QString PlcSim::lastError() const
{
    return m_error;
}

// Lines before the closing "ok" or "err " are data: the replies "a 1", "b 2", "ok" give two
// entries and true. Old content of data is dropped even when the call fails.
bool PlcSim::command(const QString &line, QStringList *data, QString *error)
{
    if (data)
        data->clear();
    if (!m_control) {
        m_error = QStringLiteral("plc-sim is not running");
        if (error)
            *error = m_error;
        return false;
    }
    m_control->write(line.toUtf8() + '\n');
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < testTimeout(10000)) {
        // Only whole lines are taken, so the chop below removes just the newline; a partial line
        // waits for more bytes.
        while (m_control->canReadLine()) {
            QString reply = QString::fromUtf8(m_control->readLine());
            reply.chop(1);
            if (reply == QLatin1String("ok"))
                return true;
            if (reply.startsWith(QLatin1String("err "))) {
                m_error = reply.mid(4);
                if (error)
                    *error = m_error;
                return false;
            }
            if (data)
                data->append(reply);
        }
        // Checked after the buffered lines are used up, so a reply that came just before a
        // disconnect still counts.
        if (m_control->state() != QAbstractSocket::ConnectedState)
            break;
        m_control->waitForReadyRead(100);
    }
    m_error = QStringLiteral("no reply to \"%1\"").arg(line);
    if (error)
        *error = m_error;
    return false;
}

bool PlcSim::set(const QString &symbol, const QString &value)
{
    return command(QStringLiteral("set %1 %2").arg(symbol, value));
}

// An empty result can mean a failed command, no data line or an empty value.
QString PlcSim::get(const QString &symbol)
{
    QStringList data;
    if (!command(QStringLiteral("get ") + symbol, &data) || data.isEmpty())
        return QString();
    return data.first();
}

QStringList PlcSim::log()
{
    QStringList data;
    command(QStringLiteral("log"), &data);
    return data;
}

void PlcSim::clearLog()
{
    command(QStringLiteral("log clear"));
}

// Splits at the first space: "reads 12" becomes key "reads" with 12. Lines without a name before a
// space are skipped, and a repeated name keeps its last value.
QMap<QString, qint64> PlcSim::counters()
{
    QMap<QString, qint64> result;
    QStringList data;
    if (!command(QStringLiteral("counters"), &data))
        return result;
    for (const QString &line : qAsConst(data)) {
        const int space = line.indexOf(QLatin1Char(' '));
        if (space > 0)
            result.insert(line.left(space), line.mid(space + 1).toLongLong());
    }
    return result;
}

// The space added to the verb keeps "read" from matching a longer verb such as "readall". An empty
// text matches every line of the verb.
QStringList PlcSim::logLines(const QString &verb, const QString &contains)
{
    QStringList lines;
    for (const QString &line : log()) {
        if (line.startsWith(verb + QLatin1Char(' ')) && line.contains(contains))
            lines << line;
    }
    return lines;
}

// The condition is tested before the clock, so it gets one more check after the last wait, and one
// that already holds returns without running events.
bool pollUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    const int limit = testTimeout(timeoutMs);
    while (!condition()) {
        if (clock.elapsed() > limit)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qSleep(2);
    }
    return true;
}
