#pragma once

#include <QColor>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <QtCharts/QChartGlobal>

#include "charts/minichartwindow.h"

class QToolButton;

QT_CHARTS_BEGIN_NAMESPACE
class QAbstractAxis;
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
QT_CHARTS_END_NAMESPACE

// The small live chart of a channel panel: the last 300 samples of the actual temperature
// (key 1 "Primary"), the backup thermocouple (key 2 "Backup") and the output power (key -1
// "Power Profile", on its own axis at the right, hidden until asked for). x is in hours.
class ChannelChartMini : public QWidget
{
    Q_OBJECT
public:
    explicit ChannelChartMini(QWidget *parent = nullptr);

    // Appends the point to the line of key and moves the time axis over the line's window; a
    // temperature (key 0 or more) rescales the temperature axis, the power does not.
    void addPoint(int key, QPointF point);
    void clearSeries(int key);
    // Hiding or showing the power line hides or shows its axis too.
    void hideSeries(int key);
    void showSeries(int key);

    QtCharts::QChartView *chartView() const { return m_view; }
    QtCharts::QLineSeries *series(int key) const { return m_series.value(key); }
    QtCharts::QValueAxis *timeAxis() const { return m_timeAxis; }
    QtCharts::QValueAxis *temperatureAxis() const { return m_temperatureAxis; }
    QtCharts::QValueAxis *powerAxis() const { return m_powerAxis; }

private:
    void addSeries(int key, QColor color, QString name, QtCharts::QAbstractAxis *xAxis,
                   QtCharts::QAbstractAxis *yAxis, bool visible);
    void setSeriesShown(int key, bool shown);
    void rescaleY();
    void resetZoom();

    QtCharts::QChartView *m_view;
    QtCharts::QChart *m_chart;
    QtCharts::QValueAxis *m_timeAxis;
    QtCharts::QValueAxis *m_temperatureAxis;
    QtCharts::QValueAxis *m_powerAxis;
    QMap<int, QtCharts::QLineSeries *> m_series;
    QToolButton *m_reloadButton;
    MiniChartWindow m_window;
};
