/*
 * Keeps a rolling buffer of points for each line key and works out axis ranges from the stored
 * points at every request, so no range has to be kept up to date when addPoint or clear changes a
 * line.
 */
#include "charts/minichartwindow.h"

void MiniChartWindow::addPoint(int key, const QPointF &point)
{
    QVector<QPointF> &line = m_lines[key];
    line.append(point);
    if (line.size() > WindowPoints)
        line.removeFirst();
}

void MiniChartWindow::clear(int key)
{
    m_lines.remove(key);
}

bool MiniChartWindow::timeRange(int key, double *min, double *max) const
{
    const QVector<QPointF> line = m_lines.value(key);
    if (line.isEmpty())
        return false;
    *min = line.first().x();
    *max = line.last().x();
    return true;
}

bool MiniChartWindow::temperatureRange(double *min, double *max) const
{
    // The bounds start reversed so that the first point replaces both, provided its value lies
    // between -10000 and 10000.
    double low = 10000.0;
    double high = -10000.0;
    bool any = false;
    for (auto it = m_lines.constBegin(); it != m_lines.constEnd(); ++it) {
        if (it.key() < 0)
            continue;
        for (const QPointF &point : it.value()) {
            low = qMin(low, point.y());
            high = qMax(high, point.y());
            any = true;
        }
    }
    if (!any)
        return false;
    *min = low - 5.0;
    *max = high + 5.0;
    return true;
}
