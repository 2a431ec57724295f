#include "sim/plcruntime.h"

#include "sim/plcsymbols.h"
#include "sim/symboltable.h"

PlcRuntime::PlcRuntime(SymbolTable *symbols, int channels, double speed, QObject *parent)
    : QObject(parent), m_symbols(symbols), m_speed(speed)
{
    setDefaults(channels);
}

void PlcRuntime::start()
{
}

PlcRuntime::CommandResult PlcRuntime::command(const QString &, const QStringList &,
                                              QStringList *, QString *)
{
    return CommandResult::Unknown;
}

void PlcRuntime::symbolSet(int)
{
}

void PlcRuntime::setDefaults(int channels)
{
    const auto index = [this](const QString &name) { return m_symbols->indexOf(name); };
    m_symbols->setUInt(index(QStringLiteral("GVL_System.Num_Channels")), quint32(channels));
    m_symbols->setUInt(index(QStringLiteral("GVL_System.Num_Thermocouples")),
                       PlcSymbols::ChannelCount);
    m_symbols->setUInt(index(QStringLiteral("GVL_System.ui_num_point_between_Log_writes")), 60);
    m_symbols->setBool(index(QStringLiteral("GVL_System.Sys_Use_Fahrenheit")), true);
    for (int c = 0; c < PlcSymbols::ChannelCount; ++c) {
        const QString ch = QStringLiteral("GVL_Heating.Ch[%1].").arg(c);
        m_symbols->setBool(index(ch + QStringLiteral("Mode_Automatic")), true);
        m_symbols->setUInt(index(ch + QStringLiteral("idx_Data_Point")), 1);
        m_symbols->setUInt(
            index(QStringLiteral("GVL_Heating.Thermocouples[%1].Assigned_to_channel").arg(c)),
            quint32(c));
    }
}
