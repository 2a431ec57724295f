// MainWindow: the channel panels and summary tiles, their layout and paging, and the
// rebuilds on what the controller reports.

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QGridLayout>
#include <QStackedWidget>

#include "app/alarmstate.h"
#include "app/mainwindow.h"
#include "channels/channelwidget.h"
#include "controller/adscontroller.h"
#include "storage/settingsstore.h"

namespace {

// Builds a panel and a tile per channel, wires them up and lays the panels out as a page of six or
// one at a time. A rebuild runs discard, create, connect and layout in that order, since
// connecting and layout walk the new m_panels. The layout follows m_firstShown and m_enlarged,
// which the paging slots change before calling it. Rebuilds asked for under a modal dialog are
// kept in m_pendingCount and m_pendingReload until runPendingRebuild finds it closed.
constexpr int kMaxChannels = 24;
// Must stay two rows of kColumns: the layout fills two rows and sizes a panel to a third of the
// width and half the height.
constexpr int kPageSize = 6;
constexpr int kColumns = 3;

} // namespace

void MainWindow::createChannelWidgets(int count)
{
    // Taken from the stored setting, not from count, so a new number must be stored before this
    // call. It is set ahead of the early return and of the tiles, whose visibility depends on it.
    m_channelCount = qMin(SettingsStore::instance().channelsNumber(), kMaxChannels);
    if (m_panels.size() == count)
        return;
    discardChannelWidgets();
    for (int c = 0; c < count; ++c) {
        auto *panel = new ChannelWidget(c, m_fahrenheit, controller(), m_tcAssignments,
                                        &m_database, &m_names, &m_channelTypes, this);
        // The position in m_panels is the channel number; lookups by channel rely on this.
        m_panels.append(panel);
        panel->hide();
        addSummaryTile(c, panel);
    }
    // The new panels start with no system faults on record; the next onSystemFaultsChanged sets
    // the mask again.
    m_systemFaultMask = 0;
}

void MainWindow::discardChannelWidgets(bool now)
{
    // The tiles mirror the panels: they go first.
    discardSummaryTiles(now);
    for (ChannelWidget *panel : qAsConst(m_panels)) {
        panel->hide();
        m_channelGrid->removeWidget(panel);
        // deleteLater keeps a panel alive until control is back in the event loop, so a panel
        // whose own signal led here can finish. With now set it dies at once, so none of its slots
        // may be running.
        if (now)
            delete panel;
        else
            panel->deleteLater();
    }
    m_panels.clear();
}

void MainWindow::connectChannelWidgets()
{
    // The unique connections let this run again over the same panels without a slot being called
    // twice for one signal.
    for (ChannelWidget *panel : qAsConst(m_panels)) {
        connect(panel, &ChannelWidget::chartButtonClicked, this,
                &MainWindow::toggleSingleChannelView, Qt::UniqueConnection);
        connect(panel, &ChannelWidget::chartNeedsReload, this, &MainWindow::chartNeedsReload,
                Qt::UniqueConnection);
        // One panel's request goes through the window's signal to the whole set of panels. The
        // queued delivery lets the emitting code return before the charts reload.
        connect(this, &MainWindow::chartNeedsReload, panel, &ChannelWidget::onChartNeedsReload,
                Qt::ConnectionType(Qt::UniqueConnection | Qt::QueuedConnection));
        connect(panel, &ChannelWidget::multiSlaveRequested, this,
                &MainWindow::onMultiSlaveRequested, Qt::UniqueConnection);
        connect(panel, &ChannelWidget::event_ChannelFaultsUpdate, this,
                &MainWindow::updateAlarmState, Qt::UniqueConnection);
        connect(panel, &ChannelWidget::event_new_heat_cycle_name, this,
                &MainWindow::onHeatCycleNameChanged, Qt::UniqueConnection);
        connect(panel, &ChannelWidget::event_settings_requested, this,
                &MainWindow::showChannelSettings, Qt::UniqueConnection);
        connect(this, &MainWindow::service_loging_changed, panel,
                &ChannelWidget::onLoginLevelChange, Qt::UniqueConnection);
        // Connects each panel with the whole list, itself included, so a start also reaches
        // onMasterStarted of the panel that started. With 24 panels that is 576 connections per
        // signal.
        for (ChannelWidget *other : qAsConst(m_panels)) {
            connect(panel, &ChannelWidget::event_ChannelStarted, other,
                    &ChannelWidget::onMasterStarted, Qt::UniqueConnection);
            connect(panel, &ChannelWidget::event_ChannelStopped, other,
                    &ChannelWidget::onMasterStopped, Qt::UniqueConnection);
            connect(panel, &ChannelWidget::event_step_text, other,
                    &ChannelWidget::onMasterStepText, Qt::UniqueConnection);
        }
    }
    for (ChannelSummaryWidget *tile : qAsConst(m_tiles))
        connectTileLogin(tile);
}

