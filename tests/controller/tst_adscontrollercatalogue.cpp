// The variable catalogue: every id's symbol and type, the polling lists and the fault tables.

#include <QtTest>

#include "controller/adscontroller.h"

namespace {

// One expected catalogue entry, written out as literals so that everyVariable() compares the
// AdsController tables with values kept apart from them. A row fills at most one of the three
// symbol columns. The empty ones are checked too: an id that names a channel variable must give an
// empty string when asked for a system or backup name.
struct CatalogueRow
{
    // Numeric value of an AdsController::Variable, cast back to the enum in the test. The rows run
    // upwards from 0 to 175 with a hole from 98 to 110. Id 94 has a row although it has no symbol,
    // because its type is still fixed.
    int id;
    // The same number argument serves as channel or thermocouple index, depending on the variable:
    // id 23 expects Ch[3], while id 26 expects Thermocouples[3] and id 79 expects Ch_data[3].
    const char *channelSymbol; // for channel (or thermocouple) 3
    // These names take no number. Ids 139 to 162 do carry a thermocouple index, but it is part of
    // the fixed symbol and equals id - 139, so id 142 stands for Thermocouples[3].
    const char *systemSymbol;
    // Filled for ids 170 to 173, the array variables, which need both a channel and an element
    // index to form a symbol.
    const char *backupSymbol;  // for channel 3, array index 17
    AdsController::Type type;
    // The number in brackets is a position counted from 1, so reordering a phase-0 or phase-3 list
    // means renumbering the rows it touches. The forms with 2 and "-" carry no position, and
    // everyVariable() handles them alike: the id must be missing from all four lists it looks at.
    const char *polled;        // "0 (n)", "3 (n)", "2 (mode)", "2 (faults)", "4", "5" or "-"
};

// The controller programme's own names, as published.
const CatalogueRow Rows[] = {
    {0, "GVL_Heating.Ch[3].Mode_Percentage_Timer", "", "", AdsController::Bool, "2 (mode)"},
    {1, "GVL_Heating.Ch[3].Mode_Manual", "", "", AdsController::Bool, "2 (mode)"},
    {2, "GVL_Heating.Ch[3].Mode_Automatic", "", "", AdsController::Bool, "2 (mode)"},
    {3, "GVL_Heating.Ch[3].Mode_Output_Test", "", "", AdsController::Bool, "3 (29)"},
    {4, "GVL_Heating.Ch[3].Mode_Percentage_Timer_Req", "", "", AdsController::Bool, "-"},
    {5, "GVL_Heating.Ch[3].Mode_Manual_Req", "", "", AdsController::Bool, "-"},
    {6, "GVL_Heating.Ch[3].Mode_Automatic_Req", "", "", AdsController::Bool, "-"},
    {7, "GVL_Heating.Ch[3].Mode_Test_Req", "", "", AdsController::Bool, "-"},
    {8, "GVL_Heating.Ch[3].Start", "", "", AdsController::Bool, "-"},
    {9, "GVL_Heating.Ch[3].Restart", "", "", AdsController::Bool, "-"},
    {10, "GVL_Heating.Ch[3].Pause", "", "", AdsController::Bool, "-"},
    {11, "GVL_Heating.Ch[3].Paused", "", "", AdsController::Bool, "3 (27)"},
    {12, "GVL_Heating.Ch[3].Unpause", "", "", AdsController::Bool, "-"},
    {13, "GVL_Heating.Ch[3].Stop", "", "", AdsController::Bool, "-"},
    {14, "GVL_Heating.Ch[3].Running", "", "", AdsController::Bool, "3 (28)"},
    {15, "GVL_Heating.Ch[3].Skip_Next", "", "", AdsController::Bool, "-"},
    {16, "GVL_Heating.Ch[3].Skip_Prev", "", "", AdsController::Bool, "-"},
    {17, "GVL_Heating.Ch[3].PROMOTE_TO_MASTER", "", "", AdsController::Bool, "-"},
    {18, "GVL_Heating.Ch[3].Manual_Step.Rate", "", "", AdsController::Double, "3 (1)"},
    {19, "GVL_Heating.Ch[3].Manual_Step.Rate_End_Temperature", "", "",
     AdsController::Double, "3 (2)"},
    {20, "GVL_Heating.Ch[3].Percentage_Timer_Percent", "", "", AdsController::Double, "3 (3)"},
    {21, "GVL_Heating.Ch[3].Desired_Temperature", "", "", AdsController::Double, "3 (4)"},
    {22, "GVL_Heating.Ch[3].Accepted_Temperature", "", "", AdsController::Double, "-"},
    {23, "GVL_Heating.Ch[3].Actual_Temperature", "", "", AdsController::Double, "3 (5)"},
    {24, "GVL_Heating.Ch[3].Actual_Upper_Toll", "", "", AdsController::Double, "3 (6)"},
    {25, "GVL_Heating.Ch[3].Actual_Lower_Toll", "", "", AdsController::Double, "3 (7)"},
    {26, "GVL_Heating.Thermocouples[3].Display_Temp", "", "", AdsController::Double, "5"},
    {27, "GVL_Heating.Ch[3].Redundant_Temperature", "", "", AdsController::Double, "3 (8)"},
    {28, "GVL_Heating.Ch[3].Actual_Current", "", "", AdsController::Double, "3 (10)"},
    {29, "GVL_Heating.Ch[3].CT_Load_Resistor", "", "", AdsController::Double, "3 (11)"},
    {30, "GVL_Heating.Ch[3].Output", "", "", AdsController::Bool, "3 (12)"},
    {31, "GVL_Heating.Ch[3].lr_Maximum_allowable_Temperature", "", "",
     AdsController::Double, "3 (9)"},
    {32, "GVL_Heating.Ch[3].Faulted", "", "", AdsController::Bool, "2 (faults)"},
    {33, "GVL_Heating.Ch[3].Fault_Thermocouple_Unplugged", "", "",
     AdsController::Bool, "2 (faults)"},
    {34, "GVL_Heating.Ch[3].Fault_Thermocouple_Erratic", "", "",
     AdsController::Bool, "2 (faults)"},
    {35, "GVL_Heating.Ch[3].Fault_Thermocouple_Loose", "", "", AdsController::Bool, "2 (faults)"},
    {36, "GVL_Heating.Ch[3].Fault_Contactor_Stuck_On", "", "", AdsController::Bool, "2 (faults)"},
    {37, "GVL_Heating.Ch[3].Fault_Heating_Pad_Burnt", "", "", AdsController::Bool, "2 (faults)"},
    {38, "GVL_Heating.Ch[3].Fault_Temperature_Tolerance_Upper_Ramp", "", "",
     AdsController::Bool, "2 (faults)"},
    {39, "GVL_Heating.Ch[3].Fault_Temperature_Tolerance_Lower_Ramp", "", "",
     AdsController::Bool, "2 (faults)"},
    {40, "GVL_Heating.Ch[3].Fault_Temperature_Tolerance_Upper_Hold", "", "",
     AdsController::Bool, "2 (faults)"},
    {41, "GVL_Heating.Ch[3].Fault_Temperature_Tolerance_Lower_Hold", "", "",
     AdsController::Bool, "2 (faults)"},
    {42, "GVL_Heating.Ch[3].Fault_Sudden_Temp_Drop", "", "", AdsController::Bool, "2 (faults)"},
    {43, "GVL_Heating.Ch[3].Fault_Shunt_Tripped", "", "", AdsController::Bool, "2 (faults)"},
    {44, "GVL_Heating.Ch[3].Fault_No_Current_Output", "", "", AdsController::Bool, "2 (faults)"},
    {45, "GVL_Heating.Ch[3].Fault_Redundant_TC_Discrepancy", "", "",
     AdsController::Bool, "2 (faults)"},
    {46, "GVL_Heating.Ch[3].Fault_Contactor_Usage_warning", "", "",
     AdsController::Bool, "2 (faults)"},
    {47, "GVL_Heating.Ch[3].Fault_CONTACTOR_OVER_USED", "", "", AdsController::Bool, "2 (faults)"},
    {48, "GVL_Heating.Ch[3].Fault_Sudden_Power_Change", "", "", AdsController::Bool, "2 (faults)"},
    {49, "GVL_Heating.Ch[3].Fault_Temperature_Over_Maximum", "", "",
     AdsController::Bool, "2 (faults)"},
    {50, "GVL_Heating.Ch[3].Fault_Failed_Startup_Check", "", "",
     AdsController::Bool, "2 (faults)"},
    {51, "GVL_Heating.Ch[3].Fault_Monitor_TC_Open", "", "", AdsController::Bool, "2 (faults)"},
    {52, "GVL_Heating.Ch[3].Fault_Startup_test_not_complete", "", "",
     AdsController::Bool, "2 (faults)"},
    {53, "GVL_Heating.Ch[3].Fault_Master_out_of_range", "", "", AdsController::Bool, "2 (faults)"},
    {54, "GVL_Heating.Ch[3].Fault_No_Recipe_present", "", "", AdsController::Bool, "2 (faults)"},
    {55, "GVL_Heating.Ch[3].Fault_No_Manual_values", "", "", AdsController::Bool, "2 (faults)"},
    {56, "GVL_Heating.Ch[3].Fault_Already_Has_Slaves", "", "", AdsController::Bool, "2 (faults)"},
    {57, "GVL_Heating.Ch[3].Fault_One_of_TCs_Open", "", "", AdsController::Bool, "2 (faults)"},
    {58, "GVL_Heating.Ch[3].CT_Upper_Ratio", "", "", AdsController::UInt16, "3 (13)"},
    {59, "GVL_Heating.Ch[3].CT_Lower_Ratio", "", "", AdsController::UInt16, "3 (14)"},
    {60, "GVL_Heating.Ch[3].Temperature_Tolerance_Upper_Ramp", "", "",
     AdsController::Double, "3 (15)"},
    {61, "GVL_Heating.Ch[3].Temperature_Tolerance_Lower_Ramp", "", "",
     AdsController::Double, "3 (16)"},
    {62, "GVL_Heating.Ch[3].Temperature_Tolerance_Upper_Hold", "", "",
     AdsController::Double, "3 (17)"},
    {63, "GVL_Heating.Ch[3].Temperature_Tolerance_Lower_Hold", "", "",
     AdsController::Double, "3 (18)"},
    {64, "GVL_Heating.Ch[3].Power_Output_Scaling", "", "", AdsController::Double, "3 (19)"},
    {65, "GVL_Heating.Ch[3].PID_output", "", "", AdsController::Double, "3 (20)"},
    {66, "GVL_Heating.Ch[3].IsSlave", "", "", AdsController::Bool, "3 (21)"},
    {67, "GVL_Heating.Ch[3].SlaveToChannel", "", "", AdsController::UInt16, "3 (22)"},
    {68, "GVL_Heating.Ch[3].IsSlaveChannelRunning", "", "", AdsController::Bool, "-"},
    {69, "GVL_Heating.Ch[3].Recipe.Current_Step", "", "", AdsController::UInt16, "3 (23)"},
    {70, "GVL_Heating.Ch[3].channel_type_output", "", "", AdsController::Bool, "3 (24)"},
    {71, "GVL_Heating.Ch[3].ui_monitoring_channel", "", "", AdsController::UInt16, "3 (25)"},
    {72, "GVL_Heating.Ch[3].b_Start_up_test_running", "", "", AdsController::Bool, "3 (33)"},
    {73, "GVL_Heating.Ch[3].ui_machine_number", "", "", AdsController::UInt16, "3 (26)"},
    {74, "GVL_Heating.Ch[3].b_Set_as_slave", "", "", AdsController::Bool, "-"},
    {75, "GVL_Heating.Ch[3].b_Start_Test_Req", "", "", AdsController::Bool, "-"},
    {76, "GVL_Heating.Ch[3].b_Startup_test_Passed", "", "", AdsController::Bool, "3 (34)"},
    {77, "GVL_Heating.Ch[3].lr_Contactor_count", "", "", AdsController::Double, "3 (31)"},
    {78, "GVL_Heating.Ch[3].Manual_percent_curvature", "", "", AdsController::Double, "3 (35)"},
    {79, "GVL_Heating.Ch_data[3].ui_minutes_left_in_step", "", "",
     AdsController::UInt16, "3 (36)"},
    {80, "GVL_Heating.Ch[3].Calib_deviation", "", "", AdsController::Double, "-"},
    {81, "GVL_Heating.Ch[3].pb_Run_Calib", "", "", AdsController::Bool, "-"},
    {82, "GVL_Heating.Ch[3].pb_Clear_Calib", "", "", AdsController::Bool, "-"},
    {83, "", "GVL_System.Num_Channels", "", AdsController::UInt16, "0 (1)"},
    {84, "", "GVL_System.Num_Thermocouples", "", AdsController::UInt16, "0 (2)"},
    {85, "", "GVL_System.i_Lock_Code", "", AdsController::String, "0 (3)"},
    {86, "", "GVL_System.b_System_is_SAFE_CONTROLLER", "", AdsController::Bool, "0 (4)"},
    {87, "", "GVL_System.Sys_Use_Fahrenheit", "", AdsController::Bool, "0 (5)"},
    {88, "", "GVL_System.stDevIdent.strHardwareSerialNo", "", AdsController::String, "0 (6)"},
    {89, "", "GVL_System.lr_Serial_No", "", AdsController::Double, "0 (7)"},
    {90, "", "GVL_System.PLC_Code_Version", "", AdsController::String, "0 (8)"},
    {91, "", "GVL_System.Kp", "", AdsController::Double, "0 (9)"},
    {92, "", "GVL_System.Tn", "", AdsController::Double, "0 (10)"},
    {93, "", "GVL_System.Tv", "", AdsController::Double, "0 (11)"},
    {94, "", "", "", AdsController::Double, "-"},
    {95, "", "GVL_System.lr_TC_Discrepancy_Allow", "", AdsController::Double, "0 (12)"},
    {96, "", "GVL_System.b_Test_Outputs", "", AdsController::Bool, "-"},
    {97, "", "GVL_System.lr_arr_Calibration_Offset_Ch", "", AdsController::Double, "-"},
    {111, "", "GVL_System.bSysFaulted", "", AdsController::Bool, "2 (faults)"},
    {112, "", "GVL_System.bSys_USB_Storage_Fault", "", AdsController::Bool, "2 (faults)"},
    {113, "", "GVL_System.bSys_Comm_Loss_EK110", "", AdsController::Bool, "2 (faults)"},
    {114, "", "GVL_System.bSys_Comm_Loss_Mod1", "", AdsController::Bool, "2 (faults)"},
    {115, "", "GVL_System.bSys_Comm_Loss_Mod2", "", AdsController::Bool, "2 (faults)"},
    {116, "", "GVL_System.bSys_Comm_Loss_Mod3", "", AdsController::Bool, "2 (faults)"},
    {117, "", "GVL_System.bSys_Comm_Loss_Mod4", "", AdsController::Bool, "2 (faults)"},
    {118, "", "GVL_System.bSys_Comm_Loss_Mod5", "", AdsController::Bool, "2 (faults)"},
    {119, "", "GVL_System.bSys_Comm_Loss_Mod6", "", AdsController::Bool, "2 (faults)"},
    {120, "", "GVL_System.bSys_Comm_Loss_Mod7", "", AdsController::Bool, "2 (faults)"},
    {121, "", "GVL_System.bSys_Comm_Loss_Mod8", "", AdsController::Bool, "2 (faults)"},
    {122, "", "GVL_System.bSys_Comm_Loss_Mod9", "", AdsController::Bool, "2 (faults)"},
    {123, "", "GVL_System.bSys_Comm_Loss_Mod10", "", AdsController::Bool, "2 (faults)"},
    {124, "", "GVL_System.bSys_Comm_Loss_Mod11", "", AdsController::Bool, "2 (faults)"},
    {125, "", "GVL_System.bSys_Comm_Loss_Mod12", "", AdsController::Bool, "2 (faults)"},
    {126, "", "GVL_System.bSys_HMI_disconnect", "", AdsController::Bool, "2 (faults)"},
    {127, "", "GVL_System.b_Torrak_Over_Temp_Fault", "", AdsController::Bool, "2 (faults)"},
    {128, "", "GVL_Faults.HMI_Fault_Ack_pb", "", AdsController::Bool, "-"},
    {129, "GVL_Heating.Ch[3].Channel_Name", "", "", AdsController::String, "3 (30)"},
    {130, "GVL_Heating.Ch[3].Actual_Temperature_Input_Status", "", "",
     AdsController::UInt16, "3 (32)"},
    {131, "", "GVL_System.st_Torrak_Controls.ui_OverTemp_Max_Dur", "", AdsController::UInt16, "-"},
    {132, "", "GVL_System.st_Torrak_Controls.lr_OverTemp_Max_Value", "",
     AdsController::Double, "-"},
    {133, "", "GVL_System.b_Startup_Test_Machine_1", "", AdsController::Bool, "-"},
    {134, "", "GVL_System.b_Startup_Test_Machine_2", "", AdsController::Bool, "-"},
    {135, "", "GVL_System.ui_seconds_to_close_TC_temp_Change", "",
     AdsController::UInt16, "0 (13)"},
    {136, "", "GVL_System.ui_seconds_for_TC_temp_Change", "", AdsController::UInt16, "0 (14)"},
    {137, "", "GVL_System.b_Enable_startup_tests", "", AdsController::Bool, "0 (15)"},
    {138, "", "GVL_System.lr_TC_temp_change_startup_test", "", AdsController::Double, "0 (16)"},
    {139, "", "GVL_Heating.Thermocouples[0].Assigned_to_channel", "",
     AdsController::UInt16, "0 (17)"},
    {140, "", "GVL_Heating.Thermocouples[1].Assigned_to_channel", "",
     AdsController::UInt16, "0 (18)"},
    {141, "", "GVL_Heating.Thermocouples[2].Assigned_to_channel", "",
     AdsController::UInt16, "0 (19)"},
    {142, "", "GVL_Heating.Thermocouples[3].Assigned_to_channel", "",
     AdsController::UInt16, "0 (20)"},
    {143, "", "GVL_Heating.Thermocouples[4].Assigned_to_channel", "",
     AdsController::UInt16, "0 (21)"},
    {144, "", "GVL_Heating.Thermocouples[5].Assigned_to_channel", "",
     AdsController::UInt16, "0 (22)"},
    {145, "", "GVL_Heating.Thermocouples[6].Assigned_to_channel", "",
     AdsController::UInt16, "0 (23)"},
    {146, "", "GVL_Heating.Thermocouples[7].Assigned_to_channel", "",
     AdsController::UInt16, "0 (24)"},
    {147, "", "GVL_Heating.Thermocouples[8].Assigned_to_channel", "",
     AdsController::UInt16, "0 (25)"},
    {148, "", "GVL_Heating.Thermocouples[9].Assigned_to_channel", "",
     AdsController::UInt16, "0 (26)"},
    {149, "", "GVL_Heating.Thermocouples[10].Assigned_to_channel", "",
     AdsController::UInt16, "0 (27)"},
    {150, "", "GVL_Heating.Thermocouples[11].Assigned_to_channel", "",
     AdsController::UInt16, "0 (28)"},
    {151, "", "GVL_Heating.Thermocouples[12].Assigned_to_channel", "",
     AdsController::UInt16, "0 (29)"},
    {152, "", "GVL_Heating.Thermocouples[13].Assigned_to_channel", "",
     AdsController::UInt16, "0 (30)"},
    {153, "", "GVL_Heating.Thermocouples[14].Assigned_to_channel", "",
     AdsController::UInt16, "0 (31)"},
    {154, "", "GVL_Heating.Thermocouples[15].Assigned_to_channel", "",
     AdsController::UInt16, "0 (32)"},
    {155, "", "GVL_Heating.Thermocouples[16].Assigned_to_channel", "",
     AdsController::UInt16, "0 (33)"},
    {156, "", "GVL_Heating.Thermocouples[17].Assigned_to_channel", "",
     AdsController::UInt16, "0 (34)"},
    {157, "", "GVL_Heating.Thermocouples[18].Assigned_to_channel", "",
     AdsController::UInt16, "0 (35)"},
    {158, "", "GVL_Heating.Thermocouples[19].Assigned_to_channel", "",
     AdsController::UInt16, "0 (36)"},
    {159, "", "GVL_Heating.Thermocouples[20].Assigned_to_channel", "",
     AdsController::UInt16, "0 (37)"},
    {160, "", "GVL_Heating.Thermocouples[21].Assigned_to_channel", "",
     AdsController::UInt16, "0 (38)"},
    {161, "", "GVL_Heating.Thermocouples[22].Assigned_to_channel", "",
     AdsController::UInt16, "0 (39)"},
    {162, "", "GVL_Heating.Thermocouples[23].Assigned_to_channel", "",
     AdsController::UInt16, "0 (40)"},
    {163, "", "GVL_System.is_Ramp_control", "", AdsController::Bool, "0 (41)"},
    {164, "", "GVL_System.ui_cool_spread_amount", "", AdsController::UInt16, "0 (42)"},
    {165, "", "GVL_System.b_Factory_reset", "", AdsController::Bool, "-"},
    {166, "", "GVL_System.b_long_test_Outputs", "", AdsController::Bool, "-"},
    {167, "", "GVL_System.s_System_Time", "", AdsController::String, "0 (43)"},
    {168, "GVL_Heating.Ch[3].idx_Data_Point", "", "", AdsController::UInt16, "3 (37)"},
    {169, "GVL_Heating.Ch[3].ui_roll_over_count", "", "", AdsController::UInt16, "3 (38)"},
    {170, "", "", "GVL_Heating.Ch[3].lr_arr_Heating_Points[17]", AdsController::Double, "4"},
    {171, "", "", "GVL_Heating.Ch[3].lr_arr_Set_Points[17]", AdsController::Double, "4"},
    {172, "", "", "GVL_Heating.Ch[3].lr_arr_Upper_Tollerance[17]", AdsController::Double, "4"},
    {173, "", "", "GVL_Heating.Ch[3].lr_arr_Lower_Tollerance[17]", AdsController::Double, "4"},
    {174, "", "GVL_System.ui_num_point_between_Log_writes", "", AdsController::UInt16, "0 (44)"},
    {175, "GVL_Heating.Ch[3].ui_num_logged_points", "", "", AdsController::UInt16, "3 (39)"},
};

} // namespace

