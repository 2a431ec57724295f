/*
 * Turns temperature samples from the controller into deviations per channel and carries the
 * results back to it. Once the unit is known, startRecord() picks a slot, sample() feeds it
 * through addSample(), and stopRecord() decides whether it counts as done. One record runs at a
 * time, and both pages share its sample buffer. Manual results lead through averageDeviation() and
 * subtractedOffset() to an offset for writeOffset(), while controller results go out together
 * through calibrateChannel().
 */
#include "reports/calibrationsession.h"

#include <cmath>

#include "app/helpers/helpers.h"
#include "controller/adscontroller.h"

namespace {

constexpr int ManualRecords = 6;
constexpr int ControllerRecords = 12;

double nominalFahrenheit(CalibrationSession::Page page, int index)
{
    if (page == CalibrationSession::Manual)
        return index * 500.0;
    // Steps of 250 up to index 8, then steps of 100: index 8 gives 2000, index 9 gives 2100 and
    // index 11 gives 2300.
    return index <= 8 ? index * 250.0 : 2000.0 + (index - 8) * 100.0;
}

// One field of every record, channel by channel.
template <typename T, typename Field>
QList<QList<T>> perChannel(const QVector<QVector<CalibrationSession::Record>> &records,
                           Field field)
{
    QList<QList<T>> all;
    for (const QVector<CalibrationSession::Record> &channel : records) {
        QList<T> values;
        for (const CalibrationSession::Record &r : channel)
            values.append(field(r));
        all.append(values);
    }
    return all;
}

} // namespace

CalibrationSession::CalibrationSession(AdsController *controller, QObject *parent)
    : QObject(parent), m_controller(controller)
{
    // The pages are appended in the order of their enum values, because m_records is indexed by
    // Page.
    for (Page page : {Manual, Controller}) {
        m_records.append(QVector<QVector<Record>>(
            ChannelCount, QVector<Record>(recordCount(page))));
    }
    // A controller that has completed a polling cycle has read its unit; before that its
    // getter only guesses Fahrenheit.
    if (m_controller->isDataReady())
        takeUnit();
    // Only the first unit is taken. Later polling cycles leave it alone, so all deviations of a
    // session stay in one unit.
    connect(m_controller, &AdsController::dataReady, this, [this]() {
        if (!m_unitKnown)
            takeUnit();
    }, Qt::QueuedConnection);
    connect(m_controller, &AdsController::readCalibrationOffsetsFinished, this,
            &CalibrationSession::setOffsets, Qt::QueuedConnection);
}

int CalibrationSession::recordCount(Page page)
{
    return page == Manual ? ManualRecords : ControllerRecords;
}

double CalibrationSession::nominalTemperature(Page page, int index, bool fahrenheit)
{
    const double f = nominalFahrenheit(page, index);
    return fahrenheit ? f : fahrenheitToCelsius(f);
}

QList<double> CalibrationSession::nominalTemperatures(Page page) const
{
    QList<double> nominals;
    for (int i = 0; i < recordCount(page); ++i)
        nominals.append(nominalTemperature(page, i, m_fahrenheit));
    return nominals;
}

bool CalibrationSession::isControllerReady() const
{
    return m_controller->isDataReady();
}

void CalibrationSession::takeUnit()
{
    m_fahrenheit = m_controller->isFahrenheit();
    m_unitKnown = true;
    emit unitKnown();
}

void CalibrationSession::setOffsets(const QList<double> &offsets)
{
    // A short list is dropped whole and the earlier offsets stay, so m_offsets is either empty or
    // holds one value for every channel.
    if (offsets.size() < ChannelCount)
        return;
    m_offsets = offsets.mid(0, ChannelCount);
    emit offsetsRead();
}

const CalibrationSession::Record &CalibrationSession::record(Page page, int channel,
                                                            int index) const
{
    return m_records.at(page).at(channel).at(index);
}

bool CalibrationSession::anyDone(Page page) const
{
    for (const QVector<Record> &channel : m_records.at(page)) {
        for (const Record &r : channel) {
            if (r.done)
                return true;
        }
    }
    return false;
}

double CalibrationSession::averageDeviation(int channel) const
{
    double sum = 0;
    int count = 0;
    for (const Record &r : m_records.at(Manual).at(channel)) {
        if (r.done) {
            sum += r.deviation;
            ++count;
        }
    }
    // Two done records with deviations 1.0 and 3.0 give 2.0; records that are not done count
    // neither in the sum nor in the divisor.
    return count > 0 ? sum / count : 0.0;
}

