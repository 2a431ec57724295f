// MainWindow: the connect action and the address, the lock file, the link's coming and
// going, the missed-data catch-up and the backup report.

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QInputDialog>
#include <QSpinBox>
#include <QStringList>
#include <QTimer>

#include "app/alarmstate.h"
#include "app/controllerlink.h"
#include "app/controllerlock.h"
#include "app/helpers/helpers.h"
#include "app/helpers/messagebox.h"
#include "app/mainwindow.h"
#include "app/misseddatacatchup.h"
#include "channels/channelwidget.h"
#include "controller/adscontroller.h"
#include "reports/devicebackuputil.h"
#include "storage/settingsstore.h"

QString MainWindow::ipAddress() const
{
    QStringList parts;
    for (const QSpinBox *box : m_addressBoxes)
        parts << QString::number(box->value());
    return parts.join(QLatin1Char('.'));
}

// Text without exactly four parts leaves the boxes as they are. A part that is no number becomes
// 0, and the box range limits the rest: "10.0.x.300" shows as 10, 0, 0, 255.
void MainWindow::showAddress(const QString &address)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != m_addressBoxes.size())
        return;
    for (int i = 0; i < parts.size(); ++i)
        m_addressBoxes.at(i)->setValue(parts.at(i).toInt());
}

void MainWindow::setAddressBoxesEnabled(bool enabled)
{
    for (QSpinBox *box : qAsConst(m_addressBoxes))
        box->setEnabled(enabled);
}

// The action has already switched its checked state when this runs, so checked is what the user
// now wants, not the state of the link.
void MainWindow::onConnectTriggered(bool checked)
{
    if (!checked) {
        m_link->close();
        setAddressBoxesEnabled(true);
        return; // the lock stays held until another address is locked
    }
    // From now on the database, the lock and the link name one controller: the address
    // cannot change under them.
    setAddressBoxesEnabled(false);
    connectTo(ipAddress());
}

// Takes the lock before anything else, so neither the saved address nor the link changes until
// this station holds the controller. It serves both the user's click and the reconnect after a
// lost link.
void MainWindow::connectTo(const QString &wanted)
{
    const QString address = lockController(wanted);
    if (address.isEmpty())
        return; // cancelled: the program ends
    // The locked address may be one the operator typed instead of the wanted one. The boxes must
    // follow it, because onControllerConnected names the history database after them.
    showAddress(address);
    SettingsStore::instance().setLastIpAddress(address);
    m_link->open(address);
}

// Repeats until a lock is taken or the operator cancels. Each pass offers the refused address as
// the text to edit.
QString MainWindow::lockController(const QString &wanted)
{
    QString address = wanted;
    while (!m_lock->lock(address)) {
        bool ok = false;
        const QString answer =
            QInputDialog::getText(nullptr, tr("Program is already running"),
                                  tr("Program is already running on controller with IP "
                                     "address: %1\nPlease, enter IP address of another "
                                     "controller you want to connect.")
                                      .arg(address),
                                  QLineEdit::Normal, address, &ok, Qt::WindowCloseButtonHint)
                .trimmed();
        // Cancelling, unlike an empty answer, ends the program; the empty string tells connectTo
        // not to open the link.
        if (!ok) {
            requestQuit();
            return QString();
        }
        // An empty or unchanged answer tries the same address again, which succeeds once the other
        // station has given up its lock.
        if (answer.isEmpty() || answer == address)
            continue;
        // The answer names a file: only an address is taken.
        if (!ControllerLock::isAddress(answer)) {
            showWarning(nullptr, tr("Program is already running"),
                        tr("\"%1\" is not an IP address.").arg(answer));
            continue;
        }
        address = answer;
    }
    return address;
}

// The flag is set before the link is closed, so the connected and disconnected handlers return at
// once and no reconnect starts during the shutdown.
void MainWindow::requestQuit()
{
    // Ends the event loop from outside this slot; the window's destruction then stops the
    // controller thread, closes the database and gives up the lock in that order.
    m_quitting = true;
    m_connectAction->setChecked(false);
    m_link->close();
    m_database.close();
    QTimer::singleShot(0, qApp, []() { QCoreApplication::exit(0); });
}

// May run several times within one connection, so each step has to bear repeating: the database is
// kept if it is already the right one, and the stored points are taken only the first time.
void MainWindow::onControllerConnected()
{
    if (m_quitting)
        return;
    qDebug() << "Hiding label";
    setWindowTitle(applicationName() + QStringLiteral(" - ") + controller()->netIdString());
    m_connectAction->setChecked(true);
    setAddressBoxesEnabled(false);
    openHistoryDatabase(ipAddress());
    // The database has to be opened first, since the stored points are read from it.
    if (!m_storedPointsTaken) {
        m_storedPointsTaken = true;
        m_catchUp->rememberStoredPoints(&m_database, m_panels.size());
    }
}

void MainWindow::openHistoryDatabase(const QString &address)
{
    // The base name is the controller's address, so an open database is kept only while it belongs
    // to the same controller.
    if (m_database.isOpen() && m_database.baseName() == address)
        return;
    if (m_database.openDatabase(address))
        return;
    // Samples would otherwise be lost for days without a sign.
    showWarning(this, tr("History database"),
                tr("The history database %1 cannot be opened: %2\n"
                   "Samples of this controller are not stored.")
                    .arg(address + QStringLiteral("-DB.db"), m_database.lastError()));
}

