#pragma once

#include <QObject>
#include <QStringList>

class SymbolTable;
class QTimer;

// The PLC programme itself: a cycle that acts on push-buttons, runs recipes, moves
// temperatures, logs the ring buffer and serves file recalls.
class PlcRuntime : public QObject
{
    Q_OBJECT
public:
    enum class CommandResult { Unknown, Done, Failed };

    PlcRuntime(SymbolTable *symbols, int channels, double speed, QObject *parent = nullptr);

    void start();
    // Control-channel commands of the PLC behaviour; Unknown for any other verb.
    CommandResult command(const QString &verb, const QStringList &args, QStringList *data,
                          QString *error);
    // Told after a control-channel "set", so derived state can follow.
    void symbolSet(int index);

private:
    void setDefaults(int channels);

    SymbolTable *m_symbols;
    double m_speed;
};
