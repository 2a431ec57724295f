#pragma once

#include <QGroupBox>

class AdsController;
class QLabel;
class QPushButton;
class QTimer;

// The "Output Test" group: the button that switches a channel's output on for a test, and
// the channel's live current and temperature. It refreshes from the controller's cache every
// 200 ms for as long as it lives.
class OutputTestGroup : public QGroupBox
{
    Q_OBJECT
public:
    OutputTestGroup(AdsController *controller, int channel, QWidget *parent = nullptr);

    void setChannel(int channel);
    // The test is offered only while the channel is not running.
    void setTestEnabled(bool enabled);

signals:
    void turnOnClicked();

private:
    QWidget *createPart(QLabel *caption, QWidget *value);
    void refresh();

    AdsController *m_controller = nullptr;
    int m_channel = 0;
    QPushButton *m_turnOnButton = nullptr;
    QLabel *m_currentCaption = nullptr;
    QLabel *m_currentValue = nullptr;
    QLabel *m_temperatureCaption = nullptr;
    QLabel *m_temperatureValue = nullptr;
    QTimer *m_refreshTimer = nullptr;
};