// Every function checked here is static, so the tests need neither a controller object nor a
// connection. QtTest runs the private slots and pairs each test with the slot of the same name
// plus "_data", calling the test once per row that slot adds. Renaming one of a pair without the
// other breaks that link. pollingListsHoldOnlyCataloguedIds() has no data slot and runs once.
class TestAdsControllerCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void everyVariable_data();
    void everyVariable();
    void uncataloguedIds_data();
    void uncataloguedIds();
    void pollingListsHoldOnlyCataloguedIds();
    void channelFaultTable_data();
    void channelFaultTable();
    void systemFaultTable_data();
    void systemFaultTable();
    void faultStrings_data();
    void faultStrings();
    void systemFaultStrings_data();
    void systemFaultStrings();
};

// Turns each entry of Rows into one test row, so a new variable needs an entry in the table and no
// change here. If it is polled in phase 0 or 3, the list sizes in
// pollingListsHoldOnlyCataloguedIds() change as well.
void TestAdsControllerCatalogue::everyVariable_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("channelSymbol");
    QTest::addColumn<QString>("systemSymbol");
    QTest::addColumn<QString>("backupSymbol");
    // The enum travels as a plain int, here and in the comparison, so the column needs no metatype
    // for AdsController::Type.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("polled");
    for (const CatalogueRow &row : Rows) {
        // The id doubles as the row name, so a failure report points straight at the variable. The
        // values must be streamed in the order and with the types of the columns above, since
        // QtTest checks them only at run time.
        QTest::addRow("%d", row.id)
            << row.id << QString::fromLatin1(row.channelSymbol)
            << QString::fromLatin1(row.systemSymbol) << QString::fromLatin1(row.backupSymbol)
            << int(row.type) << QString::fromLatin1(row.polled);
    }
}

