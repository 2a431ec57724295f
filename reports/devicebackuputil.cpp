/*
 * Connects the form, the controller's signals and BackupRecall, which decides what may start and
 * what is stored. A reload asks for file names, and the answer fills the combo box. An upload
 * locks its button and opens the progress dialog, then cycles arrive one by one and are imported.
 * The button stays locked until endUpload() runs, either with the last cycle or on failure.
 */
#include "reports/devicebackuputil.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QProgressDialog>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/helpers/helpers.h"
#include "app/helpers/messagebox.h"
#include "controller/adscontroller.h"
#include "controller/controllertypes.h"
#include "reports/backuprecall.h"
#include "storage/settingsstore.h"

DeviceBackupUtil::DeviceBackupUtil(HistoryDatabase *backupDb, AdsController *controller,
                                   int channel, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint),
      m_controller(controller),
      m_channel(channel),
      m_recall(new BackupRecall(backupDb, controller, channel, this))
{
    setMinimumSize(800, 600);
    buildForm();
    createProgressDialog();
    // The controller's signals carry channel modes and value lists across threads.
    registerControllerTypes();
    // The handlers use the widgets and the progress dialog, so both are built before this. The
    // first request for file names comes last, when its answer can already be received.
    connectSignals();
    onReloadFilenamesClicked();
}

DeviceBackupUtil::~DeviceBackupUtil() = default;

void DeviceBackupUtil::buildForm()
{
    setWindowTitle(tr("Recall backup data from channel: ") + channelLabel(m_channel));

    m_fileGroup = new QGroupBox(tr("Backup File"), this);
    m_reloadButton = new QToolButton(m_fileGroup);
    m_reloadButton->setIcon(QIcon(QStringLiteral(":/images/reload.png")));
    m_reloadButton->setAutoRaise(true);
    m_fileCombo = new QComboBox(m_fileGroup);
    m_fileCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_uploadButton = new QPushButton(tr("Upload file"), m_fileGroup);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_reloadButton);
    fileRow->addWidget(m_fileCombo);
    auto *uploadRow = new QHBoxLayout;
    uploadRow->addStretch();
    uploadRow->addWidget(m_uploadButton);
    auto *groupLayout = new QVBoxLayout(m_fileGroup);
    groupLayout->addLayout(fileRow);
    groupLayout->addLayout(uploadRow);
    groupLayout->addStretch();

    auto *grid = new QGridLayout;
    grid->addWidget(m_fileGroup, 0, 0);

    m_closeButton = new QPushButton(tr("Close"), this);
    m_closeButton->setAutoDefault(true);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttonRow);
}

void DeviceBackupUtil::createProgressDialog()
{
    m_progress = new QProgressDialog(this, Qt::Dialog | Qt::CustomizeWindowHint
                                               | Qt::WindowTitleHint
                                               | Qt::WindowCloseButtonHint);
    m_progress->setWindowModality(Qt::WindowModal);
    // An equal minimum and maximum make a busy indicator, as the total is not known; progress is
    // told through the label text alone.
    m_progress->setRange(0, 0);
    // A progress dialog shows itself a few seconds after its creation unless it is reset.
    m_progress->reset();
    m_progress->hide();
}

