/*
 * Tests ChannelSettingsDialog against a live controller and a simulator with eight channels. A
 * test puts the simulator in a state with setSim(), waits until the controller's cache has it,
 * then builds the dialog with construct() or reuses one with refill(), works its controls and
 * compares the simulator's write log with an exact list. The setting writes are refused but still
 * logged, so the channels keep their set-up from test to test. States that a test does change,
 * such as a running channel, are mostly put back by scope guards. The order clear log, act,
 * settle, read log is what makes the lists exact.
 */
#include <QApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "app/helpers/helpers.h"
#include "config/autostepeditor.h"
#include "config/channelsettingsdialog.h"
#include "config/channelsettingsinput.h"
#include "storage/recipe.h"
#include "storage/settingsstore.h"
#include "storage/user.h"
#include "tests/config/settingscontrols.h"
#include "tests/config/wirebytes.h"
#include "tests/support/livecontroller.h"
#include "tests/support/recipesteps.h"
#include "tests/support/screentest.h"

namespace {

// Given to the simulator and to the controller alike, and used as the loop bound. The channel
// constants below use up the numbers 0 to 7.
constexpr int Channels = 8;
// The four kinds of channel, set up once: output or monitoring channel, slave or not.
constexpr int OutputSlave = 0;   // a slave of OutputMaster
// The numbers 0 to 3 carry meaning: the visibility test flips both properties of a channel with an
// XOR, and its data function uses them as an index into the names.
constexpr int OutputMaster = 1;  // the master of channels 0 and 2
constexpr int MonitorSlave = 2;  // a monitoring channel, slave of OutputMaster
constexpr int MonitorSingle = 3; // a monitoring channel
// Output channels, not slaves, for the other tests.
constexpr int WriteChannel = 4;
// Starts as a normal channel; slaveTransitions() makes it a slave for a while and puts it back.
constexpr int SlaveChannel = 5;
// Its recipe is changed by several tests, so a test that needs a certain recipe sends it first.
constexpr int RecipeChannel = 6;
// Index 7, shown to the user as "Channel 08".
constexpr int CommandChannel = 7;

// The order matters: the data rows carry a login as its number, and the same number picks the name
// in the row's title.
enum class Login { Operator, Supervisor, Service, Super };

// The levels differ by what is filled in. An operator is a default User, a supervisor has just a
// name, a service login adds the service flag and a super login has both flags.
User makeLogin(Login kind)
{
    User user;
    if (kind == Login::Supervisor)
        user.name = QStringLiteral("Boss");
    if (kind == Login::Service) {
        user.name = QStringLiteral("Tech");
        user.is_service_ = true;
    }
    if (kind == Login::Super) {
        user.name = QStringLiteral("NVi");
        // The super login also carries the service flag, so it passes a check for either.
        user.is_service_ = true;
        user.is_super_user_ = true;
    }
    return user;
}

// Every setting the dialog writes. The simulator refuses writes to them, so that every test
// finds the channels as they were set up; its request log still shows each write with its
// value, and that is what the tests read.
const QStringList SettingSymbols = {
    QStringLiteral("Mode_Automatic_Req"), QStringLiteral("Mode_Manual_Req"),
    QStringLiteral("Mode_Percentage_Timer_Req"), QStringLiteral("Manual_percent_curvature"),
    QStringLiteral("Manual_Step.Rate"), QStringLiteral("Manual_Step.Rate_End_Temperature"),
    QStringLiteral("Percentage_Timer_Percent"), QStringLiteral("SlaveToChannel"),
    QStringLiteral("b_Set_as_slave"), QStringLiteral("IsSlave"),
    QStringLiteral("CT_Upper_Ratio"), QStringLiteral("CT_Lower_Ratio"),
    QStringLiteral("CT_Load_Resistor"), QStringLiteral("Temperature_Tolerance_Upper_Ramp"),
    QStringLiteral("Temperature_Tolerance_Lower_Ramp"),
    QStringLiteral("Temperature_Tolerance_Upper_Hold"),
    QStringLiteral("Temperature_Tolerance_Lower_Hold"), QStringLiteral("Channel_Name"),
    QStringLiteral("channel_type_output"), QStringLiteral("ui_monitoring_channel"),
    QStringLiteral("lr_Maximum_allowable_Temperature"), QStringLiteral("lr_Contactor_count"),
    QStringLiteral("ui_machine_number")};

// Channel 5 with "IsSlave" gives "GVL_Heating.Ch[5].IsSlave". With an empty suffix the result ends
// in the dot, which channelWrites() uses as a prefix to search and cut by.
QString channelSymbol(int channel, const QString &suffix)
{
    return QStringLiteral("GVL_Heating.Ch[%1].%2").arg(channel).arg(suffix);
}

// One write as channelWrites() lists it.
QString entry(const QString &suffix, const QByteArray &bytes)
{
    // Must match channelWrites() character for character: suffix, one space, then the bytes in the
    // lower-case hex that toHex() makes.
    return suffix + QLatin1Char(' ') + QString::fromLatin1(bytes.toHex());
}

// The name a channel has from the start, counted from one: channel 4 is "Channel 5". A
// confirmation sends the name even when it was not edited, so this entry is in most of the
// expected lists.
QString nameEntry(int channel)
{
    return entry(QStringLiteral("Channel_Name"),
                 stringBytes(QStringLiteral("Channel %1").arg(channel + 1)));
}

// Three steps and a curve, so the dialog lists rows 0 to 2 for the steps and row 3 for the curve.
// Tests use these row numbers directly.
Recipe simRecipe()
{
    return makeRecipe(QStringLiteral("Sim recipe"), 12.5,
                      {rateStep(100, 600), soakStep(0, 2, 30), rateStep(-150, 200)});
}

// A part of the dialog by the name the tests give it and the object name the dialog gives.
const QList<QPair<QString, QString>> Parts = {
    {QStringLiteral("commands"), QStringLiteral("startButton")},
    {QStringLiteral("runMode"), QStringLiteral("runModeGroup")},
    {QStringLiteral("recipe"), QStringLiteral("recipeGroup")},
    {QStringLiteral("slave"), QStringLiteral("slaveGroup")},
    {QStringLiteral("tolerances"), QStringLiteral("toleranceGroup")},
    {QStringLiteral("ct"), QStringLiteral("ctRatioGroup")},
    {QStringLiteral("maxTemp"), QStringLiteral("maxTemperatureRow")},
    {QStringLiteral("outputTest"), QStringLiteral("outputTestGroup")},
    {QStringLiteral("outputChannel"), QStringLiteral("outputChannelGroup")},
    {QStringLiteral("safeSystem"), QStringLiteral("safeSystemGroup")},
    {QStringLiteral("note"), QStringLiteral("slaveNote")},
};

// Works for whole-number and decimal spin boxes, which share no base class with value() and
// setValue().
template <typename Box>
void nudge(Box *box)
{
    // At the maximum the step goes down, because setValue() would clamp a step up and leave the
    // value as it was. The control would then count as unchanged.
    box->setValue(box->value() < box->maximum() ? box->value() + 1 : box->value() - 1);
}

// Changes every editable control, shown or not.
void changeEveryControl(SettingsControls &form)
{
    // Pre-heat is picked because it differs from the mode the dialog opens with, so a mode request
    // has to follow.
    form.preHeat->setChecked(true);
    nudge(form.curve);
    nudge(form.rate);
    nudge(form.finalTemperature);
    nudge(form.percentage);
    // Turns a slave into a normal channel and the other way round; writtenBy() expects a different
    // variable for each direction.
    form.slave->setChecked(!form.slave->isChecked());
    // A channel that becomes a slave needs a master, or the dialog would stop with a message and
    // write nothing.
    if (form.slave->isChecked())
        form.master->setCurrentIndex(0);
    for (QSpinBox *box : {form.ctUpper, form.ctLower, form.rampUpper, form.rampLower,
                          form.soakUpper, form.soakLower, form.backup, form.maxTemperature,
                          form.resetCount, form.machine})
        nudge(box);
    // Apart from the loop because this box holds decimals and the list above is one of QSpinBox
    // pointers.
    nudge(form.scaling);
    form.name->setText(form.name->text() + QStringLiteral(" x"));
    // Flips the flag, so afterwards a monitoring channel has the box checked and an output channel
    // does not.
    form.outputChannel->setChecked(!form.outputChannel->isChecked());
}

// The variables that the shown parts write once every control changed.
QStringList writtenBy(const QStringList &parts, bool slave, bool output)
{
    // The name stands outside the parts since it goes with every confirmation. `slave` and
    // `output` describe the channel before changeEveryControl() flipped them. For example, output
    // = false means that "Output channel" is checked at the end and the backup thermocouple is
    // written.
    QStringList symbols{QStringLiteral("Channel_Name")};
    const auto add = [&](const char *part, const QStringList &written) {
        if (parts.contains(QString::fromLatin1(part)))
            symbols += written;
    };
    // One mode request but the values of both other modes: changed values are sent even while the
    // group for them is hidden by the chosen mode.
    add("runMode", {"Mode_Manual_Req", "Manual_percent_curvature", "Manual_Step.Rate",
                    "Manual_Step.Rate_End_Temperature", "Percentage_Timer_Percent"});
    // Releasing a slave clears IsSlave directly, while making one goes through the request
    // b_Set_as_slave. The master's number goes along in both cases.
    add("slave", {"SlaveToChannel", slave ? "IsSlave" : "b_Set_as_slave"});
    add("tolerances", {"Temperature_Tolerance_Upper_Ramp", "Temperature_Tolerance_Lower_Ramp",
                       "Temperature_Tolerance_Upper_Hold", "Temperature_Tolerance_Lower_Hold"});
    add("ct", {"CT_Upper_Ratio", "CT_Lower_Ratio", "CT_Load_Resistor"});
    add("maxTemp", {"lr_Maximum_allowable_Temperature"});
    add("outputChannel", {"channel_type_output", "ui_machine_number"});
    add("safeSystem", {"lr_Contactor_count"});
    // The backup thermocouple shows only while "Output channel" ends up checked.
    if (parts.contains(QStringLiteral("safeSystem")) && !output)
        symbols << QStringLiteral("ui_monitoring_channel");
    // Sorted because the caller sorts the logged names too. The order of the writes is checked in
    // writesEverythingChangedInOrder().
    symbols.sort();
    return symbols;
}

} // namespace