// Checks one id against all the lookups at once: its three possible names, its type, and its place
// in or absence from the four polling lists.
void TestAdsControllerCatalogue::everyVariable()
{
    QFETCH(int, id);
    QFETCH(QString, channelSymbol);
    QFETCH(QString, systemSymbol);
    QFETCH(QString, backupSymbol);
    QFETCH(int, type);
    QFETCH(QString, polled);
    const auto var = AdsController::Variable(id);

    // All three name functions are called for every id, whichever kind it is, so that a variable
    // answering to two families is caught. A null QString compares equal to an empty one, so
    // either passes where the column is blank.
    QCOMPARE(AdsController::channelVariableName(var, 3), channelSymbol);
    QCOMPARE(AdsController::systemVariableName(var), systemSymbol);
    // Channel 3 and element 17 differ on purpose from each other: swapping the two arguments would
    // produce Ch[17] and [3] and fail the comparison.
    QCOMPARE(AdsController::backupVariableName(var, 3, 17), backupSymbol);
    QCOMPARE(int(AdsController::variableType(var)), type);

    // Where the polling cycle reads it: position n of the phase-0 or phase-3 list, member of
    // the phase-4 or phase-5 list, or none of the lists.
    const int inSystem = AdsController::systemVariables().indexOf(var);
    // indexOf() gives the first position, or -1 when the id is absent. A second copy of an id
    // later in the list would go unnoticed here; the size checks in
    // pollingListsHoldOnlyCataloguedIds() catch it.
    const int inChannel = AdsController::channelVariables().indexOf(var);
    // For the phase-4 and phase-5 lists only membership is compared here, since the table gives no
    // position for them. Their exact content and order are checked in
    // pollingListsHoldOnlyCataloguedIds().
    const bool inBackup = AdsController::backupVariables().contains(var);
    const bool inTc = AdsController::tcVariables().contains(var);
    // Matches only the phase-0 and phase-3 forms. "3 (29)" yields the captures "3" and "29", while
    // "2 (mode)", "4", "5" and "-" do not match at all. The anchors make the whole text count, not
    // just a part of it.
    const QRegularExpression listed(QStringLiteral("^([03]) \\((\\d+)\\)$"));
    const QRegularExpressionMatch match = listed.match(polled);
    // The table counts from 1 and indexOf() from 0, so "3 (29)" becomes 28. Without a match the
    // value is -1, the same as indexOf() returns for an absent id.
    const int position = match.hasMatch() ? match.captured(2).toInt() - 1 : -1;
    const bool phase0 = match.hasMatch() && match.captured(1) == QLatin1String("0");
    const bool phase3 = match.hasMatch() && match.captured(1) == QLatin1String("3");
    // Each list is compared even when the row names the other one. For "3 (5)" the id must sit at
    // index 4 of the channel list and also be absent, index -1, from the system list, so no
    // variable can be in both.
    QCOMPARE(inSystem, phase0 ? position : -1);
    QCOMPARE(inChannel, phase3 ? position : -1);
    QCOMPARE(inBackup, polled == QLatin1String("4"));
    QCOMPARE(inTc, polled == QLatin1String("5"));

    // Family C, D and T variables need the number: another channel gives another symbol.
    if (!channelSymbol.isEmpty())
        QVERIFY(AdsController::channelVariableName(var, 12) != channelSymbol);
}

