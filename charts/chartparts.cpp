/*
 * Builds a view around an existing chart and a fixed-size icon button, both returned as children
 * of the given parent for the caller to place.
 */
#include "charts/chartparts.h"

#include <QGraphicsLayout>
#include <QIcon>
#include <QToolButton>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

QT_CHARTS_USE_NAMESPACE

namespace {

const int ButtonSize = 32;

} // namespace

QChartView *makeChartView(QChart *chart, QWidget *parent)
{
    chart->layout()->setContentsMargins(1, 1, 1, 1);
    chart->setBackgroundRoundness(0);
    // The view takes ownership of the chart, so deleting the view deletes the chart with it.
    auto *view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setBackgroundBrush(QBrush(Qt::darkGray));
    view->setRubberBand(QChartView::RectangleRubberBand);
    return view;
}

QToolButton *makeChartToolButton(const QString &icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(ButtonSize, ButtonSize));
    button->setFixedSize(ButtonSize, ButtonSize);
    button->setAutoRaise(true);
    return button;
}
