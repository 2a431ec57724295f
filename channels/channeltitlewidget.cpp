/*
 * Builds a channel's title bar and keeps its labels in step with the state it is given. The
 * constructor makes the labels, stacks them in three rows and hides the status and both badges.
 * The setters for readiness, master and faults store their value first and then call
 * updateSlaveBadge() or updateFaultsBadge(), which work out visibility from the stored state
 * alone. These setters can therefore come in any order with the same result.
 */
#include "channels/channeltitlewidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/helpers/helpers.h"
#include "controller/adscontroller.h"

namespace {

QLabel *namedLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    return label;
}

} // namespace

ChannelTitleWidget::ChannelTitleWidget(AdsController *controller, int channel, QWidget *parent)
    : QFrame(parent),
      m_controller(controller),
      m_channel(channel),
      m_channelNameLabel(namedLabel(QStringLiteral("channelName"), this)),
      m_channelLabel(namedLabel(QStringLiteral("channel"), this)),
      m_statusLabel(namedLabel(QStringLiteral("status"), this)),
      m_slaveLabel(namedLabel(QStringLiteral("slave"), this)),
      m_faultsLabel(namedLabel(QStringLiteral("faults"), this)),
      m_cycleNameLabel(new QLabel(QStringLiteral(" "), this)),
      m_channelName(controller ? controller->channelName(channel) : QString())
{
    m_channelNameLabel->setText(m_channelName);
    m_channelLabel->setText(channelLabel(m_channel));
    buildLayout();
    // Matches the initial state: not data-ready, no master (-1) and no faults text. Without these
    // calls the three labels would appear together with the panel.
    m_statusLabel->setVisible(false);
    m_slaveLabel->setVisible(false);
    m_faultsLabel->setVisible(false);
}

void ChannelTitleWidget::buildLayout()
{
    setContentsMargins(0, 0, 0, 0);
    // Giving the layout this widget as parent installs it as the widget's layout. The row layouts
    // are made without a parent and get their owner from addLayout().
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(5);
    nameRow->addWidget(m_channelNameLabel);
    rows->addLayout(nameRow);

    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(5);
    statusRow->addWidget(m_channelLabel);
    statusRow->addWidget(m_statusLabel, 1, Qt::AlignCenter);
    statusRow->addSpacing(10);
    statusRow->addWidget(m_cycleNameLabel);
    rows->addLayout(statusRow);

    auto *badgeRow = new QHBoxLayout;
    badgeRow->setSpacing(5);
    m_slaveLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    badgeRow->addWidget(m_slaveLabel, 0, Qt::AlignLeft);
    badgeRow->addWidget(m_faultsLabel, 1, Qt::AlignCenter);
    // Keeps the row's height while both badges are hidden.
    auto *strut = new QWidget(this);
    strut->setFixedWidth(1);
    // Measured once, while the label has no text yet; later changes to the badge do not resize the
    // strut.
    strut->setFixedHeight(m_slaveLabel->sizeHint().height());
    badgeRow->addWidget(strut);
    rows->addLayout(badgeRow);
}

void ChannelTitleWidget::onChannelTypeChange(bool type)
{
    m_channelType = type;
}

void ChannelTitleWidget::setDataReady(bool ready)
{
    // Stored before the two updates below, because both badges read m_dataReady.
    m_dataReady = ready;
    m_statusLabel->setVisible(ready);
    updateSlaveBadge();
    updateFaultsBadge();
}

void ChannelTitleWidget::setMasterChannel(int master)
{
    m_masterChannel = master;
    updateSlaveBadge();
}

void ChannelTitleWidget::setFaultsText(const QString &text)
{
    m_faultsText = text;
    m_faultsLabel->setText(text);
    m_faultsLabel->setToolTip(text);
    updateFaultsBadge();
}

void ChannelTitleWidget::setStatusText(const QString &text)
{
    m_statusLabel->setText(text);
}

QString ChannelTitleWidget::statusText() const
{
    return m_statusLabel->text();
}

void ChannelTitleWidget::setCycleName(const QString &name)
{
    m_cycleNameLabel->setText(name);
}

void ChannelTitleWidget::setChannelName(const QString &name)
{
    m_channelName = name;
    m_channelNameLabel->setText(name);
}

void ChannelTitleWidget::mouseDoubleClickEvent(QMouseEvent *)
{
    // The base handler is not called, so the event stays accepted and does not travel on to the
    // parent widget.
    emit doubleClicked();
}

void ChannelTitleWidget::updateSlaveBadge()
{
    if (m_masterChannel >= 0 && m_dataReady) {
        // Channels count from 0 inside and from 1 on screen, padded to two digits: master 0 shows
        // "Slave 01", master 11 shows "Slave 12".
        m_slaveLabel->setText(tr("Slave %1").arg(m_masterChannel + 1, 2, 10, QLatin1Char('0')));
        m_slaveLabel->setVisible(true);
    } else {
        m_slaveLabel->setVisible(false);
    }
}

void ChannelTitleWidget::updateFaultsBadge()
{
    m_faultsLabel->setVisible(!m_faultsText.isEmpty() && m_dataReady);
}
