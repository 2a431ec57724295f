#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QVector>

class SymbolTable;

// One heating channel of the PLC programme: its push-buttons, mode, recipe or pre-heat run,
// output, a simple thermal model of the part it heats, and its ring of logged points.
class SimChannel
{
public:
    SimChannel(SymbolTable *symbols, int channel, int ringSlots);

    void setDefaults(bool fahrenheit);
    // Acts on push-buttons; runs on every PLC cycle, even with the PLC clock stopped.
    void servicePushButtons();
    // Moves the process on by seconds of PLC time.
    void advance(double seconds, bool fahrenheit);
    // Follows the master while this channel is a slave of another one.
    void followMaster(const SimChannel &master);
    void logPoint(int ringSize);
    void clearFaults();
    bool raiseFault(const QString &flagSuffix); // false when there is no such flag

    int number() const { return m_channel; }
    bool isSlave() const;
    int masterChannel() const;
    double actualTemperature() const;
    int ringSymbol(int array, int slot) const; // array 0..3, slot 1..ringSlots()
    int ringSlots() const { return m_ringSlots; }
    // After a control-channel set: a new Actual_Temperature becomes the model's state.
    void symbolSet(int index);

private:
    int sym(const QString &suffix) const;
    bool takeButton(int index);
    void setMode(int modeFlag);
    void start();
    void stop();
    void beginStep(int step);
    void runRecipe(double seconds);
    void runManual(double seconds);
    void runPercentageTimer(double seconds);
    void driveOutput(bool on);
    void moveTemperature(double seconds, bool fahrenheit);
    void raise(int flag);
    bool rampTowards(double target, double ratePerHour, double seconds);
    void serviceCalibration();
    double calibratedReading(double raw, bool fahrenheit) const;

    SymbolTable *m_s;
    int m_channel;
    QString m_prefix;
    QRandomGenerator m_noise;
    double m_holdElapsed = 0;   // seconds spent in the current soak step
    double m_periodElapsed = 0; // seconds into the percentage-timer period
    double m_testLeft = 0;      // seconds left of an output test
    double m_startupLeft = 0;   // seconds left of a start-up test

    // Symbol indexes, looked up once.
    int m_modeAutomatic, m_modeManual, m_modePercentage, m_modeTest;
    int m_reqAutomatic, m_reqManual, m_reqPercentage, m_reqTest;
    int m_start, m_restart, m_pause, m_paused, m_unpause, m_stopButton, m_running;
    int m_skipNext, m_skipPrev, m_promote, m_setAsSlave, m_startTestReq;
    int m_isSlave, m_slaveTo, m_slaveRunning;
    int m_manualRate, m_manualEnd, m_percent, m_desired, m_actual, m_upper, m_lower;
    int m_redundant, m_current, m_output, m_pid, m_contactorCount, m_scaling, m_maxTemperature;
    int m_tolUpperRamp, m_tolLowerRamp, m_tolUpperHold, m_tolLowerHold;
    int m_faulted, m_noRecipe, m_noManual;
    int m_startupRunning, m_startupPassed, m_runCalib, m_clearCalib, m_calib1, m_offset;
    int m_numSteps, m_currentStep, m_minutesLeft;
    int m_index, m_rollOver, m_logged;
    int m_ring[4];
    int m_ringSlots;
    struct Step {
        int isRate, rate, end, isHold, days, hours, minutes;
    };
    QVector<Step> m_steps;
    QVector<int> m_faultFlags;
    // The deviations taken by the last pb_Run_Calib; empty while the channel is uncalibrated.
    QVector<double> m_calibration;
    double m_temperature = 0; // the part's true temperature; the reading adds noise
    bool m_holding = true;    // the set point stands still (soak, or pre-heat reached)
};
