#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include "tests/support/livecontroller.h"

// The writes that reached the simulator since its log was cleared, in order, each as
// "name=value": the name without "GVL_System." (channel variables as "Ch[c].name"), the
// value read back by the size of the write (1 byte a bool, 2 an unsigned word, 8 a double,
// anything else a string up to its terminating zero). Refused writes count: the station sent
// them.
inline QStringList settingsWrites(LiveController &live)
{
    QStringList writes;
    for (const QString &line : live.logLines(QStringLiteral("write"))) {
        const QStringList parts = line.split(QLatin1Char(' '));
        QString name = parts.value(1);
        name.remove(QStringLiteral("GVL_System."));
        name.remove(QStringLiteral("GVL_Heating."));
        const QByteArray bytes = QByteArray::fromHex(parts.value(3).toLatin1());
        QString value;
        if (bytes.size() == 1) {
            value = bytes.at(0) != 0 ? QStringLiteral("true") : QStringLiteral("false");
        } else if (bytes.size() == 2) {
            value = QString::number(qFromLittleEndian<quint16>(bytes.constData()));
        } else if (bytes.size() == 8) {
            value = QString::number(qFromLittleEndian<double>(bytes.constData()), 'g', 12);
        } else {
            const int end = bytes.indexOf('\0');
            value = QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
        }
        writes << name + QLatin1Char('=') + value;
    }
    return writes;
}
