/*
 * Draws timed values as lines and keeps their full points apart from the reduced ones the chart
 * holds. Loading or appending stores points in a line's record, feeds the axis model, sets the
 * axes from its scales and marks the line dirty; a single-shot timer then recomputes what is
 * drawn. Zooming arrives through the axes' range signals, and a flag separates those changes from
 * ranges the widget sets itself. The interval caption and the note numbers are text items on the
 * chart, refreshed along the way. A key needs addSeries() before its points are accepted; points
 * for an unknown key are dropped.
 */
#include "charts/chartwidget.h"

#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

#include "charts/chartparts.h"
#include "charts/seriesreduction.h"
#include "storage/settingsstore.h"

QT_CHARTS_USE_NAMESPACE

namespace {

const int LineWidth = 2;
const int DottedLineWidth = 1;
// A loaded line starts this long before its first sample, at that sample's value, so even a single
// sample gives two points and a visible stroke.
const qint64 LeadInMs = 10 * 1000;
// Live samples of several lines, a zoom or a resize are drawn together once this has passed.
const int RedrawDelayMs = 15;
// Below this the plot has not been laid out yet; reduce as for a wide plot meanwhile.
const int MinPlotColumns = 64;
// Used for the plot's height as well as its width.
const int UnlaidPlotColumns = 2048;
// Measured in device pixels, as plotColumns() and plotRows() include the pixel ratio.
const double SimplifyPixels = 0.33;
// The themes' 12 pt labels need more room per tick than 21 ticks leave on a panel-sized plot;
// where a label does not fit, the chart shows "..." in its place.
const int AxisLabelPointSize = 8;

void setLabelsPointSize(QAbstractAxis *axis)
{
    QFont font = axis->labelsFont();
    font.setPointSize(AxisLabelPointSize);
    axis->setLabelsFont(font);
}

// Strictly less, so points with equal times count as equivalent and the sort and the search below
// keep them in order of arrival.
bool byX(const QPointF &a, const QPointF &b)
{
    return a.x() < b.x();
}

} // namespace

ChartWidget::ChartWidget(QWidget *parent)
    : QWidget(parent),
      m_view(nullptr),
      m_chart(new QChart),
      m_timeAxis(new QDateTimeAxis),
      m_valueAxis(new QValueAxis),
      m_settingsButton(nullptr),
      m_reloadButton(nullptr),
      m_intervalLabel(nullptr),
      m_redrawTimer(new QTimer(this))
{
    m_redrawTimer->setSingleShot(true);
    m_redrawTimer->setInterval(RedrawDelayMs);
    connect(m_redrawTimer, &QTimer::timeout, this, &ChartWidget::redrawNow);
    buildChart();
    buildButtons();
    // This clears the axis model as well, so the start time has to be set after it.
    clearChart();
    // Samples appended before the first filling are drawn from now on.
    m_axes.setFrom(QDateTime::currentDateTime());
    // Connected only now, so that the first ranges set in buildChart() do not run the slots.
    connectSignals();

    SettingsStore &settings = SettingsStore::instance();
    if (settings.chartTypeColored())
        applyTheme(QChart::ChartThemeHighContrast);
    else if (settings.chartTypeDark())
        applyTheme(QChart::ChartThemeDark);
    else
        applyTheme(QChart::ChartThemeLight);

    // Until this point the label is null, which is why its users test it. It is created after the
    // theme is applied and so starts with the theme's label colour.
    m_intervalLabel = new QGraphicsSimpleTextItem(QStringLiteral("Interval = "), m_chart);
    // Starts to the right of the reload button, which covers x 4 to 36.
    m_intervalLabel->setPos(40, 0);
    m_intervalLabel->setBrush(m_timeAxis->labelsBrush());
}

ChartWidget::~ChartWidget()
{
    // The chart goes before this widget's members do; nothing it signals on the way may
    // reach them.
    m_redrawTimer->stop();
    for (QObject *source : std::initializer_list<QObject *>{m_chart, m_timeAxis, m_valueAxis})
        QObject::disconnect(source, nullptr, this, nullptr);
    // The view owns the chart, and the chart owns its axes, series and text items, so this one
    // delete removes them all.
    delete m_view;
}

