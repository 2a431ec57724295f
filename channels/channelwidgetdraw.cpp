// Drawing the channel panel from its model's view: only what changed since the last drawing
// is handed to the widgets, so a burst of reports costs one pass.

#include "channels/channelwidget.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "channels/channelmodel.h"
#include "channels/channeltitlewidget.h"
#include "channels/valuedisplaywidget.h"
#include "charts/channelchartmini.h"
#include "charts/chartwidget.h"
#include "charts/noteslistwidget.h"

namespace {

// Series keys of the mini chart. They are separate from those of the history chart below: -1 is
// the power here and the set point there, so a key must only be used with its own chart.
enum MiniChartKey { PowerKey = -1, PrimaryKey = 1, BackupKey = 2 };
// Keys of the history chart's series that do not belong to a channel. They are negative so that
// they stay apart from the other keys, which are channel numbers.
enum ChartKey { SetPointKey = -1, UpperToleranceKey = -5, LowerToleranceKey = -6 };

// Compares with the view drawn last, not with what the widget shows now, so a change made to the
// widget elsewhere stays until the model's value changes. With force every value is handed over,
// whatever before holds.
void drawDisplay(ValueDisplayWidget *display, const DisplayView &now, const DisplayView &before,
                 bool force)
{
    if (force || now.title != before.title)
        display->setTitle(now.title);
    if (force || now.unit != before.unit)
        display->setUnit(now.unit);
    if (force || now.value != before.value)
        display->setValue(now.value);
    if (force || now.visible != before.visible)
        display->setVisible(now.visible);
    // An empty object name means that the display keeps its own, even on a forced drawing. The
    // style sheet can select by object name, so a new one takes effect only after a repolish.
    if (!now.objectName.isEmpty() && (force || now.objectName != before.objectName)) {
        display->setObjectName(now.objectName);
        display->repolish();
    }
}

} // namespace

void ChannelWidget::scheduleDraw()
{
    // Of the panels in the shown window most are on other pages: they draw once shown.
    if (!isVisible() && window() != this && window()->isVisible()) {
        m_drawTimer->stop();
        m_drawDeferred = true;
        return;
    }
    // A timer already running is not started again. Otherwise a steady flow of reports could keep
    // pushing the drawing back.
    if (!m_drawTimer->isActive())
        m_drawTimer->start();
}

void ChannelWidget::redrawNow()
{
    // Stops the pending timer first, as this drawing already covers what it was waiting for.
    m_drawTimer->stop();
    draw();
}

void ChannelWidget::showEvent(QShowEvent *event)
{
    // Catches up before the base class handles the event, so the panel does not come into view
    // with old values.
    if (m_drawDeferred)
        redrawNow();
    QFrame::showEvent(event);
}

// One full pass over the view. Each part compares with m_drawn and treats a false m_drawnOnce as
// the order to draw everything, so both may change only after the last part has run.
void ChannelWidget::draw()
{
    m_drawDeferred = false;
    const ChannelView &view = m_model->view();
    drawDisplays(view);
    drawTitle(view);
    drawButtons(view);
    drawChartArea(view);
    drawProperties(view);
    m_drawn = view;
    m_drawnOnce = true;
}

void ChannelWidget::drawDisplays(const ChannelView &view)
{
    const bool force = !m_drawnOnce;
    const DisplayView none;
    for (int i = 0; i < m_tcDisplays.size() && i < view.thermocouples.size(); ++i) {
        // On the first drawing m_drawn has no thermocouples yet and at(i) would be out of range,
        // so an empty view stands in. Later drawings rely on the last view having held at least as
        // many thermocouples as this one.
        const DisplayView &before = force ? none : m_drawn.thermocouples.at(i);
        drawDisplay(m_tcDisplays.at(i), view.thermocouples.at(i), before, force);
    }
    drawDisplay(m_actualDisplay, view.actual, m_drawn.actual, force);
    drawDisplay(m_backupDisplay, view.backup, m_drawn.backup, force);
    drawDisplay(m_setPointDisplay, view.setPoint, m_drawn.setPoint, force);
    drawDisplay(m_currentDisplay, view.current, m_drawn.current, force);
    if (force || view.currentLed != m_drawn.currentLed) {
        m_currentDisplay->setLedOn(view.currentLed);
        m_currentDisplay->update();
    }
    // Readiness is one flag for the whole value column, so a change goes to all the displays
    // together, the thermocouples included.
    if (force || view.displaysReady != m_drawn.displaysReady) {
        for (ValueDisplayWidget *display : qAsConst(m_tcDisplays))
            display->setDataReady(view.displaysReady);
        for (ValueDisplayWidget *display :
             {m_actualDisplay, m_backupDisplay, m_setPointDisplay, m_currentDisplay})
            display->setDataReady(view.displaysReady);
    }
}

void ChannelWidget::drawTitle(const ChannelView &view)
{
    const bool force = !m_drawnOnce;
    if (force || view.statusText != m_drawn.statusText)
        m_title->setStatusText(view.statusText);
    if (force || view.titleReady != m_drawn.titleReady)
        m_title->setDataReady(view.titleReady);
    if (force || view.cycleName != m_drawn.cycleName)
        m_title->setCycleName(view.cycleName);
    if (force || view.masterChannel != m_drawn.masterChannel)
        m_title->setMasterChannel(view.masterChannel);
    if (force || view.faultsText != m_drawn.faultsText)
        m_title->setFaultsText(view.faultsText);
    // The name is left out of the forced first drawing. The first report sets it even if it is
    // empty, because channelNameReported has just turned true; after that only a different name
    // does.
    if (view.channelNameReported
        && (!m_drawn.channelNameReported || view.channelName != m_drawn.channelName))
        m_title->setChannelName(view.channelName);
}

