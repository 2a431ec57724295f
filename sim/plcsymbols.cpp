/*
 * Fills a SymbolTable with the simulated PLC's names by joining a prefix for a channel or global
 * structure to suffixes held in constant tables, so a new plain member needs one more row. publish
 * goes through the channels first, then the system and file-recall structures. Arrays pass through
 * addArray, which registers the elements before the array that groups them. The code keeps no
 * state of its own; its result is in the table passed in. The fault-flag lists are filtered from
 * the same rows, so they name only flags that publish also registers.
 */
#include "sim/plcsymbols.h"

#include "sim/symboltable.h"

namespace {

using T = SymbolTable::Type;

// A suffix may hold dots to reach a nested member: Manual_Step.Rate for channel 3 becomes
// GVL_Heating.Ch[3].Manual_Step.Rate.
struct Entry {
    const char *suffix;
    T type;
};

// Per-channel members of GVL_Heating.Ch[c] that are plain values.
const Entry channelEntries[] = {
    {"Mode_Percentage_Timer", T::Bool},
    {"Mode_Manual", T::Bool},
    {"Mode_Automatic", T::Bool},
    {"Mode_Output_Test", T::Bool},
    {"Mode_Percentage_Timer_Req", T::Bool},
    {"Mode_Manual_Req", T::Bool},
    {"Mode_Automatic_Req", T::Bool},
    {"Mode_Test_Req", T::Bool},
    {"Start", T::Bool},
    {"Restart", T::Bool},
    {"Pause", T::Bool},
    {"Paused", T::Bool},
    {"Unpause", T::Bool},
    {"Stop", T::Bool},
    {"Running", T::Bool},
    {"Skip_Next", T::Bool},
    {"Skip_Prev", T::Bool},
    {"PROMOTE_TO_MASTER", T::Bool},
    {"Manual_Step.Rate", T::LReal},
    {"Manual_Step.Rate_End_Temperature", T::LReal},
    {"Percentage_Timer_Percent", T::LReal},
    {"Desired_Temperature", T::LReal},
    {"Accepted_Temperature", T::LReal},
    {"Actual_Temperature", T::LReal},
    {"Actual_Upper_Toll", T::LReal},
    {"Actual_Lower_Toll", T::LReal},
    {"Redundant_Temperature", T::LReal},
    {"Actual_Current", T::LReal},
    {"CT_Load_Resistor", T::LReal},
    {"Output", T::Bool},
    {"lr_Maximum_allowable_Temperature", T::LReal},
    {"Faulted", T::Bool},
    {"Fault_Thermocouple_Unplugged", T::Bool},
    {"Fault_Thermocouple_Erratic", T::Bool},
    {"Fault_Thermocouple_Loose", T::Bool},
    {"Fault_Contactor_Stuck_On", T::Bool},
    {"Fault_Heating_Pad_Burnt", T::Bool},
    {"Fault_Temperature_Tolerance_Upper_Ramp", T::Bool},
    {"Fault_Temperature_Tolerance_Lower_Ramp", T::Bool},
    {"Fault_Temperature_Tolerance_Upper_Hold", T::Bool},
    {"Fault_Temperature_Tolerance_Lower_Hold", T::Bool},
    {"Fault_Sudden_Temp_Drop", T::Bool},
    {"Fault_Shunt_Tripped", T::Bool},
    {"Fault_No_Current_Output", T::Bool},
    {"Fault_Redundant_TC_Discrepancy", T::Bool},
    {"Fault_Contactor_Usage_warning", T::Bool},
    {"Fault_CONTACTOR_OVER_USED", T::Bool},
    {"Fault_Sudden_Power_Change", T::Bool},
    {"Fault_Temperature_Over_Maximum", T::Bool},
    {"Fault_Failed_Startup_Check", T::Bool},
    {"Fault_Monitor_TC_Open", T::Bool},
    {"Fault_Startup_test_not_complete", T::Bool},
    {"Fault_Master_out_of_range", T::Bool},
    {"Fault_No_Recipe_present", T::Bool},
    {"Fault_No_Manual_values", T::Bool},
    {"Fault_Already_Has_Slaves", T::Bool},
    {"Fault_One_of_TCs_Open", T::Bool},
    {"CT_Upper_Ratio", T::UInt16},
    {"CT_Lower_Ratio", T::UInt16},
    {"Temperature_Tolerance_Upper_Ramp", T::LReal},
    {"Temperature_Tolerance_Lower_Ramp", T::LReal},
    {"Temperature_Tolerance_Upper_Hold", T::LReal},
    {"Temperature_Tolerance_Lower_Hold", T::LReal},
    {"Power_Output_Scaling", T::LReal},
    {"PID_output", T::LReal},
    {"IsSlave", T::Bool},
    {"SlaveToChannel", T::UInt16},
    {"IsSlaveChannelRunning", T::Bool},
    {"Recipe.Current_Step", T::UInt16},
    {"channel_type_output", T::Bool},
    {"ui_monitoring_channel", T::UInt16},
    {"b_Start_up_test_running", T::Bool},
    {"ui_machine_number", T::UInt16},
    {"b_Set_as_slave", T::Bool},
    {"b_Start_Test_Req", T::Bool},
    {"b_Startup_test_Passed", T::Bool},
    {"lr_Contactor_count", T::LReal},
    {"Manual_percent_curvature", T::LReal},
    {"pb_Run_Calib", T::Bool},
    {"pb_Clear_Calib", T::Bool},
    {"Channel_Name", T::String},
    {"Actual_Temperature_Input_Status", T::UInt16},
    {"idx_Data_Point", T::UInt16},
    {"ui_roll_over_count", T::UInt16},
    {"ui_num_logged_points", T::UInt16},
    {"Recipe.Recipe_Name", T::String},
    {"Recipe.percent_curvature", T::LReal},
    {"Recipe.Num_Steps", T::UInt16},
};

// Repeated for every recipe step of every channel: 7 rows, 30 steps and 24 channels give 5040
// symbols. SimChannel looks these suffixes up by name, so a renamed row must be renamed there too.
const Entry stepEntries[] = {
    {"is_Rate", T::Bool},
    {"Rate", T::LReal},
    {"Rate_End_Temperature", T::LReal},
    {"is_Hold", T::Bool},
    {"Hold_Time_Days", T::UInt16},
    {"Hold_Time_Hours", T::UInt16},
    {"Hold_Time_Minutes", T::UInt16},
};

// SimChannel holds its own list of these four names, and the two lists must agree.
const char *const ringArrays[] = {
    "lr_arr_Heating_Points", "lr_arr_Set_Points", "lr_arr_Upper_Tollerance",
    "lr_arr_Lower_Tollerance",
};

// Members of GVL_System.
const Entry systemEntries[] = {
    {"Num_Channels", T::UInt16},
    {"Num_Thermocouples", T::UInt16},
    {"i_Lock_Code", T::String},
    {"b_System_is_SAFE_CONTROLLER", T::Bool},
    {"Sys_Use_Fahrenheit", T::Bool},
    {"stDevIdent.strHardwareSerialNo", T::String},
    {"lr_Serial_No", T::LReal},
    {"PLC_Code_Version", T::String},
    {"Kp", T::LReal},
    {"Tn", T::LReal},
    {"Tv", T::LReal},
    {"lr_TC_Discrepancy_Allow", T::LReal},
    {"b_Test_Outputs", T::Bool},
    {"bSysFaulted", T::Bool},
    {"bSys_USB_Storage_Fault", T::Bool},
    {"bSys_Comm_Loss_EK110", T::Bool},
    {"bSys_Comm_Loss_Mod1", T::Bool},
    {"bSys_Comm_Loss_Mod2", T::Bool},
    {"bSys_Comm_Loss_Mod3", T::Bool},
    {"bSys_Comm_Loss_Mod4", T::Bool},
    {"bSys_Comm_Loss_Mod5", T::Bool},
    {"bSys_Comm_Loss_Mod6", T::Bool},
    {"bSys_Comm_Loss_Mod7", T::Bool},
    {"bSys_Comm_Loss_Mod8", T::Bool},
    {"bSys_Comm_Loss_Mod9", T::Bool},
    {"bSys_Comm_Loss_Mod10", T::Bool},
    {"bSys_Comm_Loss_Mod11", T::Bool},
    {"bSys_Comm_Loss_Mod12", T::Bool},
    {"bSys_HMI_disconnect", T::Bool},
    {"b_Torrak_Over_Temp_Fault", T::Bool},
    {"st_Torrak_Controls.ui_OverTemp_Max_Dur", T::UInt16},
    {"st_Torrak_Controls.lr_OverTemp_Max_Value", T::LReal},
    {"b_Startup_Test_Machine_1", T::Bool},
    {"b_Startup_Test_Machine_2", T::Bool},
    {"ui_seconds_to_close_TC_temp_Change", T::UInt16},
    {"ui_seconds_for_TC_temp_Change", T::UInt16},
    {"b_Enable_startup_tests", T::Bool},
    {"lr_TC_temp_change_startup_test", T::LReal},
    {"is_Ramp_control", T::Bool},
    {"ui_cool_spread_amount", T::UInt16},
    {"b_Factory_reset", T::Bool},
    {"b_long_test_Outputs", T::Bool},
    {"s_System_Time", T::String},
    {"ui_num_point_between_Log_writes", T::UInt16},
};

// Single values below GVL_FileRecall.Recalled_Data; its three arrays are added separately in
// publishFileRecall.
const Entry recalledEntries[] = {
    {"ui_Num_Points_Read", T::UInt16},
    {"b_is_Mode_Automatic", T::Bool},
    {"b_is_Mode_Manual", T::Bool},
    {"sTim_Start_Time.wYear", T::UInt16},
    {"sTim_Start_Time.wMonth", T::UInt16},
    {"sTim_Start_Time.wDayOfWeek", T::UInt16},
    {"sTim_Start_Time.wDay", T::UInt16},
    {"sTim_Start_Time.wHour", T::UInt16},
    {"sTim_Start_Time.wMinute", T::UInt16},
    {"sTim_Start_Time.wSecond", T::UInt16},
    {"sTim_Start_Time.wMilliseconds", T::UInt16},
    {"ui_Logging_Interval", T::UInt16},
    {"str_Recipe_Name", T::String},
    {"lr_Manual_Rate", T::LReal},
    {"lr_Manual_HoldTemp", T::LReal},
    {"lr_PT_Percentage", T::LReal},
    {"lr_Kp", T::LReal},
    {"lr_Tn", T::LReal},
    {"lr_Tv", T::LReal},
    {"ui_Num_Slaves", T::UInt16},
};

// These sit directly below GVL_FileRecall. The channel number is present twice, once as text and
// once as a number.
const Entry recallFlags[] = {
    {"str_File_Recall_ChNum", T::String},
    {"ui_File_Recall_ChNum", T::UInt16},
    {"b_File_Recall_Exec", T::Bool},
    {"b_File_Recall_Waiting_For_Next", T::Bool},
    {"b_File_Recall_EoF", T::Bool},
    {"b_File_Recall_Fault", T::Bool},
    {"b_File_Recall_Next", T::Bool},
};

QString indexed(const QString &name, int index)
{
    // A name of Steps with index 3 gives Steps[3].
    return QStringLiteral("%1[%2]").arg(name).arg(index);
}

// Publishes name[low..low+count-1] element by element, then the whole array.
void addArray(SymbolTable &table, const QString &name, T type, int low, int count,
              int stringLength = 80)
{
    // Collects what table.add returns for each element, in ascending order, so the array can be
    // tied to its elements.
    std::vector<int> elements;
    // The count must not be negative, because the cast would turn it into a huge size. A count of
    // zero publishes an array without elements.
    elements.reserve(size_t(count));
    // Nothing else may be added between two elements: SimChannel looks up only the first one of a
    // ring or calibration array and reaches the others by adding to its index. With low 1 and
    // count 4 the names run from [1] to [4].
    for (int k = low; k < low + count; ++k)
        elements.push_back(table.add(indexed(name, k), type, stringLength));
    // Comes last because it needs the indexes of the elements.
    table.addArray(name, elements, low);
}

} // namespace