// Ids that must not resolve to any symbol, chosen at the edges of the catalogue: both ends of the
// hole from 98 to 110, the first id past the last row, one far beyond it and one below zero.
void TestAdsControllerCatalogue::uncataloguedIds_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("type");
    // Id 94 also stands in Rows. It has no name but keeps the type Double, unlike the ids below,
    // which fall back to Int32.
    QTest::newRow("reserved 94") << 94 << int(AdsController::Double);
    QTest::newRow("gap 98") << 98 << int(AdsController::Int32);
    QTest::newRow("gap 110") << 110 << int(AdsController::Int32);
    QTest::newRow("176") << 176 << int(AdsController::Int32);
    QTest::newRow("1000") << 1000 << int(AdsController::Int32);
    // A negative id must take the same fallback as one that is too large, which matters if the
    // lookup is ever changed to index an array by id.
    QTest::newRow("negative") << -1 << int(AdsController::Int32);
}

// Asks all three name functions and the type function about an id without a symbol. The expected
// answer is an empty name and a defined type, so a caller can recognise such an id by its empty
// name.
void TestAdsControllerCatalogue::uncataloguedIds()
{
    QFETCH(int, id);
    QFETCH(int, type);
    const auto var = AdsController::Variable(id);
    // Channel 0 is used here, and the empty result must come from the id alone, not from the
    // number passed with it.
    QCOMPARE(AdsController::channelVariableName(var, 0), QString());
    QCOMPARE(AdsController::systemVariableName(var), QString());
    QCOMPARE(AdsController::backupVariableName(var, 0, 1), QString());
    QCOMPARE(int(AdsController::variableType(var)), type);
}

