#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <atomic>

#include "storage/channelmode.h"
#include "storage/cycleparams.h"
#include "storage/recipe.h"

class AdsConnection;
class QTimer;

// The controller model. Lives in the controller thread, owns the connection, caches the last
// value of every polled controller variable and signals every change. The GUI thread reads the
// caches through the getters (under the one recursive mutex) and reaches the controller only
// through queued invocations of the slots; no ADS request is ever made from the GUI thread.
class AdsController : public QObject
{
    Q_OBJECT
public:
    // Every controller variable by its id; named after the controller's own symbol suffixes.
    enum Variable : int {
        Mode_Percentage_Timer = 0,
        Mode_Manual = 1,
        Mode_Automatic = 2,
        Mode_Output_Test = 3,
        Mode_Percentage_Timer_Req = 4,
        Mode_Manual_Req = 5,
        Mode_Automatic_Req = 6,
        Mode_Test_Req = 7,
        Start = 8,
        Restart = 9,
        Pause = 10,
        Paused = 11,
        Unpause = 12,
        Stop = 13,
        Running = 14,
        Skip_Next = 15,
        Skip_Prev = 16,
        PROMOTE_TO_MASTER = 17,
        Manual_Step_Rate = 18,
        Manual_Step_Rate_End_Temperature = 19,
        Percentage_Timer_Percent = 20,
        Desired_Temperature = 21,
        Accepted_Temperature = 22,
        Actual_Temperature = 23,
        Actual_Upper_Toll = 24,
        Actual_Lower_Toll = 25,
        Display_Temp = 26,
        Redundant_Temperature = 27,
        Actual_Current = 28,
        CT_Load_Resistor = 29,
        Output = 30,
        lr_Maximum_allowable_Temperature = 31,
        Faulted = 32,
        Fault_Thermocouple_Unplugged = 33,
        Fault_Thermocouple_Erratic = 34,
        Fault_Thermocouple_Loose = 35,
        Fault_Contactor_Stuck_On = 36,
        Fault_Heating_Pad_Burnt = 37,
        Fault_Temperature_Tolerance_Upper_Ramp = 38,
        Fault_Temperature_Tolerance_Lower_Ramp = 39,
        Fault_Temperature_Tolerance_Upper_Hold = 40,
        Fault_Temperature_Tolerance_Lower_Hold = 41,
        Fault_Sudden_Temp_Drop = 42,
        Fault_Shunt_Tripped = 43,
        Fault_No_Current_Output = 44,
        Fault_Redundant_TC_Discrepancy = 45,
        Fault_Contactor_Usage_warning = 46,
        Fault_CONTACTOR_OVER_USED = 47,
        Fault_Sudden_Power_Change = 48,
        Fault_Temperature_Over_Maximum = 49,
        Fault_Failed_Startup_Check = 50,
        Fault_Monitor_TC_Open = 51,
        Fault_Startup_test_not_complete = 52,
        Fault_Master_out_of_range = 53,
        Fault_No_Recipe_present = 54,
        Fault_No_Manual_values = 55,
        Fault_Already_Has_Slaves = 56,
        Fault_One_of_TCs_Open = 57,
        CT_Upper_Ratio = 58,
        CT_Lower_Ratio = 59,
        Temperature_Tolerance_Upper_Ramp = 60,
        Temperature_Tolerance_Lower_Ramp = 61,
        Temperature_Tolerance_Upper_Hold = 62,
        Temperature_Tolerance_Lower_Hold = 63,
        Power_Output_Scaling = 64,
        PID_output = 65,
        IsSlave = 66,
        SlaveToChannel = 67,
        IsSlaveChannelRunning = 68,
        Recipe_Current_Step = 69,
        channel_type_output = 70,
        ui_monitoring_channel = 71,
        b_Start_up_test_running = 72,
        ui_machine_number = 73,
        b_Set_as_slave = 74,
        b_Start_Test_Req = 75,
        b_Startup_test_Passed = 76,
        lr_Contactor_count = 77,
        Manual_percent_curvature = 78,
        ui_minutes_left_in_step = 79,
        Calib_deviation = 80,
        pb_Run_Calib = 81,
        pb_Clear_Calib = 82,
        Num_Channels = 83,
        Num_Thermocouples = 84,
        i_Lock_Code = 85,
        b_System_is_SAFE_CONTROLLER = 86,
        Sys_Use_Fahrenheit = 87,
        stDevIdent_strHardwareSerialNo = 88,
        lr_Serial_No = 89,
        PLC_Code_Version = 90,
        Kp = 91,
        Tn = 92,
        Tv = 93,
        Reserved_94 = 94,
        lr_TC_Discrepancy_Allow = 95,
        b_Test_Outputs = 96,
        lr_arr_Calibration_Offset_Ch = 97,
        bSysFaulted = 111,
        bSys_USB_Storage_Fault = 112,
        bSys_Comm_Loss_EK110 = 113,
        bSys_Comm_Loss_Mod1 = 114,
        bSys_Comm_Loss_Mod2 = 115,
        bSys_Comm_Loss_Mod3 = 116,
        bSys_Comm_Loss_Mod4 = 117,
        bSys_Comm_Loss_Mod5 = 118,
        bSys_Comm_Loss_Mod6 = 119,
        bSys_Comm_Loss_Mod7 = 120,
        bSys_Comm_Loss_Mod8 = 121,
        bSys_Comm_Loss_Mod9 = 122,
        bSys_Comm_Loss_Mod10 = 123,
        bSys_Comm_Loss_Mod11 = 124,
        bSys_Comm_Loss_Mod12 = 125,
        bSys_HMI_disconnect = 126,
        b_Torrak_Over_Temp_Fault = 127,
        HMI_Fault_Ack_pb = 128,
        Channel_Name = 129,
        Actual_Temperature_Input_Status = 130,
        st_Torrak_Controls_ui_OverTemp_Max_Dur = 131,
        st_Torrak_Controls_lr_OverTemp_Max_Value = 132,
        b_Startup_Test_Machine_1 = 133,
        b_Startup_Test_Machine_2 = 134,
        ui_seconds_to_close_TC_temp_Change = 135,
        ui_seconds_for_TC_temp_Change = 136,
        b_Enable_startup_tests = 137,
        lr_TC_temp_change_startup_test = 138,
        TC_Assigned_to_channel_0 = 139,
        TC_Assigned_to_channel_1 = 140,
        TC_Assigned_to_channel_2 = 141,
        TC_Assigned_to_channel_3 = 142,
        TC_Assigned_to_channel_4 = 143,
        TC_Assigned_to_channel_5 = 144,
        TC_Assigned_to_channel_6 = 145,
        TC_Assigned_to_channel_7 = 146,
        TC_Assigned_to_channel_8 = 147,
        TC_Assigned_to_channel_9 = 148,
        TC_Assigned_to_channel_10 = 149,
        TC_Assigned_to_channel_11 = 150,
        TC_Assigned_to_channel_12 = 151,
        TC_Assigned_to_channel_13 = 152,
        TC_Assigned_to_channel_14 = 153,
        TC_Assigned_to_channel_15 = 154,
        TC_Assigned_to_channel_16 = 155,
        TC_Assigned_to_channel_17 = 156,
        TC_Assigned_to_channel_18 = 157,
        TC_Assigned_to_channel_19 = 158,
        TC_Assigned_to_channel_20 = 159,
        TC_Assigned_to_channel_21 = 160,
        TC_Assigned_to_channel_22 = 161,
        TC_Assigned_to_channel_23 = 162,
        is_Ramp_control = 163,
        ui_cool_spread_amount = 164,
        b_Factory_reset = 165,
        b_long_test_Outputs = 166,
        s_System_Time = 167,
        idx_Data_Point = 168,
        ui_roll_over_count = 169,
        lr_arr_Heating_Points = 170,
        lr_arr_Set_Points = 171,
        lr_arr_Upper_Tollerance = 172,
        lr_arr_Lower_Tollerance = 173,
        ui_num_point_between_Log_writes = 174,
        ui_num_logged_points = 175,
    };
    Q_ENUM(Variable)

