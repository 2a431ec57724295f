// The variable catalogue of AdsController: the controller programme's symbol of every
// variable id, its wire type, the lists the polling cycle walks and the fault tables.

#include "controller/adscontroller.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace {

// How a variable's symbol is built from its suffix.
enum Family {
    // Both plain name functions and the backup one answer this family with an empty string. Id 94
    // has it in the table, and catalogueEntry() gives it to ids it cannot find.
    FamilyNone,         // reserved id: no symbol
    FamilyChannel,      // "GVL_Heating.Ch[<channel>]." + suffix
    // A separate array from Ch, indexed by the same channel number. Only ui_minutes_left_in_step
    // (79) lives there, so filing it under FamilyChannel would build a symbol on the wrong array.
    FamilyChannelData,  // "GVL_Heating.Ch_data[<channel>]." + suffix
    // Named through channelVariableName(), whose channel argument is then a thermocouple number.
    // Display_Temp (26) is the one id of this family.
    FamilyThermocouple, // "GVL_Heating.Thermocouples[<thermocouple>]." + suffix
    FamilySystem,       // "GVL_System." + suffix
    // The thermocouple number comes from the id itself and not from an argument, which is why
    // these per-thermocouple symbols are named through systemVariableName().
    FamilyAssignment,   // "GVL_Heating.Thermocouples[<n>].Assigned_to_channel"
    // For a symbol outside the three usual prefixes: HMI_Fault_Ack_pb (128) sits in GVL_Faults,
    // yet callers name it through systemVariableName() like a system variable.
    FamilyWhole,        // the suffix is the whole symbol
    // Needs two indices, so only backupVariableName() serves it; channelVariableName() returns an
    // empty string for these ids although they belong to a channel.
    FamilyBackup,       // "GVL_Heating.Ch[<channel>]." + suffix + "[<index>]"
};

// One row of the catalogue. The rows and the entries made in catalogueEntry() are
// brace-initialised by position, so the order of the fields must not change without changing them
// all. Copies are cheap and stay valid, because the suffix points to a string literal.
struct CatalogueEntry
{
    // Value of AdsController::Variable, kept as a plain int so that the search can compare it with
    // ids that match no row.
    int id;
    Family family;
    // Part of the symbol after the family's prefix; it may itself hold a dot, as in
    // "Recipe.Current_Step", to reach a member of a nested structure. Empty where the family needs
    // no suffix.
    const char *suffix;
    // Has to agree with the controller's declaration of the symbol, since it fixes how many bytes
    // the value takes on the wire: 2 for UInt16, 8 for Double.
    AdsController::Type type;
};