// Closes the gap that everyVariable() leaves. That test proves each row's id is at its stated
// position, and the rows fill positions 1 to 44 and 1 to 39 without a hole. With the sizes fixed
// to the same totals, there is no room for an extra or repeated entry.
void TestAdsControllerCatalogue::pollingListsHoldOnlyCataloguedIds()
{
    // The table above names every position; the lists must not hold more.
    QCOMPARE(AdsController::systemVariables().size(), 44);
    // Has to grow together with the table: a variable appended to the phase-3 list needs a row
    // with "3 (40)" and a size of 40 here.
    QCOMPARE(AdsController::channelVariables().size(), 39);
    // Compares whole vectors, so the order of the four arrays counts as well as their number. The
    // names used here are the enumerators for ids 170 to 173.
    QCOMPARE(AdsController::backupVariables(),
             QVector<AdsController::Variable>({AdsController::lr_arr_Heating_Points,
                                               AdsController::lr_arr_Set_Points,
                                               AdsController::lr_arr_Upper_Tollerance,
                                               AdsController::lr_arr_Lower_Tollerance}));
    QCOMPARE(AdsController::tcVariables(),
             QVector<AdsController::Variable>({AdsController::Display_Temp}));
}

// Lists, for each channel fault flag, the code it maps to and the text shown for that code. Flags
// and codes do not run in parallel: flag 34 has code 11 and flag 35 has code 2, so a code cannot
// be worked out from its flag by subtraction. The codes cover 1 to 25, each used once.
void TestAdsControllerCatalogue::channelFaultTable_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    const struct
    {
        // Id of the fault variable in the catalogue, so 33 is Fault_Thermocouple_Unplugged. Id 32,
        // Faulted, has no entry because it has no code of its own.
        int flag;
        int code;
        const char *text;
    } faults[] = {
        {33, 1, "Thermocouple Unplugged"},
        {34, 11, "Thermocouple erratic"},
        {35, 2, "Thermocouple Loose"},
        {36, 3, "Contactor Stuck On"},
        {37, 4, "Heating Pad Burnt"},
        {38, 5, "Temperature Tolerance->Upper Rate"},
        {39, 6, "Temperature Tolerance->Lower Rate"},
        {40, 7, "Temperature Tolerance->Upper Soak"},
        {41, 8, "Temperature Tolerance->Lower Soak"},
        {42, 9, "Sudden Temperature Drop"},
        {43, 19, "Shunt Tripped"},
        {44, 10, "No Current Output"},
        {45, 12, "Dual TC Discrepancy"},
        {46, 13, "Contactor Nearing Usage Life"},
        {47, 15, "Contactor OVER-USED"},
        {48, 16, "Strange Power Usage"},
        {49, 14, "Over Max Temperature"},
        {50, 17, "Failed Startup"},
        {51, 18, "Monitor TC open"},
        {52, 20, "Startup Not Complete"},
        {53, 21, "Master out of Range"},
        {54, 22, "No Recipe"},
        {55, 23, "No Manual Vals"},
        {56, 24, "Master Cannot Be Slaved"},
        {57, 25, "A TC is Open"},
    };
    // Rows are named after the flag, which is unique in the table, so each failure can be traced
    // to one fault variable.
    for (const auto &fault : faults)
        QTest::addRow("flag %d", fault.flag) << fault.flag << fault.code
                                             << QString::fromLatin1(fault.text);
}

