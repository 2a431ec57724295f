#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

#include "storage/cycleparams.h"
#include "storage/historydatabase.h"
#include "storage/historyrecords.h"

// A history file written through the history database, in the working folder, with times
// counted in minutes from a fixed morning.
class ReportHistory
{
public:
    explicit ReportHistory(const QString &baseName,
                           const QString &connection = QStringLiteral("fixture"));

    HistoryDatabase &db() { return *m_db; }
    bool isOpen() const { return m_db->isOpen(); }

    static QDateTime at(int minute, int second = 0);

    // One actual-temperature and one set-point point a minute, first to last included.
    // monitor >= 0 attaches that monitoring thermocouple to every point.
    void points(int channel, int first, int last, bool running, double value = 100.0,
                int monitor = -1);
    // Points from a run-state script, one character a minute from minute 0: R running,
    // S stopped, anything else no point.
    void script(int channel, const QString &states);
    void modePoint(int channel, int minute, const Mode &mode);
    void cycleParams(int channel, int cycleStartMinute, const CycleParams &params);
    void channelName(int channel, int minute, const QString &name, bool isOutput = true);
    void cycleName(int channel, int minute, const QString &name);
    qint64 note(int channel, int minute, const QString &label, double value = 100.0);
    // Closes the file so that another connection can take it over.
    void close() { m_db->close(); }

    static Mode manual(int rate, int temperature, int percentage = 0);
    static Mode timer(int percentage);

private:
    std::unique_ptr<HistoryDatabase> m_db;
};