// Sorted by id; the suffixes are the controller programme's own spellings.
const CatalogueEntry Catalogue[] = {
    {0, FamilyChannel, "Mode_Percentage_Timer", AdsController::Bool},
    {1, FamilyChannel, "Mode_Manual", AdsController::Bool},
    {2, FamilyChannel, "Mode_Automatic", AdsController::Bool},
    {3, FamilyChannel, "Mode_Output_Test", AdsController::Bool},
    {4, FamilyChannel, "Mode_Percentage_Timer_Req", AdsController::Bool},
    {5, FamilyChannel, "Mode_Manual_Req", AdsController::Bool},
    {6, FamilyChannel, "Mode_Automatic_Req", AdsController::Bool},
    {7, FamilyChannel, "Mode_Test_Req", AdsController::Bool},
    {8, FamilyChannel, "Start", AdsController::Bool},
    {9, FamilyChannel, "Restart", AdsController::Bool},
    {10, FamilyChannel, "Pause", AdsController::Bool},
    {11, FamilyChannel, "Paused", AdsController::Bool},
    {12, FamilyChannel, "Unpause", AdsController::Bool},
    {13, FamilyChannel, "Stop", AdsController::Bool},
    {14, FamilyChannel, "Running", AdsController::Bool},
    {15, FamilyChannel, "Skip_Next", AdsController::Bool},
    {16, FamilyChannel, "Skip_Prev", AdsController::Bool},
    {17, FamilyChannel, "PROMOTE_TO_MASTER", AdsController::Bool},
    {18, FamilyChannel, "Manual_Step.Rate", AdsController::Double},
    {19, FamilyChannel, "Manual_Step.Rate_End_Temperature", AdsController::Double},
    {20, FamilyChannel, "Percentage_Timer_Percent", AdsController::Double},
    {21, FamilyChannel, "Desired_Temperature", AdsController::Double},
    {22, FamilyChannel, "Accepted_Temperature", AdsController::Double},
    {23, FamilyChannel, "Actual_Temperature", AdsController::Double},
    {24, FamilyChannel, "Actual_Upper_Toll", AdsController::Double},
    {25, FamilyChannel, "Actual_Lower_Toll", AdsController::Double},
    {26, FamilyThermocouple, "Display_Temp", AdsController::Double},
    {27, FamilyChannel, "Redundant_Temperature", AdsController::Double},
    {28, FamilyChannel, "Actual_Current", AdsController::Double},
    {29, FamilyChannel, "CT_Load_Resistor", AdsController::Double},
    {30, FamilyChannel, "Output", AdsController::Bool},
    {31, FamilyChannel, "lr_Maximum_allowable_Temperature", AdsController::Double},
    {32, FamilyChannel, "Faulted", AdsController::Bool},
    {33, FamilyChannel, "Fault_Thermocouple_Unplugged", AdsController::Bool},
    {34, FamilyChannel, "Fault_Thermocouple_Erratic", AdsController::Bool},
    {35, FamilyChannel, "Fault_Thermocouple_Loose", AdsController::Bool},
    {36, FamilyChannel, "Fault_Contactor_Stuck_On", AdsController::Bool},
    {37, FamilyChannel, "Fault_Heating_Pad_Burnt", AdsController::Bool},
    {38, FamilyChannel, "Fault_Temperature_Tolerance_Upper_Ramp", AdsController::Bool},
    {39, FamilyChannel, "Fault_Temperature_Tolerance_Lower_Ramp", AdsController::Bool},
    {40, FamilyChannel, "Fault_Temperature_Tolerance_Upper_Hold", AdsController::Bool},
    {41, FamilyChannel, "Fault_Temperature_Tolerance_Lower_Hold", AdsController::Bool},
    {42, FamilyChannel, "Fault_Sudden_Temp_Drop", AdsController::Bool},
    {43, FamilyChannel, "Fault_Shunt_Tripped", AdsController::Bool},
    {44, FamilyChannel, "Fault_No_Current_Output", AdsController::Bool},
    {45, FamilyChannel, "Fault_Redundant_TC_Discrepancy", AdsController::Bool},
    {46, FamilyChannel, "Fault_Contactor_Usage_warning", AdsController::Bool},
    {47, FamilyChannel, "Fault_CONTACTOR_OVER_USED", AdsController::Bool},
    {48, FamilyChannel, "Fault_Sudden_Power_Change", AdsController::Bool},
    {49, FamilyChannel, "Fault_Temperature_Over_Maximum", AdsController::Bool},
    {50, FamilyChannel, "Fault_Failed_Startup_Check", AdsController::Bool},
    {51, FamilyChannel, "Fault_Monitor_TC_Open", AdsController::Bool},
    {52, FamilyChannel, "Fault_Startup_test_not_complete", AdsController::Bool},
    {53, FamilyChannel, "Fault_Master_out_of_range", AdsController::Bool},
    {54, FamilyChannel, "Fault_No_Recipe_present", AdsController::Bool},
    {55, FamilyChannel, "Fault_No_Manual_values", AdsController::Bool},
    {56, FamilyChannel, "Fault_Already_Has_Slaves", AdsController::Bool},
    {57, FamilyChannel, "Fault_One_of_TCs_Open", AdsController::Bool},
    {58, FamilyChannel, "CT_Upper_Ratio", AdsController::UInt16},
    {59, FamilyChannel, "CT_Lower_Ratio", AdsController::UInt16},
    {60, FamilyChannel, "Temperature_Tolerance_Upper_Ramp", AdsController::Double},
    {61, FamilyChannel, "Temperature_Tolerance_Lower_Ramp", AdsController::Double},
    {62, FamilyChannel, "Temperature_Tolerance_Upper_Hold", AdsController::Double},
    {63, FamilyChannel, "Temperature_Tolerance_Lower_Hold", AdsController::Double},
    {64, FamilyChannel, "Power_Output_Scaling", AdsController::Double},
    {65, FamilyChannel, "PID_output", AdsController::Double},
    {66, FamilyChannel, "IsSlave", AdsController::Bool},
    {67, FamilyChannel, "SlaveToChannel", AdsController::UInt16},
    {68, FamilyChannel, "IsSlaveChannelRunning", AdsController::Bool},
    {69, FamilyChannel, "Recipe.Current_Step", AdsController::UInt16},
    {70, FamilyChannel, "channel_type_output", AdsController::Bool},
    {71, FamilyChannel, "ui_monitoring_channel", AdsController::UInt16},
    {72, FamilyChannel, "b_Start_up_test_running", AdsController::Bool},
    {73, FamilyChannel, "ui_machine_number", AdsController::UInt16},
    {74, FamilyChannel, "b_Set_as_slave", AdsController::Bool},
    {75, FamilyChannel, "b_Start_Test_Req", AdsController::Bool},
    {76, FamilyChannel, "b_Startup_test_Passed", AdsController::Bool},
    {77, FamilyChannel, "lr_Contactor_count", AdsController::Double},
    {78, FamilyChannel, "Manual_percent_curvature", AdsController::Double},
    {79, FamilyChannelData, "ui_minutes_left_in_step", AdsController::UInt16},
    {80, FamilyChannel, "Calib_deviation", AdsController::Double},
    {81, FamilyChannel, "pb_Run_Calib", AdsController::Bool},
    {82, FamilyChannel, "pb_Clear_Calib", AdsController::Bool},
    {83, FamilySystem, "Num_Channels", AdsController::UInt16},
    {84, FamilySystem, "Num_Thermocouples", AdsController::UInt16},
    {85, FamilySystem, "i_Lock_Code", AdsController::String},
    {86, FamilySystem, "b_System_is_SAFE_CONTROLLER", AdsController::Bool},
    {87, FamilySystem, "Sys_Use_Fahrenheit", AdsController::Bool},
    {88, FamilySystem, "stDevIdent.strHardwareSerialNo", AdsController::String},
    {89, FamilySystem, "lr_Serial_No", AdsController::Double},
    {90, FamilySystem, "PLC_Code_Version", AdsController::String},
    {91, FamilySystem, "Kp", AdsController::Double},
    {92, FamilySystem, "Tn", AdsController::Double},
    {93, FamilySystem, "Tv", AdsController::Double},
    {94, FamilyNone, "", AdsController::Double},
    {95, FamilySystem, "lr_TC_Discrepancy_Allow", AdsController::Double},
    {96, FamilySystem, "b_Test_Outputs", AdsController::Bool},
    {97, FamilySystem, "lr_arr_Calibration_Offset_Ch", AdsController::Double},
    {111, FamilySystem, "bSysFaulted", AdsController::Bool},
    {112, FamilySystem, "bSys_USB_Storage_Fault", AdsController::Bool},
    {113, FamilySystem, "bSys_Comm_Loss_EK110", AdsController::Bool},
    {114, FamilySystem, "bSys_Comm_Loss_Mod1", AdsController::Bool},
    {115, FamilySystem, "bSys_Comm_Loss_Mod2", AdsController::Bool},
    {116, FamilySystem, "bSys_Comm_Loss_Mod3", AdsController::Bool},
    {117, FamilySystem, "bSys_Comm_Loss_Mod4", AdsController::Bool},
    {118, FamilySystem, "bSys_Comm_Loss_Mod5", AdsController::Bool},
    {119, FamilySystem, "bSys_Comm_Loss_Mod6", AdsController::Bool},
    {120, FamilySystem, "bSys_Comm_Loss_Mod7", AdsController::Bool},
    {121, FamilySystem, "bSys_Comm_Loss_Mod8", AdsController::Bool},
    {122, FamilySystem, "bSys_Comm_Loss_Mod9", AdsController::Bool},
    {123, FamilySystem, "bSys_Comm_Loss_Mod10", AdsController::Bool},
    {124, FamilySystem, "bSys_Comm_Loss_Mod11", AdsController::Bool},
    {125, FamilySystem, "bSys_Comm_Loss_Mod12", AdsController::Bool},
    {126, FamilySystem, "bSys_HMI_disconnect", AdsController::Bool},
    {127, FamilySystem, "b_Torrak_Over_Temp_Fault", AdsController::Bool},
    {128, FamilyWhole, "GVL_Faults.HMI_Fault_Ack_pb", AdsController::Bool},
    {129, FamilyChannel, "Channel_Name", AdsController::String},
    {130, FamilyChannel, "Actual_Temperature_Input_Status", AdsController::UInt16},
    {131, FamilySystem, "st_Torrak_Controls.ui_OverTemp_Max_Dur", AdsController::UInt16},
    {132, FamilySystem, "st_Torrak_Controls.lr_OverTemp_Max_Value", AdsController::Double},
    {133, FamilySystem, "b_Startup_Test_Machine_1", AdsController::Bool},
    {134, FamilySystem, "b_Startup_Test_Machine_2", AdsController::Bool},
    {135, FamilySystem, "ui_seconds_to_close_TC_temp_Change", AdsController::UInt16},
    {136, FamilySystem, "ui_seconds_for_TC_temp_Change", AdsController::UInt16},
    {137, FamilySystem, "b_Enable_startup_tests", AdsController::Bool},
    {138, FamilySystem, "lr_TC_temp_change_startup_test", AdsController::Double},
    // 139-162: the thermocouple assignments, built in catalogueEntry().
    {163, FamilySystem, "is_Ramp_control", AdsController::Bool},
    {164, FamilySystem, "ui_cool_spread_amount", AdsController::UInt16},
    {165, FamilySystem, "b_Factory_reset", AdsController::Bool},
    {166, FamilySystem, "b_long_test_Outputs", AdsController::Bool},
    {167, FamilySystem, "s_System_Time", AdsController::String},
    {168, FamilyChannel, "idx_Data_Point", AdsController::UInt16},
    {169, FamilyChannel, "ui_roll_over_count", AdsController::UInt16},
    {170, FamilyBackup, "lr_arr_Heating_Points", AdsController::Double},
    {171, FamilyBackup, "lr_arr_Set_Points", AdsController::Double},
    {172, FamilyBackup, "lr_arr_Upper_Tollerance", AdsController::Double},
    {173, FamilyBackup, "lr_arr_Lower_Tollerance", AdsController::Double},
    {174, FamilySystem, "ui_num_point_between_Log_writes", AdsController::UInt16},
    {175, FamilyChannel, "ui_num_logged_points", AdsController::UInt16},
};