// Follows one fault through both steps, from flag to code and from code to text, so a mistake in
// either table fails on the row of the fault concerned.
void TestAdsControllerCatalogue::channelFaultTable()
{
    QFETCH(int, flag);
    QFETCH(int, code);
    QFETCH(QString, text);
    // The default of -1 is not a valid code, so a flag missing from the map fails the comparison
    // instead of passing as some other value.
    QCOMPARE(AdsController::channelFaultCodes().value(flag, -1), code);
    // Passing a single code must give a list of exactly one text; an unknown code would give an
    // empty list and fail.
    QCOMPARE(AdsController::faultStrings({code}), QStringList{text});
    // 25 flags, 33 to 57, nothing else.
    QCOMPARE(AdsController::channelFaultCodes().size(), 25);
    // Together with the size of 25, the first and last key prove that the map holds every flag
    // from 33 to 57: there are only 25 whole numbers in that range, so none can be missing or
    // replaced by another.
    QCOMPARE(AdsController::channelFaultCodes().firstKey(), 33);
    QCOMPARE(AdsController::channelFaultCodes().lastKey(), 57);
}

// Lists the bit and the text for each system fault flag. The 16 rows cover ids 112 to 127 and use
// each of the bits 0 to 15 once.
void TestAdsControllerCatalogue::systemFaultTable_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("text");
    // QtTest stores a string literal streamed into a row as a QString, so it fits the text column
    // without a conversion.
    QTest::newRow("USB") << 112 << 0x0001 << "USB Storage Fault";
    QTest::newRow("EK1100") << 113 << 0x0002 << "Comm loss with EK1100";
    // Modules follow a pattern, so their rows are computed. Module 1 is flag 114 with mask 1 << 2,
    // or 0x0004, and module 12 is flag 125 with mask 1 << 13, or 0x2000. That leaves bits 0 and 1
    // to the two rows above and bits 14 and 15 to the two below.
    for (int k = 1; k <= 12; ++k) {
        QTest::addRow("module %d", k) << 113 + k << (1 << (k + 1))
                                      << QStringLiteral("Comm loss module %1").arg(k);
    }
    // The last two flags break the rising order: 126 has the higher bit and 127 the lower one.
    // Continuing the module formula, or sorting the bits by id, would swap the two messages.
    QTest::newRow("HMI takes bit 15") << 126 << 0x8000 << "HMI Stopped!";
    QTest::newRow("furnace takes bit 14") << 127 << 0x4000 << "Furnace Over Temp";
}

