#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QVector>
#include <memory>
#include <mutex>
#include <vector>

class FileRecall;
class SimChannel;
class SymbolTable;
class QTimer;

// The PLC programme itself: a cycle that acts on push-buttons, runs recipes, moves
// temperatures, logs the ring buffer and serves file recalls, on a clock that can run faster
// than real time.
class PlcRuntime : public QObject
{
    Q_OBJECT
public:
    enum class CommandResult { Unknown, Done, Failed };

    static constexpr int CycleMs = 100;

    // The cycle takes plcLock for each of its steps; command(), acceptsValue() and symbolSet()
    // expect the caller to hold it.
    // ringSlots: the elements of the ring arrays of the channels below `channels`, as
    // published (PlcSymbols::publish).
    PlcRuntime(SymbolTable *symbols, std::mutex *plcLock, int channels, double speed,
               int ringSlots, QObject *parent = nullptr);
    ~PlcRuntime() override;

    void start();
    // Control-channel commands of the PLC behaviour; Unknown for any other verb.
    CommandResult command(const QString &verb, const QStringList &args, QStringList *data,
                          QString *error);
    // Asked before a control-channel "set": false (with a reason) for values the PLC cannot take.
    bool acceptsValue(int index, const QString &value, QString *error) const;
    // Told after a control-channel "set", so the model can take the new value over.
    void symbolSet(int index);

private:
    void setDefaults(int channels);
    void cycle();
    void advance(double seconds, std::unique_lock<std::mutex> &locker);
    void acknowledgeFaults();
    void updateThermocouples();
    void updateSystemTime();
    int ringSize() const;
    bool fahrenheit() const;
    int sym(const QString &name) const;
    bool parseChannel(const QString &text, int *channel, QString *error) const;
    CommandResult addFile(const QStringList &args, QString *error);
    void fillFromRing(int channel, int mode, QVector<double> *temperatures,
                      QVector<double> *setPoints) const;
    static QVector<int> parseSlaves(const QString &text, bool *ok);
    CommandResult logPoints(const QStringList &args, QString *error);

    SymbolTable *m_s;
    std::mutex *m_lock;
    double m_speed;
    int m_ringSlots;
    double m_logInterval = 60.0;  // PLC seconds between two ring points
    double m_sinceLog = 0;
    qint64 m_plcMs = 0;           // PLC time since start
    QDateTime m_startTime;
    QElapsedTimer m_clock;
    qint64 m_lastCycleMs = 0;
    QTimer *m_timer;
    std::vector<std::unique_ptr<SimChannel>> m_channels;
    std::unique_ptr<FileRecall> m_recall;
    int m_ack, m_sysFaulted, m_ringSize, m_fahrenheit, m_systemTime;
    QVector<int> m_systemFaults;
    QVector<int> m_displayTemps, m_assignments;
};