// The 24 assignment ids, 139 to 162, must stay one unbroken run in thermocouple order: the range
// test in catalogueEntry() and the subtraction in systemVariableName() both depend on it.
constexpr int FirstAssignment = AdsController::TC_Assigned_to_channel_0;
constexpr int LastAssignment = AdsController::TC_Assigned_to_channel_23;

// Finds how an id is named and typed; every name function and variableType() go through here.
// Returns by value because the assignment entries are made on the spot and have no row to refer
// to. It does not fail: an unknown id yields an entry without a symbol.
CatalogueEntry catalogueEntry(int id)
{
    // Must come before the search, as the table jumps from 138 to 163. Without it an assignment id
    // would end up as an unknown one, with no symbol and type Int32 (4 bytes) where the value is a
    // UInt16 (2 bytes).
    if (id >= FirstAssignment && id <= LastAssignment)
        return {id, FamilyAssignment, "", AdsController::UInt16};
    const auto end = std::end(Catalogue);
    // Binary search for the first row whose id is not below the wanted one, which works only while
    // the table stays sorted. The id cannot serve as an index because of the gaps: the row of id
    // 111 is at position 98.
    const auto found = std::lower_bound(
        std::begin(Catalogue), end, id,
        [](const CatalogueEntry &entry, int wanted) { return entry.id < wanted; });
    // The search gives a neighbour, not a match, for an id in a gap: 100 stops at the row of 111.
    // For an id above 175 it gives the end, which must be ruled out before the row is read.
    if (found != end && found->id == id)
        return *found;
    // Ids outside the catalogue have no symbol; their type is Int32.
    return {id, FamilyNone, "", AdsController::Int32};
}

