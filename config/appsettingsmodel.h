#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "controller/adscontroller.h"

// The decisions of the application settings dialog, without widgets: which sample interval
// and shunt-trip buttons show, the furnace over-temperature limits as read, and what OK
// stores and writes. The over-temperature limits are written only when the person changed
// them and only after they were read; nothing goes to the controller, and no setting that
// mirrors it is stored, while the controller is not connected.
class AppSettingsModel
{
public:
    struct Form
    {
        int sampleInterval = 120; // seconds
        QString maxTemperature;
        QString maxDuration;
        bool rampControl = false;
        int coolSpread = 0;
        // Ramp control and spread belong to a logged-in user; without one they stay as set.
        bool loggedIn = false;
    };
    enum Outcome { Accepted, IncorrectOverTemperature, NotConnected };

    static constexpr int ShuntTrips = 4;

    // Reads the station-mode settings and, on a Torrak machine, the two limits (the read
    // runs on the controller thread while this waits).
    AppSettingsModel(AdsController *controller, int outputChannels);

    // The selectable intervals, seconds, and the one that shows for a stored interval: the
    // first at least as long, else the longest.
    static const QList<int> &sampleIntervals();
    static int intervalIndex(int storedSeconds);

    bool recorderOnly() const { return m_recorderOnly; }
    bool torrak() const { return m_torrak; }
    // The shunt-trip buttons shown: none on a recorder, else one per six output channels
    // begun.
    int shuntTripsShown() const;
    // False when the limits could not be read: their fields then take no input.
    bool overTemperatureRead() const { return m_overTemperatureRead; }

    // The form as it opens.
    Form loaded() const { return m_loaded; }

    // OK: stores the interval, then checks and queues the rest. The dialog stays open on any
    // outcome but Accepted.
    Outcome accept(const Form &now);
    // Trips one shunt breaker; false, and nothing written, while the link is down.
    bool tripShunt(int index);

private:
    AdsController *m_controller;
    int m_outputChannels;
    bool m_recorderOnly = false;
    bool m_torrak = false;
    bool m_overTemperatureRead = false;
    Form m_loaded;
};