void ChannelWidget::drawButton(QAbstractButton *button, const ButtonView &now,
                               const ButtonView &before)
{
    if (!m_drawnOnce || now.visible != before.visible)
        button->setVisible(now.visible);
    if (!m_drawnOnce || now.enabled != before.enabled)
        button->setEnabled(now.enabled);
}

void ChannelWidget::drawButtons(const ChannelView &view)
{
    const ChannelView &d = m_drawn;
    drawButton(m_chartButton, view.chart, d.chart);
    drawButton(m_reportButton, view.report, d.report);
    drawButton(m_settingsButton, view.settings, d.settings);
    drawButton(m_startButton, view.start, d.start);
    drawButton(m_stopButton, view.stop, d.stop);
    drawButton(m_pauseButton, view.pause, d.pause);
    drawButton(m_resumeButton, view.resume, d.resume);
    drawButton(m_startTestButton, view.startTest, d.startTest);
    drawButton(m_multiSlaveButton, view.multiSlave, d.multiSlave);
    drawButton(m_nameCycleButton, view.nameCycle, d.nameCycle);
    drawButton(m_makeMasterButton, view.makeMaster, d.makeMaster);
    drawButton(m_togglePowerButton, view.togglePower, d.togglePower);
    const bool force = !m_drawnOnce;
    if (force || view.chartButtonText != d.chartButtonText)
        m_chartButton->setText(view.chartButtonText);
    if (force || view.stepCaption != d.stepCaption)
        m_stepCaption->setText(view.stepCaption);
    if (force || view.stepText != d.stepText)
        m_stepLabel->setText(view.stepText);
    if (force || view.stepLabelsVisible != d.stepLabelsVisible) {
        m_stepCaption->setVisible(view.stepLabelsVisible);
        m_stepLabel->setVisible(view.stepLabelsVisible);
    }
}

void ChannelWidget::drawChartArea(const ChannelView &view)
{
    const bool force = !m_drawnOnce;
    if (force || view.enlarged != m_drawn.enlarged) {
        // The view is built before the stack turns to its page. The chart and the notes are built
        // together, so testing the chart alone covers both, and a panel never enlarged skips them.
        if (view.enlarged)
            buildEnlargedView();
        if (m_historyChart != nullptr) {
            m_notes->setVisible(view.enlarged);
            m_historyChart->setVisible(view.enlarged);
        }
        m_chartStack->setCurrentIndex(view.enlarged ? 1 : 0);
    }
    if (force || view.miniBackupShown != m_drawn.miniBackupShown) {
        if (view.miniBackupShown)
            m_miniChart->showSeries(BackupKey);
        else
            m_miniChart->hideSeries(BackupKey);
    }
    if (force || view.miniPowerShown != m_drawn.miniPowerShown) {
        if (view.miniPowerShown)
            m_miniChart->showSeries(PowerKey);
        else
            m_miniChart->hideSeries(PowerKey);
    }
}

// Unlike the other parts, this one compares with the properties the panel really carries, not with
// m_drawn.
void ChannelWidget::drawProperties(const ChannelView &view)
{
    const std::pair<const char *, bool> properties[] = {
        {"connected", view.connected}, {"running", view.running}, {"paused", view.paused},
        {"faulted", view.faulted},     {"starting", view.starting}};
    bool changed = false;
    for (const auto &wanted : properties) {
        const QVariant value = property(wanted.first);
        // A property that was never set reads as invalid. It is then set even when the wanted
        // value is false, so after the first drawing all five exist for the style sheet.
        if (!value.isValid() || value.toBool() != wanted.second) {
            setProperty(wanted.first, wanted.second);
            changed = true;
        }
    }
    // NO_TC is set only when no thermocouple is assigned, and never cleared.
    if (view.noTc && !property("NO_TC").toBool()) {
        setProperty("NO_TC", true);
        changed = true;
    }
    // Remembers a change until a polish uses it up. If a property changes while the serial stays
    // at 4, the panel keeps its look, and the polish follows when the serial reaches 5.
    m_propertiesSet = m_propertiesSet || changed;
    if (view.polishSerial != m_polishedSerial) {
        // The serial is noted even when no polish follows, so the same move is not looked at
        // again.
        m_polishedSerial = view.polishSerial;
        // Re-polishing costs a style-sheet pass; with nothing new it would change nothing.
        if (m_propertiesSet) {
            // Setting a dynamic property does not restyle a widget by itself; unpolish and polish
            // make the style apply the sheet's property selectors anew.
            style()->unpolish(this);
            style()->polish(this);
            m_propertiesSet = false;
        }
    }
}

// Adds one point, all with the same time, to each history series of another channel. For channel 3
// and the keys 3, -1, 5, -6, 1 and -5, sorting gives -6, -5, -1, 1, 3, 5, and only 1 and 5 get a
// point.
void ChannelWidget::appendChannelSamples(const QDateTime &time)
{
    if (m_controller == nullptr || m_historyChart == nullptr)
        return;
    QList<int> keys = m_historyChart->seriesKeys();
    std::sort(keys.begin(), keys.end());
    for (int key : qAsConst(keys)) {
        // The set point and tolerance keys are no channel numbers, so no temperature may be asked
        // for them. The panel's own channel is left out of this pass too.
        if (key == SetPointKey || key == UpperToleranceKey || key == LowerToleranceKey
            || key == m_channel)
            continue;
        m_historyChart->appendPoint(key, time, m_controller->actualTemperature(key));
    }
}

void ChannelWidget::clearMiniChart()
{
    // Clears the power and backup series whether or not they are shown at the moment; showing and
    // hiding them is left to drawChartArea().
    for (int key : {PrimaryKey, BackupKey, PowerKey})
        m_miniChart->clearSeries(key);
}