// Has to run before a SimChannel is built on the same table, since that constructor looks its
// names up at once.
void PlcSymbols::publish(SymbolTable &table, int ringChannels, int ringSlots)
{
    // With ringChannels 2 and ringSlots 5000, channels 0 and 1 get 5000 elements in each ring
    // array and the other channels 100. With ringChannels left at 0, ringSlots has no effect.
    for (int c = 0; c < ChannelCount; ++c)
        publishChannel(table, c, ringSlotsOf(c, ringChannels, ringSlots));
    // Indexed from 0 like the channels themselves, whereas ring and calibration arrays start at 1.
    addArray(table, QStringLiteral("GVL_Heating.HMI_Shunt_On"), T::Bool, 0, ChannelCount);
    publishSystem(table);
    publishFileRecall(table);
    table.add(QStringLiteral("GVL_Faults.HMI_Fault_Ack_pb"), T::Bool);
    // Passes its own length, as this string is published far longer than the 80 that addArray uses
    // by default.
    table.add(QStringLiteral("GVL_Test.str_Long"), T::String, LongStringLength);
}

// Returns ringSlots as given, so the caller keeps it within MaxRingSlots. A SimChannel needs the
// same size for its channel, because it limits its ring writes by that number.
int PlcSymbols::ringSlotsOf(int channel, int ringChannels, int ringSlots)
{
    return channel < ringChannels ? ringSlots : DefaultRingSlots;
}

