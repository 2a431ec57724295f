/*
 * Turns the samples of the history chart into axis limits and tick steps. Samples come in through
 * takeSeries and takeSample; both filter sudden rises with acceptRise and merge their limits into
 * m_rangeMin and m_rangeMax, which only widen until clear(). valueScale works on that merged
 * range, while timeScale works on the range passed to it. A usable forced record takes precedence
 * over the automatic steps on either axis.
 */
#include "charts/chartaxismodel.h"

#include "app/helpers/helpers.h"

#include <cmath>
#include <limits>

namespace {

// The sentinels while nothing has been taken in: they give a value range that is not applied.
const double NoRangeMin = 10000.0;
const double NoRangeMax = -10.0;
// Whatever a file holds, the axis arithmetic stays within 64-bit integers.
const double WholeLimit = 1e12;
const int LeadInSeconds = 10;
const int MaxAutomaticIntervals = 20;

qint64 floorWhole(double x)
{
    return qint64(std::floor(qBound(-WholeLimit, x, WholeLimit)));
}

qint64 truncWhole(double x)
{
    return qint64(std::trunc(qBound(-WholeLimit, x, WholeLimit)));
}

// Rounds down for negative numbers too, so that a range below zero is never cut off.
qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division truncates towards zero: -15 / 10 gives -1 with remainder -5, and since the
    // signs differ the result is lowered to -2.
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

ChartAxisModel::ChartAxisModel()
{
    // The limits have no initialisers of their own and get their first values here.
    clear();
}

void ChartAxisModel::clear()
{
    m_rangeMin = NoRangeMin;
    m_rangeMax = NoRangeMax;
    m_rise.fill(Rise());
    m_loadingRise = Rise();
    // Starting at the opposite extremes lets the first value win every qMin and qMax.
    m_yMin = std::numeric_limits<double>::max();
    m_yMax = -std::numeric_limits<double>::max();
    m_from = QDateTime();
    m_to = QDateTime();
}

void ChartAxisModel::setForcedInterval(const ChartForcedInterval &interval)
{
    m_forced = interval;
}

bool ChartAxisModel::acceptRise(Rise &rise, double previous, double v)
{
    // During a rise the comparison stays with the value from before the jump. After 200, a 900 is
    // refused and 200 is remembered; a following 950 is refused too, though it is only 50 higher;
    // 650 is 450 above 200, so it is accepted and ends the rise. A falling value always passes.
    const double reference = rise.rising ? rise.reference : previous;
    if (v - reference < RiseLimit) {
        rise.rising = false;
        return true;
    }
    if (!rise.rising) {
        rise.rising = true;
        rise.reference = previous;
    }
    return false;
}

void ChartAxisModel::takeSeries(const QVector<DataPoint> &points)
{
    if (points.isEmpty())
        return;
    // The minimum restarts with each series; the lowest of all series survives in m_rangeMin.
    m_yMin = 2000.0;
    const QDateTime first = shownTime(points.first().time);
    const QDateTime last = shownTime(points.last().time);
    // m_from already includes the lead-in, so a further series that starts at the same moment does
    // not push it back again.
    if (m_from.isNull() || first < m_from)
        m_from = first.addSecs(-LeadInSeconds);
    if (m_to.isNull() || m_to < last)
        m_to = last;

    double previous = 0.0;
    bool haveFirst = false;
    for (const DataPoint &point : points) {
        const double v = point.value;
        // Skipped before previous is set, so the rise filter compares with the last finite value.
        if (!std::isfinite(v))
            continue;
        m_yMin = qMin(m_yMin, v);
        if (!haveFirst) {
            // A first value that high is taken as a fault reading, not as the top of the axis.
            m_yMax = v <= 1999.0 ? qMax(m_yMax, v) : m_yMin + 10.0;
            haveFirst = true;
        } else if (acceptRise(m_loadingRise, previous, v)) {
            m_yMax = qMax(m_yMax, v);
        }
        previous = v;
    }
    takeIntoRange();
}

void ChartAxisModel::takeSample(int key, int lineSize, double lastValue, const QDateTime &time,
                                double value)
{
    if (!std::isfinite(value))
        return;
    // The key check also guards the index into m_rise. Other keys, and lines with fewer than two
    // points, can lower the minimum but do not raise the maximum.
    if (key >= 0 && key < RiseKeys && lineSize >= 2) {
        if (acceptRise(m_rise[size_t(key)], lastValue, value))
            m_yMax = qMax(m_yMax, value);
    }
    m_yMin = qMin(m_yMin, value);
    takeIntoRange();
    const QDateTime shown = shownTime(time);
    if (m_from.isNull() || shown < m_from)
        m_from = shown;
    if (m_to.isNull() || m_to < shown)
        m_to = shown;
}

void ChartAxisModel::takeIntoRange()
{
    m_rangeMin = qMin(m_rangeMin, m_yMin);
    m_rangeMax = qMax(m_rangeMax, m_yMax);
}

bool ChartAxisModel::timeAxisForced() const
{
    return m_forced.isForced && m_forced.interval > 0;
}

TimeAxisScale ChartAxisModel::timeScale(const QDateTime &from, const QDateTime &to) const
{
    TimeAxisScale scale;
    if (!from.isValid() || !to.isValid())
        return scale;
    // A reversed range counts as an empty one.
    const qint64 span = qMax<qint64>(0, from.secsTo(to));
    qint64 step = 0;
    qint64 count = 0;
    // timeAxisForced() has to come first: it rules out a division by zero.
    if (timeAxisForced() && span / m_forced.interval <= MaxForcedIntervals) {
        step = m_forced.interval;
        count = span / step;
    } else {
        step = span < 600 ? 15 : 300;
        do {
            count = span / step;
            step *= 2;
        } while (count > MaxAutomaticIntervals);
        // The loop doubles the step once more after the count that fits, which is undone here. For
        // 7200 s, a step of 300 gives 24 intervals, too many; 600 gives 12, and the step leaves
        // the loop as 1200.
        step /= 2;
    }
    scale.valid = true;
    scale.min = shownTime(from);
    // The count was rounded down, so one more interval keeps the end of the range on the axis;
    // tickCount() adds 2 for that reason.
    scale.max = shownTime(from).addSecs((count + 1) * step);
    scale.intervals = count;
    scale.stepSeconds = step;
    return scale;
}

bool ChartAxisModel::forcedValueScale(ValueAxisScale *scale) const
{
    const qint64 span = m_forced.temperature_max - m_forced.temperature_min;
    const qint64 step = m_forced.temperature_interval;
    // The step must be above 0, which valueAxisForced checks before calling. The count is rounded
    // up so that the maximum is covered: 0 to 250 in steps of 100 gives 3 intervals and an axis up
    // to 300.
    const qint64 count = span < 0 ? 0 : (span + step - 1) / step;
    if (count > MaxForcedIntervals)
        return false;
    // With the minimum above the maximum, the result is still true but the scale stays invalid, so
    // the axis keeps its range instead of turning automatic.
    if (span >= 0) {
        scale->intervals = count;
        scale->min = double(m_forced.temperature_min);
        scale->max = double(m_forced.temperature_min + count * step);
        scale->valid = scale->tickCount() >= 2;
    }
    return true;
}

bool ChartAxisModel::valueAxisForced() const
{
    if (!m_forced.isForced || m_forced.temperature_interval <= 0)
        return false;
    ValueAxisScale unused;
    return forcedValueScale(&unused);
}

ValueAxisScale ChartAxisModel::valueScale() const
{
    ValueAxisScale scale;
    if (valueAxisForced()) {
        forcedValueScale(&scale);
        return scale;
    }
    return automaticValueScale();
}

ValueAxisScale ChartAxisModel::automaticValueScale() const
{
    ValueAxisScale scale;
    // Leaves at least 5 degrees below the lowest value: 20 gives 10, and 23 gives 10 as well.
    const qint64 low = floorDiv(floorWhole(m_rangeMin) - 5, 10) * 10;
    // An axis of values all below zero runs up to 0, and its ticks are counted up to there.
    const qint64 high = qMax<qint64>(0, (truncWhole(m_rangeMax) / 10 + 1) * 10);
    qint64 step = 5;
    qint64 count = 0;
    do {
        count = (high - low) / step;
        step *= 2;
    } while (count > MaxAutomaticIntervals);
    step /= 2;
    qint64 maximum = 0;
    if (high > 0 && count > 0) {
        for (;;) {
            const qint64 top = count * step + low;
            if (top >= high) {
                maximum = top;
                break;
            }
            // The count stays and the step grows until the top is reached. For values from 20 to
            // 235, low is 10 and high 240; step 20 gives 11 intervals but ends at 230, so step 25
            // is used and the axis ends at 285.
            step += 5;
        }
    }
    scale.min = double(low);
    scale.max = double(maximum);
    scale.intervals = count;
    // Nothing taken in gives low 9990 and maximum 0, which is not applied.
    scale.valid = scale.min <= scale.max && scale.tickCount() >= 2;
    return scale;
}

QString ChartAxisModel::intervalText(qint64 stepSeconds)
{
    // The limits are exclusive: exactly 3600 s reads "60m" and exactly 60 s reads "60s".
    if (stepSeconds > 3600)
        return QString::number(stepSeconds / 3600) + QStringLiteral("h");
    if (stepSeconds > 60)
        return QString::number(stepSeconds / 60) + QStringLiteral("m");
    return QString::number(stepSeconds) + QStringLiteral("s");
}

QString ChartAxisModel::graduationText(bool zoomed, double visibleMin, double visibleMax,
                                       double axisMin, double axisMax,
                                       qint64 valueIntervals) const
{
    if (!zoomed && valueAxisForced())
        return QString::number(m_forced.temperature_interval);
    if (valueIntervals <= 0)
        return QStringLiteral("--");
    // Zooming keeps the number of intervals, so the visible span is divided by the same count: 11
    // intervals over 10 to 285 give 25, and zoomed to 100 to 155 they give 5.
    const double span = zoomed ? visibleMax - visibleMin : axisMax - axisMin;
    return QString::number(span / double(valueIntervals), 'g', 6);
}

QString ChartAxisModel::intervalLabel(const QString &intervalText, const QString &graduationText)
{
    return QStringLiteral("Interval = ") + intervalText
           + QStringLiteral("    ||    Graduations = ") + graduationText + QStringLiteral(" deg");
}