void ChartWidget::buildChart()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = makeChartView(m_chart, this);
    layout->addWidget(m_view);

    const QDateTime now = QDateTime::currentDateTime();
    m_timeAxis->setFormat(QStringLiteral("dd MMM h:mm ap"));
    m_timeAxis->setTickCount(7);
    m_timeAxis->setLabelsAngle(0);
    // A placeholder of half an hour, shown until the model has a valid time scale.
    m_timeAxis->setRange(now, now.addSecs(1800));
    m_valueAxis->setLabelFormat(QStringLiteral("%.0f"));
    m_valueAxis->setRange(0, 500);
    m_valueAxis->setTickCount(10);
    m_valueAxis->applyNiceNumbers();
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);
    m_chart->legend()->setAlignment(Qt::AlignTop);
    m_chart->legend()->setVisible(true);
}

// Runs after buildChart() because later children lie on top of earlier ones, and the buttons float
// over the view outside the layout. The settings button gets its place in resizeEvent().
void ChartWidget::buildButtons()
{
    m_settingsButton = makeChartToolButton(QStringLiteral(":/images/chart-settings.png"), this);
    m_reloadButton = makeChartToolButton(QStringLiteral(":/images/reload.png"), this);
    m_reloadButton->move(4, 4);
    connect(m_settingsButton, &QToolButton::clicked, this, &ChartWidget::settingsButtonClicked);
    connect(m_reloadButton, &QToolButton::clicked, this, &ChartWidget::onReloadClicked);
}

void ChartWidget::connectSignals()
{
    connect(m_timeAxis, &QDateTimeAxis::rangeChanged, this,
            qOverload<QDateTime, QDateTime>(&ChartWidget::onRubberBandChange));
    connect(m_chart, &QChart::geometryChanged, this,
            qOverload<>(&ChartWidget::onRubberBandChange));
    // Note numbers sit at pixel positions and the drawn points were reduced for the former plot
    // size, so both have to be redone.
    connect(m_chart, &QChart::plotAreaChanged, this, [this]() {
        updateNoteLabels();
        scheduleRedraw(true);
    });
    connect(m_valueAxis, &QValueAxis::rangeChanged, this, &ChartWidget::onYAxisChanged);
    connect(m_valueAxis, &QValueAxis::tickIntervalChanged, this,
            &ChartWidget::onYAxistickinterval);
    connect(m_valueAxis, &QValueAxis::tickCountChanged, this,
            &ChartWidget::onYAxisTickCountChange);
}

void ChartWidget::clearChart()
{
    removeNoteLabels();
    // Deletes the series, the notes' one included, so every stored pointer to them is dropped in
    // the lines that follow.
    m_chart->removeAllSeries();
    m_series.clear();
    m_lines.clear();
    m_notesSeries = nullptr;
    m_notes.clear();
    m_axes.clear();
}

void ChartWidget::setForcedInterval(const ChartForcedInterval &interval)
{
    // The axes on screen are not touched here; the model is asked for scales again when
    // setXRange() or updateYRange() next runs.
    m_axes.setForcedInterval(interval);
}

void ChartWidget::addSeries(int key, const QString &name, const QColor &color,
                            Qt::PenStyle style)
{
    auto *series = new QLineSeries;
    series->setName(name);
    // An antialiased dotted line 2 px wide costs the raster engine about 10 ms per paint
    // across a week's chart, more than everything else on it; 1 px dots are drawn by its fast
    // cosmetic stroker and tell the set point and the tolerances from the channels as well.
    const QPen pen(QBrush(color), style == Qt::SolidLine ? LineWidth : DottedLineWidth, style);
    // Set before the series joins the chart, so that the theme keeps it.
    series->setPen(pen);
    m_series.insert(key, series);
    Line line;
    line.pen = pen;
    // redrawNow() and applyTheme() walk this map rather than m_series, so a line whose key was
    // given to a newer one is still redrawn and keeps its pen.
    m_lines.insert(series, line);
    m_chart->addSeries(series);
    // Adding a series to the chart does not tie it to these axes; unattached, it would not follow
    // their ranges.
    series->attachAxis(m_timeAxis);
    series->attachAxis(m_valueAxis);
    connect(series, &QLineSeries::clicked, this, &ChartWidget::onSeriesClicked);
}