QStringList PlcSymbols::channelFaultFlags()
{
    QStringList flags;
    for (const Entry &e : channelEntries) {
        // The underscore counts: it keeps out Faulted, the summary flag that SimChannel sets and
        // clears next to the single flags.
        if (qstrncmp(e.suffix, "Fault_", 6) == 0)
            flags << QLatin1String(e.suffix);
    }
    return flags;
}

QStringList PlcSymbols::systemFaultFlags()
{
    QStringList flags;
    for (const Entry &e : systemEntries) {
        const QLatin1String suffix(e.suffix);
        // The prefix finds names such as bSys_HMI_disconnect, the ending finds
        // b_Torrak_Over_Temp_Fault, and a name with both is still listed once. The summary
        // bSysFaulted meets neither test. The type test would keep out a number or text that
        // happened to have such a name.
        if ((suffix.startsWith(QLatin1String("bSys_")) || suffix.endsWith(QLatin1String("_Fault")))
            && e.type == T::Bool)
            flags << suffix;
    }
    return flags;
}

void PlcSymbols::publishChannel(SymbolTable &table, int channel, int ringSlots)
{
    // Channel numbers count from 0, so the last prefix is GVL_Heating.Ch[23].
    const QString prefix = QStringLiteral("GVL_Heating.Ch[%1].").arg(channel);
    for (const Entry &e : channelEntries)
        table.add(prefix + QLatin1String(e.suffix), e.type);
    // Steps count from 0, giving names up to Recipe.Steps[29].Hold_Time_Minutes.
    for (int s = 0; s < RecipeSteps; ++s) {
        const QString step = prefix + QStringLiteral("Recipe.Steps[%1].").arg(s);
        for (const Entry &e : stepEntries)
            table.add(step + QLatin1String(e.suffix), e.type);
    }
    addArray(table, prefix + QStringLiteral("Calib_deviation"), T::LReal, 1, CalibrationPoints);
    // The rings decide how large the table gets: four arrays of 100 slots make 400 elements for a
    // channel, while 65535 slots make 262140.
    for (const char *array : ringArrays)
        addArray(table, prefix + QLatin1String(array), T::LReal, 1, ringSlots);
    // Ch_data and Thermocouples are arrays beside Ch, not members of it, so the channel prefix
    // cannot be used here.
    table.add(QStringLiteral("GVL_Heating.Ch_data[%1].ui_minutes_left_in_step").arg(channel),
              T::UInt16);
    table.add(QStringLiteral("GVL_Heating.Thermocouples[%1].Display_Temp").arg(channel), T::LReal);
    table.add(QStringLiteral("GVL_Heating.Thermocouples[%1].Assigned_to_channel").arg(channel),
              T::UInt16);
}