    // Wire type of a variable.
    enum Type : int {
        Bool = 0,   // 1 byte
        UInt16 = 1, // 2 bytes, unsigned
        Int32 = 2,  // 4 bytes
        Double = 3, // 8-byte LREAL
        String = 4, // zero-terminated UTF-8, read through a 1024-byte buffer
    };
    Q_ENUM(Type)

    AdsController(int channels, int tcCount, QObject *parent = nullptr);
    ~AdsController() override;

    // ---- catalogue (static, no connection needed) ----
    static QString channelVariableName(Variable var, int channel);
    static QString systemVariableName(Variable var);
    static QString backupVariableName(Variable var, int channel, int index);
    static Type variableType(Variable var);
    static QStringList faultStrings(const QVector<int> &codes);
    static QStringList systemFaultStrings(int mask);
    static const QVector<Variable> &systemVariables();  // phase 0
    static const QVector<Variable> &channelVariables(); // phase 3
    static const QVector<Variable> &backupVariables();  // phase 4
    static const QVector<Variable> &tcVariables();      // phase 5
    static const QMap<int, int> &channelFaultCodes();   // fault flag id -> fault code
    static const QMap<int, int> &systemFaultBits();     // system flag id -> mask value

    // ---- getters (GUI thread; each under the mutex) ----
    QVariant channelValue(int channel, Variable var) const;
    QString channelName(int channel) const;
    bool isOutputTest(int channel) const;
    int tcCount() const;
    int numChannels() const;
    double actualCurrent(int channel) const;
    double actualTemperature(int channel) const;
    double actualLowerTolerance(int channel) const;
    double actualUpperTolerance(int channel) const;
    ChannelMode channelMode(int channel) const;
    QString plcCodeVersion() const;
    double contactorCount(int channel) const;
    void ctRatios(int channel, int &upper, int &lower) const;
    void fillCycleParams(CycleParams &params) const;
    double desiredTemperature(int channel) const;
    // The two furnace over-temperature limits, read from the controller for the caller, who
    // waits. 0, with *ok false, when the read failed (no link, no Torrak machine, no answer).
    int overTempMaxDuration(bool *ok = nullptr);
    double overTempMaxValue(bool *ok = nullptr);
    bool isFahrenheit() const;
    void manualStep(int channel, double &rate, double &endTemperature) const;
    QList<int> nonSlaveChannels() const;
    int powerOutputScaling(int channel) const;
    bool isPaused(int channel) const;
    int percentageTimerPercent(int channel) const;
    int currentStep(int channel) const;
    bool channelType(int channel, int &monitoringChannel) const;
    bool isRunning(int channel) const;
    double serialNumber() const;
    QString hardwareSerialNumber() const;
    bool isSlave(int channel, int &master) const;
    // The channel's fault codes as last read. The controller signals a fault list only when
    // it changes, so a screen built while a fault stands takes the list from here.
    QVector<int> channelFaults(int channel) const;
    QList<int> slaveChannels(int master) const;
    int lowerHoldTolerance(int channel) const;
    int lowerRampTolerance(int channel) const;
    int upperHoldTolerance(int channel) const;
    int upperRampTolerance(int channel) const;
    bool isDataReady() const;
    QStringList failedVariables() const;
    QString netIdString() const;
    Recipe lastReadRecipe() const;