void ChartWidget::setSeriesPoints(int key, const QVector<DataPoint> &points)
{
    QLineSeries *series = m_series.value(key);
    if (!series)
        return;
    Line &line = m_lines[series];
    line.points.clear();
    line.dirty = true;
    // Empty input blanks the line at the next redraw and leaves the model and the axes as they
    // were.
    if (points.isEmpty()) {
        scheduleRedraw(false);
        return;
    }
    // The model is given the points as they came, non-finite values included; only the drawn line
    // leaves those out.
    m_axes.takeSeries(points);
    line.points.reserve(points.size() + 1);
    const DataPoint &first = points.first();
    // For a first sample at 12:00:00 the extra point lies at 11:59:50. A first value that is not
    // finite gets no such point.
    if (std::isfinite(first.value))
        line.points.append(QPointF(double(first.time.toMSecsSinceEpoch() - LeadInMs),
                                   first.value));
    for (const DataPoint &point : points) {
        if (std::isfinite(point.value))
            line.points.append(QPointF(double(point.time.toMSecsSinceEpoch()), point.value));
    }
    // The binary search in appendPoint() needs ascending times. Input already in order costs only
    // the check.
    if (!std::is_sorted(line.points.begin(), line.points.end(), byX))
        std::stable_sort(line.points.begin(), line.points.end(), byX);
    setXRange(m_axes.from(), m_axes.to());
    updateYRange();
    scheduleRedraw(false);
}

void ChartWidget::appendPoint(int key, const QDateTime &time, double value)
{
    const bool zoomed = m_chart->isZoomed();
    QLineSeries *series = m_series.value(key);
    if (!series)
        return;
    Line &line = m_lines[series];
    const double last = line.points.isEmpty() ? 0.0 : line.points.last().y();
    // Called before the insertion, since the model is told the count and last value without the
    // new sample. A non-finite value is passed on too, though it adds no point to the line.
    m_axes.takeSample(key, line.points.size(), last, time, value);
    if (std::isfinite(value)) {
        // The search gives the place after equal times: with points at 1000, 2000 and 3000, a
        // sample at 2000 goes in just before 3000.
        const QPointF point(double(time.toMSecsSinceEpoch()), value);
        // A clock set back must not draw the line back over itself.
        line.points.insert(std::upper_bound(line.points.begin(), line.points.end(), point, byX),
                           point);
        line.dirty = true;
        scheduleRedraw(false);
    }
    if (!zoomed) {
        setXRange(m_axes.from(), m_axes.to());
        updateYRange();
    }
}

QVector<QPointF> ChartWidget::seriesData(int key) const
{
    QLineSeries *series = m_series.value(key);
    return series ? m_lines.value(series).points : QVector<QPointF>();
}

// Has the model turn the two times into a scale and applies it. While the chart is zoomed the axis
// range is left alone and only the ticks, note numbers and stored step text are renewed.
void ChartWidget::setXRange(const QDateTime &from, const QDateTime &to)
{
    const TimeAxisScale scale = m_axes.timeScale(from, to);
    // Nothing taken in yet: the axis keeps the range it has.
    if (!scale.valid)
        return;
    m_timeIntervals = scale.intervals;
    if (!m_chart->isZoomed()) {
        // setRange() emits rangeChanged before it returns, and the flag stops that slot from
        // calling back into this method. It is cleared here as well because an unchanged range
        // emits nothing.
        m_rangeSetByWidget = true;
        m_timeAxis->setRange(scale.min, scale.max);
        m_rangeSetByWidget = false;
    }
    updateNoteLabels();
    m_timeAxis->setTickCount(scale.tickCount());
    m_timeAxis->setLabelsAngle(-90);
    updateIntervalText(scale.stepSeconds);
}

