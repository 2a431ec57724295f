/*
 * Builds what a test expects to find in the simulator's request log after a write: a value becomes
 * its wire bytes, a channel and field become a symbol name, and writeLine joins the two.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

// The simulator's request-log line of a write: "write <symbol> <length> <hex bytes>".

inline QString writeLine(const QString &symbol, const QByteArray &bytes)
{
    return QStringLiteral("write %1 %2 %3")
        .arg(symbol)
        .arg(bytes.size())
        .arg(QString::fromLatin1(bytes.toHex()));
}

inline QByteArray doubleBytes(double value)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray uint16Bytes(int value)
{
    QByteArray bytes(2, Qt::Uninitialized);
    // The cast keeps the low 16 bits, so 65537 goes out as 01 00.
    qToLittleEndian(quint16(value), bytes.data());
    return bytes;
}

inline QByteArray boolBytes(bool value)
{
    return QByteArray(1, value ? '\1' : '\0');
}

inline QByteArray stringBytes(const QString &text)
{
    // The closing zero counts in the length: "ab" gives 616200 and length 3.
    return text.toUtf8() + QByteArray(1, '\0');
}

inline QString recipeSymbol(int channel, const QString &suffix)
{
    return QStringLiteral("GVL_Heating.Ch[%1].Recipe.%2").arg(channel).arg(suffix);
}

inline QString stepSymbol(int channel, int entry, const QString &field)
{
    return recipeSymbol(channel, QStringLiteral("Steps[%1].%2").arg(entry).arg(field));
}
