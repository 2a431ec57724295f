/*
 * Draws a heat profile as a line of degrees against hours and keeps both axes fitted to it. The
 * constructor builds the view, the two axes and the single line under key 1; setSeriesData then
 * swaps that line's points and refits the axes from the same vectors. The chart owns its axes and
 * series, so the map of series only looks them up and deletes nothing.
 */
#include "config/chart.h"

#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QPen>
#include <QToolButton>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

using namespace QtCharts;

namespace {

const int ProfileKey = 1;
const int AxisTicks = 11;
const int TimeLabelAngle = -90;

} // namespace

Chart::Chart(QWidget *parent) : QWidget(parent)
{
    m_chart = new QChart;
    m_chart->layout()->setContentsMargins(1, 1, 1, 1);
    m_chart->setBackgroundRoundness(0);
    // The view takes the chart over and deletes it.
    m_view = new QChartView(m_chart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setBackgroundBrush(QBrush(Qt::darkGray, Qt::SolidPattern));
    m_view->setRubberBand(QChartView::RectangleRubberBand);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    m_timeAxis = new QValueAxis;
    m_timeAxis->setRange(0, 12);
    m_timeAxis->setTickCount(AxisTicks);
    m_timeAxis->setLabelFormat(QStringLiteral("%.2f h"));
    m_timeAxis->setLabelsAngle(TimeLabelAngle);
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_temperatureAxis = new QValueAxis;
    m_temperatureAxis->setRange(0, 100);
    m_temperatureAxis->setTickCount(AxisTicks);
    m_temperatureAxis->setLabelFormat(QStringLiteral("%.2f"));
    m_chart->addAxis(m_temperatureAxis, Qt::AlignLeft);

    m_chart->legend()->setAlignment(Qt::AlignRight);
    m_chart->legend()->hide();
    addSeries(ProfileKey, Qt::blue, tr("Heat Profile"), m_timeAxis, m_temperatureAxis, true);

    // A child of the view and in no layout, so the button floats over the chart's top left corner.
    m_reloadButton = new QToolButton(m_view);
    m_reloadButton->setIcon(QIcon(QStringLiteral(":/images/reload.png")));
    m_reloadButton->setIconSize(QSize(32, 32));
    m_reloadButton->setFixedSize(32, 32);
    m_reloadButton->setAutoRaise(true);
    m_reloadButton->move(0, 0);
    connect(m_reloadButton, &QToolButton::clicked, this, &Chart::resetZoom);
}

void Chart::addSeries(int key, const QColor &color, const QString &name, QAbstractAxis *xAxis,
                      QAbstractAxis *yAxis, bool visible)
{
    auto *series = new QLineSeries;
    series->setName(name);
    series->setPen(QPen(color, 2, Qt::SolidLine));
    // The series has to be in the chart before attachAxis is called, and both axes have to be
    // there already; attaching fails otherwise.
    m_chart->addSeries(series);
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
    series->setVisible(visible);
    m_series.insert(key, series);
}

void Chart::setSeriesData(int key, const QVector<double> &times,
                          const QVector<double> &temperatures)
{
    QLineSeries *series = m_series.value(key);
    if (series == nullptr || times.size() != temperatures.size() || times.isEmpty())
        return;
    // Consecutive points at one time (a soak of no length) add nothing to the line.
    QVector<QPointF> points;
    points.reserve(times.size());
    points.append(QPointF(times.first(), temperatures.first()));
    for (int i = 1; i < times.size(); ++i) {
        // Compares with the previous input point, kept or not, so the first temperature at a time
        // wins: times 0, 2, 2, 5 leave points at 0, 2 and 5.
        if (times.at(i) != times.at(i - 1))
            points.append(QPointF(times.at(i), temperatures.at(i)));
    }
    series->replace(points);
    // Both fits use the full vectors, including the points dropped from the line.
    fitTimeAxis(times);
    fitTemperatureAxis(temperatures);
    m_chart->zoomReset();
}

void Chart::fitTimeAxis(const QVector<double> &times)
{
    // The largest time, not the last: a ramp whose rate runs against its direction bends
    // back in time. A profile that starts before 0 is shown from its start.
    const auto range = std::minmax_element(times.cbegin(), times.cend());
    // Times 0, 3, 2.5 give an axis from 0 to 3, and times -1, 2 give one from -1 to 2.
    m_timeAxis->setRange(std::min(0.0, *range.first), *range.second);
    m_timeAxis->setVisible(true);
    m_timeAxis->setLabelsAngle(TimeLabelAngle);
}

void Chart::fitTemperatureAxis(const QVector<double> &temperatures)
{
    // A single point has no spread to fit, so the axis takes a fixed range.
    if (temperatures.size() == 1) {
        m_temperatureAxis->setRange(0, 125);
        return;
    }
    const auto range = std::minmax_element(temperatures.cbegin(), temperatures.cend());
    // Half the minimum's distance from 0 below it: for a negative minimum too, so that the
    // line stays inside the axis.
    const double minimum = *range.first;
    // Temperatures from 20 to 200 give an axis from 10 to 250, and from -40 to 100 one from -60 to
    // 150.
    m_temperatureAxis->setRange(minimum - std::abs(minimum) * 0.5, *range.second + 50);
}

void Chart::resetZoom()
{
    m_view->setRubberBand(QChartView::RectangleRubberBand);
    m_chart->zoomReset();
}