// The tests share one simulator, so a test that changes a channel for good can break the ones
// after it. New tests should put such changes back, or use a channel whose tests set their own
// state first.
class TestChannelSettingsDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void visibilityFollowsLoginAndChannel_data();
    void visibilityFollowsLoginAndChannel();
    void writesEverythingChangedInOrder();
    void writesOnlyWhatChanged_data();
    void writesOnlyWhatChanged();
    void nothingChangedWritesOnlyTheName_data();
    void nothingChangedWritesOnlyTheName();
    void slaveTransitions();
    void missingMasterWritesNothingAndStays_data();
    void missingMasterWritesNothingAndStays();
    void refillsForEveryChannel();
    void commands_data();
    void commands();
    void outputTest();
    void marksTheCurrentStep();
    void fileRecipeWaitsForTheController();
    void cancelledFileLeavesTheCallersRecipe();
    void editsSteps_data();
    void editsSteps();
    void refusesRecipesTheControllerCannotHold();
    void screenshotOfARunningMaster();

private:
    // Changes a variable in the simulator itself, past the controller. It works for settings whose
    // writes are refused too, which is how the guards below reset them.
    bool setSim(int channel, const QString &suffix, const QString &value);
    bool setSimRecipe(int channel, const Recipe &recipe);
    // To be called after setSim() wherever the dialog depends on the value: the dialog works from
    // the controller's cache, and that follows the simulator with a delay.
    bool waitForCache(int channel, AdsController::Variable var, const QVariant &value);
    // The dialog gets the address of m_panelRecipe, so it must not outlive the test object.
    std::unique_ptr<ChannelSettingsDialog> construct(int channel, const User &user,
                                                     const ChannelSettingsInput &values);
    // Shows another channel in an existing dialog. Many tests run both ways, to catch values left
    // over from the channel before.
    void refill(ChannelSettingsDialog &dialog, int channel, const User &user,
                const ChannelSettingsInput &values);
    // What the channel's panel would hand the dialog, from the controller's cache.
    ChannelSettingsInput panelValues(int channel) const;
    // The writes to the channel's variables since the log was cleared, as "suffix hex"; the
    // writes of one recipe transfer make one entry "Recipe".
    QStringList channelWrites(int channel);
    // The texts the dialog's step list should have: one row for each step and the curve as the
    // last row.
    QStringList recipeRows(const Recipe &recipe) const;
    bool waitForRows(SettingsControls &form, const Recipe &recipe);

    std::unique_ptr<LiveController> m_live;
    // Made new for each test, so files saved by one test are not found by the next.
    std::unique_ptr<WorkingFolder> m_folder;
    // Stands in for the recipe of the panel that opens the dialog. Tests check it to see whether
    // the dialog changed its caller's data.
    Recipe m_panelRecipe;
    // Read from the controller once at the start and used both for the dialog and for the expected
    // step texts, so the two agree on the unit.
    bool m_fahrenheit = true;
};

void TestChannelSettingsDialog::initTestCase()
{
    // The simulator starts at speed 0. outputTest() raises the speed for the one stretch that
    // needs the controller's time to pass, then sets it back.
    m_live = std::make_unique<LiveController>(
        QStringList{QStringLiteral("--channels"), QString::number(Channels),
                    QStringLiteral("--speed"), QStringLiteral("0")},
        Channels, Channels);
    QString why;
    QVERIFY2(m_live->start(&why), qPrintable(why));
    m_fahrenheit = m_live->controller()->isFahrenheit();
    // A slave takes both variables, the flag and the number of its master.
    for (int slave : {OutputSlave, MonitorSlave}) {
        QVERIFY(setSim(slave, QStringLiteral("IsSlave"), QStringLiteral("true")));
        QVERIFY(setSim(slave, QStringLiteral("SlaveToChannel"), QString::number(OutputMaster)));
    }
    for (int monitor : {MonitorSlave, MonitorSingle})
        QVERIFY(setSim(monitor, QStringLiteral("channel_type_output"), QStringLiteral("false")));
    // Covers the settings of all eight channels. Recipe variables and command buttons are not in
    // the list, so writes to those do reach the simulator and change it.
    for (int channel = 0; channel < Channels; ++channel) {
        for (const QString &symbol : SettingSymbols) {
            QVERIFY(m_live->sim().command(
                QStringLiteral("fail %1 write").arg(channelSymbol(channel, symbol))));
        }
    }
    // The first test may build a dialog at once, so the channel kinds have to be in the cache
    // before this function ends.
    QVERIFY(waitForCache(MonitorSingle, AdsController::channel_type_output, false));
    QVERIFY(waitForCache(MonitorSlave, AdsController::IsSlave, true));
    QVERIFY(waitForCache(OutputSlave, AdsController::IsSlave, true));
}

void TestChannelSettingsDialog::cleanupTestCase()
{
    m_live.reset();
}

void TestChannelSettingsDialog::init()
{
    // A new folder and an empty panel recipe first, then settling, and the log last: anything
    // still under way from the test before is logged before the log is emptied. The controller's
    // records are not cleared here, so tests that count signals take the count beforehand.
    m_folder = std::make_unique<WorkingFolder>();
    m_panelRecipe = Recipe();
    QVERIFY(m_live->settle());
    m_live->sim().clearLog();
}

// Runs after a failed test as well, so the folder doesn't stay in force for the next one.
void TestChannelSettingsDialog::cleanup()
{
    m_folder.reset();
}

bool TestChannelSettingsDialog::setSim(int channel, const QString &suffix, const QString &value)
{
    return m_live->sim().set(channelSymbol(channel, suffix), value);
}

// Writes a whole recipe into a channel, variable by variable. Steps beyond the new count keep
// their old contents; Num_Steps tells where the recipe ends.
bool TestChannelSettingsDialog::setSimRecipe(int channel, const Recipe &recipe)
{
    // QVariant turns each value into the simulator's text form: true becomes "true" and 12.5
    // becomes "12.5".
    const auto set = [this, channel](const QString &suffix, const QVariant &value) {
        return setSim(channel, QStringLiteral("Recipe.") + suffix, value.toString());
    };
    bool ok = set(QStringLiteral("Recipe_Name"), recipe.name())
              && set(QStringLiteral("percent_curvature"), recipe.curvePercent())
              && set(QStringLiteral("Num_Steps"), recipe.stepCount());
    for (int i = 0; i < recipe.stepCount(); ++i) {
        const RecipeStep &step = recipe.steps().at(i);
        const QString prefix = QStringLiteral("Steps[%1].").arg(i);
        // Both type flags are set for each step, so a step that was a soak before and is a rate
        // now doesn't keep the old flag. After a failure the && chain sends nothing more and the
        // function returns false.
        ok = ok && set(prefix + QStringLiteral("is_Rate"), step.type == RecipeStep::Rate)
             && set(prefix + QStringLiteral("is_Hold"), step.type == RecipeStep::Soak)
             && set(prefix + QStringLiteral("Rate"), step.rate)
             && set(prefix + QStringLiteral("Rate_End_Temperature"), step.endTemperature)
             && set(prefix + QStringLiteral("Hold_Time_Days"), step.holdDays)
             && set(prefix + QStringLiteral("Hold_Time_Hours"), step.holdHours)
             && set(prefix + QStringLiteral("Hold_Time_Minutes"), step.holdMinutes);
    }
    return ok;
}

// Returns false when the time runs out, so callers wrap it in QVERIFY. The guards ignore the
// result, as a failure there has no test left to report to.
bool TestChannelSettingsDialog::waitForCache(int channel, AdsController::Variable var,
                                             const QVariant &value)
{
    AdsController *controller = m_live->controller();
    return m_live->waitUntil(
        [=]() { return controller->channelValue(channel, var) == value; });
}

// Takes a snapshot at the moment of the call. After setSim() a test must wait for the cache first,
// or it hands the dialog old values.
ChannelSettingsInput TestChannelSettingsDialog::panelValues(int channel) const
{
    AdsController *controller = m_live->controller();
    ChannelSettingsInput values;
    int monitoring = 0;
    values.outputChannel = controller->channelType(channel, monitoring);
    values.maxTemperature =
        controller->channelValue(channel, AdsController::lr_Maximum_allowable_Temperature)
            .toDouble();
    values.contactorCount = controller->contactorCount(channel);
    values.machineNumber =
        controller->channelValue(channel, AdsController::ui_machine_number).toInt();
    values.curvePercent =
        controller->channelValue(channel, AdsController::Manual_percent_curvature).toDouble();
    values.loadResistor =
        controller->channelValue(channel, AdsController::CT_Load_Resistor).toDouble();
    values.channelName = controller->channelName(channel);
    return values;
}

// Passes neither the load resistor nor the channel name, which the constructor has no parameters
// for. refill() passes both.
std::unique_ptr<ChannelSettingsDialog>
TestChannelSettingsDialog::construct(int channel, const User &user,
                                     const ChannelSettingsInput &values)
{
    return std::make_unique<ChannelSettingsDialog>(
        m_live->controller(), channel, m_fahrenheit, &m_panelRecipe, values.outputChannel, user,
        values.maxTemperature, values.contactorCount, values.machineNumber,
        values.curvePercent);
}

