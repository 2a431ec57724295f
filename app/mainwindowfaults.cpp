// MainWindow: the fault indication, the alarm and the error list.

#include <QAction>
#include <QStringList>

#include "app/alarmstate.h"
#include "app/errorlistdialog.h"
#include "app/helpers/helpers.h"
#include "app/mainwindow.h"
#include "channels/channelmodel.h"
#include "channels/channelwidget.h"
#include "controller/adscontroller.h"

void MainWindow::onSystemFaultsChanged(int faults)
{
    m_systemFaultMask = faults;
    updateAlarmState();
}

void MainWindow::updateAlarmState()
{
    bool faults = false;
    bool newFault = false;
    for (ChannelWidget *panel : qAsConst(m_panels)) {
        faults = faults || !panel->model()->faults().isEmpty();
        // Every panel's flag is taken, so none carries an old fault into a later update.
        newFault = panel->takeNewFaultFlag() || newFault;
    }
    const bool dataReady = controller() != nullptr && controller()->isDataReady();
    m_viewErrorsAction->setVisible(
        m_alarm->update(faults, newFault, m_systemFaultMask, dataReady));
}

void MainWindow::Play_Alarm()
{
    m_alarm->tick();
}

QString MainWindow::errorText() const
{
    QString text;
    if (m_systemFaultMask != 0) {
        text += tr("System faults: ")
                + AdsController::systemFaultStrings(m_systemFaultMask).join(QStringLiteral(", "))
                + QStringLiteral("\n\n");
    }
    for (ChannelWidget *panel : m_panels) {
        const QVector<int> &faults = panel->model()->faults();
        if (faults.isEmpty())
            continue;
        text += channelLabel(panel->channel()) + QStringLiteral(": ")
                + AdsController::faultStrings(faults).join(QStringLiteral(", "))
                + QStringLiteral("\n");
    }
    return text.isEmpty() ? tr("No errors") : text;
}

void MainWindow::showErrors()
{
    for (;;) {
        ErrorListDialog dialog(this);
        const QString shown = errorText();
        dialog.setErrorText(shown);
        if (dialog.exec() != QDialog::Accepted)
            break;
        // The acknowledge clears every fault at the controller: faults that came while the
        // list was open are shown first, never cleared unseen.
        if (errorText() != shown)
            continue;
        controller()->setSystemVariable(AdsController::HMI_Fault_Ack_pb, true);
        controller()->clearFailedVariables();
        break;
    }
    m_alarm->silence();
}
