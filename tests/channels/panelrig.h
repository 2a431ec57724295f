#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

#include "app/helpers/channelnametable.h"
#include "charts/channeltypeinfo.h"
#include "controller/adscontroller.h"
#include "storage/historydatabase.h"
#include "tests/history/historyfixture.h"
#include "tests/support/livecontroller.h"
#include "tests/support/screentest.h"

class ChannelModel;

// What a channel panel lives among in the station: a working folder with the settings file,
// the history file open as the main window opens it, the channel-name table and the
// channel-type list, and a controller on its own thread linked to its own simulator (PLC
// clock stopped, so that the values set stay as set).
class PanelRig
{
public:
    PanelRig();
    ~PanelRig();

    // Starts the simulator and the controller; false with the reason in why.
    bool start(QString *why);
    AdsController *controller() const { return m_live ? m_live->controller() : nullptr; }
    LiveController &live() { return *m_live; }
    HistoryDatabase &database() { return m_database; }
    ChannelNameTable *names() { return &m_names; }
    QList<ChannelTypeInfo> *channelTypes() { return &m_channelTypes; }
    QString historyFile() const;

    // Thermocouple t assigned to channel t, as the simulator reports them.
    static QVector<int> ownThermocouples(int count = 6);
    // A model of the channel, connected to the controller as the panel connects it.
    std::unique_ptr<ChannelModel> model(int channel, bool fahrenheit = true,
                                        const QVector<int> &thermocouples = ownThermocouples());
    void connectModel(ChannelModel *model);

    struct ChannelValue
    {
        int channel;
        AdsController::Variable var;
        QString value;
    };
    // Sets the channel variables in the simulator and waits until the controller has them
    // all (one poll cycle for all).
    bool setChannelValues(const QList<ChannelValue> &values);
    bool setChannelValue(int channel, AdsController::Variable var, const QString &value)
    {
        return setChannelValues({{channel, var, value}});
    }
    // Lets everything the controller has signalled so far reach the GUI thread.
    bool settle();

    // Rows of the history file, each as its columns joined by "|".
    QStringList rows(const QString &statement);
    int count(const QString &table, int channel, const QString &where = QString());

private:
    WorkingFolder m_folder;
    HistoryDatabase m_database;
    ChannelNameTable m_names;
    QList<ChannelTypeInfo> m_channelTypes;
    std::unique_ptr<LiveController> m_live;
    std::unique_ptr<PlainSql> m_plain;
};