void TestChannelSettingsDialog::refill(ChannelSettingsDialog &dialog, int channel,
                                       const User &user, const ChannelSettingsInput &values)
{
    dialog.setChannelData(channel, m_fahrenheit, &m_panelRecipe, values.outputChannel, user,
                          values.maxTemperature, values.contactorCount, values.machineNumber,
                          values.curvePercent, values.loadResistor, values.channelName);
}

// Turns log lines into short entries that tests can compare as a list, order included. Refused
// writes count like accepted ones.
QStringList TestChannelSettingsDialog::channelWrites(int channel)
{
    const QString prefix = channelSymbol(channel, QString());
    QStringList writes;
    for (const QString &line : m_live->logLines(QStringLiteral("write"), prefix)) {
        // "write <symbol> <length> <hex>", and " error 0x.." for a refused write.
        const QStringList parts = line.split(QLatin1Char(' '));
        // The line splits at spaces into "write", symbol, length and hex. "write
        // GVL_Heating.Ch[4].IsSlave 1 00" becomes "IsSlave 00"; the text of an error comes after
        // the hex and is dropped. value() gives an empty string for a missing field instead of
        // failing.
        const QString suffix = parts.value(1).mid(prefix.size());
        // A recipe transfer is many writes in a row, whose number depends on the recipe.
        // Neighbouring ones collapse into one "Recipe"; a setting written in between would start a
        // second entry, so an interrupted transfer is noticed.
        if (!suffix.startsWith(QStringLiteral("Recipe.")))
            writes << suffix + QLatin1Char(' ') + parts.value(3);
        else if (writes.isEmpty() || writes.last() != QStringLiteral("Recipe"))
            writes << QStringLiteral("Recipe");
    }
    return writes;
}

QStringList TestChannelSettingsDialog::recipeRows(const Recipe &recipe) const
{
    QStringList rows;
    for (const RecipeStep &step : recipe.steps())
        rows << step.stepText(m_fahrenheit);
    // The curve's row number therefore equals the number of steps, which the current-step tests
    // rely on. A curve of 12.5 reads "Curve Blend: 12.5 %".
    rows << QStringLiteral("Curve Blend: %1 %").arg(recipe.curvePercent());
    return rows;
}

// Needed after building a dialog or changing the simulator's recipe, because the list is filled
// from what the controller has read and that takes time.
bool TestChannelSettingsDialog::waitForRows(SettingsControls &form, const Recipe &recipe)
{
    const QStringList rows = recipeRows(recipe);
    return m_live->waitUntil([&form, rows]() { return form.rows() == rows; });
}

// ---- what is shown, and therefore written ----

void TestChannelSettingsDialog::visibilityFollowsLoginAndChannel_data()
{
    // The login and the channel travel as plain numbers; the test turns the login back into its
    // enum.
    QTest::addColumn<int>("login");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("safe");
    QTest::addColumn<bool>("refilled");
    QTest::addColumn<QString>("shown");

    // Keeps the table below readable; the loop at the end turns it into test rows.
    struct Row
    {
        Login login;
        int channel;
        bool safe;
        const char *shown;
    };
    // Four logins, four channels and two settings make 32 rows. The parts in each text must be in
    // the order of Parts, as the test joins what it finds in that order. Some patterns: the
    // maximum temperature needs a supervisor or higher and a channel that is not a slave; the safe
    // setting hides the tolerances from operators and on slaves; the safe-system group needs a
    // super login and the setting.
    const Row rows[] = {
        {Login::Operator, OutputSlave, false, "slave tolerances note"},
        {Login::Operator, OutputSlave, true, "slave note"},
        {Login::Operator, OutputMaster, false, "commands runMode recipe slave tolerances"},
        {Login::Operator, OutputMaster, true, "commands runMode recipe slave"},
        {Login::Operator, MonitorSlave, false, "note"},
        {Login::Operator, MonitorSlave, true, "note"},
        {Login::Operator, MonitorSingle, false, "commands"},
        {Login::Operator, MonitorSingle, true, "commands"},
        {Login::Supervisor, OutputSlave, false, "slave tolerances note"},
        {Login::Supervisor, OutputSlave, true, "slave note"},
        {Login::Supervisor, OutputMaster, false,
         "commands runMode recipe slave tolerances maxTemp"},
        {Login::Supervisor, OutputMaster, true,
         "commands runMode recipe slave tolerances maxTemp"},
        {Login::Supervisor, MonitorSlave, false, "note"},
        {Login::Supervisor, MonitorSlave, true, "note"},
        {Login::Supervisor, MonitorSingle, false, "commands maxTemp"},
        {Login::Supervisor, MonitorSingle, true, "commands maxTemp"},
        {Login::Service, OutputSlave, false,
         "slave tolerances ct outputTest outputChannel note"},
        {Login::Service, OutputSlave, true, "slave ct outputTest outputChannel note"},
        {Login::Service, OutputMaster, false,
         "commands runMode recipe slave tolerances ct maxTemp outputTest outputChannel"},
        {Login::Service, OutputMaster, true,
         "commands runMode recipe slave tolerances ct maxTemp outputTest outputChannel"},
        {Login::Service, MonitorSlave, false, "outputChannel note"},
        {Login::Service, MonitorSlave, true, "outputChannel note"},
        {Login::Service, MonitorSingle, false, "commands maxTemp outputChannel"},
        {Login::Service, MonitorSingle, true, "commands maxTemp outputChannel"},
        {Login::Super, OutputSlave, false, "slave tolerances ct outputTest outputChannel note"},
        {Login::Super, OutputSlave, true,
         "slave ct outputTest outputChannel safeSystem note"},
        {Login::Super, OutputMaster, false,
         "commands runMode recipe slave tolerances ct maxTemp outputTest outputChannel"},
        {Login::Super, OutputMaster, true,
         "commands runMode recipe slave tolerances ct maxTemp outputTest outputChannel "
         "safeSystem"},
        {Login::Super, MonitorSlave, false, "outputChannel note"},
        {Login::Super, MonitorSlave, true, "outputChannel safeSystem note"},
        {Login::Super, MonitorSingle, false, "commands maxTemp outputChannel"},
        {Login::Super, MonitorSingle, true, "commands maxTemp outputChannel safeSystem"},
    };
    // Indexed by the Login value, as the next array is by channel number 0 to 3. A new login or
    // kind has to be added in the same place here.
    const char *logins[] = {"operator", "supervisor", "service", "super"};
    const char *channels[] = {"output slave", "output master", "monitor slave", "monitor"};
    // Each row runs twice, once with a dialog built for the channel and once with a reused one,
    // giving 64 test rows.
    for (bool refill : {false, true}) {
        for (const Row &row : rows) {
            QTest::addRow("%s, %s, %s, %s", refill ? "refilled" : "built",
                          logins[int(row.login)], channels[row.channel],
                          row.safe ? "safe" : "not safe")
                << int(row.login) << row.channel << row.safe << refill
                << QString::fromLatin1(row.shown);
        }
    }
}

// Compares the visible parts with the table, then changes all controls and confirms. This shows
// that the login limits what is written and not just what is seen.
void TestChannelSettingsDialog::visibilityFollowsLoginAndChannel()
{
    QFETCH(int, login);
    QFETCH(int, channel);
    QFETCH(bool, safe);
    QFETCH(bool, refilled);
    QFETCH(QString, shown);

    SettingsStore &settings = SettingsStore::instance();
    std::unique_ptr<ChannelSettingsDialog> dialog;
    // XOR with 3 flips both properties at once: 0 (output, slave) pairs with 3 (monitoring, not a
    // slave), and 1 (output, not a slave) with 2 (monitoring, slave).
    if (refilled) {
        // Built first for the opposite kind of channel, login and setting: nothing of that
        // may stay.
        const int opposite = channel ^ 3;
        settings.setSafeSystem(!safe);
        // An operator's dialog is first built for a super login, so that many parts have to
        // disappear; the other logins start from an operator's, so that parts have to appear.
        dialog = construct(opposite,
                           makeLogin(Login(login) == Login::Operator ? Login::Super
                                                                     : Login::Operator),
                           panelValues(opposite));
        // The setting has to change before the refill, since the refill is what brings the dialog
        // in line with it.
        settings.setSafeSystem(safe);
        refill(*dialog, channel, makeLogin(Login(login)), panelValues(channel));
    } else {
        settings.setSafeSystem(safe);
        // A dialog being built takes the output flag from the controller, not the caller.
        ChannelSettingsInput values = panelValues(channel);
        // Passing the wrong flag on purpose: if the dialog believed its caller, the parts shown
        // would be those of the other channel kind.
        values.outputChannel = !values.outputChannel;
        dialog = construct(channel, makeLogin(Login(login)), values);
    }
    SettingsControls form(dialog.get());
    QVERIFY(form.complete);
    // Collected in the order of Parts, which makes the joined text comparable with the table's.
    QStringList parts;
    for (const auto &part : Parts) {
        if (form.shows(part.second))
            parts << part.first;
    }
    QCOMPARE(parts.join(QLatin1Char(' ')), shown);
    // These two groups belong to the other run modes and appear when such a mode is chosen, so a
    // freshly filled dialog shows neither.
    QVERIFY(!form.shows("preHeatGroup"));
    QVERIFY(!form.shows("percentageGroup"));

    // Every control changed, shown or not: only the shown ones reach the controller.
    changeEveryControl(form);
    // No message is announced to the script, because this confirmation should go through without
    // one.
    MessageBoxScript boxes;
    // Cleared after the controls were changed, so the list holds what applySettings() sends.
    m_live->sim().clearLog();
    // Called directly, since the dialog was not put on screen here; the other tests go through the
    // buttons.
    QVERIFY(dialog->applySettings());
    QVERIFY(m_live->settle());
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QStringList written;
    // Keeps the variable name and drops the value. Which values go out is the business of the
    // tests with fixed inputs.
    for (const QString &write : channelWrites(channel))
        written << write.section(QLatin1Char(' '), 0, 0);
    written.sort();
    // The channel's state as it was set up, before the controls were flipped; writtenBy() works
    // out the end state from it.
    const bool slave = channel == OutputSlave || channel == MonitorSlave;
    const bool output = channel == OutputSlave || channel == OutputMaster;
    QCOMPARE(written, writtenBy(shown.split(QLatin1Char(' ')), slave, output));
}

