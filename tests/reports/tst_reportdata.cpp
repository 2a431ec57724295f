// The report's data without its dialog: the heat cycles of a channel, the channels drawn
// beside it, the mode box and parameters texts, the page texts and breaking a cycle.

#include <QLocale>
#include <QtTest>

#include <memory>

#include "app/helpers/helpers.h"
#include "reports/breakcycle.h"
#include "reports/reportchannels.h"
#include "reports/reportcycles.h"
#include "reports/reporttexts.h"
#include "storage/historydatabase.h"
#include "tests/reports/reporthistory.h"
#include "tests/support/screentest.h"

// Cycle start and end minutes; mode-point copies as seconds after the new start and rate.
using Spans = QList<QPair<int, int>>;
using SlaveMap = QMap<int, QList<int>>;     // master -> the controller's present slaves
using MonitorMap = QMap<int, int>;          // channel -> monitoring channel of its points
using Copies = Spans;
// Lets the type travel through the test table columns and QFETCH. Copies is only another name for
// Spans, so this one declaration serves both; a second one for Copies would be a redefinition.
Q_DECLARE_METATYPE(Spans)
Q_DECLARE_METATYPE(SlaveMap)
Q_DECLARE_METATYPE(MonitorMap)
Q_DECLARE_METATYPE(QList<ModePoint>)
Q_DECLARE_METATYPE(InfoTableRow)
Q_DECLARE_METATYPE(QList<InfoTableRow>)

namespace {

// Stem of the database file name; the file on disk is this text followed by "-DB.db", as the
// read-only test checks.
const QString Base = QStringLiteral("10.0.0.5");

// Takes its time from the same minute scale as ReportHistory, so a point built here matches one
// stored in the history for the same minute.
ModePoint modeAt(int minute, const Mode &mode)
{
    ModePoint point;
    point.time = ReportHistory::at(minute);
    point.params = mode;
    return point;
}

// One ramp at rate 100 to 1100 and one soak of 2 hours 30 minutes. Only the name and the curve
// percentage vary between the rows that use it.
Mode recipeMode(const QString &name, double curve)
{
    Mode mode;
    mode.mode = Automatic;
    mode.recipe.setName(name);
    mode.recipe.setCurvePercent(curve);
    RecipeStep rate;
    rate.type = RecipeStep::Rate;
    rate.rate = 100;
    rate.endTemperature = 1100;
    RecipeStep soak;
    soak.type = RecipeStep::Soak;
    soak.holdHours = 2;
    soak.holdMinutes = 30;
    mode.recipe.steps() << rate << soak;
    return mode;
}

// How the texts show a mode point's time.
QString htmlPrefix(int minute)
{
    // The date and time follow the system locale, so the expected text is built at run time and
    // not written out in the rows.
    const QDateTime t = ReportHistory::at(minute);
    return QStringLiteral("<b>%1 -> %2</b>: ")
        .arg(QLocale::system().toString(t.date(), QLocale::ShortFormat),
             t.time().toString(shortTimeFormat()));
}

// Counterpart of the HTML prefix for plain text: no bold tags, and a space and line break after
// the colon, which the expected strings depend on.
QString plainPrefix(int minute)
{
    const QDateTime t = ReportHistory::at(minute);
    return QStringLiteral("%1 -> %2: \n")
        .arg(QLocale::system().toString(t.date(), QLocale::ShortFormat),
             t.time().toString(shortTimeFormat()));
}

// Reduces cycles to whole minutes after minute 0. The integer division drops seconds, so an end at
// 5 minutes 10 seconds would read as 5; tests that care about seconds compare the times
// themselves.
Spans spansOf(const QList<HeatCycle> &cycles)
{
    Spans spans;
    for (const HeatCycle &cycle : cycles)
        spans.append({int(ReportHistory::at(0).secsTo(cycle.start) / 60),
                      int(ReportHistory::at(0).secsTo(cycle.end) / 60)});
    return spans;
}

// Comparing as sets makes the order of the listed channels irrelevant.
ChannelsSet setOf(const QList<int> &channels)
{
    return ChannelsSet(channels.begin(), channels.end());
}

// A null pointer leaves the cell unset, while "" stores an empty text. The page text treats the
// two differently: a row with an unset name is dropped, one with an empty name is still printed.
InfoTableRow row(const char *name, const char *value)
{
    InfoTableRow cells;
    if (name)
        cells.name = QString::fromUtf8(name);
    if (value)
        cells.value = QString::fromUtf8(value);
    return cells;
}

} // namespace

