#pragma once

#include <QFrame>
#include <QString>

class AdsController;
class QLabel;

// The title bar of a channel panel: the channel's name, its number, the status text, the
// heat-cycle name and two badges (the master of a slave, the faults). The style sheet selects
// the labels by their object names.
class ChannelTitleWidget : public QFrame
{
    Q_OBJECT
public:
    // Shows the channel name the controller has cached for the channel at this moment.
    ChannelTitleWidget(AdsController *controller, int channel, QWidget *parent = nullptr);

    // The status text and both badges are shown only while the controller is data-ready.
    void setDataReady(bool ready);
    // A master of 0 or more shows the badge "Slave NN"; -1 hides it.
    void setMasterChannel(int master);
    // Also the faults badge's tool tip; an empty text hides the badge.
    void setFaultsText(const QString &text);
    void setStatusText(const QString &text);
    QString statusText() const;
    void setCycleName(const QString &name);
    void setChannelName(const QString &name);

public slots:
    void onChannelTypeChange(bool type);

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void buildLayout();
    void updateSlaveBadge();
    void updateFaultsBadge();

    AdsController *m_controller;
    int m_channel;
    bool m_dataReady = false;
    int m_masterChannel = -1;
    QString m_faultsText;
    QLabel *m_channelNameLabel;
    QLabel *m_channelLabel;
    QLabel *m_statusLabel;
    QLabel *m_slaveLabel;
    QLabel *m_faultsLabel;
    QLabel *m_cycleNameLabel;
    QString m_channelName;
    bool m_channelType = false;
};
