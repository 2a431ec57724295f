#pragma once

struct User;

// Which parts of the channel settings dialog a person sees, from the channel's kind, the
// login and the SAFE_SYSTEM setting. The dialog compares and writes only what is shown, and
// works this out the same way whether it was just built or refilled for another channel.
struct ChannelVisibility
{
    bool commands = false;         // Start, Stop, Pause
    bool runMode = false;          // "Run mode" and the group of the channel's mode
    bool slaveSettings = false;    // "Slave settings."
    bool tolerances = false;       // "Temperature Tolerance Settings."
    bool ctRatios = false;         // "CT Ratio settings..." with the current scaling
    bool maxTemperature = false;   // "Maximum Channel Temperature: "
    bool outputTest = false;       // "Output Test"
    bool outputAndMachine = false; // "Output channel" and "Machine Number: "
    bool safeSystem = false;       // "Safe System Settings."
    bool slaveNote = false;        // the note that a slave hides settings

    static ChannelVisibility of(bool outputChannel, bool slave, const User &user,
                                bool safeSystem);
};