// Tests that read history write it first into a database file, then load it through the report
// code. No data passes from one test to the next, since the folder is replaced each time.
class TestReportData : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void findsHeatCycles_data();
    void findsHeatCycles();
    void cyclesCarryTheirNamesAndModePoints();
    void listsControllerFiles();
    void collectsChannelSets_data();
    void collectsChannelSets();
    void namesAndTypesOfDrawnChannels();
    void modeTexts_data();
    void modeTexts();
    void footerText();
    void infoPageText_data();
    void infoPageText();
    void noteTexts();
    void breaksCycle_data();
    void breaksCycle();
    void breakAfterTheLastRunningPointStopsOnly();
    void breakNeedsAWritableFile();

private:
    std::unique_ptr<WorkingFolder> m_folder;
};

// Qt Test calls this before each test function and again for each data row. The rows reuse the
// same database name, so without a new folder they would find the points of the row before.
void TestReportData::init()
{
    m_folder = std::make_unique<WorkingFolder>();
}

// The databases are local objects of the tests and are gone by now, so the folder is released
// after the files in it are closed.
void TestReportData::cleanup()
{
    m_folder.reset();
}

// Each letter of a script is one point, a minute apart. A cycle begins at the first running point
// and ends at the stopped point that follows, not at the last running one: in SSRRRSRRS, running
// begins at minute 2 and the stop comes at 5, then 6 and 8.
void TestReportData::findsHeatCycles_data()
{
    QTest::addColumn<int>("written");    // the channel the script is written on
    QTest::addColumn<QString>("states"); // a minute each: R running, S stopped
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("count");
    QTest::addColumn<Spans>("cycles");

    QTest::newRow("start and stop edges") << 2 << "SSRRRSRRS" << 2 << 2 << 3
                                          << Spans{{2, 5}, {6, 8}};
    // No stop follows the second start at minute 4, so the newest point, minute 5, closes the
    // cycle.
    QTest::newRow("running at the newest point ends there")
        << 2 << "SRRSRR" << 2 << 2 << 3 << Spans{{1, 3}, {4, 5}};
    QTest::newRow("running from the first point") << 0 << "RRR" << 0 << 0 << 1
                                                  << Spans{{0, 2}};
    QTest::newRow("a stop without a start adds nothing") << 1 << "SSS" << 1 << 1 << 2
                                                         << Spans{};
    // Start and end fall on the same point, so a cycle of zero length is valid and must be kept.
    QTest::newRow("one running point") << 1 << "SR" << 1 << 1 << 2 << Spans{{1, 1}};
    // The file knows channels 0 and 1, so asking for 5 falls back to 0. The running points are on
    // channel 1, which is why no cycle is found.
    QTest::newRow("a channel beyond the file's becomes 0") << 1 << "RRS" << 5 << 0 << 2
                                                           << Spans{};
    QTest::newRow("the file's last channel") << 1 << "RRS" << 1 << 1 << 2 << Spans{{0, 2}};
    // With no points there is no channel count to go by, so 24 is used and the channel asked for
    // is kept.
    QTest::newRow("an empty file offers 24 channels") << 0 << "" << 5 << 5 << 24 << Spans{};
}

void TestReportData::findsHeatCycles()
{
    QFETCH(int, written);
    QFETCH(QString, states);
    QFETCH(int, asked);
    QFETCH(int, channel);
    QFETCH(int, count);
    QFETCH(Spans, cycles);

    ReportHistory history(Base);
    history.script(written, states);
    const ReportCycles found = ReportCycles::load(history.db(), asked);
    QCOMPARE(found.channelCount, count);
    QCOMPARE(found.channel, channel);
    QCOMPARE(spansOf(found.cycles), cycles);
    // Two cycles from one script still form a single group, and without cycles there is no group
    // at all, not an empty one.
    QCOMPARE(found.groups().size(), cycles.isEmpty() ? 0 : 1);
}

void TestReportData::cyclesCarryTheirNamesAndModePoints()
{
    ReportHistory history(Base);
    // Gives cycles from minute 0 to 3 and from 5 to 8. The mode points at 0 and 1 belong to the
    // first, the one at 6 to the second.
    history.script(0, QStringLiteral("RRRSSRRRS"));
    history.modePoint(0, 0, ReportHistory::manual(100, 500));
    history.modePoint(0, 1, ReportHistory::manual(150, 600));
    history.modePoint(0, 6, ReportHistory::timer(30));
    // The name is stored at minute 5, the start of the second cycle, so the first must stay
    // unnamed.
    history.cycleName(0, 5, QStringLiteral("Nozzle <N2>"));

    const ReportCycles found = ReportCycles::load(history.db(), 0);
    QCOMPARE(found.cycles.size(), 2);
    QCOMPARE(found.cycles.at(0).name, QString());
    QCOMPARE(found.cycles.at(0).modePoints.size(), 2);
    QCOMPARE(found.cycles.at(0).modePoints.at(1).params.manualRateValue, 150);
    QCOMPARE(found.cycles.at(1).name, QStringLiteral("Nozzle <N2>"));
    QCOMPARE(found.cycles.at(1).modePoints.size(), 1);
    QCOMPARE(found.cycles.at(1).modePoints.at(0).params.mode, PercentageTimer);
}