    // ---- setters (GUI thread) ----
    void setNetId(const QString &address);
    void refresh();
    void clearFailedVariables();
    void setSystemValue(Variable var, double value);
    void requestBackup(int channel, int firstIndex, int endIndex, int ringSize);
    void abortUpload();

    // ---- GUI-side write functions: each queues onWriteVariable and returns at once ----
    void setChannelVariable(int channel, Variable var, const QVariant &value);
    void setSystemVariable(Variable var, const QVariant &value);
    void clearCalibration(int channel);
    void runCalibration(int channel);
    void writeCalibrationDeviation(int channel, int index, double value);
    void writeCalibrationOffset(int channel, double offset);
    void setShuntOn(int index, const QVariant &value);
    bool readCalibrationOffsets();
    void uploadFile(int channel, const QString &filename);

    // ---- controller thread, used by the polling cycle ----
    void setChannelsNumber(int count);
    void reportTcAssignment(int thermocouple, int channel);
    bool readVariable(const QString &symbol, Type type, QVariant &value);
    bool readSystemVariable(Variable var, QVariant &value);
    // False when the name, curve or step count cannot be read. A step read that fails counts
    // as false (a flag) or 0 (a value), so the recipe ends at an entry the controller cannot
    // serve; *allStepsRead then says false and the symbol is among the failed variables.
    bool readRecipeFromPlc(int channel, Recipe &recipe, bool *allStepsRead = nullptr);

public slots:
    void initialize();
    void openConnection();
    void closeConnection();
    void readRecipe(int channel);
    void writeRecipe(int channel, Recipe recipe);
    void writeRecipeStep(int channel, Recipe recipe, int step_num);
    void writeRecipeCurve_percent(int channel, double val);
    void scanFilenames(int channel);
    void uploadFilePrivate(int channel, QString filename);
    void uploadFileFromChPrivate(int channel, QString filename, quint16 *slaveCount,
                                 QVector<int> *slaves, bool master);
    void readCalibrationOffsetsPrivate();
    bool onWriteVariable(QString name, AdsController::Type type, QVariant value);
    void onReadNext();
    void conn_check();

signals:
    void dataReady();
    void event_starting_backup_read(int channel, int num_points);
    void event_num_points_read(int channel, int num_points_read);
    void event_done_reading_backup(int channel);
    void channelVariableChanged(int channel, AdsController::Variable var, QVariant value);
    void channelBackupDataRead(int channel, QVector<double> temp, QVector<double> setpoint,
                               QVector<double> Tol_upper, QVector<double> Tol_lower);
    void channelTCVariableChanged(int channel, AdsController::Variable var, QVariant value);
    void systemVariableChanged(AdsController::Variable var, QVariant value);
    void channelsNumberChanged(int count);
    void TCcountChanged(int count);
    void TCassingChanged(int TCnum, int assignedtoCH);
    void fahrenheitChanged(bool fahrenheit);
    void SafeSystemSelected(bool isSafe);
    void Discrepancy_Allowance_Change(double allowable_amount);
    void event_lock_code_changed(QString LockCode);
    void event_startup_hold_contactor_close(int time_s);
    void event_startup_enable(bool enabled);
    void event_startup_temp_Change_for_pass(double temp_d);
    void event_startup_time_after_contactor_for_temp_change(int time_s);
    void event_ramp_control(bool isRampControll);
    void event_cool_control_spread(int spread);
    void event_Systime_changed(QString SysTime);
    void event_Log_Points_write_changed(int num_points);
    void channelModeChanged(int channel, ChannelMode mode);
    void channelFaultsChanged(int channel, QVector<int> faults);
    void systemFaultsChanged(int faults);
    void recipeChanged(int channel, Recipe recipe);
    void readRecipeFinished(int channel, Recipe recipe);
    void writeRecipeFinished(int channel);
    void scanFilenamesFinished(int channel, QStringList filenames);
    void uploadFileFinished(int channel, ChannelMode mode, QDateTime start_time, int interval,
                            QString recipe_name, int manual_rate, int manual_hold,
                            int percentage, QList<double> temperature,
                            QList<double> set_point, double Kp, double Tn, double Tv,
                            QVector<int> slaves, bool last_slave);
    void uploadFileFailed(bool failed);
    void uploadFileProgress(int lines_parsed, int point_uploaded, int channel_number);
    void readCalibrationOffsetsFinished(QList<double> offsets);
    void connected();
    void disconnected();
    // Failures of the recipe transfers, which the finished signals alone cannot tell.
    void readRecipeFailed(int channel);
    void writeRecipeFailed(int channel);

private:
    // ---- life cycle and polling (adscontroller.cpp, adscontrollerpolling.cpp) ----
    void resetCaches();
    void failurePath();
    bool readSystemVariables();
    bool readModesAndFaults();
    bool readChannelMode(int channel, QVariant &mode, bool &changed);
    bool readChannelFaults(int channel, bool &changed);
    bool readSystemFaults(QVariant &faults, bool &changed);
    bool readChannelVariables();
    bool readTcVariables();