// Latin-1 is enough since the suffixes are plain ASCII symbol names.
QString suffixOf(const CatalogueEntry &entry)
{
    return QString::fromLatin1(entry.suffix);
}

// Ties a fault flag to the code shown to the user. The two orders differ: flags 34 and 35 carry
// codes 11 and 2, so a code cannot be computed from its flag.
struct ChannelFault
{
    // Variable id of the flag, one of 33 to 57. The summary flag Faulted (32) has no code and is
    // left out.
    int flag;
    // Counts from 1 and picks the text at code - 1 in FaultTexts, so a new code needs its text at
    // that place.
    int code;
};

// In flag order, which is the order of the codes in a channel's fault list.
const ChannelFault ChannelFaults[] = {
    {33, 1},  {34, 11}, {35, 2},  {36, 3},  {37, 4},  {38, 5},  {39, 6},
    {40, 7},  {41, 8},  {42, 9},  {43, 19}, {44, 10}, {45, 12}, {46, 13},
    {47, 15}, {48, 16}, {49, 14}, {50, 17}, {51, 18}, {52, 20}, {53, 21},
    {54, 22}, {55, 23}, {56, 24}, {57, 25},
};

// Text of fault code n at index n - 1.
const char *const FaultTexts[] = {
    QT_TRANSLATE_NOOP("AdsController", "Thermocouple Unplugged"),
    QT_TRANSLATE_NOOP("AdsController", "Thermocouple Loose"),
    QT_TRANSLATE_NOOP("AdsController", "Contactor Stuck On"),
    QT_TRANSLATE_NOOP("AdsController", "Heating Pad Burnt"),
    QT_TRANSLATE_NOOP("AdsController", "Temperature Tolerance->Upper Rate"),
    QT_TRANSLATE_NOOP("AdsController", "Temperature Tolerance->Lower Rate"),
    QT_TRANSLATE_NOOP("AdsController", "Temperature Tolerance->Upper Soak"),
    QT_TRANSLATE_NOOP("AdsController", "Temperature Tolerance->Lower Soak"),
    QT_TRANSLATE_NOOP("AdsController", "Sudden Temperature Drop"),
    QT_TRANSLATE_NOOP("AdsController", "No Current Output"),
    QT_TRANSLATE_NOOP("AdsController", "Thermocouple erratic"),
    QT_TRANSLATE_NOOP("AdsController", "Dual TC Discrepancy"),
    QT_TRANSLATE_NOOP("AdsController", "Contactor Nearing Usage Life"),
    QT_TRANSLATE_NOOP("AdsController", "Over Max Temperature"),
    QT_TRANSLATE_NOOP("AdsController", "Contactor OVER-USED"),
    QT_TRANSLATE_NOOP("AdsController", "Strange Power Usage"),
    QT_TRANSLATE_NOOP("AdsController", "Failed Startup"),
    QT_TRANSLATE_NOOP("AdsController", "Monitor TC open"),
    QT_TRANSLATE_NOOP("AdsController", "Shunt Tripped"),
    QT_TRANSLATE_NOOP("AdsController", "Startup Not Complete"),
    QT_TRANSLATE_NOOP("AdsController", "Master out of Range"),
    QT_TRANSLATE_NOOP("AdsController", "No Recipe"),
    QT_TRANSLATE_NOOP("AdsController", "No Manual Vals"),
    QT_TRANSLATE_NOOP("AdsController", "Master Cannot Be Slaved"),
    QT_TRANSLATE_NOOP("AdsController", "A TC is Open"),
};

