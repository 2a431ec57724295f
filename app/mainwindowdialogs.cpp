// The windows the main window opens of its own: the About box, the route set-up tool, the
// application settings, the recipe editor, the one shared channel settings dialog with its
// previous and next channel, and the multi-slave selection of a master.

#include "app/mainwindow.h"

#include <QDebug>

#include "app/dialogs/aboutbox.h"
#include "app/dialogs/multislaveselectdialog.h"
#include "app/dialogs/routesetuptool.h"
#include "channels/channelmodel.h"
#include "channels/channelwidget.h"
#include "config/appsettingsdialog.h"
#include "config/channelsettingsdialog.h"
#include "config/recipeeditordialog.h"
#include "controller/adscontroller.h"

// The settings and recipe dialogs live on the stack for one exec, while the route tool and the
// channel settings dialog are built at first use and kept in members. showChannelSettings checks
// the channel, makes sure the shared dialog exists, fills it and runs it; its next and previous
// signals then refill it in place. m_channelSettingsChannel holds the channel last filled in, and
// the paging counts from it.
void MainWindow::showAbout()
{
    showAboutBox(this, controller(), applicationName());
}

RouteSetupTool *MainWindow::routeSetupTool()
{
    // Built on the first call and owned by the member, so callers get a plain pointer they must
    // not delete.
    if (!m_routeTool)
        m_routeTool = std::make_shared<RouteSetupTool>();
    return m_routeTool.get();
}

void MainWindow::runRouteSetup()
{
    routeSetupTool()->start();
}

void MainWindow::openControllerSettings()
{
    int outputChannels = 0;
    for (const ChannelWidget *panel : qAsConst(m_panels)) {
        if (panel->model()->isOutputChannel())
            ++outputChannels;
    }
    // The dialog works on addresses of this window's members, and exec blocks until it closes, so
    // the stack object outlasts its use.
    AppSettingsDialog dialog(&m_database, controller(), &m_safeSystem, m_discrepancyAllowance,
                             &m_startupTest, outputChannels, m_tcAssignments, &m_lockCode, this,
                             this);
    // A change signalled while this dialog is open finds a modal widget active, so
    // onReloadChannelWidgets only notes it and the panels are rebuilt after the dialog closes.
    connect(&dialog, &AppSettingsDialog::event_tc_alloc_changed, this,
            &MainWindow::onReloadChannelWidgets);
    dialog.exec();
}

void MainWindow::openRecipeEditor()
{
    RecipeEditorDialog dialog(controller(), this);
    dialog.exec();
}

// ---- the shared channel settings dialog ----

void MainWindow::createChannelSettingsDialog()
{
    // Makes repeated calls harmless: the signals below are connected once, with the one dialog.
    if (m_channelSettings != nullptr)
        return;
    Mode mode;
    bool outputChannel = false;
    double maxTemperature = 0.0;
    int machineNumber = 0;
    double curvePercent = 0.0;
    // Without panels the defaults above stand; otherwise the dialog starts with the values of
    // channel 0.
    if (!m_panels.isEmpty()) {
        m_panels.first()->getChannelSettings(&mode, &outputChannel, &maxTemperature,
                                             &machineNumber, &curvePercent);
    }
    AdsController *c = controller();
    // The recipe pointer leads into the local mode, which ends with this function.
    m_channelSettings = new ChannelSettingsDialog(
        c, 0, m_fahrenheit, &mode.recipe, outputChannel, m_user, maxTemperature,
        c != nullptr ? c->contactorCount(0) : 0.0, machineNumber, curvePercent, this);
    // Matches the channel 0 passed to the constructor, so that paging starts in step with the
    // dialog.
    m_channelSettingsChannel = 0;
    connect(m_channelSettings, &ChannelSettingsDialog::event_next_ch, this,
            &MainWindow::showNextChannelSettings);
    connect(m_channelSettings, &ChannelSettingsDialog::event_prev_ch, this,
            &MainWindow::showPreviousChannelSettings);
}

ChannelSettingsDialog *MainWindow::channelSettingsDialog() const
{
    return m_channelSettings;
}

// The channel must be a valid index into m_panels and the dialog must exist; the callers see to
// both before they get here.
void MainWindow::fillChannelSettings(int channel, bool logLoadResistor)
{
    ChannelWidget *panel = m_panels.at(channel);
    AdsController *c = controller();
    const QString name = panel->model()->channelName();
    const double contactors = c != nullptr ? c->contactorCount(channel) : 0.0;
    const double loadResistor = panel->ctLoadResistor();
    if (logLoadResistor)
        qDebug() << " Load resistor value read as: " << loadResistor;
    Mode mode;
    bool outputChannel = false;
    double maxTemperature = 0.0;
    int machineNumber = 0;
    double curvePercent = 0.0;
    panel->getChannelSettings(&mode, &outputChannel, &maxTemperature, &machineNumber,
                              &curvePercent);
    m_channelSettings->setChannelData(channel, m_fahrenheit, &mode.recipe, outputChannel, m_user,
                                      maxTemperature, contactors, machineNumber, curvePercent,
                                      loadResistor, name);
    // Moves the base of the paging: the next step up or down is counted from this channel.
    m_channelSettingsChannel = channel;
}

void MainWindow::showChannelSettings(int channel)
{
    if (channel < 0 || channel >= m_panels.size())
        return;
    createChannelSettingsDialog();
    // A request while the dialog is up is ignored: a second exec of it would nest.
    if (m_channelSettings->isVisible())
        return;
    // Filled before exec, which returns only when the dialog closes; the paging slots run inside
    // that call.
    fillChannelSettings(channel, true);
    m_channelSettings->exec();
}

void MainWindow::showNextChannelSettings()
{
    const int next = m_channelSettingsChannel + 1;
    // Both limits must hold, as m_channelCount comes from the stored setting and not from the
    // panel list. With 8 of each, channel 6 moves on to 7, and at 7 the test 7 < 7 fails, so the
    // dialog stays where it is.
    if (m_channelSettingsChannel < m_channelCount - 1 && next < m_panels.size())
        fillChannelSettings(next, false);
}

void MainWindow::showPreviousChannelSettings()
{
    const int previous = m_channelSettingsChannel - 1;
    // Channel 0 is the lower end: there is no wrap to the last channel.
    if (m_channelSettingsChannel > 0 && previous < m_panels.size())
        fillChannelSettings(previous, true);
}

// ---- the multi-slave selection ----

void MainWindow::onMultiSlaveRequested(int channel)
{
    if (channel < 0 || channel >= m_panels.size())
        return;
    QList<QPair<bool, int>> states;
    for (int i = 0; i < m_channelCount; ++i) {
        // The list gets one entry per configured channel, with the index as channel number. A
        // channel without a panel still needs its entry, so it goes in as no slave, with -1 as its
        // master.
        const ChannelModel *model = i < m_panels.size() ? m_panels.at(i)->model() : nullptr;
        states.append(model != nullptr ? qMakePair(model->isSlave(), model->slaveToChannel())
                                       : qMakePair(false, -1));
    }
    runMultiSlaveSelection(this, controller(), channel, states);
}