// ---- the writes of a confirmation ----

void TestChannelSettingsDialog::writesEverythingChangedInOrder()
{
    // With the safe setting and a super login the output channel shows all the parts that can be
    // written, so one confirmation can cover them together.
    SettingsStore::instance().setSafeSystem(true);
    const QString file = m_folder->filePath(QStringLiteral("file.qmr"));
    QVERIFY(makeRecipe(QStringLiteral("File recipe"), 40, {rateStep(200, 900), soakStep(1, 0, 0)})
                .writeToFile(file));
    auto dialog = construct(WriteChannel, makeLogin(Login::Super), panelValues(WriteChannel));
    SettingsControls form(dialog.get());
    QVERIFY(form.complete);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    // Armed before the click because the file dialog is modal: click() doesn't return until that
    // dialog is closed.
    whenFileDialog(file);
    form.openFile->click();
    QVERIFY(dialog->isRecipeEdited());
    // Choosing the mode swaps the recipe group for the pre-heat group. The recipe loaded from the
    // file must still be written, though its group is now hidden.
    form.preHeat->click();
    QVERIFY(form.shows("preHeatGroup") && !form.shows("recipeGroup"));
    form.curve->setValue(12.5);
    form.rate->setValue(150.5);
    form.finalTemperature->setValue(875.25);
    form.percentage->setValue(40);
    form.slave->click();
    // The list leaves channels out, so a position is not a channel number; findData() looks for
    // the number itself.
    form.master->setCurrentIndex(form.master->findData(OutputMaster));
    form.ctUpper->setValue(250);
    form.ctLower->setValue(10);
    form.scaling->setValue(2.5);
    form.rampUpper->setValue(30);
    form.rampLower->setValue(31);
    form.soakUpper->setValue(32);
    form.soakLower->setValue(33);
    form.name->setText(QStringLiteral("Oven A"));
    // The box counts from one, so 5 is expected as 4 in the write below.
    form.backup->setValue(5);
    form.maxTemperature->setValue(1500);
    form.resetCount->setValue(7);
    form.machine->setValue(2);

    m_live->sim().clearLog();
    form.ok->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // The writes are sent in the background, so the log is complete only after settling.
    QVERIFY(m_live->settle());
    // The order is part of the check: the mode request comes first, the recipe before the other
    // values, and the master before the request to become its slave. "Output channel" was not
    // touched, so channel_type_output is missing from the list.
    const QStringList expected = {
        entry(QStringLiteral("Mode_Manual_Req"), boolBytes(true)),
        QStringLiteral("Recipe"),
        entry(QStringLiteral("Manual_percent_curvature"), doubleBytes(12.5)),
        entry(QStringLiteral("Manual_Step.Rate"), doubleBytes(150.5)),
        entry(QStringLiteral("Manual_Step.Rate_End_Temperature"), doubleBytes(875.25)),
        entry(QStringLiteral("Percentage_Timer_Percent"), doubleBytes(40)),
        entry(QStringLiteral("SlaveToChannel"), uint16Bytes(OutputMaster)),
        entry(QStringLiteral("b_Set_as_slave"), boolBytes(true)),
        entry(QStringLiteral("CT_Upper_Ratio"), uint16Bytes(250)),
        entry(QStringLiteral("CT_Lower_Ratio"), uint16Bytes(10)),
        entry(QStringLiteral("CT_Load_Resistor"), doubleBytes(2.5)),
        entry(QStringLiteral("Temperature_Tolerance_Upper_Ramp"), doubleBytes(30)),
        entry(QStringLiteral("Temperature_Tolerance_Lower_Ramp"), doubleBytes(31)),
        entry(QStringLiteral("Temperature_Tolerance_Upper_Hold"), doubleBytes(32)),
        entry(QStringLiteral("Temperature_Tolerance_Lower_Hold"), doubleBytes(33)),
        entry(QStringLiteral("Channel_Name"), stringBytes(QStringLiteral("Oven A"))),
        entry(QStringLiteral("ui_monitoring_channel"), uint16Bytes(4)),
        entry(QStringLiteral("lr_Maximum_allowable_Temperature"), doubleBytes(1500)),
        entry(QStringLiteral("lr_Contactor_count"), doubleBytes(7)),
        entry(QStringLiteral("ui_machine_number"), uint16Bytes(2)),
    };
    QCOMPARE(channelWrites(WriteChannel), expected);
    // The file's recipe went, under the name its line edit shows.
    QCOMPARE(m_live->logLines(QStringLiteral("write"),
                              writeLine(recipeSymbol(WriteChannel, QStringLiteral("Recipe_Name")),
                                        stringBytes(QStringLiteral("File recipe"))))
                 .size(),
             1);
}

// Each row names one change and the writes it should cause. The name comes before the channel
// type, backup and machine entries but after the run mode and CT entries, which follows the order
// in the test above.
void TestChannelSettingsDialog::writesOnlyWhatChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("expected"); // "name" stands for the unchanged name

    // A placeholder that the test swaps for the real entry.
    const QString name = QStringLiteral("name");
    QTest::newRow("nothing") << "nothing" << QStringList{name};
    QTest::newRow("mode changed and back") << "mode and back" << QStringList{name};
    QTest::newRow("pre-heat") << "pre-heat"
                              << QStringList{entry("Mode_Manual_Req", boolBytes(true)), name};
    QTest::newRow("percentage timer")
        << "percentage timer"
        << QStringList{entry("Mode_Percentage_Timer_Req", boolBytes(true)), name};
    QTest::newRow("curve") << "curve"
                           << QStringList{entry("Manual_percent_curvature", doubleBytes(12.5)),
                                          name};
    QTest::newRow("percentage") << "percentage"
                                << QStringList{entry("Percentage_Timer_Percent", doubleBytes(40)),
                                               name};
    QTest::newRow("CT upper ratio")
        << "ct upper" << QStringList{entry("CT_Upper_Ratio", uint16Bytes(250)), name};
    // A zero in a ratio or in the scaling is an edit that the dialog ignores: the old value stays
    // in the controller.
    QTest::newRow("CT ratio 0 is not written") << "ct zero" << QStringList{name};
    QTest::newRow("CT ratio beyond a UINT stops at its top")
        << "ct beyond" << QStringList{entry("CT_Lower_Ratio", uint16Bytes(65535)), name};
    QTest::newRow("scaling 0 is not written") << "scaling zero" << QStringList{name};
    QTest::newRow("tolerance changed and back") << "tolerance and back" << QStringList{name};
    QTest::newRow("name") << "name"
                          << QStringList{entry("Channel_Name", stringBytes("Oven A"))};
    QTest::newRow("not an output channel")
        << "output off" << QStringList{name, entry("channel_type_output", boolBytes(false))};
    QTest::newRow("backup thermocouple")
        << "backup" << QStringList{name, entry("ui_monitoring_channel", uint16Bytes(4))};
    QTest::newRow("backup hidden with the output flag")
        << "backup and output off"
        << QStringList{name, entry("channel_type_output", boolBytes(false))};
    QTest::newRow("machine number")
        << "machine" << QStringList{name, entry("ui_machine_number", uint16Bytes(2))};
}

// Builds a dialog with all parts shown, makes one change and expects the matching writes and
// nothing else.
void TestChannelSettingsDialog::writesOnlyWhatChanged()
{
    QFETCH(QString, change);
    QFETCH(QStringList, expected);

    SettingsStore::instance().setSafeSystem(true);
    auto dialog = construct(WriteChannel, makeLogin(Login::Super), panelValues(WriteChannel));
    SettingsControls form(dialog.get());
    QVERIFY(form.complete);
    // 65535 is the largest value of the two bytes that the ratio is written in. A higher limit
    // would let a number through that the write cannot hold.
    QCOMPARE(form.ctUpper->maximum(), 65535);
    QCOMPARE(form.ctLower->maximum(), 65535);
    QCOMPARE(form.maxTemperature->minimum(), -200);
    QCOMPARE(form.maxTemperature->maximum(), 2300);
    // The data rows carry a text and this map turns it into an action, since the actions need the
    // controls of a dialog that doesn't exist yet when the rows are made.
    const QMap<QString, std::function<void()>> changes = {
        {"nothing", [] {}},
        {"mode and back", [&] { form.preHeat->click(); form.postWeld->click(); }},
        {"pre-heat", [&] { form.preHeat->click(); }},
        {"percentage timer", [&] { form.percentageMode->click(); }},
        {"curve", [&] { form.curve->setValue(12.5); }},
        {"percentage", [&] { form.percentage->setValue(40); }},
        {"ct upper", [&] { form.ctUpper->setValue(250); }},
        {"ct zero", [&] { form.ctUpper->setValue(0); }},
        {"ct beyond", [&] { form.ctLower->setValue(70000); }},
        {"scaling zero", [&] { form.scaling->setValue(0); }},
        {"tolerance and back",
         [&] {
             // Going away and back must count as unchanged, so the dialog has to compare values
             // and not just remember that a control was touched.
             const int shown = form.soakLower->value();
             form.soakLower->setValue(shown + 5);
             form.soakLower->setValue(shown);
         }},
        {"name", [&] { form.name->setText(QStringLiteral("Oven A")); }},
        {"output off", [&] { form.outputChannel->setChecked(false); }},
        {"backup", [&] { form.backup->setValue(5); }},
        {"backup and output off",
         [&] {
             form.backup->setValue(5);
             form.outputChannel->setChecked(false);
         }},
        {"machine", [&] { form.machine->setValue(2); }},
    };
    // value() would return an empty function for an unknown text, and calling that throws.
    QVERIFY(changes.contains(change));
    changes.value(change)();

    m_live->sim().clearLog();
    form.ok->click();
    QVERIFY(m_live->settle());
    // The pattern covers the whole entry, so just the placeholder is replaced and the entries with
    // a value stay as they are.
    expected.replaceInStrings(QRegularExpression(QStringLiteral("^name$")),
                              nameEntry(WriteChannel));
    QCOMPARE(channelWrites(WriteChannel), expected);
}

