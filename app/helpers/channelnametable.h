#pragma once

#include <QString>
#include <QVector>

// The channel names as the controller reports them, shared by the main window with every
// channel panel, chart and report. Entries 0 to 24 are used; any other index reads as an
// empty name and is never written.
class ChannelNameTable
{
public:
    ChannelNameTable();

    QString name(int channel) const;
    void setName(int channel, const QString &name);

private:
    static bool inRange(int channel);

    QVector<QString> m_names;
};