// The connect button tells the two cases apart. Unchecked, the user ended the connection, so the
// boxes are released and the title is reset. Still checked, the link was lost, so the same address
// is tried again and the boxes stay locked.
void MainWindow::onControllerDisconnected()
{
    if (m_quitting)
        return;
    // The next connection has to take the stored points afresh, as samples may have been written
    // since the last time.
    m_storedPointsTaken = false;
    setAddressBoxesEnabled(!m_connectAction->isChecked());
    if (m_connectAction->isChecked()) {
        setWindowTitle(applicationName() + QStringLiteral(" - Connecting to ")
                       + controller()->netIdString() + QStringLiteral("..."));
        connectTo(ipAddress());
    } else {
        setWindowTitle(applicationName());
    }
    // Done in both cases, so the panels do not go on showing the status of a link that is gone.
    for (ChannelWidget *panel : qAsConst(m_panels))
        panel->clearStatusProperties();
    updateAlarmState();
    updateBackupReportAction();
}

// The first data of a connection is complete. Running channels get their missed samples, the
// controller's identity goes to the settings, and the alarm and the backup action are brought up
// to date.
void MainWindow::onControllerDataReady()
{
    qDebug() << "-------------------------------------- onDataReady "
                "------------------------------";
    if (m_reloadAtDataReady) {
        // The caches are reset once more; the catch-up waits for the data-ready after it.
        m_reloadAtDataReady = false;
        onReloadChannelWidgets();
        return;
    }
    // Channels that are not running are left out of the catch-up.
    for (ChannelWidget *panel : qAsConst(m_panels)) {
        if (panel->isRunning())
            m_catchUp->catchUp(panel, controller(), &m_database);
    }
    SettingsStore &settings = SettingsStore::instance();
    settings.setSerialNumber(controller()->hardwareSerialNumber());
    settings.setCodeVersion(controller()->plcCodeVersion());
    updateAlarmState();
    updateBackupReportAction();
}

// The report reads from the controller, so the action is enabled only while its data is ready.
// Called at construction, on a disconnect and at data-ready.
void MainWindow::updateBackupReportAction()
{
    m_backupReportAction->setEnabled(controller() != nullptr && controller()->isDataReady());
}

void MainWindow::onDataBackupStart(int channel, int numpoints)
{
    m_catchUp->onBackupStart(channel, numpoints);
}

void MainWindow::onDatabackupNewPoint(int channel, int numPointsRead)
{
    m_catchUp->onBackupPoint(channel, numPointsRead);
}

void MainWindow::onDataBackupReadingDone(int channel)
{
    m_catchUp->onBackupDone(channel);
}

// Works in rounds. While any channel runs, a round stops the running ones, starts the retry timer
// and returns; the timer then calls this again. Only a round that finds no channel running goes on
// to the channel choice and the dialog.
void MainWindow::onGetBackupReport()
{
    // A click on the action may come while a retry is due; stopping the timer keeps that retry
    // from opening a second round.
    m_backupRetryTimer->stop();
    AdsController *c = controller();
    if (c == nullptr || !c->isDataReady())
        return;
    bool asked = false;
    bool stopped = false;
    for (int i = 0; i < c->numChannels(); ++i) {
        if (!c->isRunning(i))
            continue;
        // Asked once a round, at the first running channel and before any stop is sent. With
        // channels 2 and 5 running, one Yes stops both, and Cancel leaves both running.
        if (!asked) {
            asked = true;
            MessageBoxSpec spec;
            spec.icon = QMessageBox::Question;
            spec.title = tr("Get backup report");
            spec.text = tr("In order to read backup files from controller you have\nto stop "
                           "all channels and wait at least 30 sec.");
            spec.buttons = QMessageBox::Yes | QMessageBox::Cancel;
            spec.defaultButton = QMessageBox::Yes;
            spec.buttonTexts = {{QMessageBox::Yes, tr("Stop all channels")},
                                {QMessageBox::Cancel, tr("Cancel")}};
            if (showMessageBox(this, spec) != QMessageBox::Yes)
                return;
            // Replaces the interval set in createPages with 1.5 seconds. The timer cannot fire
            // before this slot returns to the event loop, so the loop below finishes sending the
            // stops first.
            m_backupRetryTimer->start(1500);
        }
        c->setChannelVariable(i, AdsController::Stop, true);
        stopped = true;
    }
    if (stopped)
        return; // the retry timer asks again
    // A negative result means no channel was chosen. The previous choice is passed in, and the new
    // one is remembered only after the backup database has opened.
    const int channel = selectChannel(this, m_backupReportChannel, c->numChannels());
    if (channel < 0)
        return;
    // The suffix gives the backup a database of its own, apart from the history database, which is
    // named after the address.
    const QString name = c->netIdString() + QStringLiteral("_BKP");
    HistoryDatabase backup(name);
    if (!backup.openDatabase(name)) {
        showWarning(this, tr("Get backup report"),
                    tr("The backup database cannot be opened: %1").arg(backup.lastError()));
        return;
    }
    m_backupReportChannel = channel;
    // The dialog holds a pointer to the local database. It is declared after it and so destroyed
    // before it, and exec blocks until the dialog closes.
    DeviceBackupUtil dialog(&backup, c, channel, this);
    dialog.exec();
}