void TestChannelSettingsDialog::nothingChangedWritesOnlyTheName_data()
{
    QTest::addColumn<bool>("refilled");
    QTest::addColumn<QString>("panel");

    // The panel's values as the controller reported them; values the panel never had (0,
    // shown as the lowest the control takes); fractional values a control shows cut.
    for (bool refill : {false, true}) {
        // Three kinds of panel values, each with a built and a reused dialog, make six rows.
        for (const char *panel : {"reported", "never reported", "fractional"}) {
            QTest::addRow("%s, %s", refill ? "refilled" : "built", panel)
                << refill << QString::fromLatin1(panel);
        }
    }
}

// Guards against controls that change a value merely by showing it: a limit, a cut fraction or a
// rounded number must not be sent back as if the user had entered it.
void TestChannelSettingsDialog::nothingChangedWritesOnlyTheName()
{
    QFETCH(bool, refilled);
    QFETCH(QString, panel);

    SettingsStore::instance().setSafeSystem(true);
    ChannelSettingsInput values = panelValues(WriteChannel);
    if (panel == QStringLiteral("never reported")) {
        // Everything back to the defaults, except the output flag. A reused dialog takes that from
        // its caller, and without it the output parts checked below would be hidden.
        values = ChannelSettingsInput();
        values.outputChannel = true;
    } else if (panel == QStringLiteral("fractional")) {
        // The maximum temperature's control holds whole numbers, so 1234.7 can't be shown in full.
        // If the dialog compared its control with the raw value it would see a change and write
        // the shortened number.
        values.maxTemperature = 1234.7;
        values.contactorCount = 12.5;
        values.curvePercent = 33.333;
        // Reaches just the reused dialog, as construct() doesn't pass the load resistor on.
        values.loadResistor = 0.125;
    }
    const User user = makeLogin(Login::Super);
    std::unique_ptr<ChannelSettingsDialog> dialog;
    if (refilled) {
        // Filled for another channel first, so values remembered from that one would show up as
        // changes.
        dialog = construct(OutputMaster, user, panelValues(OutputMaster));
        refill(*dialog, WriteChannel, user, values);
    } else {
        dialog = construct(WriteChannel, user, values);
    }
    SettingsControls form(dialog.get());
    QVERIFY(form.complete);
    // Everything is shown, so everything could be written.
    QVERIFY(form.shows("safeSystemGroup") && form.shows("ctRatioGroup"));

    m_live->sim().clearLog();
    form.ok->click();
    QVERIFY(m_live->settle());
    // The name goes at every confirmation. The master the channel reports (99, none) is
    // not overwritten with 0.
    QCOMPARE(channelWrites(WriteChannel), QStringList{nameEntry(WriteChannel)});
}

// Takes one channel through becoming a slave, changing its master and being released. The same
// dialog is refilled from the cache between the steps, as each step depends on the state the last
// one left in the controller.
void TestChannelSettingsDialog::slaveTransitions()
{
    // This channel's slave writes reach the simulator, so that the dialog sees the result.
    const QStringList slaveSymbols = {QStringLiteral("SlaveToChannel"),
                                      QStringLiteral("b_Set_as_slave"), QStringLiteral("IsSlave")};
    // The name stays refused, so the channel is still called "Channel 6" afterwards.
    for (const QString &symbol : slaveSymbols)
        QVERIFY(m_live->sim().command(QStringLiteral("unfail ")
                                      + channelSymbol(SlaveChannel, symbol)));
    // Runs on each way out, including a failed check, since QVERIFY returns from the function. It
    // resets the values, refuses writes to them again and then waits, so the next dialog doesn't
    // see a slave.
    const auto restore = qScopeGuard([&] {
        setSim(SlaveChannel, QStringLiteral("IsSlave"), QStringLiteral("false"));
        setSim(SlaveChannel, QStringLiteral("SlaveToChannel"), QStringLiteral("99"));
        for (const QString &symbol : slaveSymbols)
            m_live->sim().command(
                QStringLiteral("fail %1 write").arg(channelSymbol(SlaveChannel, symbol)));
        waitForCache(SlaveChannel, AdsController::IsSlave, false);
    });
    const User user = makeLogin(Login::Operator);
    auto dialog = construct(SlaveChannel, user, panelValues(SlaveChannel));
    SettingsControls form(dialog.get());
    QVERIFY(form.complete);
    // findData() returns -1 for a missing entry: a channel is not offered as its own master.
    QVERIFY(form.master->findData(SlaveChannel) < 0);

    // Made a slave: the master, then the request.
    form.slave->click();
    QVERIFY(form.master->isEnabled());
    form.master->setCurrentIndex(form.master->findData(WriteChannel));
    m_live->sim().clearLog();
    form.ok->click();
    QVERIFY(m_live->settle());
    QCOMPARE(channelWrites(SlaveChannel),
             (QStringList{entry("SlaveToChannel", uint16Bytes(WriteChannel)),
                          entry("b_Set_as_slave", boolBytes(true)), nameEntry(SlaveChannel)}));
    // The dialog sent a request and not the flag itself. The flag turns true when the simulator
    // has acted on the request and the controller has read it back.
    QVERIFY(waitForCache(SlaveChannel, AdsController::IsSlave, true));

    // Shown again as a slave; another master is only the master.
    refill(*dialog, SlaveChannel, user, panelValues(SlaveChannel));
    // A slave is run by its master, so the refilled dialog shows the note in place of the commands
    // and the run mode.
    QVERIFY(form.slave->isChecked());
    QCOMPARE(form.master->currentData().toInt(), WriteChannel);
    QVERIFY(!form.shows("startButton") && !form.shows("runModeGroup"));
    QVERIFY(form.shows("slaveNote"));
    form.master->setCurrentIndex(form.master->findData(CommandChannel));
    m_live->sim().clearLog();
    form.ok->click();
    QVERIFY(m_live->settle());
    // The request is not repeated, because the channel is a slave already.
    QCOMPARE(channelWrites(SlaveChannel),
             (QStringList{entry("SlaveToChannel", uint16Bytes(CommandChannel)),
                          nameEntry(SlaveChannel)}));
    // Without this wait the next refill could still bring back the old master, and the writes of
    // the release would then name the wrong channel.
    QVERIFY(waitForCache(SlaveChannel, AdsController::SlaveToChannel, CommandChannel));

    // Released: the master shown, then the slave flag cleared.
    refill(*dialog, SlaveChannel, user, panelValues(SlaveChannel));
    // The second click on the same check box undoes the first state. The master's list is disabled
    // but keeps its choice, and that number is still written.
    form.slave->click();
    QVERIFY(!form.master->isEnabled());
    m_live->sim().clearLog();
    form.ok->click();
    QVERIFY(m_live->settle());
    QCOMPARE(channelWrites(SlaveChannel),
             (QStringList{entry("SlaveToChannel", uint16Bytes(CommandChannel)),
                          entry("IsSlave", boolBytes(false)), nameEntry(SlaveChannel)}));
    QVERIFY(waitForCache(SlaveChannel, AdsController::IsSlave, false));
    // The commands return after the refill, which shows that the slave state doesn't stick to a
    // reused dialog.
    refill(*dialog, SlaveChannel, user, panelValues(SlaveChannel));
    QVERIFY(form.shows("startButton") && !form.shows("slaveNote"));
}

// The values are object names. The test looks its button up by them, because three buttons share
// one rule.
void TestChannelSettingsDialog::missingMasterWritesNothingAndStays_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Ok") << "okButton";
    QTest::newRow("previous channel") << "prevChannelButton";
    QTest::newRow("next channel") << "nextChannelButton";
}