    // ---- transfers (adscontrollertransfers.cpp, adscontrollerrecall.cpp) ----
    bool readBackupPoints();
    bool waitForRecallChunk();

    mutable QRecursiveMutex m_mutex;
    QTimer *m_readTimer = nullptr;
    AdsConnection *m_connection = nullptr;
    QList<QMap<int, QVariant>> m_channelValues;
    QMap<int, QVariant> m_systemValues;
    QList<QVariant> m_channelModes;
    QVariant m_systemFaults;
    int m_phase = 0;
    int m_index = 0;
    int m_subIndex = 0;
    int m_cycle = 0;
    int m_tcCount = 0;
    int m_channelCount = 6;
    bool m_dataReady = false;
    std::atomic<bool> m_abortUpload{false};
    int m_linesParsed = 0;
    int m_pointsUploaded = 0;
    QString m_address;
    bool m_recorderOnly = false;
    bool m_machineMode = false;
    QVector<QVector<int>> m_previousFaults;
    QVector<QVector<int>> m_currentFaults;
    Recipe m_lastReadRecipe;
    int m_recallChannel = 0;
    QVector<double> m_backupTemperature;
    QVector<double> m_backupSetPoint;
    QVector<double> m_backupUpper;
    QVector<double> m_backupLower;
    QVector<int> m_backupFirst;
    QVector<int> m_backupEnd;
    int m_ringSize = 0;
    QVector<bool> m_backupPending;
    QTimer *m_watchdogTimer = nullptr;
    bool m_alive = false;