void ChartWidget::updateYRange()
{
    const ValueAxisScale scale = m_axes.valueScale();
    if (scale.valid) {
        // Stored before setRange(), whose signal runs onYAxisChanged() and there recomputes the
        // caption from this number.
        m_valueIntervals = scale.intervals;
        m_valueAxis->setRange(scale.min, scale.max);
        m_valueAxis->setTickCount(scale.tickCount());
    }
    // Needed even when the range did not change and no axis signal came: setXRange() may have
    // stored a new step text that is not on the label yet.
    updateIntervalLabel();
}

// Only stores the text; it becomes visible when updateIntervalLabel() next runs.
void ChartWidget::updateIntervalText(qint64 stepSeconds)
{
    m_intervalText = ChartAxisModel::intervalText(stepSeconds);
}

void ChartWidget::updateIntervalLabel()
{
    // The model gets the visible limits reported by the last range signal along with the axis's
    // own, and the zoom state.
    m_graduationText = m_axes.graduationText(m_chart->isZoomed(), m_visibleMin, m_visibleMax,
                                             m_valueAxis->min(), m_valueAxis->max(),
                                             m_valueIntervals);
    if (m_intervalLabel)
        m_intervalLabel->setText(ChartAxisModel::intervalLabel(m_intervalText,
                                                               m_graduationText));
}

QString ChartWidget::intervalLabelText() const
{
    return m_intervalLabel ? m_intervalLabel->text() : QString();
}

void ChartWidget::onRubberBandChange()
{
    updateNoteLabels();
}

void ChartWidget::onRubberBandChange(QDateTime start_tm, QDateTime end_tm)
{
    updateNoteLabels();
    // A range that did not come from setXRange(), such as a zoom, is passed through it to renew
    // the ticks.
    if (!m_rangeSetByWidget)
        setXRange(start_tm, end_tm);
    // Replaces the step text with one taken from the range on screen: 3600 seconds with
    // m_timeIntervals at 5 give 3600 / 6 = 600 seconds.
    updateIntervalText(start_tm.secsTo(end_tm) / (m_timeIntervals + 1));
    updateIntervalLabel();
    m_rangeSetByWidget = false;
    scheduleRedraw(true);
}

void ChartWidget::onYAxistickinterval(double)
{
}

void ChartWidget::onYAxisChanged(double min_in, double max_in)
{
    // Kept for the graduation text, and stored before the label is recomputed from them.
    m_visibleMin = min_in;
    m_visibleMax = max_in;
    updateIntervalLabel();
    scheduleRedraw(true);
}

void ChartWidget::onYAxisTickCountChange(int)
{
    updateIntervalLabel();
}

void ChartWidget::onReloadClicked()
{
    m_view->setRubberBand(QChartView::RectangleRubberBand);
    // The zoom is reset first, as setXRange() does not move the axis while the chart is zoomed.
    m_chart->zoomReset();
    setXRange(m_axes.from(), m_axes.to());
}

void ChartWidget::setNotes(const QList<ChartNote> &notes)
{
    m_notes = notes;
    if (notes.isEmpty()) {
        // Numbers without their markers would point at nothing.
        removeNoteLabels();
        if (m_notesSeries) {
            // removeSeries() releases the series to the caller instead of deleting it, so it needs
            // a new owner.
            m_chart->removeSeries(m_notesSeries);
            // Later, as a click on it may be what led here; with this widget should it go first.
            m_notesSeries->setParent(this);
            m_notesSeries->deleteLater();
            m_notesSeries = nullptr;
        }
        return;
    }
    if (!m_notesSeries) {
        m_notesSeries = new QScatterSeries;
        m_notesSeries->setName(QStringLiteral("Notes"));
        // Styled before it joins the chart, like the lines' pens, and again after every change of
        // theme.
        styleNotesSeries();
        m_chart->addSeries(m_notesSeries);
        m_notesSeries->attachAxis(m_timeAxis);
        m_notesSeries->attachAxis(m_valueAxis);
        connect(m_notesSeries, &QScatterSeries::clicked, this, &ChartWidget::onSeriesClicked);
    }
    QVector<QPointF> markers;
    markers.reserve(notes.size());
    for (const ChartNote &note : notes)
        markers.append(QPointF(double(note.time.toMSecsSinceEpoch()), note.value));
    // The markers keep the order of the notes, and updateNoteLabels() numbers them by that order.
    m_notesSeries->replace(markers);
    updateNoteLabels();
    m_view->setRubberBand(QChartView::RectangleRubberBand);
}

