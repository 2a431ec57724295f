/*
 * Starts the simulator: it reads and checks the options, publishes the symbols, and joins the PLC
 * model, the ADS server and the control channel around one symbol table and one lock. Both ports
 * are opened before the PLC clock starts, and a ready line on stdout then tells the launcher that
 * it can connect. A bad option value ends the process with code 2, a port that cannot be opened
 * with code 3. After that the Qt event loop runs until the control channel asks to quit.
 */
#include "sim/adsserver.h"
#include "sim/controlserver.h"
#include "sim/plcruntime.h"
#include "sim/plcsymbols.h"
#include "sim/symboltable.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <cstdio>
#include <mutex>

namespace {

constexpr int ExitBindFailed = 3;
constexpr int ExitUsage = 2;

// Hands the code back so that main() can report and leave in one statement. The text goes to
// stderr, apart from the ready line on stdout.
int fail(int code, const QString &message)
{
    std::fprintf(stderr, "plc-sim: %s\n", qPrintable(message));
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("plc-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated heat-treatment PLC over ADS"));
    parser.addHelpOption();
    const QCommandLineOption addressOption(QStringLiteral("address"),
        QStringLiteral("Loopback address to serve on (AMS NetId <address>.1.1)."),
        QStringLiteral("ip"), QStringLiteral("127.0.0.2"));
    const QCommandLineOption channelsOption(QStringLiteral("channels"),
        QStringLiteral("Reported channel count, 1-24."), QStringLiteral("n"),
        QStringLiteral("24"));
    const QCommandLineOption speedOption(QStringLiteral("speed"),
        QStringLiteral("PLC seconds per real second."), QStringLiteral("x"), QStringLiteral("1"));
    const QCommandLineOption controlOption(QStringLiteral("control-port"),
        QStringLiteral("TCP port of the control channel."), QStringLiteral("port"),
        QStringLiteral("48900"));
    const QCommandLineOption ringOption(QStringLiteral("ring-slots"),
        QStringLiteral("Elements of each ring array of the reported channels, 1-65535."),
        QStringLiteral("n"), QString::number(PlcSymbols::DefaultRingSlots));
    parser.addOptions({addressOption, channelsOption, speedOption, controlOption, ringOption});
    // Handles --help and unknown options by itself and ends the process there; the checks below
    // deal only with the values.
    parser.process(app);

    const QHostAddress address(parser.value(addressOption));
    bool channelsOk = false;
    bool speedOk = false;
    bool portOk = false;
    bool ringOk = false;
    const int channels = parser.value(channelsOption).toInt(&channelsOk);
    const double speed = parser.value(speedOption).toDouble(&speedOk);
    const uint controlPort = parser.value(controlOption).toUInt(&portOk);
    const int ringSlots = parser.value(ringOption).toInt(&ringOk);
    // Text that is no address has no IPv4 protocol either, so this one test also catches typing
    // errors.
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        return fail(ExitUsage, QStringLiteral("--address needs an IPv4 address"));
    if (!channelsOk || channels < 1 || channels > PlcSymbols::ChannelCount)
        return fail(ExitUsage, QStringLiteral("--channels must be 1-24"));
    if (!speedOk || speed < 0)
        return fail(ExitUsage, QStringLiteral("--speed must be 0 (clock stopped) or more"));
    // The range has to be checked before the cast to quint16 below, which would turn 65536 into 0.
    if (!portOk || controlPort < 1 || controlPort > 65535)
        return fail(ExitUsage, QStringLiteral("--control-port must be 1-65535"));
    if (!ringOk || ringSlots < 1 || ringSlots > PlcSymbols::MaxRingSlots)
        return fail(ExitUsage, QStringLiteral("--ring-slots must be 1-65535"));

    // ADS connections are served in threads of their own; they, the control channel and the
    // PLC cycle take turns at the PLC's state under this lock.
    std::mutex plcLock;
    // The order of these objects matters. The runtime looks its symbols up by name in its
    // constructor, so publish() must come first. Locals are destroyed in reverse order, so the
    // control channel goes before the server and the runtime it points to, and the table and the
    // lock go last.
    SymbolTable symbols;
    PlcSymbols::publish(symbols, channels, ringSlots);
    PlcRuntime runtime(&symbols, &plcLock, channels, speed, ringSlots);
    AdsServer ads(&symbols, &plcLock, address);
    ControlServer control(&symbols, &ads, &runtime, &plcLock);
    // Queued, so quit() runs from the event loop once the code that emitted the signal has
    // returned.
    QObject::connect(&control, &ControlServer::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    QString error;
    if (!ads.listen(&error))
        return fail(ExitBindFailed, QStringLiteral("cannot serve ADS on %1:%2: %3")
                                        .arg(address.toString()).arg(AdsServer::TcpPort)
                                        .arg(error));
    if (!control.listen(address, quint16(controlPort), &error))
        return fail(ExitBindFailed, QStringLiteral("cannot open the control channel on %1:%2: %3")
                                        .arg(address.toString()).arg(controlPort).arg(error));
    // Started only now, so the PLC clock does not count the time spent on opening the ports.
    runtime.start();
    std::printf("plc-sim ready %s\n", qPrintable(address.toString()));
    // Stdout is buffered when it goes to a pipe; without the flush a launcher waiting for the
    // ready line could wait forever.
    std::fflush(stdout);
    return app.exec();
}
