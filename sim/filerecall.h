#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVector>

class SymbolTable;

// The PLC side of the log-file recall through GVL_FileRecall: the files each channel keeps,
// and the Exec / Waiting_For_Next / Next / EoF handshake that hands a file over in chunks.
class FileRecall
{
public:
    enum class Behaviour { Normal, Fault, Stall };

    struct File {
        QString name;
        int mode = 0; // 0 recipe, 1 pre-heat, 2 percentage timer
        QDateTime start;
        int intervalMinutes = 1; // between two points, as ui_Logging_Interval says it
        QString recipeName;
        double manualRate = 0;
        double manualHoldTemperature = 0;
        double percentage = 0;
        QVector<int> slaves;
        QVector<double> temperatures;
        QVector<double> setPoints;
    };

    explicit FileRecall(SymbolTable *symbols);

    // A plausible heat-treatment log of points samples, in the given mode, whose last point
    // falls at end.
    static File syntheticFile(const QString &name, int points, int mode, int intervalMinutes,
                              const QDateTime &end);
    void addFile(int channel, int slot, const File &file);
    void setBehaviour(Behaviour behaviour) { m_behaviour = behaviour; }
    // One PLC cycle of the handshake.
    void cycle();

private:
    enum class State { Idle, Loading, Waiting };

    int sym(const QString &name) const;
    void begin();
    void fail();
    void writeHeader(const File &file);
    void loadChunk();
    void finishLoading();

    SymbolTable *m_s;
    QHash<int, File> m_files; // key: channel * 100 + slot
    Behaviour m_behaviour = Behaviour::Normal;
    State m_state = State::Idle;
    File m_current;
    int m_nextPoint = 0;
    bool m_lastChunkSent = false;
    int m_delayCycles = 0;
    int m_exec, m_next, m_waiting, m_eof, m_fault, m_fileName, m_channel;
    int m_pointsRead, m_temperature0, m_setPoint0;
};