    // ---- polling cycle state ----
    // Where the polling cycle stands, copied out under the mutex before a request.
    struct PollPosition
    {
        int index = 0;
        int subIndex = 0;
        int cycle = 0;
        int channelCount = 0;
        bool dataReady = false;
        quint64 generation = 0;
    };
    PollPosition pollPosition() const;
    bool positionStillValid(const PollPosition &position) const;
    void linkFailed();
    void queueNextStep();
    void readOnTimer();
    bool readRecipes();
    // Acts on a system value just read; true when it reset the caches (a changed count).
    bool actOnSystemVariable(Variable var, const QVariant &value);
    bool readFaultFlags(int channel, QVector<int> &codes);
    QVariant readOverTemperatureLimit(Variable var);

    // Counts every reset, so that a step whose request overlapped a reset from the GUI
    // thread drops its result instead of storing it at the reset position.
    quint64 m_resetGeneration = 0;
    // At most one polling step is ever queued; a reopen or refresh joins the queued one.
    bool m_stepQueued = false;
    // Paces reopening after a failure (the main window reopens at once on disconnected).
    QTimer *m_reopenTimer = nullptr;
    qint64 m_lastFailureMs = -1;
    // The NetId text of the last open, for the GUI thread (the connection's own address
    // belongs to the controller thread).
    QString m_netIdText;

    // ---- transfers and recall ----
    // How the chunk transfer of a recall ended.
    enum class RecallEnd { EndOfFile, Faulted, Stopped };
    void queueWrite(const QString &name, Type type, const QVariant &value);
    bool writeStepEntry(int channel, int index, const RecipeStep &step);
    bool writeRecipeToPlc(int channel, Recipe &recipe);
    bool readBackupChannel(int channel, int first, int end, int ringSize, quint32 serial);
    void dropBackupRequest(int channel, quint32 serial);
    bool recallWrite(const QString &symbol, Type type, const QVariant &value);
    void failRecall(bool failed);
    RecallEnd recallChunks(bool withSetPoint, QList<double> &temperatures,
                           QList<double> &setPoints, bool &allGood);
    // Counts the requests per channel, so that finishing one read does not clear a newer
    // request made meanwhile from the GUI thread.
    QVector<quint32> m_backupRequestSerial = QVector<quint32>(30, 0);
    bool m_recallWaitTimedOut = false;
};

Q_DECLARE_METATYPE(AdsController::Variable)
Q_DECLARE_METATYPE(AdsController::Type)
