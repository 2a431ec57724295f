#pragma once

#include <QMap>
#include <QPointF>
#include <QVector>

// The mini chart's data, apart from the chart view: the last 300 points of each line and the
// axis ranges they give.
class MiniChartWindow
{
public:
    static constexpr int WindowPoints = 300;

    // Appends the point to the line of key; the oldest point goes once the line holds more
    // than 300.
    void addPoint(int key, const QPointF &point);
    void clear(int key);
    QVector<QPointF> points(int key) const { return m_lines.value(key); }

    // [x of the first point, x of the last point] of the line of key; false while it is empty.
    bool timeRange(int key, double *min, double *max) const;
    // The lowest and highest value of every line with a key of 0 or more (the temperatures;
    // the power line has a negative key), widened by 5 on each side; false without any point.
    bool temperatureRange(double *min, double *max) const;

private:
    QMap<int, QVector<QPointF>> m_lines;
};
