/*
 * Plays the PLC's half of a log-file transfer through the GVL_FileRecall symbols. A set Exec flag
 * makes cycle() look up the requested name among the channel's files, write the header and load
 * the first chunk; after that each Next from the station brings another chunk, until an empty one
 * ends in EoF. The state alternates between Loading and Waiting, one small move per PLC cycle. No
 * lock is taken here, so cycle() and addFile() rely on the caller to hold the one that guards the
 * symbol table.
 */
#include "sim/filerecall.h"

#include "sim/plcsymbols.h"
#include "sim/symboltable.h"

#include <cmath>

namespace {

// Cycles the PLC takes to read a chunk from its storage before it says the chunk is ready.
constexpr int LoadDelayCycles = 1;
constexpr double Ambient = 70.0;

QString recalled(const char *member)
{
    return QStringLiteral("GVL_FileRecall.Recalled_Data.") + QLatin1String(member);
}

// Set point of a recipe-like run: ramp up, soak, ramp down, over the given number of points.
double profile(int i, int points, double peak)
{
    // Both bounds are at least 1, so very short files do not divide by zero. Ten points with a
    // peak of 1150 give rampUp 3 and soakEnd 7: point 0 is 70, point 1 is 430, points 3 to 7 are
    // at the peak, and point 9 is back at 430, not yet at ambient.
    const int rampUp = qMax(1, points * 3 / 10);
    const int soakEnd = qMax(rampUp, points * 7 / 10);
    if (i < rampUp)
        return Ambient + (peak - Ambient) * i / rampUp;
    if (i < soakEnd)
        return peak;
    return peak - (peak - Ambient) * (i - soakEnd) / qMax(1, points - soakEnd);
}

} // namespace

// Resolves the handshake symbols to indices once, as cycle() needs them ten times a second. The
// table must already hold them, so publishing comes before construction.
FileRecall::FileRecall(SymbolTable *symbols) : m_s(symbols)
{
    m_exec = sym(QStringLiteral("GVL_FileRecall.b_File_Recall_Exec"));
    m_next = sym(QStringLiteral("GVL_FileRecall.b_File_Recall_Next"));
    m_waiting = sym(QStringLiteral("GVL_FileRecall.b_File_Recall_Waiting_For_Next"));
    m_eof = sym(QStringLiteral("GVL_FileRecall.b_File_Recall_EoF"));
    m_fault = sym(QStringLiteral("GVL_FileRecall.b_File_Recall_Fault"));
    m_fileName = sym(QStringLiteral("GVL_FileRecall.str_File_Recall_ChNum"));
    m_channel = sym(QStringLiteral("GVL_FileRecall.ui_File_Recall_ChNum"));
    m_pointsRead = sym(recalled("ui_Num_Points_Read"));
    // Chunk elements are published one after the other, temperature and set point in turn.
    m_temperature0 = sym(recalled("lr_arr_Temperature[0]"));
    m_setPoint0 = sym(recalled("lr_arr_SetPoint[0]"));
}

int FileRecall::sym(const QString &name) const
{
    const int index = m_s->indexOf(name);
    Q_ASSERT(index >= 0);
    return index;
}

FileRecall::File FileRecall::syntheticFile(const QString &name, int points, int mode,
                                           int intervalMinutes, const QDateTime &end)
{
    File file;
    file.name = name;
    file.mode = mode;
    file.intervalMinutes = intervalMinutes;
    // n points span n - 1 intervals: 61 points a minute apart start 3600 seconds before end. With
    // 0 points the file is empty and starts at end itself.
    file.start = end.addSecs(-60 * qint64(intervalMinutes) * qMax(0, points - 1));
    file.start = file.start.addMSecs(-file.start.time().msec());
    const double peak = mode == 0 ? 1150.0 : mode == 1 ? 400.0 : 600.0;
    if (mode == 0)
        file.recipeName = QStringLiteral("PWHT %1").arg(int(peak));
    file.manualRate = mode == 1 ? 300.0 : 0.0;
    file.manualHoldTemperature = mode == 1 ? peak : 0.0;
    file.percentage = mode == 2 ? 40.0 : 0.0;
    for (int i = 0; i < points; ++i) {
        const double setPoint = profile(i, points, peak);
        file.temperatures << setPoint + 2.0 * std::sin(i / 5.0);
        // Mode 2 keeps no set points; loadChunk() then publishes 0 in their place.
        if (mode != 2)
            file.setPoints << setPoint;
    }
    return file;
}

