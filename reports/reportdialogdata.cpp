// The report's data: which history file it shows, the heat cycles of the channel, the
// chosen interval in the chart, the notes and the mode box, and breaking a cycle in two.

#include "reports/reportdialog.h"

#include <QLocale>
#include <QPushButton>
#include <QTextEdit>

#include "app/helpers/helpers.h"
#include "app/helpers/messagebox.h"
#include "charts/chartwidget.h"
#include "charts/noteslistwidget.h"
#include "charts/populatechart.h"
#include "controller/adscontroller.h"
#include "reports/breakcycle.h"
#include "reports/heatcycleselectionwidget.h"
#include "reports/reportchannels.h"
#include "reports/reportcycles.h"
#include "storage/historydatabase.h"
#include "storage/settingsstore.h"

// Order matters here: the database is chosen first because the cycles, the notes list and the
// interval reads work on m_currentDatabase. The loader returns the channel to go on with, so
// m_channel is replaced before the notes list, the selection and the title use it.
void ReportDialog::loadHeatCycles(const QString &address)
{
    useDatabase(address.isEmpty() ? m_cycleSelection->controllerIp() : address);
    const ReportCycles found = ReportCycles::load(*m_currentDatabase, m_channel);
    m_channel = found.channel;
    createNotesList();
    m_notesList->setDatabase(m_currentDatabase);
    m_notesList->setReadOnly(false);
    m_cycleSelection->setChannels(found.channelCount, m_channel);
    updateWindowTitle();
    // There is no return after the blank state: the selection still gets the empty list, so it
    // does not go on offering the cycles of the file shown before.
    if (found.cycles.isEmpty())
        showNoCycle();
    m_cycleSelection->setHeatCycles(found.groups());
}

// The main connection only when no history file is listed; otherwise the report's own one
// on the chosen file, so that the report never shows or changes another controller's file
// through the main connection.
void ReportDialog::useDatabase(const QString &address)
{
    // All three conditions must hold. With an empty address and no open main connection the
    // report's own connection becomes current, but it is not opened here.
    if (address.isEmpty() && m_mainDatabase && m_mainDatabase->isOpen()) {
        m_currentDatabase = m_mainDatabase;
        return;
    }
    // The pointer is switched before the file is opened, so after a failed open later reads go to
    // the report's connection and not to the main one.
    m_currentDatabase = m_reportDatabase.get();
    if (!address.isEmpty() && !m_reportDatabase->openDatabase(address, false))
        showWarning(this, tr("Report"),
                    tr("The history file %1-DB.db cannot be read: %2")
                        .arg(address, m_reportDatabase->lastError()));
}

// m_from, m_to and the mode points keep their last values here, so the report button has to be
// off, or a PDF could be made for the former interval. onIntervalSelected turns it on again.
void ReportDialog::showNoCycle()
{
    m_chart->clearChart();
    m_notesList->setNotes({});
    m_modeBox->clear();
    m_reportButton->setEnabled(false);
}

void ReportDialog::onControllerIpSelected(QString ip)
{
    loadHeatCycles(ip);
}

void ReportDialog::onChannelSelected(int channel)
{
    // Must be set before the reload, which looks up the cycles by m_channel.
    m_channel = channel;
    loadHeatCycles(m_cycleSelection->controllerIp());
}

// Stores the interval and its mode points first, because reportTitle and drawInterval take them
// from the members and not as arguments. The cycle parameters are read at the interval's start and
// are needed to collect the channels.
void ReportDialog::onIntervalSelected(QDateTime from, QDateTime to)
{
    m_from = from;
    m_to = to;
    m_reportButton->setEnabled(true);
    m_modePoints = m_currentDatabase->readModePoints(m_channel, from, to);
    reportTitle();
    m_cycleParams = m_currentDatabase->getCycleParams(m_channel, from);

    const ChannelsSet additional =
        SettingsStore::instance().chartAdditionalChannels().value(m_channel);
    // The lambda captures this local copy of the pointer and not the dialog. Without a controller
    // it answers with an empty slave list.
    AdsController *controller = m_controller;
    const ReportChannels channels = ReportChannels::collect(
        *m_currentDatabase, m_channel, from, to, m_cycleParams, additional,
        [controller](int master) {
            return controller ? controller->slaveChannels(master) : QList<int>();
        });
    m_slaveChannels = channels.group;
    drawInterval(channels);
    m_notesList->loadNotes(m_currentDatabase, channels.noteChannels(), from, to);
}