// Text of system fault bit n at index n.
const char *const SystemFaultTexts[] = {
    QT_TRANSLATE_NOOP("AdsController", "USB Storage Fault"),
    QT_TRANSLATE_NOOP("AdsController", "Comm loss with EK1100"),
    QT_TRANSLATE_NOOP("AdsController", "Comm loss module 1"),
    QT_TRANSLATE_NOOP("AdsController", "Comm loss module 2"),
    QT_TRANSLATE_NOOP("AdsController", "Comm loss module 3"),
    QT_TRANSLATE_NOOP("AdsController", "Comm loss module 4"),
    QT_TRANSLATE_NOOP("AdsController", "Comm loss module 5"),
    QT_TRANSLATE_NOOP("AdsController", "Comm loss module 6"),
    QT_TRANSLATE_NOOP("AdsController", "Comm loss module 7"),
    QT_TRANSLATE_NOOP("AdsController", "Comm loss module 8"),
    QT_TRANSLATE_NOOP("AdsController", "Comm loss module 9"),
    QT_TRANSLATE_NOOP("AdsController", "Comm loss module 10"),
    QT_TRANSLATE_NOOP("AdsController", "Comm loss module 11"),
    QT_TRANSLATE_NOOP("AdsController", "Comm loss module 12"),
    QT_TRANSLATE_NOOP("AdsController", "Furnace Over Temp"),
    QT_TRANSLATE_NOOP("AdsController", "HMI Stopped!"),
};

