/*
 * Thins out a line's points for drawing in two independent ways, both of which return original
 * points and no averages. reduceForColumns cuts the line to the visible x range and keeps the
 * lowest and highest point of each column, so that narrow spikes survive. simplifyForPixels drops
 * points that lie within a pixel tolerance of the simplified line. The first needs points sorted
 * by x, as it finds the range by binary search.
 */
#include "charts/seriesreduction.h"

#include <QPair>

#include <algorithm>
#include <cmath>

namespace {

const int PointsPerColumn = 2;

// Indexes into the points; -1 means that the column has taken none yet.
struct Column
{
    int lowest = -1;
    int highest = -1;
};

void takeIntoColumn(Column &column, const QVector<QPointF> &points, int i)
{
    if (column.lowest < 0) {
        column.lowest = column.highest = i;
        return;
    }
    // Strict comparisons keep the earliest of equal values, so a flat column ends up with a single
    // point.
    if (points[i].y() < points[column.lowest].y())
        column.lowest = i;
    if (points[i].y() > points[column.highest].y())
        column.highest = i;
}

void appendColumn(QVector<QPointF> &out, const QVector<QPointF> &points, const Column &column)
{
    if (column.lowest < 0)
        return;
    // The two extremes go out in input order, which keeps x ascending.
    const int first = qMin(column.lowest, column.highest);
    const int second = qMax(column.lowest, column.highest);
    // The stretch's first point may be this column's extreme too.
    if (out.isEmpty() || out.last() != points[first])
        out.append(points[first]);
    if (second != first)
        out.append(points[second]);
}

// Squared distance in pixels of p from the segment a-b.
double squaredDistance(const QPointF &p, const QPointF &a, const QPointF &b, double sx,
                       double sy)
{
    const double px = (p.x() - a.x()) * sx;
    const double py = (p.y() - a.y()) * sy;
    const double dx = (b.x() - a.x()) * sx;
    const double dy = (b.y() - a.y()) * sy;
    const double length = dx * dx + dy * dy;
    // t is the nearest place along the segment, held to 0..1 so that a point beyond an end is
    // measured from that end. A segment of zero length is measured from a.
    const double t = length > 0 ? qBound(0.0, (px * dx + py * dy) / length, 1.0) : 0.0;
    const double ex = px - t * dx;
    const double ey = py - t * dy;
    return ex * ex + ey * ey;
}

} // namespace

QVector<QPointF> reduceForColumns(const QVector<QPointF> &points, double xMin, double xMax,
                                  int columns)
{
    if (columns <= 0 || !(xMax > xMin) || points.size() <= PointsPerColumn * columns)
        return points;
    const auto beforeX = [](const QPointF &p, double x) { return p.x() < x; };
    const auto afterX = [](double x, const QPointF &p) { return x < p.x(); };
    const int begin =
        int(std::lower_bound(points.begin(), points.end(), xMin, beforeX) - points.begin());
    const int end =
        int(std::upper_bound(points.begin(), points.end(), xMax, afterX) - points.begin());
    // One neighbour beyond each edge is kept, so that the line runs on to the border of the view.
    const int from = qMax(0, begin - 1);
    const int to = qMin(int(points.size()), end + 1);
    if (end - begin <= PointsPerColumn * columns)
        return points.mid(from, to - from);

    QVector<QPointF> out;
    // The 4 spare places are for the two outside neighbours and the first and last visible points.
    out.reserve(PointsPerColumn * columns + 4);
    if (from < begin)
        out.append(points[from]);
    out.append(points[begin]);
    const double scale = columns / (xMax - xMin);
    Column column;
    int current = 0;
    for (int i = begin; i < end; ++i) {
        // For a range of 0 to 100 and 50 columns the scale is 0.5: x = 31 falls into column 15,
        // and x = 100 would give 50, so it is held to 49.
        const int c = qBound(0, int((points[i].x() - xMin) * scale), columns - 1);
        if (c != current) {
            appendColumn(out, points, column);
            column = Column();
            current = c;
        }
        takeIntoColumn(column, points, i);
    }
    appendColumn(out, points, column);
    // The line ends where the record ends: a live chart's last point is the present value.
    if (out.last() != points[end - 1])
        out.append(points[end - 1]);
    if (end < to)
        out.append(points[end]);
    return out;
}

QVector<QPointF> simplifyForPixels(const QVector<QPointF> &points, double pixelsPerX,
                                   double pixelsPerY, double tolerancePixels)
{
    const int n = points.size();
    if (n <= 2 || !(pixelsPerX > 0) || !(pixelsPerY > 0))
        return points;
    const double limit = tolerancePixels * tolerancePixels;
    QVector<bool> keep(n, false);
    keep[0] = keep[n - 1] = true;
    // A stack of stretches replaces recursion, so a long line cannot exhaust the call stack.
    QVector<QPair<int, int>> stretches{{0, n - 1}};
    while (!stretches.isEmpty()) {
        const QPair<int, int> stretch = stretches.takeLast();
        // Starting from the limit means that a split is found only beyond the tolerance; otherwise
        // the points between the two ends are dropped.
        double farthest = limit;
        int split = -1;
        for (int i = stretch.first + 1; i < stretch.second; ++i) {
            const double d = squaredDistance(points[i], points[stretch.first],
                                             points[stretch.second], pixelsPerX, pixelsPerY);
            if (d > farthest) {
                farthest = d;
                split = i;
            }
        }
        if (split < 0)
            continue;
        keep[split] = true;
        // Both halves share the split point: 0 to 10 split at 4 gives 0 to 4 and 4 to 10. They get
        // shorter each time, so the loop ends.
        stretches.append({stretch.first, split});
        stretches.append({split, stretch.second});
    }
    QVector<QPointF> out;
    for (int i = 0; i < n; ++i) {
        if (keep[i])
            out.append(points[i]);
    }
    return out;
}