void ChartWidget::styleNotesSeries()
{
    m_notesSeries->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    m_notesSeries->setMarkerSize(8);
    m_notesSeries->setColor(Qt::yellow);
    m_notesSeries->setBorderColor(Qt::black);
}

void ChartWidget::removeNoteLabels()
{
    // Deleting a text item also takes it out of the scene; the list is then cleared so that no
    // dangling pointer is left.
    qDeleteAll(m_noteLabels);
    m_noteLabels.clear();
}

// Throws away the numbers and makes them anew at the markers' current pixel positions, so it must
// run whenever the axes, the plot area or the notes change. Without any keyed line it returns
// early.
void ChartWidget::updateNoteLabels()
{
    if (m_series.isEmpty())
        return;
    removeNoteLabels();
    if (m_notesSeries) {
        const QVector<QPointF> markers = m_notesSeries->pointsVector();
        const QRectF plot = m_chart->plotArea();
        for (int n = 0; n < markers.size(); ++n) {
            // As a child of the chart the label uses the chart's coordinates, the same ones
            // mapToPosition() returns. Numbers count from 1 in note order, so the third note stays
            // 3 even if the first two are out of view.
            auto *label = new QGraphicsSimpleTextItem(QString::number(n + 1), m_chart);
            const QPointF at = m_chart->mapToPosition(markers[n], m_notesSeries);
            label->setPos(at);
            label->setBrush(m_timeAxis->labelsBrush());
            // A note outside the zoomed range has its number outside the plot too.
            label->setVisible(plot.contains(at));
            m_noteLabels.append(label);
        }
    }
    m_chart->update();
}

void ChartWidget::startTimePick()
{
    m_view->setCursor(Qt::PointingHandCursor);
    // With the rubber band on, pressing the mouse to pick would begin a zoom.
    m_view->setRubberBand(QChartView::NoRubberBand);
    m_picking = true;
}

void ChartWidget::stopTimePick()
{
    m_view->unsetCursor();
    m_view->setRubberBand(QChartView::RectangleRubberBand);
    m_picking = false;
}

void ChartWidget::enableZoom()
{
    m_view->setRubberBand(QChartView::RectangleRubberBand);
}

// Serves the lines and the note markers alike. The x value is milliseconds since the epoch, as
// stored with the points, and so converts straight back to a time.
void ChartWidget::onSeriesClicked(const QPointF &point)
{
    if (!m_picking)
        return;
    // Ended before the signal, so a receiver can start the next pick at once. The rubber band
    // stays off until stopTimePick(), enableZoom(), a non-empty setNotes() or the reload button
    // restores it.
    m_picking = false;
    m_view->unsetCursor();
    emit timeSelected(QDateTime::fromMSecsSinceEpoch(qint64(point.x())), point.y(),
                      m_timeAxis->min(), m_timeAxis->max());
}

QList<int> ChartWidget::seriesKeys() const
{
    return m_series.keys();
}

// Both lists run in ascending key order, with each name at the same index as its key.
void ChartWidget::seriesKeysAndNames(QList<int> &keys, QStringList &names) const
{
    keys.clear();
    names.clear();
    for (auto it = m_series.constBegin(); it != m_series.constEnd(); ++it) {
        keys.append(it.key());
        names.append(it.value()->name());
    }
}

void ChartWidget::setSeriesName(int key, const QString &name)
{
    QLineSeries *series = m_series.value(key);
    if (!series)
        return;
    // An empty name on a negative key changes nothing; on key 2 it gives "Ch 3".
    if (!name.isEmpty())
        series->setName(name);
    else if (key >= 0)
        series->setName(QStringLiteral("Ch ") + QString::number(key + 1));
}

void ChartWidget::setTitle(const QString &title)
{
    m_chart->setTitle(title.isEmpty() ? QString() : QStringLiteral("<h3>%1</h3>").arg(title));
}