void MainWindow::onHeatCycleNameChanged(int channel, const QString &name)
{
    for (ChannelWidget *panel : qAsConst(m_panels))
        panel->onHeatCycleNameChanged(channel, name);
    tellTilesCycleName(channel, name);
}

void MainWindow::layoutChannelWidgets()
{
    // The grid is emptied first, so no panel of the former page or view stays in a cell.
    for (ChannelWidget *panel : qAsConst(m_panels)) {
        panel->hide();
        panel->setEnlarged(false);
        m_channelGrid->removeWidget(panel);
    }
    const int count = m_panels.size();
    if (m_enlarged) {
        if (m_firstShown < count) {
            ChannelWidget *panel = m_panels.at(m_firstShown);
            m_channelGrid->addWidget(panel, 0, 0);
            panel->setEnlarged(true);
            panel->show();
        }
        // Stretch factors belong to the grid, not to its widgets, and would outlast the paged
        // view.
        for (int i = 0; i < kColumns; ++i)
            m_channelGrid->setColumnStretch(i, 0);
        m_channelGrid->setRowStretch(0, 0);
        m_channelGrid->setRowStretch(1, 0);
    } else {
        const QSize area = centralWidget()->size();
        int index = m_firstShown;
        for (int row = 0; row < 2; ++row) {
            // A short page ends with the panels: from 6 with 8 panels, 6 and 7 fill two cells of
            // the upper row and the lower row stays empty.
            for (int column = 0; column < kColumns && index < count; ++column, ++index) {
                ChannelWidget *panel = m_panels.at(index);
                m_channelGrid->addWidget(panel, row, column);
                panel->setEnlarged(false);
                panel->show();
                panel->resize(area.width() / 3, area.height() / 2);
                m_channelGrid->setColumnStretch(column, 1);
                m_channelGrid->setRowStretch(row, 1);
            }
        }
    }
    const int step = m_enlarged ? 1 : kPageSize;
    const bool summaryShown = m_pages->currentIndex() == 1;
    // With 24 panels in pages of six, next is enabled below 18, where the last full page starts.
    const bool nextEnabled = m_firstShown < count - step;
    const bool previousEnabled = m_firstShown > 0;
    if (summaryShown) {
        // Restored when the channel page comes back.
        m_nextWasEnabled = nextEnabled;
        m_previousWasEnabled = previousEnabled;
    } else {
        m_nextAction->setEnabled(nextEnabled);
        m_previousAction->setEnabled(previousEnabled);
    }
    m_nextAction->setToolTip(m_enlarged ? tr("Next channel") : tr("Next channels"));
    m_previousAction->setToolTip(m_enlarged ? tr("Previous channel") : tr("Previous channels"));
}

void MainWindow::showNextChannels()
{
    const int step = m_enlarged ? 1 : kPageSize;
    // Stops at the last full page, so pages can overlap: with 8 panels, 0 goes to 2 and shows 2 to
    // 7. With 4 panels the cap is -2, and qMax brings it back to 0.
    m_firstShown = qMax(0, qMin(m_firstShown + step, m_panels.size() - step));
    layoutChannelWidgets();
}

void MainWindow::showPreviousChannels()
{
    const int step = m_enlarged ? 1 : kPageSize;
    m_firstShown -= step;
    if (m_firstShown <= 0)
        m_firstShown = 0;
    layoutChannelWidgets();
}

void MainWindow::toggleSingleChannelView(int channel)
{
    if (!m_enlarged) {
        m_firstShown = channel;
        m_enlarged = true;
    } else {
        // Rounds down to a multiple of six, so leaving channel 8 shows the page from 6.
        m_firstShown = (m_firstShown / kPageSize) * kPageSize;
        m_enlarged = false;
    }
    layoutChannelWidgets();
}

void MainWindow::toggleSummaryScreen()
{
    if (m_pages->currentIndex() == 0) {
        m_pages->setCurrentIndex(1);
        // Saved before the buttons are disabled, or the way back would restore them as disabled. A
        // layout run while the summary is up updates the saved states instead.
        m_previousWasEnabled = m_previousAction->isEnabled();
        m_nextWasEnabled = m_nextAction->isEnabled();
        m_previousAction->setEnabled(false);
        m_nextAction->setEnabled(false);
        m_summaryAction->setIcon(QIcon(QStringLiteral(":/images/Expand.png")));
        m_summaryAction->setChecked(true);
    } else {
        m_pages->setCurrentIndex(0);
        m_previousAction->setEnabled(m_previousWasEnabled);
        m_nextAction->setEnabled(m_nextWasEnabled);
        m_summaryAction->setIcon(QIcon(QStringLiteral(":/images/Summary.png")));
        m_summaryAction->setChecked(false);
    }
}