// Checks that leaving the channel, by whichever button, is stopped as long as a slave has no
// master, and that the stop comes before the first write.
void TestChannelSettingsDialog::missingMasterWritesNothingAndStays()
{
    QFETCH(QString, button);

    auto dialog = construct(WriteChannel, makeLogin(Login::Operator), panelValues(WriteChannel));
    SettingsControls form(dialog.get());
    QVERIFY(form.complete);
    auto *pressed = dialog->findChild<QPushButton *>(button);
    QVERIFY(pressed);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // Both signals are watched for each button, so a press that moves in the wrong direction is
    // caught as well.
    QSignalSpy next(dialog.get(), &ChannelSettingsDialog::event_next_ch);
    QSignalSpy previous(dialog.get(), &ChannelSettingsDialog::event_prev_ch);

    // A valid change next to the missing master. It must not be sent on its own, and it must still
    // be in its control after the message.
    form.rampUpper->setValue(40);
    form.slave->click();
    // Index -1 means that nothing is chosen; the dialog doesn't preselect a master.
    QCOMPARE(form.master->currentIndex(), -1);
    {
        // The script lives just for this block, so it is gone before the second press, which
        // should bring no message.
        MessageBoxScript boxes;
        boxes.expect(QStringLiteral("Select Master channel for this channel"));
        m_live->sim().clearLog();
        pressed->click();
        QVERIFY(m_live->settle());
        QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
        QVERIFY(boxes.shown().first().title.isEmpty());
    }
    // The tolerance is missing too, so the confirmation is refused as a whole.
    QCOMPARE(channelWrites(WriteChannel), QStringList());
    QVERIFY(dialog->isVisible());
    QCOMPARE(next.count() + previous.count(), 0);
    QCOMPARE(form.rampUpper->value(), 40);

    // With a master chosen the same button goes through.
    form.master->setCurrentIndex(form.master->findData(OutputMaster));
    // The log was last cleared before the first press and that one wrote nothing, so the four
    // entries counted below come from this press.
    pressed->click();
    QVERIFY(m_live->settle());
    QCOMPARE(channelWrites(WriteChannel).size(), 4); // tolerance, master, request, name
    // Ok closes the dialog, while the channel buttons apply the settings and leave it open for the
    // next channel.
    QCOMPARE(dialog->isVisible(), button != QStringLiteral("okButton"));
    QCOMPARE(next.count(), button == QStringLiteral("nextChannelButton") ? 1 : 0);
    QCOMPARE(previous.count(), button == QStringLiteral("prevChannelButton") ? 1 : 0);
}

void TestChannelSettingsDialog::refillsForEveryChannel()
{
    // A backup thermocouple below 98 shows one up; 98 and above (99: none) as it is.
    QVERIFY(setSim(MonitorSingle, QStringLiteral("ui_monitoring_channel"), QStringLiteral("3")));
    // 99 stands for no thermocouple. The reset goes around the refusal of writes, as setSim() does
    // not write through the controller.
    const auto restore = qScopeGuard([this] {
        setSim(MonitorSingle, QStringLiteral("ui_monitoring_channel"), QStringLiteral("99"));
        waitForCache(MonitorSingle, AdsController::ui_monitoring_channel, 99);
    });
    QVERIFY(waitForCache(MonitorSingle, AdsController::ui_monitoring_channel, 3));
    const User user = makeLogin(Login::Service);
    // Built for an operator and then refilled for a service login, so the login has to change
    // along with the channel.
    auto dialog = construct(MonitorSingle, makeLogin(Login::Operator), panelValues(MonitorSingle));
    SettingsControls form(dialog.get());
    QVERIFY(form.complete);
    // In channel order, as the dialog's list is expected. The two slaves, 0 and 2, are missing
    // because a slave can't be a master.
    const QList<int> nonSlaves = {OutputMaster, MonitorSingle, WriteChannel, SlaveChannel,
                                  RecipeChannel, CommandChannel};
    // In the second round channel 0 comes right after channel 7. Entries that pile up or values
    // that stay behind would show there even if the first round looked right.
    for (int round = 0; round < 2; ++round) {
        for (int channel = 0; channel < Channels; ++channel) {
            refill(*dialog, channel, user, panelValues(channel));
            QCOMPARE(dialog->channel(), channel);
            // Two digits, filled with a zero: channel 0 gives "Channel 01 Settings - Stopped".
            QCOMPARE(dialog->windowTitle(),
                     QStringLiteral("Channel %1 Settings - Stopped")
                         .arg(channel + 1, 2, 10, QLatin1Char('0')));
            QList<int> choices;
            for (int i = 0; i < form.master->count(); ++i)
                choices << form.master->itemData(i).toInt();
            QList<int> expected = nonSlaves;
            // Takes the channel itself out. For a slave this changes nothing, as it was not in the
            // list.
            expected.removeAll(channel);
            QCOMPARE(choices, expected);
            const bool slave = channel == OutputSlave || channel == MonitorSlave;
            // Without a choice there is no data to read, so -1 stands for "no master" on both
            // sides.
            QCOMPARE(form.master->currentIndex() >= 0 ? form.master->currentData().toInt() : -1,
                     slave ? OutputMaster : -1);
            QCOMPARE(form.name->text(), QStringLiteral("Channel %1").arg(channel + 1));
            // The 3 set above is shown as 4, while the others keep the 99 for none unchanged.
            QCOMPARE(form.backup->value(), channel == MonitorSingle ? 4 : 99);
        }
    }
}

// ---- commands and the output test ----

void TestChannelSettingsDialog::commands_data()
{
    // `control` is a text the test maps to a button, and `written` is the variable that must be
    // set to true. The pause button appears twice: on a paused channel it reads Resume and writes
    // Unpause.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("written");

    QTest::newRow("Start") << "Stopped" << "start" << "Start";
    QTest::newRow("Restart") << "Stopped" << "restart" << "Restart";
    QTest::newRow("Stop") << "Running" << "stop" << "Stop";
    QTest::newRow("Pause") << "Running" << "pause" << "Pause";
    QTest::newRow("Resume") << "Paused" << "pause" << "Unpause";
    QTest::newRow("Next step") << "Running" << "next step" << "Skip_Next";
    QTest::newRow("Previous step") << "Running" << "previous step" << "Skip_Prev";
    QTest::newRow("TURN ON") << "Stopped" << "turn on" << "Mode_Test_Req";
}

