#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

class AdsController;

// The state and the rules of one calibration of the thermocouple inputs, without widgets:
// the recorded points of every channel on both procedures (six points averaged into the
// channel's offset, or twelve deviations handed to the controller's own calibration), the
// record being taken, the controller's offsets and what may be written.
//
// Values, means and deviations are in the controller's temperature unit, which is not known
// before the controller has been polled once; until then nothing can be recorded.
class CalibrationSession : public QObject
{
    Q_OBJECT
public:
    enum Page { Manual = 0, Controller = 1 };

    struct Record
    {
        double value = 0;     // mean of the samples taken
        double deviation = 0; // mean - nominal temperature
        bool done = false;    // at least SamplesPerRecord samples were taken
    };

    static constexpr int ChannelCount = 24;
    static constexpr int SamplesPerRecord = 10;
    // Offsets beyond this many degrees are a broken input or a typing slip, not a calibration.
    static constexpr double OffsetLimit = 100.0;

    explicit CalibrationSession(AdsController *controller, QObject *parent = nullptr);

    static int recordCount(Page page); // 6 or 12
    // In Fahrenheit 0, 500, ... 2500 (manual) or 0, 250, ... 2000, 2100, 2200, 2300
    // (controller); in Celsius the same temperatures converted.
    static double nominalTemperature(Page page, int index, bool fahrenheit);
    QList<double> nominalTemperatures(Page page) const;

    bool isFahrenheit() const { return m_fahrenheit; }
    bool isUnitKnown() const { return m_unitKnown; }
    // Writes go only to a controller that is connected and polled.
    bool isControllerReady() const;

    // The controller's offsets: unknown until the first complete read.
    bool hasOffsets() const { return !m_offsets.isEmpty(); }
    double offset(int channel) const { return m_offsets.value(channel); }
    QList<double> offsets() const { return m_offsets; }

    const Record &record(Page page, int channel, int index) const;
    bool anyDone(Page page) const;
    // The mean deviation of the channel's done manual records; 0 when none is done.
    double averageDeviation(int channel) const;
    // The offset that takes the average deviation out: offset - average deviation.
    double subtractedOffset(int channel) const;
    // Indexes of the channel's controller records that are not done.
    QList<int> missingRecords(int channel) const;
    // True while a manual record is done that has not been written as an offset.
    bool hasUnwrittenResults() const { return anyDone(Manual); }

    // ---- recording ----
    bool isRecording() const { return m_recording; }
    bool isRunning(Page page, int index) const;
    Page runningPage() const { return m_runPage; }
    int runningIndex() const { return m_runIndex; }
    int sampleCount() const { return m_samples.size(); }
    // Starts a record of the channel; false (nothing starts) while the unit is not known or
    // another record runs. The record loses its done flag.
    bool startRecord(Page page, int channel, int index);
    // Adds one sample to the running record and updates its mean and deviation; true once it
    // has SamplesPerRecord samples.
    bool addSample(double value);
    // Samples the running record's channel from the controller's cache.
    bool sample();
    // Ends the running record; it is done when it took SamplesPerRecord samples.
    void stopRecord();

    // ---- parsing and writes ----
    // The offset typed by the operator: a finite number within +-OffsetLimit. On failure
    // *problem says why (empty when the text is no number at all).
    bool parseOffset(const QString &text, double *value, QString *problem) const;
    // Writes the offset; the channel's manual records are then no longer done (they were
    // measured with the old offset).
    void writeOffset(int channel, double value);
    // Writes the twelve deviations of the channel and runs the controller's calibration; does
    // nothing and returns false unless all twelve records are done.
    bool calibrateChannel(int channel);
    void clearCalibration(int channel);

    // Per channel, the deviations and done flags of the page's records, for the certificate.
    QList<QList<double>> deviations(Page page) const;
    QList<QList<bool>> doneFlags(Page page) const;

signals:
    void unitKnown();
    void offsetsRead();

private:
    void takeUnit();
    void setOffsets(const QList<double> &offsets);
    Record &runningRecord();

    AdsController *m_controller;
    bool m_fahrenheit = true;
    bool m_unitKnown = false;
    QList<double> m_offsets;
    // [page][channel][index]
    QVector<QVector<QVector<Record>>> m_records;
    bool m_recording = false;
    Page m_runPage = Manual;
    int m_runChannel = 0;
    int m_runIndex = 0;
    QVector<double> m_samples;
};