// Lets the lists below be written as bare id numbers. The ids are cast without a check against the
// catalogue, so a mistyped one compiles and shows up only as an empty symbol name. Order is kept
// as given.
QVector<AdsController::Variable> variables(std::initializer_list<int> ids)
{
    QVector<AdsController::Variable> list;
    list.reserve(int(ids.size()));
    for (int id : ids)
        list.append(AdsController::Variable(id));
    return list;
}

} // namespace

// Builds the symbol of a variable that takes one index. Id 23 on channel 4 gives
// "GVL_Heating.Ch[4].Actual_Temperature"; id 26 with 4 gives
// "GVL_Heating.Thermocouples[4].Display_Temp". The index is put in as passed, with no range check,
// so keeping it within the controller's array is up to the caller.
QString AdsController::channelVariableName(Variable var, int channel)
{
    const CatalogueEntry entry = catalogueEntry(var);
    switch (entry.family) {
    case FamilyChannel:
        return QStringLiteral("GVL_Heating.Ch[%1].").arg(channel) + suffixOf(entry);
    case FamilyChannelData:
        return QStringLiteral("GVL_Heating.Ch_data[%1].").arg(channel) + suffixOf(entry);
    case FamilyThermocouple:
        return QStringLiteral("GVL_Heating.Thermocouples[%1].").arg(channel) + suffixOf(entry);
    default:
        // System, assignment, whole-symbol, backup and reserved ids land here. An empty name means
        // that the variable cannot be addressed by a channel alone.
        return QString();
    }
}

// Builds the symbol of a variable that needs no index from the caller. No index is added for an
// array either: id 97 gives the bare "GVL_System.lr_arr_Calibration_Offset_Ch".
QString AdsController::systemVariableName(Variable var)
{
    const CatalogueEntry entry = catalogueEntry(var);
    switch (entry.family) {
    case FamilySystem:
        return QStringLiteral("GVL_System.") + suffixOf(entry);
    // The offset from the first id is the thermocouple number: id 145 gives 145 - 139 = 6, hence
    // "GVL_Heating.Thermocouples[6].Assigned_to_channel".
    case FamilyAssignment:
        return QStringLiteral("GVL_Heating.Thermocouples[%1].Assigned_to_channel")
            .arg(entry.id - FirstAssignment);
    case FamilyWhole:
        return suffixOf(entry);
    default:
        return QString();
    }
}

// Names one element of a channel's recorded-data arrays. Id 171, channel 2, index 50 gives
// "GVL_Heating.Ch[2].lr_arr_Set_Points[50]". Ids of other families give an empty string, and
// neither number is range-checked.
QString AdsController::backupVariableName(Variable var, int channel, int index)
{
    const CatalogueEntry entry = catalogueEntry(var);
    if (entry.family != FamilyBackup)
        return QString();
    // The two numbers are filled into separate literals. In one string, both %1 markers would be
    // replaced by the channel in the first arg() call.
    return QStringLiteral("GVL_Heating.Ch[%1].").arg(channel) + suffixOf(entry)
        + QStringLiteral("[%1]").arg(index);
}

// Gives the type for ids of all families, including those without a symbol: the reserved id 94
// answers Double, an unknown id Int32. A type is therefore no proof that the variable exists; an
// empty name is the sign to test.
AdsController::Type AdsController::variableType(Variable var)
{
    return catalogueEntry(var).type;
}

// Turns a channel's fault codes into display texts in the order given, repeats included. The texts
// are translated at each call, so they follow the language installed at that moment.
QStringList AdsController::faultStrings(const QVector<int> &codes)
{
    // Taken from the table, so a text appended there widens the accepted range by itself.
    constexpr int count = int(std::size(FaultTexts));
    QStringList texts;
    for (int code : codes) {
        // Codes outside 1 to 25 are dropped without a placeholder, so the result can be shorter
        // than the input and its positions need not match the codes. Code 11 reads index 10,
        // "Thermocouple erratic".
        if (code >= 1 && code <= count)
            texts.append(tr(FaultTexts[code - 1]));
    }
    return texts;
}

