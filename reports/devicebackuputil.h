#pragma once

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include "storage/channelmode.h"
#include "storage/cycleparams.h"

class AdsController;
class BackupRecall;
class HistoryDatabase;
class QComboBox;
class QGroupBox;
class QProgressDialog;
class QPushButton;
class QShowEvent;
class QToolButton;

// Lists the log files that the controller keeps for one channel, recalls the chosen one and
// stores its heat cycle in the backup database, where the report finds it like any other.
//
// The state and the decisions live in BackupRecall; this dialog shows them. A recall goes on
// when the dialog is closed; only the progress dialog's cancel stops it.
class DeviceBackupUtil : public QDialog
{
    Q_OBJECT
public:
    // backupDb: the backup database, opened by the caller; nothing passed in is owned.
    DeviceBackupUtil(HistoryDatabase *backupDb, AdsController *controller, int channel,
                     QWidget *parent = nullptr);
    ~DeviceBackupUtil() override;

    BackupRecall *recall() const { return m_recall; }
    QComboBox *fileCombo() const { return m_fileCombo; }
    QToolButton *reloadButton() const { return m_reloadButton; }
    QPushButton *uploadButton() const { return m_uploadButton; }
    QPushButton *closeButton() const { return m_closeButton; }
    QProgressDialog *progressDialog() const { return m_progress; }

public slots:
    void onReloadFilenamesClicked();
    void onUploadFileClicked();
    void onScanFilenamesFinished(int channel, QStringList filenames);
    void onUploadFileFinished(int channel, ChannelMode mode, QDateTime start_time,
                              int interval, QString recipe_name, int manual_rate,
                              int manual_hold, int percentage, QList<double> temperature,
                              QList<double> set_point, double Kp, double Tn, double Tv,
                              QVector<int> slaves, bool last_slave);
    void onUploadFileFailed(bool failed);
    void onUploadFileProgress(int lines, int points, int channel);
    void onCancelUploadFile();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void createProgressDialog();
    void connectSignals();
    void endUpload();

    AdsController *m_controller;
    int m_channel;
    bool m_firstShow = true;
    BackupRecall *m_recall;

    QGroupBox *m_fileGroup = nullptr;
    QToolButton *m_reloadButton = nullptr;
    QComboBox *m_fileCombo = nullptr;
    QPushButton *m_uploadButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QProgressDialog *m_progress = nullptr;
};
