#include "bench/support/benchrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstdio>

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int fail(const char *message)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), message);
    return 1;
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QTimer tick;
    tick.start(20);
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void useBuiltSimulator()
{
    if (!qEnvironmentVariableIsEmpty("PLC_SIM"))
        return;
    const QString sim = QDir(QCoreApplication::applicationDirPath())
                            .absoluteFilePath(QStringLiteral("../../sim/plc-sim"));
    qputenv("PLC_SIM", QFileInfo(sim).absoluteFilePath().toLocal8Bit());
}