void PlcSymbols::publishSystem(SymbolTable &table)
{
    const QString prefix = QStringLiteral("GVL_System.");
    for (const Entry &e : systemEntries)
        table.add(prefix + QLatin1String(e.suffix), e.type);
    // One offset per channel, indexed from 0 because SimChannel looks it up by its channel number
    // and adds it to its reading.
    addArray(table, prefix + QStringLiteral("lr_arr_Calibration_Offset_Ch"), T::LReal, 0,
             ChannelCount);
}

void PlcSymbols::publishFileRecall(SymbolTable &table)
{
    const QString prefix = QStringLiteral("GVL_FileRecall.");
    // Nine file names for each of 24 channels, 216 strings in all, numbered from 1 within a
    // channel.
    for (int c = 0; c < ChannelCount; ++c) {
        addArray(table, prefix + QStringLiteral("Ch_Files[%1].File_Names").arg(c), T::String, 1,
                 FileSlots);
    }
    for (const Entry &e : recallFlags)
        table.add(prefix + QLatin1String(e.suffix), e.type);
    const QString data = prefix + QStringLiteral("Recalled_Data.");
    for (const Entry &e : recalledEntries)
        table.add(data + QLatin1String(e.suffix), e.type);
    // The two point arrays hold one chunk and are indexed from 0, unlike the rings. The slave
    // numbers below are sized by the channel count instead, so a change to RecallChunk leaves them
    // alone.
    addArray(table, data + QStringLiteral("lr_arr_Temperature"), T::LReal, 0, RecallChunk);
    addArray(table, data + QStringLiteral("lr_arr_SetPoint"), T::LReal, 0, RecallChunk);
    addArray(table, data + QStringLiteral("ui_arr_Slave_Num"), T::UInt16, 0, ChannelCount);
}
