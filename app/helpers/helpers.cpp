/*
 * Small functions shared by the windows, for channel and mode names, number and time texts, a
 * channel prompt and a default window size. They keep no state between calls.
 */
#include "app/helpers/helpers.h"

#include <QInputDialog>
#include <QLocale>
#include <QObject>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <limits>

bool fuzzyEqual(double a, double b)
{
    // The tolerance is absolute and does not grow with the values: from 1 upwards neighbouring
    // doubles are at least one epsilon apart, so only identical values pass.
    return qAbs(a - b) < std::numeric_limits<double>::epsilon();
}

QString modeName(bool outputChannel, int mode, bool longForm)
{
    if (!outputChannel)
        return QObject::tr("Monitoring Channel");
    switch (mode) {
    case 0:
        return QObject::tr("Post Weld");
    case 1:
        return QObject::tr("Pre-Heat");
    case 2:
        return longForm ? QObject::tr("Percentage Timer") : QObject::tr("P.T.");
    default:
        return QString();
    }
}

QString channelLabel(int channel, bool)
{
    return QObject::tr("Channel %1").arg(channel + 1, 2, 10, QLatin1Char('0'));
}

int selectChannel(QWidget *parent, int current, int count)
{
    QStringList items;
    for (int c = 0; c < count; ++c)
        items << QObject::tr("Channel %1").arg(c + 1, 2, 10, QLatin1Char('0'));
    bool ok = false;
    const QString chosen = QInputDialog::getItem(parent, QObject::tr("Select Channel"),
                                                 QObject::tr("Channel: "), items, current,
                                                 false, &ok, Qt::WindowCloseButtonHint);
    if (!ok || chosen.isEmpty())
        return -1;
    // The number is read back from the chosen text: "Channel 03" gives the parts "Channel" and
    // "03", and so index 2. A translation must therefore keep the number as the second word.
    const QStringList parts = chosen.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool isNumber = false;
    const int number = parts.value(1).toInt(&isNumber);
    return isNumber ? number - 1 : -1;
}

void resizeToScreenShare(QWidget *window, double share)
{
    const QScreen *screen = window->screen();
    // Qt sets WA_Resized once a window has been given a size, so an explicit or restored one is
    // kept.
    if (screen && !window->testAttribute(Qt::WA_Resized)) {
        const QSize room = screen->availableGeometry().size() * share;
        window->resize(room.expandedTo(window->minimumSize()));
    }
}

QString shortTimeFormat()
{
    return QLocale().timeFormat(QLocale::ShortFormat);
}

double fahrenheitToCelsius(double fahrenheit)
{
    return (fahrenheit - 32) * 5 / 9;
}

QString formatNumber(double x, int precision, bool plusSign)
{
    QString text = QString::number(x, 'f', precision);
    // Only text with a point is trimmed, or 100 would become 1. With two digits, 2.50 becomes 2.5
    // and 3.00 becomes 3.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A value that rounds to zero reads as zero, without a sign.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    // The text is tested as well as x, because 0.001 with two digits is positive but reads 0 and
    // gets no plus.
    if (plusSign && x > 0 && text != QLatin1String("0"))
        text.prepend(QLatin1Char('+'));
    return text;
}

QDateTime shownTime(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime() : time;
}
