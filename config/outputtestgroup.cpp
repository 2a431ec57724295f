/*
 * Shows a channel's live current and temperature next to a button that asks for an output test.
 * The group does not switch the output itself: a click only emits turnOnClicked, and the button's
 * text follows what the controller reports. A timer started in the constructor drives refresh,
 * which reads the values of whichever channel is set at that moment.
 */
#include "config/outputtestgroup.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "controller/adscontroller.h"

namespace {

constexpr int RefreshIntervalMs = 200;

// The nearest whole number; a reading too large for an integer is shown as it is.
QString wholeNumber(double value)
{
    // The limit keeps the value well inside a 64-bit integer, so 12.5 becomes 13 here. Infinity
    // and NaN cannot be rounded to an integer and take the plain text form below.
    if (std::isfinite(value) && std::fabs(value) < 1e15)
        return QString::number(qRound64(value));
    return QString::number(value, 'f', 0);
}

QFrame *line(QFrame::Shape shape, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(shape);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

} // namespace

OutputTestGroup::OutputTestGroup(AdsController *controller, int channel, QWidget *parent)
    : QGroupBox(tr("Output Test"), parent), m_controller(controller), m_channel(channel)
{
    setObjectName(QStringLiteral("outputTestGroup"));
    m_turnOnButton = new QPushButton(tr("TURN ON"), this);
    m_turnOnButton->setObjectName(QStringLiteral("turnOnButton"));
    // In a dialog a push button is an auto-default one, and Return could then press it and ask for
    // a test.
    m_turnOnButton->setAutoDefault(false);
    // Connected signal to signal: the owner of the group decides what a click does.
    connect(m_turnOnButton, &QPushButton::clicked, this, &OutputTestGroup::turnOnClicked);
    m_currentCaption = new QLabel(tr("Current:"), this);
    m_currentValue = new QLabel(this);
    m_currentValue->setObjectName(QStringLiteral("outputTestCurrent"));
    m_temperatureCaption = new QLabel(tr("Temperature:"), this);
    m_temperatureValue = new QLabel(this);
    m_temperatureValue->setObjectName(QStringLiteral("outputTestTemperature"));
    // Nothing to show before the first reading.
    for (QLabel *label : {m_currentCaption, m_currentValue, m_temperatureCaption,
                          m_temperatureValue})
        label->hide();

    auto *row = new QHBoxLayout;
    row->addWidget(createPart(new QLabel(tr("Test Channel"), this), m_turnOnButton));
    row->addWidget(line(QFrame::VLine, this));
    row->addWidget(createPart(m_currentCaption, m_currentValue));
    row->addWidget(line(QFrame::VLine, this));
    row->addWidget(createPart(m_temperatureCaption, m_temperatureValue));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(line(QFrame::HLine, this));
    layout->addLayout(row);
    layout->addWidget(line(QFrame::HLine, this));

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(RefreshIntervalMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &OutputTestGroup::refresh);
    m_refreshTimer->start();
}

QWidget *OutputTestGroup::createPart(QLabel *caption, QWidget *value)
{
    // Adding the caption and the value to this layout makes the part their parent in place of the
    // group.
    auto *part = new QWidget(this);
    auto *layout = new QHBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(value);
    return part;
}

void OutputTestGroup::setChannel(int channel)
{
    // The old channel's readings stay visible until the next timer tick, at most about 200 ms
    // later.
    m_channel = channel;
}

void OutputTestGroup::setTestEnabled(bool enabled)
{
    m_turnOnButton->setEnabled(enabled);
}

void OutputTestGroup::refresh()
{
    // Without a controller the labels stay hidden, since they are shown only at the end of a
    // refresh.
    if (m_controller == nullptr)
        return;
    // The text comes from the controller's state and not from the click, so it also changes when a
    // test starts or ends elsewhere.
    const bool testing = m_controller->isOutputTest(m_channel);
    m_turnOnButton->setText(testing ? tr("RUNNING") : tr("TURN ON"));
    m_currentValue->setText(wholeNumber(m_controller->actualCurrent(m_channel)));
    m_temperatureValue->setText(wholeNumber(m_controller->actualTemperature(m_channel)));
    for (QLabel *label : {m_currentCaption, m_currentValue, m_temperatureCaption,
                          m_temperatureValue})
        label->show();
}