void FileRecall::addFile(int channel, int slot, const File &file)
{
    // Slot 2 of channel 3 has the key 302. A file already in the slot is replaced, but a transfer
    // under way goes on from its own copy in m_current.
    m_files.insert(channel * 100 + slot, file);
    m_s->setString(sym(QStringLiteral("GVL_FileRecall.Ch_Files[%1].File_Names[%2]")
                           .arg(channel).arg(slot)),
                   file.name);
}

void FileRecall::cycle()
{
    // Exec comes before any state, so a new request cuts off a running transfer. The flag is
    // cleared at once; left set, it would restart the recall in every cycle.
    if (m_s->boolAt(m_exec)) {
        m_s->setBool(m_exec, false);
        begin();
        return;
    }
    switch (m_state) {
    case State::Idle:
        // The station confirms the end of a file with one more Next; nothing to do.
        m_s->setBool(m_next, false);
        return;
    case State::Loading:
        // With a delay of 1 the ready flag follows one cycle after loadChunk() has written the
        // data.
        if (--m_delayCycles <= 0)
            finishLoading();
        return;
    case State::Waiting:
        if (!m_s->boolAt(m_next))
            return;
        // Waiting goes down together with Next and stays down until the new chunk is ready, so the
        // station cannot take the old flag for the new chunk.
        m_s->setBool(m_next, false);
        m_s->setBool(m_waiting, false);
        // The simulated fault strikes on a Next, not on Exec, so the header and at least one chunk
        // have gone out before it.
        if (m_behaviour == Behaviour::Fault) {
            fail();
            return;
        }
        loadChunk();
        return;
    }
}

void FileRecall::begin()
{
    // The outcome of the previous recall is wiped first, so that a flag seen later belongs to this
    // request. A leftover Next would make the PLC move past the first chunk unasked.
    m_s->setBool(m_waiting, false);
    m_s->setBool(m_eof, false);
    m_s->setBool(m_fault, false);
    m_s->setBool(m_next, false);
    m_s->setUInt(m_pointsRead, 0);
    const int channel = int(m_s->uintAt(m_channel));
    const QString name = m_s->stringAt(m_fileName);
    bool found = false;
    // If two slots hold the same name, the lower slot wins.
    for (int slot = 1; slot <= PlcSymbols::FileSlots && !found; ++slot) {
        const auto it = m_files.constFind(channel * 100 + slot);
        if (channel < PlcSymbols::ChannelCount && it != m_files.constEnd() && it->name == name) {
            m_current = *it;
            found = true;
        }
    }
    if (!found) {
        fail();
        return;
    }
    writeHeader(m_current);
    m_nextPoint = 0;
    m_lastChunkSent = false;
    loadChunk();
}

void FileRecall::fail()
{
    // EoF as well as Fault: a station waiting for Waiting_For_Next or EoF is released at once
    // and then finds the fault, instead of waiting for a chunk that will never come.
    m_s->setBool(m_fault, true);
    m_s->setBool(m_eof, true);
    m_s->setBool(m_waiting, false);
    m_state = State::Idle;
}

