#pragma once

#include <QPointF>
#include <QVector>

// The points to hand to a line that shows [xMin, xMax] of `points` (ascending in x) on a plot
// `columns` pixels wide. A line of no more than two points per column is drawn whole.
// Otherwise each column keeps its lowest and its highest point, in their order, so that every
// peak and dip of the record stays on screen while the drawn line has at most two points per
// column. The first and last point within the range are kept (the end of a live line is the
// present value), and the nearest point outside it on either side, so that the line runs to
// the plot's edges.
QVector<QPointF> reduceForColumns(const QVector<QPointF> &points, double xMin, double xMax,
                                  int columns);

// `points` without those that lie within tolerancePixels of the line drawn through the
// others, on a plot of pixelsPerX and pixelsPerY pixels per unit (Douglas-Peucker): a ramp
// or a soak of hundreds of points is drawn as the few segments it looks like. The first and
// the last point are always kept.
QVector<QPointF> simplifyForPixels(const QVector<QPointF> &points, double pixelsPerX,
                                   double pixelsPerY, double tolerancePixels);
