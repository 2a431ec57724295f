/*
 * Draws a small rolling chart of three lines over one time axis, two on the left-hand temperature
 * axis and one on the right-hand power axis. A new point goes into m_window first; the line is
 * then replaced by the window's points and the axes are refitted from the window. The series map
 * is filled in the constructor alone, and the methods that take a key do nothing when it is not in
 * the map.
 */
#include "charts/channelchartmini.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include "charts/chartparts.h"

QT_CHARTS_USE_NAMESPACE

namespace {

// The sign of a key matters: addPoint rescales the temperature axis for keys from 0 up, and
// setSeriesShown switches the power axis for negative ones.
const int PrimaryKey = 1;
const int BackupKey = 2;
const int PowerKey = -1;

void styleValueAxis(QValueAxis *axis)
{
    QFont font = axis->labelsFont();
    font.setPointSize(7);
    axis->setLabelsFont(font);
    // Eleven ticks over 0 to 100 put one at every 10. The temperature axis leaves this range in
    // rescaleY; the power axis is not refitted to its points.
    axis->setRange(0, 100);
    axis->setTickCount(11);
    axis->setLabelFormat(QStringLiteral("%.0f"));
}

} // namespace

ChannelChartMini::ChannelChartMini(QWidget *parent)
    : QWidget(parent),
      m_view(nullptr),
      m_chart(new QChart),
      m_timeAxis(new QValueAxis),
      m_temperatureAxis(new QValueAxis),
      m_powerAxis(new QValueAxis),
      m_reloadButton(nullptr)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = makeChartView(m_chart, this);
    layout->addWidget(m_view);

    m_timeAxis->setRange(0, 12);
    m_timeAxis->setTickCount(11);
    m_timeAxis->setLabelFormat(QStringLiteral("%.2f h"));
    m_timeAxis->setLabelsAngle(-90);
    m_timeAxis->setVisible(false);
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    styleValueAxis(m_temperatureAxis);
    m_chart->addAxis(m_temperatureAxis, Qt::AlignLeft);
    styleValueAxis(m_powerAxis);
    m_chart->addAxis(m_powerAxis, Qt::AlignRight);
    m_chart->legend()->setAlignment(Qt::AlignBottom);

    // The axes are already in the chart at this point, which attachAxis needs.
    addSeries(PrimaryKey, Qt::red, QStringLiteral("Primary"), m_timeAxis, m_temperatureAxis,
              true);
    addSeries(BackupKey, Qt::magenta, QStringLiteral("Backup"), m_timeAxis, m_temperatureAxis,
              true);
    addSeries(PowerKey, Qt::blue, QStringLiteral("Power Profile"), m_timeAxis, m_powerAxis,
              true);

    m_reloadButton = makeChartToolButton(QStringLiteral(":/images/reload.png"), this);
    // The button is in no layout: it lies over the chart's top left corner, above the view because
    // it was created later.
    m_reloadButton->move(0, 0);
    connect(m_reloadButton, &QToolButton::clicked, this, &ChannelChartMini::resetZoom);

    // The panel shows the power curve on request.
    hideSeries(PowerKey);
}

void ChannelChartMini::addSeries(int key, QColor color, QString name, QAbstractAxis *xAxis,
                                 QAbstractAxis *yAxis, bool visible)
{
    auto *series = new QLineSeries;
    series->setName(name);
    series->setPen(QPen(QBrush(color), 1, Qt::SolidLine));
    m_series.insert(key, series);
    // The chart takes ownership of the series here; m_series only refers to it. This has to come
    // before the axes are attached.
    m_chart->addSeries(series);
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
    series->setVisible(visible);
}

void ChannelChartMini::addPoint(int key, QPointF point)
{
    QLineSeries *series = m_series.value(key);
    if (!series)
        return;
    m_window.addPoint(key, point);
    // Replacing the whole line also removes the samples that the window has dropped.
    series->replace(m_window.points(key));
    double first = 0.0;
    double last = 0.0;
    // A single point spans no time; the axis keeps its range until the second.
    if (m_window.timeRange(key, &first, &last) && last > first)
        m_timeAxis->setRange(first, last);
    if (key >= 0)
        rescaleY();
    // A zoom made by dragging therefore lasts only until the next point of any line.
    resetZoom();
}

void ChannelChartMini::clearSeries(int key)
{
    QLineSeries *series = m_series.value(key);
    if (!series)
        return;
    // The window is emptied as well, or the next addPoint would bring the old points back. The
    // axes keep their ranges.
    m_window.clear(key);
    series->clear();
}

void ChannelChartMini::hideSeries(int key)
{
    setSeriesShown(key, false);
}

void ChannelChartMini::showSeries(int key)
{
    setSeriesShown(key, true);
}

void ChannelChartMini::setSeriesShown(int key, bool shown)
{
    QLineSeries *series = m_series.value(key);
    if (!series)
        return;
    series->setVisible(shown);
    // The power line has the right-hand axis to itself.
    if (key < 0)
        m_powerAxis->setVisible(shown);
}

void ChannelChartMini::rescaleY()
{
    double low = 0.0;
    double high = 0.0;
    if (m_window.temperatureRange(&low, &high))
        m_temperatureAxis->setRange(low, high);
}

void ChannelChartMini::resetZoom()
{
    m_view->setRubberBand(QChartView::RectangleRubberBand);
    m_chart->zoomReset();
}