void DeviceBackupUtil::connectSignals()
{
    connect(m_reloadButton, &QToolButton::clicked, this,
            &DeviceBackupUtil::onReloadFilenamesClicked);
    connect(m_uploadButton, &QPushButton::clicked, this, &DeviceBackupUtil::onUploadFileClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // Without a controller only the buttons are connected.
    if (m_controller == nullptr)
        return;
    connect(m_controller, &AdsController::scanFilenamesFinished, this,
            &DeviceBackupUtil::onScanFilenamesFinished);
    connect(m_controller, &AdsController::uploadFileFinished, this,
            &DeviceBackupUtil::onUploadFileFinished);
    connect(m_controller, &AdsController::uploadFileFailed, this,
            &DeviceBackupUtil::onUploadFileFailed);
    connect(m_controller, &AdsController::uploadFileProgress, this,
            &DeviceBackupUtil::onUploadFileProgress);
}

void DeviceBackupUtil::onReloadFilenamesClicked()
{
    // Emptied before the request, because the handler of the answer appends to what is in the
    // list.
    m_fileCombo->clear();
    m_recall->requestFileNames();
}

void DeviceBackupUtil::onScanFilenamesFinished(int channel, QStringList filenames)
{
    // The signal names a channel, and the recall decides whether the list is meant for this
    // dialog.
    if (!m_recall->acceptsFileNames(channel))
        return;
    m_fileCombo->addItems(filenames);
}

void DeviceBackupUtil::onUploadFileClicked()
{
    // When the recall refuses the start, the button stays enabled and no progress is shown.
    if (!m_recall->startUpload(m_fileCombo->currentText()))
        return;
    m_uploadButton->setEnabled(false);
    m_progress->setLabelText(m_recall->uploadingText());
    // open() connects the dialog's canceled() signal to the given slot, and it takes that slot
    // only in the SLOT() string form, so onCancelUploadFile() must remain a slot under this name.
    m_progress->open(this, SLOT(onCancelUploadFile()));
}

void DeviceBackupUtil::onUploadFileProgress(int lines, int points, int channel)
{
    m_progress->setLabelText(BackupRecall::progressText(lines, points, channel));
}

void DeviceBackupUtil::onCancelUploadFile()
{
    // Only asks for the abort. The button is enabled again when the controller reports that the
    // upload finished or failed.
    m_recall->abortUpload();
}

void DeviceBackupUtil::onUploadFileFinished(int channel, ChannelMode mode, QDateTime start_time,
                                            int interval, QString recipe_name,
                                            int manual_rate, int manual_hold, int percentage,
                                            QList<double> temperature,
                                            QList<double> set_point, double Kp, double Tn,
                                            double Tv, QVector<int> slaves, bool last_slave)
{
    // One upload can deliver several cycles, and each passes through here. Only the last ends the
    // upload, and it does so before the import, so that the progress dialog is gone when the
    // message appears.
    if (last_slave)
        endUpload();
    BackupImport::Cycle cycle;
    cycle.channel = channel;
    cycle.mode = mode;
    cycle.start = start_time;
    cycle.interval = interval;
    cycle.recipeName = recipe_name;
    cycle.manualRate = manual_rate;
    cycle.manualHold = manual_hold;
    cycle.percentage = percentage;
    cycle.temperatures = temperature;
    cycle.setPoints = set_point;
    cycle.kp = Kp;
    cycle.tn = Tn;
    cycle.tv = Tv;
    cycle.slaves = slaves;
    // Told only once it is true: the cycle is in the backup database (or was already).
    const BackupImport::Result result = m_recall->importCycle(cycle);
    // A cycle that was already stored counts as success, so recalling the same file twice is no
    // error. Other outcomes show the reason given by the import.
    if (result.outcome == BackupImport::Outcome::Imported
        || result.outcome == BackupImport::Outcome::AlreadyStored)
        showWarning(this, tr("Upload Successful!"), m_recall->successText());
    else
        showWarning(this, tr("Upload Backup File"), result.reason);
}

void DeviceBackupUtil::onUploadFileFailed(bool failed)
{
    endUpload();
    // The upload has ended either way; with false it ends without a message.
    if (failed)
        showWarning(this, tr("Upload Backup File"), tr("Failed to upload backup file."));
}

void DeviceBackupUtil::endUpload()
{
    // The recall's state is ended first, before the form allows another upload.
    m_recall->endUpload();
    m_uploadButton->setEnabled(true);
    // Reset, not close: closing a progress dialog counts as its cancel.
    m_progress->reset();
    m_progress->hide();
}

void DeviceBackupUtil::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The saved geometry is applied on the first show only, so a dialog that is hidden and shown
    // again keeps the place the user gave it.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    const QByteArray geometry = SettingsStore::instance().reportWindowGeometry();
    // With no geometry stored, the dialog keeps its default size and place.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}
