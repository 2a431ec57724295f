#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

#include "storage/historyrecords.h"

class AdsController;
class HistoryDatabase;

// The rows one channel panel writes into the history file, with the values the controller
// has cached at that moment. Each write that consists of several rows (a sampling tick, a run
// transition, one catch-up read from the controller's ring) goes in one transaction: every
// commit of the file is synced, and thousands of commits would hold the GUI thread for
// seconds.
class ChannelHistoryWriter
{
public:
    // Neither pointer is owned; either may be null (nothing is then written).
    ChannelHistoryWriter(HistoryDatabase *database, AdsController *controller, int channel);

    // What the panel knows that the controller's cache does not.
    struct PanelState
    {
        bool running = false;
        Mode mode;
        int monitoringChannel = 99;
        QString channelName;
        bool isOutput = false;
    };

    // What one sampling tick wrote, for the set-point display and the chart.
    struct Sample
    {
        DataPoint actual;
        bool hasSetPoint = false; // recipe and pre-heat modes
        double setPoint = 0.0;
        double upper = 0.0;
        double lower = 0.0;
        bool stored = false;
    };

    bool isOpen() const;
    bool lastIsRunning() const;
    QString currentHeatCycleName() const;
    bool isHeatCycleNameUnused(const QString &name) const;

    Sample writeSample(const QDateTime &time, const PanelState &state);
    // The rows of a run transition to state.running. *setPoint gets the set point written
    // (recipe and pre-heat modes; untouched otherwise). True when every row was stored.
    bool writeTransition(const QDateTime &time, const PanelState &state, double *setPoint);
    // One catch-up read: each point 60 s after the one before, from *clock on, which is left
    // at the last stamp. Vectors of unequal length are dropped whole, as is a read without a
    // clock. The number of points stored.
    int writeBackupPoints(QDateTime *clock, const QVector<double> &temperature,
                          const QVector<double> &setPoint, const QVector<double> &upper,
                          const QVector<double> &lower);
    bool writeModePoint(const QDateTime &time, const Mode &mode);
    // The current cycle's parameters; false when there is no current cycle or they were
    // refused.
    bool writeCycleParams();
    bool writeHeatCycleName(const QDateTime &time, const QString &name);

private:
    DataPoint point(const QDateTime &time, bool running, int monitoringChannel) const;
    bool hasSetPoint(ChannelMode mode) const;

    HistoryDatabase *m_database;
    AdsController *m_controller;
    int m_channel;
};
