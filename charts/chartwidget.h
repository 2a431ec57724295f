#pragma once

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPen>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <QtCharts/QChartGlobal>

#include "charts/chartaxismodel.h"
#include "storage/historyrecords.h"
#include "storage/settingstypes.h"

class QGraphicsSimpleTextItem;
class QTimer;
class QToolButton;

QT_CHARTS_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QDateTimeAxis;
class QLineSeries;
class QScatterSeries;
class QValueAxis;
QT_CHARTS_END_NAMESPACE

// The history chart: temperature lines against local date and time, keyed by an int (-1 set
// point, -5 upper and -6 lower tolerance, 0 and above a channel), with numbered chart notes,
// rubber-band zoom, a reload and a settings button. The axes follow ChartAxisModel, not Qt.
//
// Every line keeps its points here; the chart is handed, in one call per line, what the plot
// can show: a line of far more points than the plot has pixel columns is reduced to each
// column's extremes, points that lie on the drawn line to within a fraction of a pixel are
// left out, and this is done again when the visible ranges or the plot's size change.
// Redraws are coalesced on a short timer; redrawNow() does one at once.
class ChartWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ChartWidget(QWidget *parent = nullptr);
    ~ChartWidget() override;

    // Removes every line and the notes; forgets the ranges and the rise filters.
    void clearChart();
    void setForcedInterval(const ChartForcedInterval &interval);
    const ChartForcedInterval &forcedInterval() const { return m_axes.forcedInterval(); }
    // A line under key; a line already under key stays in the chart, unkeyed, until cleared.
    void addSeries(int key, const QString &name, const QColor &color, Qt::PenStyle style);
    // Loads a whole series (in time order) into the line of key.
    void setSeriesPoints(int key, const QVector<DataPoint> &points);
    // One live sample; while zoomed the axes stay where the user put them.
    void appendPoint(int key, const QDateTime &time, double value);
    void setNotes(const QList<ChartNote> &notes);
    QList<ChartNote> notes() const { return m_notes; }
    void updateNoteLabels();
    // The next click on a line emits timeSelected.
    void startTimePick();
    void stopTimePick();
    void enableZoom();

    QList<int> seriesKeys() const;
    void seriesKeysAndNames(QList<int> &keys, QStringList &names) const;
    // An empty name gives a channel's line "Ch <channel + 1>".
    void setSeriesName(int key, const QString &name);
    void setTitle(const QString &title);
    void setButtonsVisible(bool visible);
    void setLegendAlignment(Qt::Alignment alignment);

    // The base name of the history file the chart was last filled from; the notes list
    // reopens its connection with it.
    QString databaseBaseName() const { return m_databaseBaseName; }
    void setDatabaseBaseName(const QString &baseName) { m_databaseBaseName = baseName; }

    // Themes: high contrast, dark, light. The lines keep their own colours.
    void setThemeColored();
    void setThemeDark();
    void setThemePlain();

    // Hands every line what the plot shows now, without waiting for the redraw timer.
    void redrawNow();

    QtCharts::QChartView *chartView() const { return m_view; }
    QtCharts::QChart *chart() const { return m_chart; }
    QtCharts::QDateTimeAxis *timeAxis() const { return m_timeAxis; }
    QtCharts::QValueAxis *valueAxis() const { return m_valueAxis; }
    QtCharts::QLineSeries *series(int key) const { return m_series.value(key); }
    // Every point loaded into or appended to the line of key, whatever is drawn of them.
    QVector<QPointF> seriesData(int key) const;
    const ChartAxisModel &axisModel() const { return m_axes; }
    QString intervalLabelText() const;
    bool isPicking() const { return m_picking; }

signals:
    void timeSelected(QDateTime time, double value, QDateTime series_from_,
                      QDateTime series_to_);
    void settingsButtonClicked();

public slots:
    void onRubberBandChange();
    void onRubberBandChange(QDateTime start_tm, QDateTime end_tm);
    void onYAxistickinterval(double interval);
    void onYAxisChanged(double min_in, double max_in);
    void onYAxisTickCountChange(int tickcount);
    // The reload button: zoom reset and the time range of everything taken in.
    void onReloadClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Line
    {
        QVector<QPointF> points;
        QPen pen;
        bool dirty = false;
    };

    void buildChart();
    void buildButtons();
    void connectSignals();
    void applyTheme(int theme);
    void setXRange(const QDateTime &from, const QDateTime &to);
    void updateYRange();
    void updateIntervalText(qint64 stepSeconds);
    void updateIntervalLabel();
    void onSeriesClicked(const QPointF &point);
    void removeNoteLabels();
    void scheduleRedraw(bool viewChanged);
    int plotColumns() const;
    double plotRows() const;
    void styleNotesSeries();

    QtCharts::QChartView *m_view;
    QtCharts::QChart *m_chart;
    QtCharts::QDateTimeAxis *m_timeAxis;
    QtCharts::QValueAxis *m_valueAxis;
    QMap<int, QtCharts::QLineSeries *> m_series;
    // Every line in the chart, the unkeyed older ones too.
    QHash<QtCharts::QLineSeries *, Line> m_lines;
    QList<ChartNote> m_notes;
    QtCharts::QScatterSeries *m_notesSeries = nullptr;
    QList<QGraphicsSimpleTextItem *> m_noteLabels;
    QToolButton *m_settingsButton;
    QToolButton *m_reloadButton;
    QGraphicsSimpleTextItem *m_intervalLabel;
    QString m_databaseBaseName;
    ChartAxisModel m_axes;
    qint64 m_valueIntervals = 0;
    qint64 m_timeIntervals = 0;
    double m_visibleMin = 0.0;
    double m_visibleMax = 0.0;
    bool m_rangeSetByWidget = false;
    QString m_intervalText;
    QString m_graduationText;
    bool m_picking = false;
    QTimer *m_redrawTimer;
    bool m_viewChanged = false;
};