// Puts the channel in the wanted state, checks which controls that state allows, then uses one of
// them.
void TestChannelSettingsDialog::commands()
{
    QFETCH(QString, state);
    QFETCH(QString, control);
    QFETCH(QString, written);

    // A paused channel counts as running: both variables are true, so Stop stays available and the
    // output test does not.
    const bool running = state != QStringLiteral("Stopped");
    const bool paused = state == QStringLiteral("Paused");
    QVERIFY(setSim(CommandChannel, QStringLiteral("Running"), running ? "true" : "false"));
    QVERIFY(setSim(CommandChannel, QStringLiteral("Paused"), paused ? "true" : "false"));
    // The dialog is built from these cached values, so both have to arrive first.
    QVERIFY(waitForCache(CommandChannel, AdsController::Running, running));
    QVERIFY(waitForCache(CommandChannel, AdsController::Paused, paused));
    // The guard keeps its own copy of the variable's name and waits until the simulator has turned
    // the command off again. Commands are not refused like the settings, so they do change the
    // channel.
    const auto restore = qScopeGuard([this, written] {
        // The button is taken at the simulator's next cycle, which must not undo the reset.
        m_live->waitUntil([this, written] {
            return m_live->sim().get(channelSymbol(CommandChannel, written))
                   == QStringLiteral("false");
        });
        // The next test waits for the state it needs.
        setSim(CommandChannel, QStringLiteral("Running"), QStringLiteral("false"));
        setSim(CommandChannel, QStringLiteral("Paused"), QStringLiteral("false"));
        setSim(CommandChannel, QStringLiteral("Mode_Output_Test"), QStringLiteral("false"));
    });

    auto dialog = construct(CommandChannel, makeLogin(Login::Service),
                            panelValues(CommandChannel));
    SettingsControls form(dialog.get());
    // The restart entry is checked on its own in addition to the form's other controls, as this
    // test triggers it.
    QVERIFY(form.complete && form.restart);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Channel 08 Settings - ") + state);
    QCOMPARE(form.start->isEnabled(), !running);
    QCOMPARE(form.stop->isEnabled(), running);
    QCOMPARE(form.pause->isEnabled(), running);
    QCOMPARE(form.pause->text(), paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    // Stepping makes sense just for a recipe that is being worked through, so these two buttons
    // are hidden and not merely disabled.
    QCOMPARE(form.shows("nextStepButton"), running);
    QCOMPARE(form.shows("previousStepButton"), running);
    QCOMPARE(form.turnOn->isEnabled(), !running);
    QCOMPARE(form.dialog->findChild<QWidget *>(QStringLiteral("runModeGroup"))->isEnabled(),
             !running);

    // Building the dialog is over, so what follows in the log comes from the one control.
    m_live->sim().clearLog();
    if (control == QStringLiteral("start"))
        form.start->click();
    else if (control == QStringLiteral("restart"))
        form.restart->trigger();
    else if (control == QStringLiteral("stop"))
        form.stop->click();
    else if (control == QStringLiteral("pause"))
        form.pause->click();
    else if (control == QStringLiteral("next step"))
        form.nextStep->click();
    else if (control == QStringLiteral("previous step"))
        form.previousStep->click();
    else
        form.turnOn->click();
    QVERIFY(m_live->settle());
    // Exactly one entry: a command goes out at once, without Ok and without the channel's name.
    QCOMPARE(channelWrites(CommandChannel), QStringList{entry(written, boolBytes(true))});
}

// Follows the readings and the output test while the dialog is open, so it depends on the dialog
// refreshing itself and not on how it was filled.
void TestChannelSettingsDialog::outputTest()
{
    // The fractions are chosen to show rounding: 12.6 appears as 13 and 345.4 as 345.
    QVERIFY(setSim(CommandChannel, QStringLiteral("Actual_Current"), QStringLiteral("12.6")));
    QVERIFY(setSim(CommandChannel, QStringLiteral("Actual_Temperature"), QStringLiteral("345.4")));
    // The channel must be idle before the dialog opens, as the test before it may have left a
    // command's effect in the cache.
    QVERIFY(waitForCache(CommandChannel, AdsController::Actual_Temperature, 345.4));
    QVERIFY(waitForCache(CommandChannel, AdsController::Running, false));
    QVERIFY(waitForCache(CommandChannel, AdsController::Mode_Output_Test, false));
    const auto restore = qScopeGuard([this] {
        setSim(CommandChannel, QStringLiteral("Running"), QStringLiteral("false"));
        setSim(CommandChannel, QStringLiteral("Mode_Output_Test"), QStringLiteral("false"));
        waitForCache(CommandChannel, AdsController::Running, false);
    });
    auto dialog = construct(CommandChannel, makeLogin(Login::Service),
                            panelValues(CommandChannel));
    SettingsControls form(dialog.get());
    QVERIFY(form.complete);
    // Nothing to show before the first reading.
    QVERIFY(!form.testCurrent->isVisibleTo(dialog.get()));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QVERIFY(m_live->waitUntil([&form] { return form.testCurrent->isVisible(); }, 2000));
    QVERIFY(form.testTemperature->isVisible());
    QCOMPARE(form.testCurrent->text(), QStringLiteral("13"));
    QCOMPARE(form.testTemperature->text(), QStringLiteral("345"));
    QCOMPARE(form.turnOn->text(), QStringLiteral("TURN ON"));
    QVERIFY(form.turnOn->isEnabled());

    form.turnOn->click();
    // The text changes after the request went to the simulator and its new state came back.
    QVERIFY(m_live->waitUntil(
        [&form] { return form.turnOn->text() == QStringLiteral("RUNNING"); }));
    // The test lasts ten seconds of the controller's time.
    QVERIFY(m_live->sim().command(QStringLiteral("speed 100")));
    // The outcome is stored and checked after the speed is back at 0. A QVERIFY right here would
    // return on failure and leave the simulator running fast for the tests that follow, as the
    // guard doesn't reset the speed.
    const bool ended = m_live->waitUntil(
        [&form] { return form.turnOn->text() == QStringLiteral("TURN ON"); });
    QVERIFY(m_live->sim().command(QStringLiteral("speed 0")));
    QVERIFY(ended);

    // The channel starts while the dialog is open: no output test on a running channel.
    QVERIFY(setSim(CommandChannel, QStringLiteral("Running"), QStringLiteral("true")));
    // The change comes from outside the dialog. Once one control has followed, the title and the
    // other buttons are checked without further waiting.
    QVERIFY(m_live->waitUntil([&form] { return !form.turnOn->isEnabled(); }));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Channel 08 Settings - Running"));
    QVERIFY(form.stop->isEnabled() && !form.start->isEnabled());
}

// ---- the recipe group ----

void TestChannelSettingsDialog::marksTheCurrentStep()
{
    // Three steps, so the row numbers 0 to 3 are valid and 3 is the curve.
    const Recipe recipe = simRecipe();
    QVERIFY(setSimRecipe(RecipeChannel, recipe));
    QVERIFY(setSim(RecipeChannel, QStringLiteral("Recipe.Current_Step"), QStringLiteral("1")));
    // The current step counts from zero: 1 is the second row.
    QVERIFY(waitForCache(RecipeChannel, AdsController::Recipe_Current_Step, 1));

    auto dialog = construct(RecipeChannel, User(), panelValues(RecipeChannel));
    SettingsControls form(dialog.get());
    QVERIFY(form.complete);
    // The rows must be there before their fonts can be checked.
    QVERIFY(waitForRows(form, recipe));
    QCOMPARE(form.recipeName->text(), QStringLiteral("Sim recipe"));
    QCOMPARE(form.rows().last(), QStringLiteral("Curve Blend: 12.5 %"));
    // Italics set the curve's row apart from the steps, independent of which row is current.
    QVERIFY(form.steps->item(3)->font().italic());
    QVERIFY(!form.steps->item(1)->font().italic());
    // The weight 75 marks the current row and 50 the others.
    QCOMPARE(form.rowWeights(), (QList<int>{50, 75, 50, 50}));

    // At the end of the steps the curve row is the current one.
    QVERIFY(setSim(RecipeChannel, QStringLiteral("Recipe.Current_Step"), QStringLiteral("3")));
    QVERIFY(m_live->waitUntil(
        [&form] { return form.rowWeights() == QList<int>{50, 50, 50, 75}; }));
    // Beyond every row nothing changes.
    QVERIFY(setSim(RecipeChannel, QStringLiteral("Recipe.Current_Step"), QStringLiteral("9")));
    QVERIFY(waitForCache(RecipeChannel, AdsController::Recipe_Current_Step, 9));
    // No change is expected, so there is nothing to wait for in the list. The cache and the
    // settling make sure that the dialog had the new number before the weights are compared.
    QVERIFY(m_live->settle());
    QCOMPARE(form.rowWeights(), (QList<int>{50, 50, 50, 75}));
}

// A recipe loaded from a file belongs to the dialog until it is written. The test checks that the
// controller's current step and the step editor leave it alone until then, and that both come back
// afterwards.
void TestChannelSettingsDialog::fileRecipeWaitsForTheController()
{
    QVERIFY(setSimRecipe(RecipeChannel, simRecipe()));
    QVERIFY(setSim(RecipeChannel, QStringLiteral("Recipe.Current_Step"), QStringLiteral("1")));
    QVERIFY(waitForCache(RecipeChannel, AdsController::Recipe_Current_Step, 1));
    // Two steps where the controller has three, so the list also gets shorter: three rows with the
    // curve instead of four.
    const Recipe fromFile =
        makeRecipe(QStringLiteral("File recipe"), 40, {rateStep(200, 900), soakStep(1, 0, 0)});
    const QString file = m_folder->filePath(QStringLiteral("file.qmr"));
    QVERIFY(fromFile.writeToFile(file));

    auto dialog = construct(RecipeChannel, User(), panelValues(RecipeChannel));
    SettingsControls form(dialog.get());
    QVERIFY(form.complete);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // Otherwise the controller's recipe could arrive after the file was opened and confuse the
    // comparison.
    QVERIFY(waitForRows(form, simRecipe()));
    QVERIFY(form.editStep->isEnabled());

    whenFileDialog(file);
    form.openFile->click();
    QCOMPARE(form.rows(), recipeRows(fromFile));
    QVERIFY(dialog->isRecipeEdited());
    // No row is marked: the controller's step 1 refers to its own recipe and says nothing about
    // this one.
    QCOMPARE(form.rowWeights(), (QList<int>{50, 50, 50}));
    // Step edits go to the controller's recipe: not while this one waits to be written.
    QVERIFY(!form.editStep->isEnabled());
    // A change of the step is a fresh chance to mark a row by mistake, so the weights are compared
    // once more after it.
    QVERIFY(setSim(RecipeChannel, QStringLiteral("Recipe.Current_Step"), QStringLiteral("0")));
    QVERIFY(waitForCache(RecipeChannel, AdsController::Recipe_Current_Step, 0));
    QVERIFY(m_live->settle());
    QCOMPARE(form.rowWeights(), (QList<int>{50, 50, 50}));

    // The spaces have to go before the name is written or saved.
    form.recipeName->setText(QStringLiteral("  Renamed  "));
    // init() doesn't reset this count, so the wait below is for one more than before the click.
    const int written = m_live->count(QStringLiteral("writeRecipeFinished"));
    m_live->sim().clearLog();
    form.writeRecipe->click();
    QVERIFY(m_live->waitFor(QStringLiteral("writeRecipeFinished"), written + 1));
    QVERIFY(m_live->waitUntil([&dialog] { return !dialog->isRecipeEdited(); }));
    // The recipe is the controller's now, so its current step 0 marks the first row.
    QCOMPARE(form.rowWeights(), (QList<int>{75, 50, 50}));
    QVERIFY(form.editStep->isEnabled());
    QCOMPARE(m_live->logLines(QStringLiteral("write"),
                              writeLine(recipeSymbol(RecipeChannel, QStringLiteral("Recipe_Name")),
                                        stringBytes(QStringLiteral("Renamed"))))
                 .size(),
             1);

    // Saved under the trimmed name.
    const QString saved = m_folder->filePath(QStringLiteral("saved.qmr"));
    whenFileDialog(saved);
    form.saveFile->click();
    // Reading the file back checks what was saved, not what the dialog shows.
    Recipe back;
    QVERIFY(back.readFromFile(saved));
    QCOMPARE(back.name(), QStringLiteral("Renamed"));
    QCOMPARE(back.steps(), fromFile.steps());
}

// The dialog holds a pointer to its caller's recipe. This test opens another recipe, cancels, and
// checks that neither the caller nor a later confirmation sees it.
void TestChannelSettingsDialog::cancelledFileLeavesTheCallersRecipe()
{
    QVERIFY(setSimRecipe(RecipeChannel, simRecipe()));
    // Filled with the same recipe as the controller's, so any trace of the file recipe would make
    // it differ.
    m_panelRecipe = simRecipe();
    const QString file = m_folder->filePath(QStringLiteral("file.qmr"));
    QVERIFY(makeRecipe(QStringLiteral("File recipe"), 40, {rateStep(200, 900)}).writeToFile(file));

    // Kept for the refill below, so the dialog is shown again with the very same values.
    const ChannelSettingsInput values = panelValues(RecipeChannel);
    auto dialog = construct(RecipeChannel, User(), values);
    SettingsControls form(dialog.get());
    QVERIFY(form.complete);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QVERIFY(waitForRows(form, simRecipe()));
    whenFileDialog(file);
    form.openFile->click();
    QVERIFY(dialog->isRecipeEdited());

    m_live->sim().clearLog();
    form.cancel->click();
    QVERIFY(m_live->settle());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    // The comparison is with a freshly built recipe, as the dialog had access to this one.
    QCOMPARE(m_panelRecipe, simRecipe());
    QCOMPARE(channelWrites(RecipeChannel), QStringList());

    // Shown again for the channel, the file recipe is gone: Ok writes no recipe.
    refill(*dialog, RecipeChannel, User(), values);
    // The same object is used again, so the waiting recipe has to be dropped by the refill or by
    // the cancel before it.
    QVERIFY(!dialog->isRecipeEdited());
    QCOMPARE(form.rows(), recipeRows(simRecipe()));
    form.ok->click();
    QVERIFY(m_live->settle());
    // A "Recipe" entry here would mean that the cancelled file was sent after all.
    QCOMPARE(channelWrites(RecipeChannel), QStringList{nameEntry(RecipeChannel)});
}

void TestChannelSettingsDialog::editsSteps_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("rows");

    // The hours go from 2 to 5, the change the test makes in the editor. The unit for the texts is
    // known here, because initTestCase() runs before the data functions.
    Recipe soak = simRecipe();
    soak.steps()[1] = soakStep(0, 5, 30);
    Recipe curve = simRecipe();
    curve.setCurvePercent(20);
    QTest::newRow("soak step") << 1 << recipeRows(soak);
    QTest::newRow("curve row") << 3 << recipeRows(curve);
    // Row -1 stands for no selection, and the list should stay as it is.
    QTest::newRow("no row") << -1 << recipeRows(simRecipe());
}