// Checks both directions for one system fault: the flag must give this mask, and the mask alone
// must give exactly this one text.
void TestAdsControllerCatalogue::systemFaultTable()
{
    QFETCH(int, flag);
    QFETCH(int, mask);
    QFETCH(QString, text);
    // A flag missing from the map yields -1, which matches none of the single-bit masks in the
    // rows.
    QCOMPARE(AdsController::systemFaultBits().value(flag, -1), mask);
    QCOMPARE(AdsController::systemFaultStrings(mask), QStringList{text});
    // The 16 rows already name 16 different flags, so this size rules out any further key. In
    // particular bSysFaulted, id 111, must not take up a bit.
    QCOMPARE(AdsController::systemFaultBits().size(), 16);
}

// Covers lists of several codes, which channelFaultTable() does not, as it passes one code at a
// time.
void TestAdsControllerCatalogue::faultStrings_data()
{
    QTest::addColumn<QVector<int>>("codes");
    QTest::addColumn<QStringList>("texts");
    // The result follows the input and is neither sorted nor reduced: 25, 1, 99, 1 gives the text
    // for 25, then the text for 1 twice, and nothing for 99. The result can therefore be shorter
    // than the input, and its indexes need not line up with it.
    QTest::newRow("input order, duplicates kept, unknown skipped")
        << QVector<int>{25, 1, 99, 1}
        << QStringList{"A TC is Open", "Thermocouple Unplugged", "Thermocouple Unplugged"};
    QTest::newRow("empty") << QVector<int>{} << QStringList{};
    // Valid codes run from 1 to 25, so 0 and 26 are the nearest values outside on either side. The
    // valid 25 comes last to show that skipping a code does not end the conversion.
    QTest::newRow("bounds 0 and 26 skipped")
        << QVector<int>{0, 26, -1, 25} << QStringList{"A TC is Open"};
}