void FileRecall::writeHeader(const File &file)
{
    // Mode 2 leaves both flags false.
    m_s->setBool(sym(recalled("b_is_Mode_Automatic")), file.mode == 0);
    m_s->setBool(sym(recalled("b_is_Mode_Manual")), file.mode == 1);
    const QDate date = file.start.date();
    const QTime time = file.start.time();
    const QPair<const char *, int> fields[] = {
        {"wYear", date.year()},     {"wMonth", date.month()},
        {"wDayOfWeek", date.dayOfWeek() % 7}, // Sunday is 0, as in a Windows SYSTEMTIME
        {"wDay", date.day()},       {"wHour", time.hour()},
        {"wMinute", time.minute()}, {"wSecond", time.second()},
        {"wMilliseconds", time.msec()},
    };
    for (const auto &field : fields)
        m_s->setUInt(sym(recalled("sTim_Start_Time.") + QLatin1String(field.first)),
                     quint32(field.second));
    m_s->setUInt(sym(recalled("ui_Logging_Interval")), quint32(file.intervalMinutes));
    m_s->setString(sym(recalled("str_Recipe_Name")), file.recipeName);
    m_s->setDouble(sym(recalled("lr_Manual_Rate")), file.manualRate);
    m_s->setDouble(sym(recalled("lr_Manual_HoldTemp")), file.manualHoldTemperature);
    m_s->setDouble(sym(recalled("lr_PT_Percentage")), file.percentage);
    // File does not keep these three; the header reports the values in force at the time of the
    // recall.
    m_s->setDouble(sym(recalled("lr_Kp")), m_s->doubleAt(sym(QStringLiteral("GVL_System.Kp"))));
    m_s->setDouble(sym(recalled("lr_Tn")), m_s->doubleAt(sym(QStringLiteral("GVL_System.Tn"))));
    m_s->setDouble(sym(recalled("lr_Tv")), m_s->doubleAt(sym(QStringLiteral("GVL_System.Tv"))));
    const int slaves = qMin(file.slaves.size(), PlcSymbols::ChannelCount);
    m_s->setUInt(sym(recalled("ui_Num_Slaves")), quint32(slaves));
    // Unused entries become 0, which is also a valid slave channel, so only ui_Num_Slaves tells
    // how many entries count.
    for (int k = 0; k < PlcSymbols::ChannelCount; ++k)
        m_s->setUInt(sym(recalled("ui_arr_Slave_Num[%1]").arg(k)),
                     k < slaves ? quint32(file.slaves.at(k)) : 0u);
}

void FileRecall::loadChunk()
{
    // A file of one and a half chunks goes out as a full chunk, a half one and an empty one; a
    // file without points begins with the empty one.
    const int count = qMin(PlcSymbols::RecallChunk, m_current.temperatures.size() - m_nextPoint);
    for (int k = 0; k < PlcSymbols::RecallChunk; ++k) {
        const int i = m_nextPoint + k;
        const bool inChunk = k < count;
        // Every element is written each time, with 0 past the count, so nothing of the former
        // chunk remains. Adding k is right only while the elements have consecutive indices, as
        // published.
        m_s->setDouble(m_temperature0 + k, inChunk ? m_current.temperatures.at(i) : 0.0);
        const bool hasSetPoint = inChunk && i < m_current.setPoints.size();
        m_s->setDouble(m_setPoint0 + k, hasSetPoint ? m_current.setPoints.at(i) : 0.0);
    }
    // After the last chunk has been taken, an empty one marks the end of the file.
    m_lastChunkSent = count <= 0;
    m_s->setUInt(m_pointsRead, quint32(qMax(0, count)));
    m_nextPoint += qMax(0, count);
    m_delayCycles = LoadDelayCycles;
    m_state = State::Loading;
}

void FileRecall::finishLoading()
{
    // The state moves on even for Stall; only the flag the station waits for is held back, and a
    // later Exec is still served.
    m_state = m_lastChunkSent ? State::Idle : State::Waiting;
    if (m_behaviour == Behaviour::Stall)
        return;
    if (m_lastChunkSent)
        m_s->setBool(m_eof, true);
    else
        m_s->setBool(m_waiting, true);
}