void TestChannelSettingsDialog::editsSteps()
{
    QFETCH(int, row);
    QFETCH(QStringList, rows);

    QVERIFY(setSimRecipe(RecipeChannel, simRecipe()));
    auto dialog = construct(RecipeChannel, User(), panelValues(RecipeChannel));
    SettingsControls form(dialog.get());
    QVERIFY(form.complete);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QVERIFY(waitForRows(form, simRecipe()));
    // Row 3 lies after the last step and opens the editor for the curve; -1 clears the selection.
    form.steps->setCurrentRow(row);

    // What the step editor showed; shared with the driver, which may outlive a failed test.
    struct Seen
    {
        bool opened = false;
        QStringList rows;
    };
    // A shared pointer, so a driver that fires late still writes to valid memory.
    auto seen = std::make_shared<Seen>();
    // Armed before the click because the step editor is modal and click() waits for it to close.
    // The lambda does the user's part in the meantime: it notes the visible rows, changes one
    // value and presses OK.
    whenModal(
        [seen, row](QWidget *modal) {
            seen->opened = true;
            auto *editor = qobject_cast<AutoStepEditor *>(modal);
            // Another window than the expected editor is closed so that the test can go on. No row
            // is noted for it, and the comparison further down then fails instead of the test
            // hanging.
            if (editor == nullptr) {
                modal->close();
                return;
            }
            // Noted while the editor is open, as its rows are no longer visible after it closes.
            for (const char *name : {"rateRow", "soakRow", "curveRow"}) {
                if (editor->findChild<QWidget *>(QString::fromLatin1(name))->isVisible())
                    seen->rows << QString::fromLatin1(name);
            }
            if (row == 1)
                editor->findChild<QSpinBox *>(QStringLiteral("hoursSpinBox"))->setValue(5);
            else
                editor->findChild<QDoubleSpinBox *>(QStringLiteral("curveSpinBox"))->setValue(20);
            for (QPushButton *button : editor->findChildren<QPushButton *>()) {
                if (button->text() == QStringLiteral("OK"))
                    button->click();
            }
        },
        row < 0 ? 1000 : 10000);
    // The dialog reads the recipe back after the edit, and the wait below needs the count from
    // before the click.
    const int reads = m_live->count(QStringLiteral("readRecipeFinished"));
    m_live->sim().clearLog();
    form.editStep->click();
    if (row < 0) {
        // Without a row nothing opens (the armed driver gives up unused).
        QTest::qWait(testTimeout(1000) + 100);
        // Checked after waiting a little longer than the driver does, so a slow window would have
        // been seen.
        QVERIFY(!seen->opened);
        QVERIFY(m_live->settle());
        QCOMPARE(channelWrites(RecipeChannel), QStringList());
        return;
    }
    QVERIFY(seen->opened);
    QCOMPARE(seen->rows,
             QStringList{row == 3 ? QStringLiteral("curveRow") : QStringLiteral("soakRow")});
    // The new text comes from the controller: the editor writes the step, the recipe is read again
    // and the list is filled from it. Waiting for the read first and the rows second tells which
    // part failed.
    QVERIFY(m_live->waitFor(QStringLiteral("readRecipeFinished"), reads + 1));
    QVERIFY(m_live->waitUntil([&form, rows] { return form.rows() == rows; }));
}

void TestChannelSettingsDialog::refusesRecipesTheControllerCannotHold()
{
    QVERIFY(setSimRecipe(RecipeChannel, simRecipe()));
    QList<RecipeStep> steps;
    // 31 steps, one more than the limit of 30, with end temperatures from 100 to 400.
    for (int i = 0; i < 31; ++i)
        steps << rateStep(100, 100 + 10 * i);
    const QString file = m_folder->filePath(QStringLiteral("long.qmr"));
    QVERIFY(makeRecipe(QStringLiteral("Long"), 0, steps).writeToFile(file));

    auto dialog = construct(RecipeChannel, User(), panelValues(RecipeChannel));
    SettingsControls form(dialog.get());
    QVERIFY(form.complete);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QVERIFY(waitForRows(form, simRecipe()));
    whenFileDialog(file);
    form.openFile->click();
    // Opening such a file is allowed; the refusal comes when it should be written.
    QVERIFY(dialog->isRecipeEdited());

    MessageBoxScript boxes;
    // Two messages, one for each of the two buttons pressed below.
    boxes.expect(QStringLiteral("at most 30 recipe steps"))
        .expect(QStringLiteral("at most 30 recipe steps"));
    m_live->sim().clearLog();
    form.ok->click();
    form.writeRecipe->click();
    QVERIFY(m_live->settle());
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    // Not even the name was sent, although Ok normally writes it: the recipe is checked before
    // anything goes out.
    QCOMPARE(channelWrites(RecipeChannel), QStringList());
    // The dialog stays open with its recipe, so the user can still shorten it or choose another.
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isRecipeEdited());
}

// Shows the fullest form of the dialog, a running master with a super login, and checks both its
// controls and the picture.
void TestChannelSettingsDialog::screenshotOfARunningMaster()
{
    SettingsStore::instance().setSafeSystem(true);
    // The recipe goes in before the channel is set running, so the dialog finds a complete recipe
    // with its current step.
    QVERIFY(setSimRecipe(OutputMaster, simRecipe()));
    QVERIFY(setSim(OutputMaster, QStringLiteral("Recipe.Current_Step"), QStringLiteral("1")));
    QVERIFY(setSim(OutputMaster, QStringLiteral("Actual_Temperature"), QStringLiteral("512.3")));
    QVERIFY(setSim(OutputMaster, QStringLiteral("Actual_Current"), QStringLiteral("14.2")));
    QVERIFY(setSim(OutputMaster, QStringLiteral("Running"), QStringLiteral("true")));
    const auto restore = qScopeGuard([this] {
        setSim(OutputMaster, QStringLiteral("Running"), QStringLiteral("false"));
        waitForCache(OutputMaster, AdsController::Running, false);
    });
    // Running was set last, but the current step is waited for as well since the marked row
    // depends on it.
    QVERIFY(waitForCache(OutputMaster, AdsController::Running, true));
    QVERIFY(waitForCache(OutputMaster, AdsController::Recipe_Current_Step, 1));

    auto dialog = construct(OutputMaster, makeLogin(Login::Super), panelValues(OutputMaster));
    SettingsControls form(dialog.get());
    QVERIFY(form.complete);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QVERIFY(waitForRows(form, simRecipe()));
    // Two things arrive on their own schedule, the readings and the marked row, and the picture
    // needs both. value(1) gives 0 when the list has no second row, so the condition is merely
    // false then.
    QVERIFY(m_live->waitUntil([&form] {
        return form.testCurrent->isVisible() && form.rowWeights().value(1) == 75;
    }));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Channel 02 Settings - Running"));
    // While the channel runs, the recipe can't be written and the run mode is locked; the checks
    // here and below cover what a running channel allows and what it does not.
    QVERIFY(form.pause->isEnabled() && form.nextStep->isVisible() && !form.turnOn->isEnabled());
    QVERIFY(!form.writeRecipe->isEnabled());
    QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("runModeGroup"))->isEnabled());

    const QImage shot =
        grabScreenshot(dialog.get(), QStringLiteral("channel-settings-running-master"));
    // Catches a picture taken before anything was painted.
    QVERIFY(!isBlank(shot));
    QVERIFY(shot.width() >= 930 && shot.height() >= 470);
    // The tolerance panel's green over the dialog's background.
    const QColor back = dialog->palette().color(QPalette::Window);
    // The panel's colour is partly transparent, so the picture holds a mix of it and the
    // background, not the colour itself.
    const double alpha = 125.0 / 255.0;
    // The usual mix of two layers, cut to a whole number. For a white background the red part is
    // 66 * 125/255 + 255 * 130/255, which is about 162.
    const auto blend = [alpha](int over, int under) {
        return int(over * alpha + under * (1 - alpha));
    };
    // Worked out from the dialog's own palette, so the check holds for light and dark styles
    // alike.
    const QColor green(blend(66, back.red()), blend(245, back.green()), blend(72, back.blue()));
    // The colour has to cover more than half a percent of the picture. The share is printed on
    // failure, which tells a missing panel from one that is slightly too small.
    QVERIFY2(colourShare(shot, green, 8) > 0.005,
             qPrintable(QString::number(colourShare(shot, green, 8))));
}

QTEST_MAIN(TestChannelSettingsDialog)
#include "tst_channelsettingsdialog.moc"