void TestAdsControllerCatalogue::faultStrings()
{
    QFETCH(QVector<int>, codes);
    QFETCH(QStringList, texts);
    QCOMPARE(AdsController::faultStrings(codes), texts);
}

// Covers masks with no bit, several bits and bits outside the used range; the single-bit cases are
// in systemFaultTable_data().
void TestAdsControllerCatalogue::systemFaultStrings_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QStringList>("texts");
    // 0xC001 sets bits 0, 14 and 15. Texts come out in rising bit order, not in order of flag id,
    // so the furnace text at bit 14 precedes the HMI text at bit 15.
    QTest::newRow("bit 0 first, bit 15 last")
        << 0xC001 << QStringList{"USB Storage Fault", "Furnace Over Temp", "HMI Stopped!"};
    // Only the low 16 bits carry faults. Bit 16 is the first one above them and must add no text,
    // not even an empty entry.
    QTest::newRow("bit 16 ignored") << 0x10000 << QStringList{};
    QTest::newRow("none") << 0 << QStringList{};
    // 0x2004 is 0x0004 for module 1 plus 0x2000 for module 12, the two ends of the module range.
    QTest::newRow("modules 1 and 12")
        << 0x2004 << QStringList{"Comm loss module 1", "Comm loss module 12"};
    // As an int, -1 has every bit set, the sign bit included. The expected list comes from the
    // function itself, so this row only shows that the bits above 15 change nothing; the texts are
    // checked by the other rows and by systemFaultTable().
    QTest::newRow("all bits of an int") << -1 << AdsController::systemFaultStrings(0xFFFF);
}

// Compares the whole list, so the order and the number of texts count as well as their wording.
void TestAdsControllerCatalogue::systemFaultStrings()
{
    QFETCH(int, mask);
    QFETCH(QStringList, texts);
    QCOMPARE(AdsController::systemFaultStrings(mask), texts);
}

// Generates a main() with a QCoreApplication and no GUI, so the test runs without a display. The
// moc output is included after it because the Q_OBJECT class is defined in this source and not in
// a header.
QTEST_GUILESS_MAIN(TestAdsControllerCatalogue)
#include "tst_adscontrollercatalogue.moc"
