#pragma once

#include <QFrame>
#include <QString>

class QLabel;

// What the two value displays share: a title, a value shown with its unit once the controller
// is data-ready ("--" before), and an LED that lights only while it is on and data-ready. The
// displays differ in their layout and in how far left of the title the LED sits.
class ValueDisplayFrame : public QFrame
{
    Q_OBJECT
public:
    void setTitle(const QString &title);
    void setUnit(const QString &unit);
    void setValue(int value);
    void setDataReady(bool ready);
    void setLedOn(bool on);

    // The texts and picture shown, for the owners' tests.
    QString titleText() const;
    QString valueText() const;
    bool ledLit() const;

protected:
    // ledGap: pixels between the LED's right edge and the title's left edge.
    ValueDisplayFrame(bool ledVisible, int ledGap, QWidget *parent);

    // The width the LED and its gap take left of the title.
    int ledRoom() const;
    QLabel *titleLabel() const { return m_title; }
    QLabel *valueLabel() const { return m_valueLabel; }
    void resizeEvent(QResizeEvent *event) override;

private:
    void renderValue();
    void renderLed();
    void placeLed();

    QLabel *m_led;
    QLabel *m_title;
    QLabel *m_valueLabel;
    QString m_unit;
    int m_value = 0;
    bool m_ledOn = false;
    bool m_dataReady = false;
    bool m_ledLit = false;
    bool m_ledRendered = false;
    const int m_ledGap;
};