void ChartWidget::setButtonsVisible(bool visible)
{
    m_settingsButton->setVisible(visible);
    m_reloadButton->setVisible(visible);
}

void ChartWidget::setLegendAlignment(Qt::Alignment alignment)
{
    m_chart->legend()->setAlignment(alignment);
}

void ChartWidget::setThemeColored()
{
    applyTheme(QChart::ChartThemeHighContrast);
}

void ChartWidget::setThemeDark()
{
    applyTheme(QChart::ChartThemeDark);
}

void ChartWidget::setThemePlain()
{
    applyTheme(QChart::ChartThemeLight);
}

// The theme comes as an int because the header only forward-declares QChart and cannot name its
// nested enum.
void ChartWidget::applyTheme(int theme)
{
    m_chart->setTheme(QChart::ChartTheme(theme));
    // setTheme() sets the label fonts too, so the smaller size has to be applied after it each
    // time.
    setLabelsPointSize(m_timeAxis);
    setLabelsPointSize(m_valueAxis);
    // A theme recolours every series; the lines' colours say which channel is which.
    for (auto it = m_lines.constBegin(); it != m_lines.constEnd(); ++it)
        it.key()->setPen(it.value().pen);
    if (m_notesSeries)
        styleNotesSeries();
    const QBrush text = m_timeAxis->labelsBrush();
    if (m_intervalLabel)
        m_intervalLabel->setBrush(text);
    for (QGraphicsSimpleTextItem *label : qAsConst(m_noteLabels))
        label->setBrush(text);
}

void ChartWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the button 10 pixels from the right edge: at a width of 800 its x is 800 - 32 - 10 =
    // 758.
    m_settingsButton->move(width() - m_settingsButton->width() - 10, 10);
}

void ChartWidget::scheduleRedraw(bool viewChanged)
{
    // Once set, the mark holds until the redraw, so a later request for new points alone cannot
    // cancel a pending view change.
    m_viewChanged = m_viewChanged || viewChanged;
    // A running timer is not restarted; a steady stream of samples would otherwise keep pushing
    // the redraw back.
    if (!m_redrawTimer->isActive())
        m_redrawTimer->start();
}

int ChartWidget::plotColumns() const
{
    // In device pixels: a plot 600 wide at a ratio of 1.5 has 900 columns.
    const int columns = int(std::ceil(m_chart->plotArea().width() * devicePixelRatioF()));
    return columns < MinPlotColumns ? UnlaidPlotColumns : columns;
}

// The same rule for the height, left unrounded because it only serves as a scale.
double ChartWidget::plotRows() const
{
    const double rows = m_chart->plotArea().height() * devicePixelRatioF();
    return rows < MinPlotColumns ? UnlaidPlotColumns : rows;
}

void ChartWidget::redrawNow()
{
    // A direct call also covers a pending request, so the timer need not fire for it again.
    m_redrawTimer->stop();
    const int columns = plotColumns();
    const double xMin = double(m_timeAxis->min().toMSecsSinceEpoch());
    const double xMax = double(m_timeAxis->max().toMSecsSinceEpoch());
    const double rows = plotRows();
    // Pixels per millisecond: 1800 columns over an hour give 1800 / 3600000 = 0.0005. An empty
    // range gives 0 instead of a division by zero, and so does the value scale below.
    const double pixelsPerX = xMax > xMin ? columns / (xMax - xMin) : 0.0;
    const double span = m_valueAxis->max() - m_valueAxis->min();
    const double pixelsPerY = span > 0 ? rows / span : 0.0;
    for (auto it = m_lines.begin(); it != m_lines.end(); ++it) {
        Line &line = it.value();
        // New points affect one line, but a changed range or plot size makes the reduced points of
        // all lines out of date.
        if (!line.dirty && !m_viewChanged)
            continue;
        // Dotted lines of thousands of short segments take long to paint; what is within a
        // third of a pixel of the drawn line does not show.
        it.key()->replace(simplifyForPixels(reduceForColumns(line.points, xMin, xMax, columns),
                                            pixelsPerX, pixelsPerY, SimplifyPixels));
        line.dirty = false;
    }
    m_viewChanged = false;
}
