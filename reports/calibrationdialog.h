#pragma once

#include <QDialog>
#include <QVariant>
#include <QVector>

#include "controller/adscontroller.h"
#include "reports/calibrationsession.h"

class QCloseEvent;
class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTimer;

// Calibrates the thermocouple inputs of the controller's channels, on two pages: the manual
// procedure records six known temperatures and turns their average deviation into the
// channel's offset; the controller procedure records twelve and hands their deviations to the
// controller's own calibration. Each page prints a certificate of its own results.
//
// The state and the rules live in CalibrationSession; this dialog shows them and asks the
// operator before anything is written to the controller.
class CalibrationDialog : public QDialog
{
public:
    explicit CalibrationDialog(AdsController *controller, QWidget *parent = nullptr);
    ~CalibrationDialog() override;

    CalibrationSession *session() const { return m_session; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    using Page = CalibrationSession::Page;
    struct RecordColumn
    {
        QPushButton *button = nullptr;
        QLabel *value = nullptr;
        QLabel *deviation = nullptr;
        QLabel *done = nullptr;
    };
    struct PageView
    {
        QLabel *title = nullptr;
        QLabel *subtitle = nullptr;
        QVector<RecordColumn> records;
        QPushButton *print = nullptr;
    };

    QWidget *buildPage(Page page);
    QLayout *buildRecordColumn(Page page, int index);
    QGridLayout *buildOffsetGrid();
    QLayout *buildControllerButtons();
    QLayout *buildBottomRow(Page page);
    void connectController();

    void showChannel(int channel);
    void showTemperature();
    void showCurrentOffset();
    void showRecords();
    void showRecord(Page page, int index);
    void showRecordNames();
    QString recordName(Page page, int index) const;
    void toggleRecording(int index, bool checked, Page page);
    void onSampleTimer();
    void onChannelVariableChanged(int channel, AdsController::Variable var,
                                  const QVariant &value);
    void onCalibrationOffsetsRead();
    void onUnitKnown();
    void onSubtractFromOffsetClicked();
    void onWriteToPlcClicked();
    void onCalibrateChannelClicked();
    void onClearCalibrationClicked();
    void onPrintReportClicked(Page page);
    bool confirmStopCalibration();
    // False, after telling the operator, while the controller cannot take a write.
    bool controllerReadyFor(const QString &title);
    void updateEnabling();

    AdsController *m_controller;
    CalibrationSession *m_session;
    int m_channel = 0;
    // The offset field shows the controller's offset until the operator puts a value of
    // his own there (typing, or "Subtract from offset").
    bool m_fieldFollowsController = true;
    // "Calibrate Channel" and "Clear Channel Calibration" wait for the first record.
    bool m_recordToggled = false;
    QListWidget *m_channelList = nullptr;
    QTabWidget *m_tabs = nullptr;
    PageView m_pages[2];
    QLabel *m_averageLabel = nullptr;
    QLabel *m_currentOffsetLabel = nullptr;
    QLineEdit *m_offsetEdit = nullptr;
    QPushButton *m_subtractButton = nullptr;
    QPushButton *m_writeButton = nullptr;
    QPushButton *m_calibrateButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QTimer *m_offsetTimer = nullptr;
    QTimer *m_samplingTimer = nullptr;
};
