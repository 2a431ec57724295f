#pragma once

#include <QString>
#include <QtCharts/QChartGlobal>

class QToolButton;
class QWidget;

QT_CHARTS_BEGIN_NAMESPACE
class QChart;
class QChartView;
QT_CHARTS_END_NAMESPACE

// The look both the history chart and the mini chart share: a chart filling its view to the
// edge on a dark grey ground, antialiased, zoomed with a rectangular rubber band.
QtCharts::QChartView *makeChartView(QtCharts::QChart *chart, QWidget *parent);
// A flat 32 x 32 tool button with the icon, floating over a chart.
QToolButton *makeChartToolButton(const QString &icon, QWidget *parent);