bool MainWindow::isModalDialogUp() const
{
    return QApplication::activeModalWidget() != nullptr;
}

void MainWindow::runPendingRebuild()
{
    if (!isRebuildPending() || isModalDialogUp())
        return;
    const int count = m_pendingCount;
    const bool reload = m_pendingReload;
    // Cleared before the handlers run, so that a request they put off anew is not wiped out. A
    // count of -1 means none is pending.
    m_pendingCount = -1;
    m_pendingReload = false;
    // The count goes first: it stores the new number, which the reload then reads from the
    // settings.
    if (count >= 0)
        onChannelsNumberChanged(count);
    if (reload)
        onReloadChannelWidgets();
}

void MainWindow::onChannelsNumberChanged(int count)
{
    // A reported 0 becomes 1 and 30 becomes 24, so at least one panel is left.
    count = qBound(1, count, kMaxChannels);
    if (count == m_panels.size())
        return;
    // A panel or tile runs its dialogs from its own slots: deleting it under the dialog
    // would pull the ground from under that slot. The check timer rebuilds once it closed.
    if (isModalDialogUp()) {
        // Only the latest count is kept; a further change under the same dialog replaces it.
        m_pendingCount = count;
        return;
    }
    // Stored first because createChannelWidgets reads m_channelCount back from the settings.
    SettingsStore::instance().setChannelsNumber(count);
    createChannelWidgets(count);
    connectChannelWidgets();
    // The page stays only if six panels still fit from m_firstShown on. With 8 channels, 2 passes
    // as 2 < 3, while 6 falls back to 0. The single view is left only when its channel is gone.
    if ((m_enlarged && m_firstShown >= count) || (!m_enlarged && m_firstShown >= count - 5)) {
        m_firstShown = 0;
        m_enlarged = false;
    }
    layoutChannelWidgets();
}

void MainWindow::onReloadChannelWidgets()
{
    if (isModalDialogUp()) {
        m_pendingReload = true;
        return;
    }
    if (controller() != nullptr)
        controller()->refresh();
    SettingsStore &settings = SettingsStore::instance();
    // Read back before the panels are built, as their constructor is given this list.
    for (int t = 0; t < m_tcAssignments.size(); ++t)
        m_tcAssignments[t] = settings.tcAssignment(t);
    qDebug() << " Channel widgets reloaded!! " << m_tcAssignments;
    // Needed even when the number is unchanged: createChannelWidgets returns early if the list
    // already has that size.
    discardChannelWidgets();
    createChannelWidgets(qMin(settings.channelsNumber(), kMaxChannels));
    connectChannelWidgets();
    if (m_firstShown >= m_panels.size())
        m_firstShown = 0;
    layoutChannelWidgets();
    // The fault mask was reset and the panels are new, so the alarm is worked out again from them.
    updateAlarmState();
}

void MainWindow::onTcCountChanged(int count)
{
    SettingsStore &settings = SettingsStore::instance();
    settings.setTcCount(count);
    // Assignments of the added thermocouples would otherwise be refused as out of range.
    const int kept = qBound(1, count, kMaxChannels);
    const int before = m_tcAssignments.size();
    // The list only grows: from 8 to 12 loads entries 8 to 11, while a drop to 4 leaves 8 entries
    // and lowers just m_tcCount.
    if (kept > before) {
        m_tcAssignments.resize(kept);
        for (int t = before; t < kept; ++t)
            m_tcAssignments[t] = settings.tcAssignment(t);
    }
    m_tcCount = kept;
}

void MainWindow::onTcAssignmentChanged(int thermocouple, int channel)
{
    if (thermocouple < 0 || thermocouple >= m_tcAssignments.size())
        return;
    m_tcAssignments[thermocouple] = channel;
    SettingsStore &settings = SettingsStore::instance();
    // Compared with the stored value, as the member was overwritten just above. An assignment that
    // merely repeats the setting causes no rebuild.
    if (settings.tcAssignment(thermocouple) == channel)
        return;
    settings.setTcAssignment(thermocouple, channel);
    // While the controller's data is not ready the reload is left to a flag; with no controller at
    // all it runs at once.
    if (controller() != nullptr && !controller()->isDataReady())
        m_reloadAtDataReady = true;
    else
        onReloadChannelWidgets();
}

void MainWindow::onFahrenheitChanged(bool fahrenheit)
{
    if (fahrenheit == m_fahrenheit)
        return;
    // Also the unit handed to panels and tiles built later.
    m_fahrenheit = fahrenheit;
    SettingsStore::instance().setFahrenheit(fahrenheit);
    for (ChannelWidget *panel : qAsConst(m_panels))
        panel->setFahrenheit(fahrenheit);
}
