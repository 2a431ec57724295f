#pragma once

#include <QColor>
#include <QMap>
#include <QString>
#include <QVector>
#include <QWidget>
#include <QtCharts/QChartGlobal>

QT_CHARTS_BEGIN_NAMESPACE
class QAbstractAxis;
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
QT_CHARTS_END_NAMESPACE

class QToolButton;

// The recipe editor's profile chart: hours against degrees, one line (key 1, "Heat
// Profile"), zoomable with a rubber band and reset by the reload button.
class Chart : public QWidget
{
    Q_OBJECT
public:
    explicit Chart(QWidget *parent = nullptr);

    // Replaces the points of the line of `key` and fits both axes to them. Nothing happens
    // for an unknown key or vectors that are empty or of different sizes.
    void setSeriesData(int key, const QVector<double> &times,
                       const QVector<double> &temperatures);

    QtCharts::QValueAxis *timeAxis() const { return m_timeAxis; }
    QtCharts::QValueAxis *temperatureAxis() const { return m_temperatureAxis; }
    QtCharts::QLineSeries *series(int key) const { return m_series.value(key); }

private:
    void addSeries(int key, const QColor &color, const QString &name,
                   QtCharts::QAbstractAxis *xAxis, QtCharts::QAbstractAxis *yAxis,
                   bool visible);
    void resetZoom();
    void fitTemperatureAxis(const QVector<double> &temperatures);
    void fitTimeAxis(const QVector<double> &times);

    QtCharts::QChartView *m_view = nullptr;
    QtCharts::QChart *m_chart = nullptr;
    QtCharts::QValueAxis *m_timeAxis = nullptr;
    QtCharts::QValueAxis *m_temperatureAxis = nullptr;
    QMap<int, QtCharts::QLineSeries *> m_series;
    QToolButton *m_reloadButton = nullptr;
};