void ReportDialog::drawInterval(const ReportChannels &channels)
{
    bool drawSetPoint = false;
    bool drawTolerance = false;
    // The mode of the first point decides for the whole interval. If it is Manual with the
    // setpoint box on and the tolerance box off, the setpoint line alone is drawn; with no points
    // or another mode both stay off, whatever the boxes say.
    if (!m_modePoints.isEmpty()) {
        const ChannelMode mode = m_modePoints.first().params.mode;
        const bool hasSetPoint = mode == Automatic || mode == Manual;
        drawSetPoint = hasSetPoint && m_cycleSelection->setpointLineOn();
        drawTolerance = hasSetPoint && m_cycleSelection->toleranceLinesOn();
    }
    int skipFirst = 0;
    int skipLast = 0;
    m_cycleSelection->pointsToIgnore(&skipFirst, &skipLast);
    // populateChart takes pointers to types and names it may change, while channels is const, so
    // it gets copies.
    QList<ChannelTypeInfo> types = channels.types;
    ChannelNameTable names = channels.names;
    populateChart(m_currentDatabase, m_chart, &types, &names, m_channel,
                  channels.monitoringChannel, m_from, m_to, channels.group,
                  channels.additional, channels.additionalSlaves, drawSetPoint, drawTolerance,
                  true, m_currentDatabase->baseName(), m_forcedInterval, skipFirst, skipLast);
}

void ReportDialog::reportTitle()
{
    m_modeBox->setHtml(ReportTexts::modeBoxHtml(m_modePoints, m_fahrenheit));
}

void ReportDialog::onBreakCycleClicked()
{
    // The click has already toggled the button, so checked means that a pick starts now. The notes
    // list's add button is released first, so that one click on the chart cannot serve both.
    if (m_breakCycleButton->isChecked()) {
        m_notesList->uncheckAddButton();
        m_chart->startTimePick();
    } else {
        m_chart->stopTimePick();
    }
}

void ReportDialog::onTurnBreakCycleOff()
{
    m_breakCycleButton->setChecked(false);
}

// Breaking rewrites the stored history of the file shown, so it is asked for first; a file
// that cannot take it is said, and the report stays open.
void ReportDialog::onTimeSelected(QDateTime time, double value, QDateTime, QDateTime)
{
    // Picks made while the button is up are not meant for breaking. The button is released before
    // the question opens, so another pick arriving meanwhile is dropped here.
    if (!m_breakCycleButton->isChecked())
        return;
    m_breakCycleButton->setChecked(false);
    if (!confirmBreak(time)) {
        m_chart->enableZoom();
        return;
    }
    const BreakCycle::Result result = BreakCycle::apply(*m_currentDatabase, m_channel, time,
                                                        value, m_modePoints, m_cycleParams);
    // These two outcomes keep the dialog open with zooming back on; after the others it closes, as
    // its cycle list and chart were read before the break.
    if (result.outcome == BreakCycle::Outcome::NotWritable
        || result.outcome == BreakCycle::Outcome::Failed) {
        showWarning(this, tr("Break cycle"),
                    tr("The cycle was not broken.\n%1").arg(result.reason));
        m_chart->enableZoom();
        return;
    }
    close();
}

bool ReportDialog::confirmBreak(const QDateTime &time)
{
    // The time is converted for display alone; BreakCycle::apply gets the picked time as it came.
    const QString text =
        tr("Break the heat cycle of %1 at %2?\n"
           "The points after it become a heat cycle of their own in the history file "
           "%3-DB.db; this cannot be undone from here.")
            .arg(channelLabel(m_channel),
                 shownTime(time).toString(QLocale().dateTimeFormat(QLocale::ShortFormat)),
                 m_currentDatabase->baseName());
    // Anything but Yes counts as a refusal, including closing the box without an answer.
    return askQuestion(this, tr("Break cycle"), text, QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::No)
        == QMessageBox::Yes;
}
