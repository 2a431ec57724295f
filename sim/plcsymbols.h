#pragma once

#include <QStringList>

class SymbolTable;

// The symbol list of the simulated PLC programme: every name the station may ask for, with
// the types and sizes the PLC declares for them.
class PlcSymbols
{
public:
    static constexpr int ChannelCount = 24;     // channels and thermocouples always published
    static constexpr int DefaultRingSlots = 100; // slots of each ring array, indexed 1..slots
    static constexpr int MaxRingSlots = 65535;   // all that the PLC's UINT ring size can address
    static constexpr int RecallChunk = 100;     // points per file-recall chunk, 0..RecallChunk-1
    static constexpr int RecipeSteps = 30;      // Steps[0..RecipeSteps-1]
    static constexpr int FileSlots = 9;         // File_Names[1..FileSlots]
    static constexpr int CalibrationPoints = 12; // Calib_deviation[1..CalibrationPoints]
    static constexpr int LongStringLength = 2000;

    // The ring arrays of the channels below ringChannels get ringSlots elements, the others
    // DefaultRingSlots: a large ring costs memory only where the station reads it.
    static void publish(SymbolTable &table, int ringChannels = 0,
                        int ringSlots = DefaultRingSlots);
    static int ringSlotsOf(int channel, int ringChannels, int ringSlots);
    static QStringList channelFaultFlags();  // suffixes of the channel fault flags, in order
    static QStringList systemFaultFlags();   // GVL_System members of the system fault flags

private:
    static void publishChannel(SymbolTable &table, int channel, int ringSlots);
    static void publishSystem(SymbolTable &table);
    static void publishFileRecall(SymbolTable &table);
};