void TestReportData::listsControllerFiles()
{
    // The bases are created out of order to show that the list comes back sorted. Each temporary
    // ReportHistory is destroyed at the end of its statement and leaves its file behind.
    for (const QString &base : {QStringLiteral("10.0.0.7"), QStringLiteral("10.0.0.5_BKP"),
                                QStringLiteral("10.0.0.5")})
        ReportHistory(base, base);
    // Two decoys that must not be listed: a file with the right stem ending but another extension,
    // and below it a folder whose name fits completely.
    QFile other(m_folder->filePath(QStringLiteral("notes-DB.txt")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    QDir().mkdir(QStringLiteral("folder-DB.db"));
    QCOMPARE(listControllerDatabases(), (QStringList{QStringLiteral("10.0.0.5"),
                                                     QStringLiteral("10.0.0.5_BKP"),
                                                     QStringLiteral("10.0.0.7")}));
}

// Each channel is to be drawn in one role only. The rows show which role wins when a channel
// qualifies for several: the report's own channel first, then its monitor, the cycle's slaves, the
// additional channels, and last the slaves of those. In the monitor column, 99 is expected
// wherever channel 2 has no monitor.
void TestReportData::collectsChannelSets_data()
{
    QTest::addColumn<QList<int>>("cycleSlaves");
    QTest::addColumn<QList<int>>("additional");
    QTest::addColumn<SlaveMap>("controllerSlaves");
    QTest::addColumn<MonitorMap>("monitors");
    QTest::addColumn<QList<int>>("group");
    QTest::addColumn<QList<int>>("drawnAdditional");
    QTest::addColumn<QList<int>>("additionalSlaves");
    QTest::addColumn<int>("monitoringChannel");

    // The report is of channel 2.
    QTest::newRow("nothing beside the channel") << QList<int>{} << QList<int>{} << SlaveMap{}
                                                << MonitorMap{} << QList<int>{}
                                                << QList<int>{} << QList<int>{} << 99;
    // Channel 3 is in both lists and stays with the slaves, leaving only 4 as additional.
    QTest::newRow("a slave that is also additional is drawn as a slave")
        << QList<int>{3} << QList<int>{3, 4} << SlaveMap{} << MonitorMap{} << QList<int>{3}
        << QList<int>{4} << QList<int>{} << 99;
    // Channel 2 is taken out of its own slaves and out of the additional channels. The entry for
    // channel 5 has no effect, because 5 is not drawn.
    QTest::newRow("the channel itself is never a further channel")
        << QList<int>{2, 3} << QList<int>{2} << SlaveMap{{5, {2}}} << MonitorMap{}
        << QList<int>{3} << QList<int>{} << QList<int>{} << 99;
    QTest::newRow("the monitor of the channel's first point")
        << QList<int>{} << QList<int>{} << SlaveMap{} << MonitorMap{{2, 7}} << QList<int>{}
        << QList<int>{} << QList<int>{} << 7;
    // A monitor joins the set of the channel it backs: 8 goes with slave 3, and 9 with additional
    // channel 4.
    QTest::newRow("the monitors of slaves and additional channels join them")
        << QList<int>{3} << QList<int>{4} << SlaveMap{} << MonitorMap{{3, 8}, {4, 9}}
        << QList<int>{3, 8} << QList<int>{4, 9} << QList<int>{} << 99;
    // Channel 7 qualifies three times: as monitor of 2, as monitor of 3 and as an additional
    // channel. It is reported only as the monitor of channel 2.
    QTest::newRow("the channel's monitor is drawn once, as its own")
        << QList<int>{3} << QList<int>{7} << SlaveMap{} << MonitorMap{{2, 7}, {3, 7}}
        << QList<int>{3} << QList<int>{} << QList<int>{} << 7;
    // Channel 4 brings its slaves 5 and 6, and 6 brings its monitor 10 into the same set.
    QTest::newRow("the present slaves of an additional channel")
        << QList<int>{} << QList<int>{4} << SlaveMap{{4, {5, 6}}} << MonitorMap{{6, 10}}
        << QList<int>{} << QList<int>{4} << QList<int>{5, 6, 10} << 99;
    // Of the slaves 3, 5, 6 and 2 of channel 4, 3 is already a cycle slave, 5 an additional
    // channel and 2 the report's own, so only 6 is left.
    QTest::newRow("an additional channel's slave drawn already is not drawn again")
        << QList<int>{3} << QList<int>{4, 5} << SlaveMap{{4, {3, 5, 6, 2}}} << MonitorMap{}
        << QList<int>{3} << QList<int>{4, 5} << QList<int>{6} << 99;
    // Channel 3 counts as a cycle slave even though it is also additional, so its present slave 6
    // must not appear.
    QTest::newRow("the slaves of a cycle slave are not asked for")
        << QList<int>{3} << QList<int>{3} << SlaveMap{{3, {6}}} << MonitorMap{}
        << QList<int>{3} << QList<int>{} << QList<int>{} << 99;
}

void TestReportData::collectsChannelSets()
{
    QFETCH(QList<int>, cycleSlaves);
    QFETCH(QList<int>, additional);
    QFETCH(SlaveMap, controllerSlaves);
    QFETCH(MonitorMap, monitors);
    QFETCH(QList<int>, group);
    QFETCH(QList<int>, drawnAdditional);
    QFETCH(QList<int>, additionalSlaves);
    QFETCH(int, monitoringChannel);

    ReportHistory history(Base);
    // Writes channels 0 to 10, enough for the highest number in the rows, so that a channel's
    // monitor can be read from its points.
    for (int c = 0; c < 11; ++c) {
        // Only the first point of the interval says which thermocouple backs a channel.
        history.points(c, 0, 0, true, 100, monitors.value(c, -1));
        // The later points name channel 11 as monitor. If more than the first point were looked
        // at, 11 would turn up in the results and fail the row.
        history.points(c, 1, 9, true, 100, 11);
    }
    CycleParams params;
    params.slaves = cycleSlaves;
    // The present slaves come through a callback, so no controller is needed here. An unlisted
    // master yields an empty list.
    const ReportChannels channels = ReportChannels::collect(
        history.db(), 2, ReportHistory::at(0), ReportHistory::at(10), params, setOf(additional),
        [&](int master) { return controllerSlaves.value(master); });

    QCOMPARE(channels.group, setOf(group));
    QCOMPARE(channels.additional, setOf(drawnAdditional));
    QCOMPARE(channels.additionalSlaves, setOf(additionalSlaves));
    QCOMPARE(channels.monitoringChannel, monitoringChannel);
    // This set keeps the slaves as stored in the cycle, without monitors added, but still without
    // the report's own channel.
    QCOMPARE(channels.cycleSlaves, setOf(cycleSlaves) - ChannelsSet{2});
    // The notes of the report's own channel come before those of the others.
    QCOMPARE(channels.noteChannels().first(), 2);
}

void TestReportData::namesAndTypesOfDrawnChannels()
{
    ReportHistory history(Base);
    history.points(0, 0, 9, true);
    // The last argument makes channel 7 the monitor, so 7 is drawn and gets a name and type
    // although it has no points itself.
    history.points(2, 0, 9, true, 100, 7);
    history.points(5, 0, 9, true);
    history.channelName(0, 1, QStringLiteral("Slave zero"), true);
    history.channelName(2, 0, QStringLiteral("Old name"), true);
    history.channelName(2, 4, QStringLiteral("Flange <2°F"), true);
    history.channelName(7, 1, QStringLiteral("Backup TC"), false);
    // The interval ends at minute 10 and this name is stored at 12, so it must be ignored and
    // channel 5 stays unnamed.
    history.channelName(5, 12, QStringLiteral("Named after the interval"), true);
    CycleParams params;
    params.slaves = {0};

    const ReportChannels channels = ReportChannels::collect(
        history.db(), 2, ReportHistory::at(0), ReportHistory::at(10), params, {5},
        [](int) { return QList<int>(); });
    // The list has an entry for channels that are not drawn too, so it can be indexed by channel
    // number, as with 9 below.
    QCOMPARE(channels.types.size(), 25);
    // The newest name of the interval, escaped for the chart's legend.
    QCOMPARE(channels.names.name(2), QStringLiteral("Flange &lt;2°F"));
    QCOMPARE(channels.names.name(0), QStringLiteral("Slave zero"));
    QCOMPARE(channels.names.name(7), QStringLiteral("Backup TC"));
    QCOMPARE(channels.names.name(5), QString());
    QVERIFY(channels.types.at(2).isOutput);
    // Channel 0 as a slave of another channel is an output channel like any other.
    QVERIFY(channels.types.at(0).isOutput);
    QVERIFY(!channels.types.at(7).isOutput);
    // Without a stored name a channel counts as an output channel.
    QVERIFY(channels.types.at(5).isOutput);
    // Channel 9 is neither drawn nor named. The default of counting as an output applies to drawn
    // channels such as 5, not to this one.
    QVERIFY(!channels.types.at(9).isOutput);
}

// Three texts are made from the same points: the title, the HTML of the mode box and the plain
// parameters text. The HTML and plain forms differ in more than tags, so each row spells out both.
void TestReportData::modeTexts_data()
{
    QTest::addColumn<QList<ModePoint>>("points");
    QTest::addColumn<bool>("fahrenheit");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("plain");

    QTest::newRow("no mode point") << QList<ModePoint>{} << true << QString()
                                   << QStringLiteral("<h3></h3>") << QString();
    // The first point's recipe decides everything; the manual point at minute 5 leaves no trace.
    // The name is escaped in the HTML but stays as typed in the plain text.
    QTest::newRow("recipe with steps")
        << QList<ModePoint>{modeAt(0, recipeMode(QStringLiteral("Ramp <2°F"), 0)),
                            modeAt(5, ReportHistory::manual(1, 2))}
        << true << QStringLiteral("Post Weld - Recipe:")
        << QStringLiteral("<h3>Post Weld - Recipe:</h3>POST WELD HEAT TREAT: <br>"
                          "<b>Recipe name: Ramp &lt;2°F</b><br>1: Rate 100°F/h to 1100°F<br>"
                          "2: Soak for 2 hours, 30 minutes<br>")
        << QStringLiteral("POST WELD HEAT TREAT: \nRecipe name: Ramp <2°F\n -> 1: Rate "
                          "100°F/h to 1100°F\n -> 2: Soak for \n2 hours,\n 30 minutes\n");
    // Without a name the name line is left out. The curve shows only in the plain text, and only
    // when it is not 0 as in the row above.
    QTest::newRow("recipe without a name, curve 50")
        << QList<ModePoint>{modeAt(0, recipeMode(QString(), 50))} << false
        << QStringLiteral("Post Weld - Recipe:")
        << QStringLiteral("<h3>Post Weld - Recipe:</h3>POST WELD HEAT TREAT: <br>1: Rate "
                          "100°C/h to 1100°C<br>2: Soak for 2 hours, 30 minutes<br>")
        << QStringLiteral("POST WELD HEAT TREAT: \n -> 1: Rate 100°C/h to 1100°C\n -> 2: "
                          "Soak for \n2 hours,\n 30 minutes\n50");
    // A time prefix serves to tell several points apart, so a single point goes without. The
    // percent curve appears in the plain text only.
    QTest::newRow("one manual point has no time prefix")
        << QList<ModePoint>{modeAt(0, ReportHistory::manual(100, 500, 20))} << false
        << QStringLiteral("Pre-Heat Mode")
        << QStringLiteral("<h3>Pre-Heat Mode</h3>PRE-HEAT VALS: <br>Rate: 100°C/h to "
                          "Temperature: 500°C<br>")
        << QStringLiteral("PRE-HEAT VALS: \nRate 100°C/h to 500°C \nPercent curve: 20%\n");
    // The point at minute 3 repeats the values of minute 0. The HTML skips it, while the plain
    // text keeps its time prefix but not the values.
    QTest::newRow("manual values changing")
        << QList<ModePoint>{modeAt(0, ReportHistory::manual(100, 500)),
                            modeAt(3, ReportHistory::manual(100, 500)),
                            modeAt(7, ReportHistory::manual(150, 600))}
        << true << QStringLiteral("Pre-Heat Mode")
        << QStringLiteral("<h3>Pre-Heat Mode</h3>PRE-HEAT VALS: <br>") + htmlPrefix(0)
               + QStringLiteral("Rate: 100°F/h to Temperature: 500°F<br>") + htmlPrefix(7)
               + QStringLiteral("Rate: 150°F/h to Temperature: 600°F<br>")
        << QStringLiteral("PRE-HEAT VALS: \n") + plainPrefix(0)
               + QStringLiteral("Rate 100°F/h to 500°F \nPercent curve: 0%\n") + plainPrefix(3)
               + plainPrefix(7) + QStringLiteral("Rate 150°F/h to 600°F \nPercent curve: 0%\n");
    // The percentage turns to 60 at minute 4 and is merely repeated at 9, so the time shown is 4,
    // when the current value began.
    QTest::newRow("a percentage timer shows its last change")
        << QList<ModePoint>{modeAt(0, ReportHistory::timer(40)),
                            modeAt(4, ReportHistory::timer(60)),
                            modeAt(9, ReportHistory::timer(60))}
        << true << QStringLiteral("Percentage Timer")
        << QStringLiteral("<h3>Percentage Timer</h3>") + htmlPrefix(4)
               + QStringLiteral("PERCENTAGE TIMER MODE: <br>") + htmlPrefix(4)
               + QStringLiteral("Percentage: 60%<br>")
        << plainPrefix(4) + QStringLiteral("PERCENTAGE TIMER MODE: \nPercentage: 60%");
    // The manual point at minute 4 is not a timer point, so it neither changes the percentage nor
    // moves the time away from minute 0.
    QTest::newRow("points are read by the first point's mode")
        << QList<ModePoint>{modeAt(0, ReportHistory::timer(40)),
                            modeAt(4, ReportHistory::manual(100, 500, 40))}
        << true << QStringLiteral("Percentage Timer")
        << QStringLiteral("<h3>Percentage Timer</h3>") + htmlPrefix(0)
               + QStringLiteral("PERCENTAGE TIMER MODE: <br>") + htmlPrefix(0)
               + QStringLiteral("Percentage: 40%<br>")
        << plainPrefix(0) + QStringLiteral("PERCENTAGE TIMER MODE: \nPercentage: 40%");
}

void TestReportData::modeTexts()
{
    QFETCH(QList<ModePoint>, points);
    QFETCH(bool, fahrenheit);
    QFETCH(QString, title);
    QFETCH(QString, html);
    QFETCH(QString, plain);

    // The unit flag changes only the letter after the degree sign. Values are not converted: 100
    // stays 100 in the rows of either unit.
    QCOMPARE(ReportTexts::modeTitle(points), title);
    QCOMPARE(ReportTexts::modeBoxHtml(points, fahrenheit), html);
    QCOMPARE(ReportTexts::parametersText(points, fahrenheit), plain);
}

// Numbers take seven characters with two decimals, so 12.5 is padded to "  12.50" and 0.333 is
// rounded to 0.33. The value of tn is printed after Ki and that of tv after Kd.
void TestReportData::footerText()
{
    CycleParams params;
    params.serial = QStringLiteral("SN-0042");
    params.code_version = QStringLiteral("3.1.7");
    params.kp = 12.5;
    params.tn = 120;
    params.tv = 0.333;
    QCOMPARE(ReportTexts::footerText(params),
             QStringLiteral("Serial: SN-0042,  firmware: 3.1.7,  Kp:   12.50,  Ki:  120.00,  "
                            "Kd:    0.33,  CT:    0.00. --- Created by a QUELLMAR system. "
                            "Checkout ")
                 + ReportTexts::productWebAddress() + QStringLiteral(" ---"));
}

void TestReportData::infoPageText_data()
{
    QTest::addColumn<QList<InfoTableRow>>("rows");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("page");

    // The fixed gap between the colon after a name and its value. It does not depend on the length
    // of the name, so values are not aligned.
    const QString gap(13, QLatin1Char(' '));
    QTest::newRow("no rows") << QList<InfoTableRow>{} << QString() << false;
    // The unset row disappears, while the row with an empty name still prints its colon and value.
    // Text alone does not earn a page: that takes a row with a name that is not empty.
    QTest::newRow("empty cells only") << QList<InfoTableRow>{row(nullptr, nullptr),
                                                            row("", "value")}
                                      << QStringLiteral(":") + gap + QStringLiteral("value\n")
                                      << false;
    // A value without a name is dropped together with its row. This is plain text, so "<2°F" is
    // not escaped.
    QTest::newRow("names and values")
        << QList<InfoTableRow>{row("Welder", "J. Doe"), row(nullptr, "lost"),
                               row("Inspector", "<2°F")}
        << QStringLiteral("Welder:") + gap + QStringLiteral("J. Doe\nInspector:") + gap
               + QStringLiteral("<2°F\n")
        << true;
    // With no value set, the colon and the gap are left out as well, but the line break remains,
    // so the next row starts on its own line.
    QTest::newRow("a name without a value keeps its own line")
        << QList<InfoTableRow>{row("Stamp", nullptr), row("Date", "today")}
        << QStringLiteral("Stamp\nDate:") + gap + QStringLiteral("today\n") << true;
}

void TestReportData::infoPageText()
{
    QFETCH(QList<InfoTableRow>, rows);
    QFETCH(QString, text);
    QFETCH(bool, page);

    QCOMPARE(ReportTexts::infoPageText(rows), text);
    QCOMPARE(ReportTexts::hasInfoPage(rows), page);
}

void TestReportData::noteTexts()
{
    ChartNote first;
    first.channel = 3;
    first.time = ReportHistory::at(5);
    // Contains a Windows line break and angle brackets: the carriage return must go, the line
    // break and the brackets must stay.
    first.label = QStringLiteral("Soak started\r\nby <J>");
    ChartNote second = first;
    second.channel = 4;
    second.label = QStringLiteral("one line");
    // Channel names come from a callback, so the caller decides how a channel without a stored
    // name is called.
    const QList<ReportNoteText> texts = ReportTexts::noteTexts(
        {first, second}, [](int channel) { return QStringLiteral("Ch %1").arg(channel); });
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.at(0).heading,
             QStringLiteral("1 -> %1 - %2")
                 .arg(QLocale::system().toString(first.time.date(), QLocale::ShortFormat),
                      first.time.time().toString(shortTimeFormat())));
    QCOMPARE(texts.at(0).channelName, QStringLiteral("Ch 3"));
    QCOMPARE(texts.at(0).label, QStringLiteral("Soak started\nby <J>"));
    // Notes are numbered from 1 in the order given. Both have the same time here, so only the
    // number tells the headings apart.
    QVERIFY(texts.at(1).heading.startsWith(QStringLiteral("2 -> ")));
    QCOMPARE(texts.at(1).channelName, QStringLiteral("Ch 4"));
}

// Points lie a minute apart, so the new cycle starts one minute after the click. Mode points after
// the click are copied to that start, ten seconds apart; if none follow, the last earlier one is
// copied, so that the new cycle still knows its mode.
void TestReportData::breaksCycle_data()
{
    QTest::addColumn<QList<int>>("modeMinutes");  // manual rate = 100 + minute
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("newStart");
    QTest::addColumn<Copies>("copies");

    // Clicking at 2 starts the new cycle at 3. The modes of minutes 5 and 12 are copied to 3:00
    // and 3:10 with rates 105 and 112.
    QTest::newRow("a click before the first mode point copies them all")
        << QList<int>{5, 12} << 2 << 3 << Copies{{0, 105}, {10, 112}};
    // The mode of minute 0 lies before the click and is passed over, as the one at 12 follows; its
    // rate 112 is copied to minute 11.
    QTest::newRow("a click between copies from the next one on")
        << QList<int>{0, 12} << 10 << 11 << Copies{{0, 112}};
    // Nothing follows minute 15, so the latest earlier mode, from minute 12, is carried over to
    // minute 16.
    QTest::newRow("a click after the last copies the last one")
        << QList<int>{0, 12} << 15 << 16 << Copies{{0, 112}};
    QTest::newRow("no mode point copies nothing") << QList<int>{} << 10 << 11 << Copies{};
}

void TestReportData::breaksCycle()
{
    QFETCH(QList<int>, modeMinutes);
    QFETCH(int, clicked);
    QFETCH(int, newStart);
    QFETCH(Copies, copies);

    const int channel = 1;
    ReportHistory history(Base);
    // Running throughout and backed by channel 4, so that both the stop and the monitor cleared at
    // the break must come from the split itself.
    history.points(channel, 0, 20, true, 100, 4);
    QList<ModePoint> modePoints;
    for (int m : modeMinutes) {
        // The mode points are stored as well as passed in. apply() works from the list it is
        // given, and the stored ones show later that the originals survive.
        history.modePoint(channel, m, ReportHistory::manual(100 + m, 500));
        modePoints.append(modeAt(m, ReportHistory::manual(100 + m, 500)));
    }
    CycleParams params;
    params.slaves = {3, 5};
    params.serial = QStringLiteral("SN-7");
    params.kp = 2.5;
    HistoryDatabase &db = history.db();

    const BreakCycle::Result result =
        BreakCycle::apply(db, channel, ReportHistory::at(clicked), 321.5, modePoints, params);
    // The cast lets QCOMPARE print both values when they differ.
    QCOMPARE(int(result.outcome), int(BreakCycle::Outcome::Split));
    QCOMPARE(result.newStart.time, ReportHistory::at(newStart));

    // Both stop points 10 s after the click, without a monitoring thermocouple.
    const QDateTime stop = ReportHistory::at(clicked, 10);
    // A window of one millisecond can return nothing but the point at the stop time, so a
    // neighbouring minute cannot pass for it. Both point types must carry the stop, or one of them
    // would run on through the break.
    for (int type : {0, 1}) {
        const DataPoint point = db.firstPointInRange(channel, type, stop, stop.addMSecs(1));
        QCOMPARE(point.time, stop);
        QCOMPARE(point.value, 321.5);
        QVERIFY(!point.is_running);
        QVERIFY(!point.has_monitorTC);
        QCOMPARE(point.monitor_TC_ch, 99);
    }
    // Loading afresh shows that the split is in the file: the stop point ends the first cycle, and
    // the next running point begins the second.
    const ReportCycles cycles = ReportCycles::load(db, channel);
    QCOMPARE(cycles.cycles.size(), 2);
    QCOMPARE(cycles.cycles.at(0).end, stop);
    QCOMPARE(cycles.cycles.at(1).start, ReportHistory::at(newStart));

    // The new cycle needs its own parameters stored at its start, or its slaves and controller
    // settings would be lost to a report on it.
    const CycleParams stored = db.getCycleParams(channel, ReportHistory::at(newStart));
    QCOMPARE(stored.slaves, params.slaves);
    QCOMPARE(stored.serial, params.serial);
    QCOMPARE(stored.kp, params.kp);

    // The copies are the first mode points of the new cycle.
    const QList<ModePoint> after =
        db.readModePoints(channel, ReportHistory::at(newStart), ReportHistory::at(21));
    QVERIFY(after.size() >= copies.size());
    // Times are compared to the second, as several copies can fall within one minute.
    for (int i = 0; i < copies.size(); ++i) {
        QCOMPARE(after.at(i).time, ReportHistory::at(newStart, copies.at(i).first));
        QCOMPARE(after.at(i).params.manualRateValue, copies.at(i).second);
    }
    // Copying must leave the originals in place. With a click at 2, the two copies and the
    // originals at 5 and 12 give four points; with a click at 15, both originals lie before minute
    // 16 and the single copy is alone.
    const int originalsAfter = int(std::count_if(
        modeMinutes.begin(), modeMinutes.end(), [&](int m) { return m >= newStart; }));
    QCOMPARE(after.size(), copies.size() + originalsAfter);
}

// The click falls on minute 5, the last running point, so there is nothing left to start a new
// cycle from. Only the stop is written, and the mode point is not copied.
void TestReportData::breakAfterTheLastRunningPointStopsOnly()
{
    ReportHistory history(Base);
    history.points(0, 0, 5, true);
    history.points(0, 6, 8, false);
    history.modePoint(0, 0, ReportHistory::manual(100, 500));
    const QList<ModePoint> modePoints{modeAt(0, ReportHistory::manual(100, 500))};
    const BreakCycle::Result result = BreakCycle::apply(
        history.db(), 0, ReportHistory::at(5), 200, modePoints, CycleParams());
    QCOMPARE(int(result.outcome), int(BreakCycle::Outcome::StopOnly));
    QCOMPARE(history.db().readModePoints(0, QDateTime(), QDateTime()).size(), 1);
    QCOMPARE(ReportCycles::load(history.db(), 0).cycles.size(), 1);
    // The end moves from the old stop at minute 6 to ten seconds after the click.
    QCOMPARE(ReportCycles::load(history.db(), 0).cycles.at(0).end, ReportHistory::at(5, 10));
}

// Both ways of lacking write access give the same outcome: a database opened read-only and one
// never opened.
void TestReportData::breakNeedsAWritableFile()
{
    {
        // The inner block closes the writing connection before the same file is opened again for
        // reading only.
        ReportHistory history(Base);
        history.points(0, 0, 9, true);
    }
    HistoryDatabase readOnly(QStringLiteral("read-only"));
    QVERIFY(readOnly.openDatabase(Base, true));
    const BreakCycle::Result result = BreakCycle::apply(
        readOnly, 0, ReportHistory::at(4), 200, {}, CycleParams());
    QCOMPARE(int(result.outcome), int(BreakCycle::Outcome::NotWritable));
    // The reason must name the file, so that the user knows which one could not be written.
    QVERIFY2(result.reason.contains(Base + QStringLiteral("-DB.db")), qPrintable(result.reason));
    // The ten points of minutes 0 to 9 are still the only ones, so the refusal came before a stop
    // point was written.
    QCOMPARE(readOnly.readSeries(0, 0, QDateTime(), QDateTime()).size(), 10);

    HistoryDatabase closed(QStringLiteral("closed"));
    QCOMPARE(int(BreakCycle::apply(closed, 0, ReportHistory::at(4), 200, {}, CycleParams())
                     .outcome),
             int(BreakCycle::Outcome::NotWritable));
}

// Runs with a core application only, so the report code tested here must get by without widgets or
// a screen.
QTEST_GUILESS_MAIN(TestReportData)
#include "tst_reportdata.moc"
