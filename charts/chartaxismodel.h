#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

#include <array>

#include "storage/historyrecords.h"
#include "storage/settingstypes.h"

// The time axis of the history chart as computed for a time range.
struct TimeAxisScale
{
    bool valid = false;   // false: the axis keeps its range
    QDateTime min;
    QDateTime max;
    qint64 intervals = 0;
    qint64 stepSeconds = 0;
    int tickCount() const { return int(intervals + 2); }
};

// The value axis of the history chart as computed from the values taken in.
struct ValueAxisScale
{
    bool valid = false;   // false: the axis keeps its range and ticks
    double min = 0.0;
    double max = 0.0;
    qint64 intervals = 0;
    int tickCount() const { return int(intervals + 1); }
};

// The history chart's axis decisions, apart from any chart view: the time and value ranges
// of everything loaded or appended, the rise filter that keeps a sudden jump (a thermocouple
// coming loose reads thousands of degrees) out of the value axis, the automatic and forced
// axis ticks and the texts of the interval label.
class ChartAxisModel
{
public:
    // Keys with a rise filter of their own for live samples: channels 0 to 28.
    static constexpr int RiseKeys = 29;
    // A value this much above the last in-range one is drawn but does not raise the axis.
    static constexpr double RiseLimit = 500.0;
    // More forced intervals than this would make the axis draw an unbounded number of ticks
    // (a 1 s graduation over a week); the automatic axis is used instead.
    static constexpr qint64 MaxForcedIntervals = 100;

    ChartAxisModel();

    // Forgets every value and time taken in; the forced record stays.
    void clear();
    void setForcedInterval(const ChartForcedInterval &interval);
    const ChartForcedInterval &forcedInterval() const { return m_forced; }

    // A whole series loaded in time order. The time bounds grow to take it, with a lead-in
    // of 10 s before its first sample.
    void takeSeries(const QVector<DataPoint> &points);
    // One live sample for the line of `key`, which holds lineSize points, the last with the
    // value lastValue.
    void takeSample(int key, int lineSize, double lastValue, const QDateTime &time,
                    double value);
    void setFrom(const QDateTime &from) { m_from = from; }

    double yMin() const { return m_yMin; }
    double yMax() const { return m_yMax; }
    double rangeMin() const { return m_rangeMin; }
    double rangeMax() const { return m_rangeMax; }
    QDateTime from() const { return m_from; }
    QDateTime to() const { return m_to; }

    // The time axis for [from, to]: at most 20 automatic intervals of 15 s, 30 s, ... or
    // 5 min, 10 min, ...; or the forced graduation.
    TimeAxisScale timeScale(const QDateTime &from, const QDateTime &to) const;
    // The value axis over the values taken in: about 20 round intervals, or the forced
    // minimum, maximum and graduation.
    ValueAxisScale valueScale() const;
    // True when the forced record governs the value axis (it is forced and usable).
    bool valueAxisForced() const;

    // "30s", "10m", "2h": a time step in whole seconds, minutes above 60 s, hours above 1 h.
    static QString intervalText(qint64 stepSeconds);
    // The graduation in degrees: of the visible range while zoomed, the forced graduation,
    // or the axis range divided by its intervals; "--" before the axis has intervals.
    QString graduationText(bool zoomed, double visibleMin, double visibleMax, double axisMin,
                           double axisMax, qint64 valueIntervals) const;
    static QString intervalLabel(const QString &intervalText, const QString &graduationText);

private:
    struct Rise
    {
        bool rising = false;
        double reference = 0.0;
    };
    // Applies the rise filter to value v after previous; true when v may raise the axis.
    static bool acceptRise(Rise &rise, double previous, double v);
    void takeIntoRange();
    bool timeAxisForced() const;
    bool forcedValueScale(ValueAxisScale *scale) const;
    ValueAxisScale automaticValueScale() const;

    ChartForcedInterval m_forced;
    double m_yMin;
    double m_yMax;
    double m_rangeMin;
    double m_rangeMax;
    QDateTime m_from;
    QDateTime m_to;
    std::array<Rise, RiseKeys> m_rise;
    Rise m_loadingRise;
};