double CalibrationSession::subtractedOffset(int channel) const
{
    // An offset of 1.5 with an average deviation of 2.0 gives -0.5. Before the offsets are read,
    // offset() yields 0, so check hasOffsets() first.
    return offset(channel) - averageDeviation(channel);
}

QList<int> CalibrationSession::missingRecords(int channel) const
{
    QList<int> missing;
    const QVector<Record> &records = m_records.at(Controller).at(channel);
    for (int i = 0; i < records.size(); ++i) {
        if (!records.at(i).done)
            missing.append(i);
    }
    return missing;
}

bool CalibrationSession::isRunning(Page page, int index) const
{
    return m_recording && m_runPage == page && m_runIndex == index;
}

CalibrationSession::Record &CalibrationSession::runningRecord()
{
    // The indexes are in range because startRecord() checks them before it stores them.
    return m_records[m_runPage][m_runChannel][m_runIndex];
}

bool CalibrationSession::startRecord(Page page, int channel, int index)
{
    if (!m_unitKnown || m_recording || channel < 0 || channel >= ChannelCount || index < 0
        || index >= recordCount(page))
        return false;
    m_recording = true;
    m_runPage = page;
    m_runChannel = channel;
    m_runIndex = index;
    m_samples.clear();
    // Cleared at the start, so a repeat that is stopped early does not pass for done. The old mean
    // and deviation stay until the first new sample.
    runningRecord().done = false;
    return true;
}

bool CalibrationSession::addSample(double value)
{
    if (!m_recording)
        return false;
    m_samples.append(value);
    double sum = 0;
    for (double s : qAsConst(m_samples))
        sum += s;
    Record &r = runningRecord();
    // The mean is taken anew over all samples so far. With a nominal of 500, samples 501 and 503
    // give a value of 502 and a deviation of 2.
    r.value = sum / m_samples.size();
    r.deviation = r.value - nominalTemperature(m_runPage, m_runIndex, m_fahrenheit);
    // Reaching the count does not end the record: the caller has to call stopRecord(), and samples
    // added before that still enter the mean.
    return m_samples.size() >= SamplesPerRecord;
}

bool CalibrationSession::sample()
{
    // The controller is not asked for a temperature unless a record is running.
    return m_recording && addSample(m_controller->actualTemperature(m_runChannel));
}

void CalibrationSession::stopRecord()
{
    if (!m_recording)
        return;
    m_recording = false;
    if (m_samples.size() >= SamplesPerRecord)
        runningRecord().done = true;
}

bool CalibrationSession::parseOffset(const QString &text, double *value,
                                     QString *problem) const
{
    bool ok = false;
    const double parsed = text.trimmed().toDouble(&ok);
    problem->clear();
    if (!ok || !std::isfinite(parsed))
        return false;
    // The limit itself is allowed: 100 and -100 pass, 100.5 does not. *value is left untouched on
    // failure.
    if (std::fabs(parsed) > OffsetLimit) {
        const QString limit = formatNumber(OffsetLimit, 2) + temperatureUnitSuffix(m_fahrenheit);
        *problem = tr("The calibration offset must lie between -%1 and %1.").arg(limit);
        return false;
    }
    *value = parsed;
    return true;
}

void CalibrationSession::writeOffset(int channel, double value)
{
    m_controller->writeCalibrationOffset(channel, value);
    // Indexing the list before the first read would be out of range, so the local copy is updated
    // only when there is one.
    if (hasOffsets())
        m_offsets[channel] = value;
    for (Record &r : m_records[Manual][channel])
        r.done = false;
}

bool CalibrationSession::calibrateChannel(int channel)
{
    // Checked before the first write, so the controller never receives part of a set from here.
    if (!missingRecords(channel).isEmpty())
        return false;
    const QVector<Record> &records = m_records.at(Controller).at(channel);
    // The controller numbers its deviations from 1.
    for (int i = 0; i < records.size(); ++i)
        m_controller->writeCalibrationDeviation(channel, i + 1, records.at(i).deviation);
    // Runs last, after the deviations it is to work with have been handed over.
    m_controller->runCalibration(channel);
    return true;
}

void CalibrationSession::clearCalibration(int channel)
{
    m_controller->clearCalibration(channel);
}

QList<QList<double>> CalibrationSession::deviations(Page page) const
{
    // Records that are not done are included too, with 0 or a partial mean's deviation, so read
    // this together with doneFlags().
    return perChannel<double>(m_records.at(page), [](const Record &r) { return r.deviation; });
}

QList<QList<bool>> CalibrationSession::doneFlags(Page page) const
{
    return perChannel<bool>(m_records.at(page), [](const Record &r) { return r.done; });
}