// Decodes the mask made of the systemFaultBits() values, lowest bit first. 0x8001 gives "USB
// Storage Fault" and then "HMI Stopped!"; 0 gives an empty list.
QStringList AdsController::systemFaultStrings(int mask)
{
    QStringList texts;
    // Only the 16 bits that have a text are tested; higher bits in the mask are ignored. The
    // largest shift, 1 << 15, still fits an int.
    for (int bit = 0; bit < int(std::size(SystemFaultTexts)); ++bit) {
        if (mask & (1 << bit))
            texts.append(tr(SystemFaultTexts[bit]));
    }
    return texts;
}

// The list is built on the first call, which C++ guards against concurrent callers, and the
// returned reference stays good until the program's static data is destroyed. It holds 44 ids,
// each with a symbol from systemVariableName().
const QVector<AdsController::Variable> &AdsController::systemVariables()
{
    static const QVector<Variable> list = [] {
        // The two counts stand first: a changed count resets the caches, so a walk from the front
        // meets it before reading values that the reset would discard. Id 94 is skipped because it
        // has no symbol.
        QVector<Variable> ids = variables({83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 95, 135,
                                           136, 137, 138});
        for (int id = FirstAssignment; id <= LastAssignment; ++id)
            ids.append(Variable(id));
        ids += variables({163, 164, 167, 174});
        return ids;
    }();
    return list;
}

// Ids read for each channel, in reading order and not in id order. All of them resolve through
// channelVariableName(), which an id added here must do too. The fault flags and the mode flags 0
// to 2 are not in it; they have their own read steps, readChannelFaults() and readChannelMode().
const QVector<AdsController::Variable> &AdsController::channelVariables()
{
    static const QVector<Variable> list =
        variables({18, 19, 20, 21, 23, 24, 25, 27, 31, 28,  29,  30,  58,
                   59, 60, 61, 62, 63, 64, 65, 66, 67, 69,  70,  71,  73,
                   11, 14, 3,  129, 77, 130, 72, 76, 78, 79, 168, 169, 175});
    return list;
}

// Temperature, set point, upper and lower tolerance, the same order as the four vectors of
// channelBackupDataRead. These ids need backupVariableName(), as each value is one array element.
const QVector<AdsController::Variable> &AdsController::backupVariables()
{
    static const QVector<Variable> list = variables({170, 171, 172, 173});
    return list;
}

// Read per thermocouple, so the index that goes with this list runs over thermocouples and not
// channels.
const QVector<AdsController::Variable> &AdsController::tcVariables()
{
    static const QVector<Variable> list = variables({26});
    return list;
}

// A QMap iterates by ascending key, so walking it yields codes in flag order: if flags 34 and 35
// are both set, the codes come out as 11, 2.
const QMap<int, int> &AdsController::channelFaultCodes()
{
    static const QMap<int, int> map = [] {
        QMap<int, int> codes;
        for (const ChannelFault &fault : ChannelFaults)
            codes.insert(fault.flag, fault.code);
        return codes;
    }();
    return map;
}

// Gives each of the 16 system flags its own bit, so that the whole fault state fits in one int
// that can be compared for changes. The bit number is the index of the flag's text in
// SystemFaultTexts, so the two must be changed together. The summary flag bSysFaulted (111) has no
// bit.
const QMap<int, int> &AdsController::systemFaultBits()
{
    static const QMap<int, int> map = [] {
        QMap<int, int> bits;
        bits.insert(bSys_USB_Storage_Fault, 0x0001);
        // Bits 0 and 1 are taken by storage and coupler, which is why the modules start at bit 2:
        // module 1 (id 114) gets 0x0004 and module 12 (id 125) gets 0x2000.
        bits.insert(bSys_Comm_Loss_EK110, 0x0002);
        // Module k sits on bit k + 1.
        for (int k = 1; k <= 12; ++k)
            bits.insert(bSys_Comm_Loss_Mod1 + k - 1, 1 << (k + 1));
        // Against the order of the ids: the HMI flag takes the top bit.
        bits.insert(bSys_HMI_disconnect, 0x8000);
        // Bit 14, directly above module 12, matching "Furnace Over Temp" at index 14 of the texts.
        // Giving this flag and the HMI flag bits in id order would swap their messages.
        bits.insert(b_Torrak_Over_Temp_Fault, 0x4000);
        return bits;
    }();
    return map;
}
