#include "channels/valuedisplayframe.h"

#include <QLabel>
#include <QPixmap>

ValueDisplayFrame::ValueDisplayFrame(bool ledVisible, int ledGap, QWidget *parent)
    : QFrame(parent),
      m_led(new QLabel(this)),
      m_title(new QLabel(this)),
      m_valueLabel(new QLabel(this)),
      m_ledGap(ledGap)
{
    // The style sheet picks the fonts and colours of the two labels by these names.
    m_title->setObjectName(QStringLiteral("title"));
    m_valueLabel->setObjectName(QStringLiteral("value"));
    m_led->setVisible(ledVisible);
    renderValue();
    renderLed();
}

void ValueDisplayFrame::setTitle(const QString &title)
{
    m_title->setText(title);
}

void ValueDisplayFrame::setUnit(const QString &unit)
{
    m_unit = unit;
    renderValue();
}

void ValueDisplayFrame::setValue(int value)
{
    m_value = value;
    renderValue();
}

void ValueDisplayFrame::setDataReady(bool ready)
{
    m_dataReady = ready;
    renderValue();
    renderLed();
}

void ValueDisplayFrame::setLedOn(bool on)
{
    m_ledOn = on;
    renderLed();
}

QString ValueDisplayFrame::titleText() const
{
    return m_title->text();
}

QString ValueDisplayFrame::valueText() const
{
    return m_valueLabel->text();
}

bool ValueDisplayFrame::ledLit() const
{
    return m_ledLit;
}

int ValueDisplayFrame::ledRoom() const
{
    return m_led->width() + m_ledGap;
}

void ValueDisplayFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placeLed();
}

void ValueDisplayFrame::renderValue()
{
    // A value from before the first complete poll cycle is not the controller's present state.
    m_valueLabel->setText(m_dataReady ? QString::number(m_value) + m_unit
                                      : QStringLiteral("--"));
}

void ValueDisplayFrame::renderLed()
{
    const bool lit = m_ledOn && m_dataReady;
    // Every poll cycle reports the output and the data-ready state again; the pixmap changes
    // only with the light.
    if (m_ledRendered && lit == m_ledLit) {
        placeLed();
        return;
    }
    m_ledRendered = true;
    m_ledLit = lit;
    m_led->setPixmap(QPixmap(m_ledLit ? QStringLiteral(":/images/led-on.png")
                                      : QStringLiteral(":/images/led-off.png")));
    m_led->adjustSize();
    placeLed();
}

void ValueDisplayFrame::placeLed()
{
    // The LED is in no layout: it sits left of the title, centred on the height of both labels.
    const QRect title = m_title->geometry();
    const QRect value = m_valueLabel->geometry();
    const int x = title.x() - m_led->width() - m_ledGap;
    const int y = title.y() + (value.y() + value.height() - title.y()) / 2 - m_led->height() / 2;
    m_led->move(x, y);
}
