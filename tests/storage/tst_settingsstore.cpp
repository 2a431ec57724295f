/*
 * Tests SettingsStore against real ini files, checking both what its accessors return and the text
 * that ends up on disk. The store is a shared singleton, so each case gets its own temporary
 * directory: the process moves there, the store reopens, and cleanup reopens it again before
 * leaving and deleting the directory. Data-driven cases pass lambdas as table columns, so one test
 * body covers many accessors. A case that plants a file must have the store reopen before reading;
 * writeIni does this itself, while the cases that copy a fixture call reopen themselves. File
 * checks mostly go through readFile and lineOf, which bypass the store and compare raw text.
 */
#include <QAtomicInt>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>

#include "storage/settingsstore.h"
#include "tests/support/plcsim.h"

namespace {

using Getter = std::function<QVariant(SettingsStore &)>;
using Setter = std::function<void(SettingsStore &)>;

// Flattens the struct into a list so that a Getter can return it as one QVariant and a table row
// can state the expected result inline. The two dates are reduced to whether they are null, which
// puts them last as two booleans.
QVariant forcedLimits(SettingsStore &store, int element)
{
    const ChartForcedInterval value = store.chartForcedInterval(element);
    return QVariantList{value.isForced, value.interval, value.comboIndex,
                        value.temperature_interval, value.temperature_min,
                        value.temperature_max, value.from.isNull(), value.to.isNull()};
}

// A file that cannot be opened reads as empty. storedTextReads relies on this: its rows without
// ini text never create a file, and the comparison with the empty text still holds.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Trimming drops the carriage return that a Windows line ending leaves after the split at the
// newline, so expected lines can be written without line endings on any platform.
QList<QByteArray> fileLines(const QString &path)
{
    QList<QByteArray> lines = readFile(path).split('\n');
    for (QByteArray &line : lines)
        line = line.trimmed();
    return lines;
}

// The line of a key in a section, as the file holds it.
QByteArray lineOf(const QString &path, const QByteArray &section, const QByteArray &key)
{
    // Stays empty until the first section header, so a line above any header matches no section.
    QByteArray current;
    for (const QByteArray &line : fileLines(path)) {
        if (line.startsWith('[')) {
            current = line;
            continue;
        }
        // The '=' is part of the match, so asking for RecorderStart_2 does not find
        // RecorderStart_23. The result is the raw line with its quotes and escapes, and a missing
        // key gives an empty array.
        if (current == '[' + section + ']' && line.startsWith(key + '='))
            return line;
    }
    return QByteArray();
}

// STORAGE_TEST_DATA has to be a string literal, because it is joined to the slash by literal
// concatenation at compile time.
QString fixture(const QString &name)
{
    return QStringLiteral(STORAGE_TEST_DATA "/") + name;
}

// The password goes into the field exactly as given, so callers that want a hashed field pass the
// result of hashPassword.
User makeUser(const QString &name, const QString &password, bool service)
{
    User user;
    user.name = name;
    user.password = password;
    user.is_service_ = service;
    return user;
}

QStringList names(const QList<User> &users)
{
    QStringList result;
    for (const User &user : users)
        result << user.name;
    return result;
}

// Points into the list passed in, so that list must outlive the pointer and stay unchanged while
// it is used. Tests dereference the result directly after comparing the full list of names, which
// rules out the null case.
const User *find(const QList<User> &users, const QString &name)
{
    for (const User &user : users) {
        if (user.name == name)
            return &user;
    }
    return nullptr;
}

// A users value whose scrambling key is all zero bytes: the blob travels as it is, so a
// test can hand-build it without the code under test.
QByteArray unscrambledUsersValue(const QByteArray &blob)
{
    // The value is the blob followed by a key of the same length, encoded together: a 4-byte blob
    // becomes 8 bytes and then 12 base64 characters.
    return (blob + QByteArray(blob.size(), '\0')).toBase64();
}

} // namespace

// Lets QVariant carry the function types, which QTest needs for the Getter and Setter columns and
// for QFETCH.
Q_DECLARE_METATYPE(Getter)
Q_DECLARE_METATYPE(Setter)

class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void storedTextReads_data();
    void storedTextReads();
    void settersWriteTheFileAtOnce_data();
    void settersWriteTheFileAtOnce();
    void valuesRoundTrip();
    void arrayElementWritesKeepOtherElements();
    void existingFileReads();
    void writesMatchAnExistingFile();
    void damagedStoredValues_data();
    void damagedStoredValues();

    void noUsersGivesDefaults();
    void defaultAdminUsesInstalledHash();
    void serviceLoginFieldsDefaultToTheirPasswords();
    void damagedUsersGiveDefaults_data();
    void damagedUsersGiveDefaults();
    void legacyPasswordsAreHashedAndStored();
    void usersRoundTripSortedByCodeUnits();

    void faultFlagsUnderConcurrentWrites();

private:
    void writeIni(const QByteArray &text);
    // Asks the store each time instead of keeping a copy, since the path follows the current
    // directory of the running case.
    QString iniPath() const { return SettingsStore::instance().fileName(); }

    // Where the process started. cleanup returns here because some platforms refuse to remove a
    // directory that is still the current one.
    QString m_startDir;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSettingsStore::initTestCase()
{
    // Must run before a stored InfoRecords or ChannelsMap value is loaded: the file holds these as
    // variants tagged with a type name, and Qt can only rebuild types it knows by that name.
    registerSettingsTypes();
    m_startDir = QDir::currentPath();
}

// Runs before each test row. The directory change has to come before reopen, so that the store
// picks its file from the new location. The last check proves that it did; if it fails, QtTest
// skips the test body, and nothing is written to a settings file elsewhere.
void TestSettingsStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    SettingsStore::instance().reopen();
    QCOMPARE(QFileInfo(iniPath()).absolutePath(), QFileInfo(m_dir->path()).absoluteFilePath());
}

void TestSettingsStore::cleanup()
{
    // Let whatever is pending reach this case's file before the directory goes.
    SettingsStore::instance().reopen();
    // Leave the directory first, then let reset delete it.
    QDir::setCurrent(m_startDir);
    m_dir.reset();
}

// Replaces the whole file, then has the store read it anew. The file is closed before reopen so
// that buffered bytes are on disk by then. A failed check returns from this helper only; the
// calling test carries on, already marked as failed.
void TestSettingsStore::writeIni(const QByteArray &text)
{
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), qint64(text.size()));
    file.close();
    SettingsStore::instance().reopen();
}

void TestSettingsStore::storedTextReads_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<QVariant>("expected");

    const QByteArray none;
    auto add = [](const char *name, const QByteArray &ini, Getter getter, QVariant expected) {
        QTest::newRow(name) << ini << getter << expected;
    };
    // Each lambda returns the accessor's own type, and std::function converts it to QVariant, so
    // the expected value in a row should be of a matching type.
    const Getter sampling = [](SettingsStore &s) { return s.samplingInterval(); };
    const Getter channels = [](SettingsStore &s) { return s.channelsNumber(); };
    const Getter tcs = [](SettingsStore &s) { return s.tcCount(); };
    const Getter recorder2 = [](SettingsStore &s) { return s.recorderStart(2); };
    const Getter recorderOnly = [](SettingsStore &s) { return s.recorderOnly(); };
    const Getter safe = [](SettingsStore &s) { return s.safeSystem(); };
    const Getter site = [](SettingsStore &s) { return s.calibrationSite(); };
    const Getter cool = [](SettingsStore &s) { return s.coolAmountControl(); };
    const Getter tc3 = [](SettingsStore &s) { return s.tcAssignment(3); };
    const Getter desired7 = [](SettingsStore &s) { return s.chartDesiredLineOn(7); };
    const Getter forced2 = [](SettingsStore &s) { return forcedLimits(s, 2); };

    // The rows named "empty" run with no file at all and so pin down the default of each accessor.
    add("empty: sampling", none, sampling, 120);
    add("empty: channels", none, channels, 24);
    add("empty: thermocouples", none, tcs, 24);
    add("empty: recorder start", none, recorder2, true);
    add("empty: tolerance line",
        none, [](SettingsStore &s) { return s.chartToleranceLineOn(23); }, true);
    add("empty: desired line", none, desired7, true);
    add("empty: slave line", none, [](SettingsStore &s) { return s.chartSlaveLineOn(0); }, true);
    add("empty: recorder only", none, recorderOnly, false);
    add("empty: fault ignore",
        none, [](SettingsStore &s) { return s.faultIgnoreTempTollerance(); }, false);
    add("empty: text", none, site, QString());
    add("empty: date", none, [](SettingsStore &s) { return s.calibrationLastDate(); }, QDate());
    add("empty: geometry",
        none, [](SettingsStore &s) { return s.mainWindowGeometry(); }, QByteArray());
    add("empty: assignment", none, tc3, 0);
    // Even with nothing stored the maximum is 5, not 0, because it is kept at least 5 above the
    // minimum.
    add("empty: forced interval",
        none, forced2, QVariantList{false, 0, 0, 0, 0, 5, true, true});
    add("empty: info records",
        none, [](SettingsStore &s) { return s.reportInfoRecords().size(); }, 0);

    // Text that is no number falls back to the default of 120, while a number is pulled into the
    // range 10 to 300: 5 reads as 10 and 301 as 300. Both ends are valid themselves.
    add("sampling abc", "[General]\nsampling_interval=abc\n", sampling, 120);
    add("sampling 5", "[General]\nsampling_interval=5\n", sampling, 10);
    add("sampling 301", "[General]\nsampling_interval=301\n", sampling, 300);
    add("sampling 10", "[General]\nsampling_interval=10\n", sampling, 10);
    add("sampling 300", "[General]\nsampling_interval=300\n", sampling, 300);
    add("sampling 60", "[General]\nsampling_interval=60\n", sampling, 60);
    // The count is at least 1. Unlike the sampling interval, text that is no number gives this
    // lower limit of 1 and not the 24 used for a missing key.
    add("channels 0", "[General]\nchannels_number=0\n", channels, 1);
    add("channels -3", "[General]\nchannels_number=-3\n", channels, 1);
    add("channels abc", "[General]\nchannels_number=abc\n", channels, 1);
    add("channels 30", "[General]\nchannels_number=30\n", channels, 30);
    add("thermocouples 0", "[General]\nTCcount=0\n", tcs, 1);
    add("thermocouples 12", "[General]\nTCcount=12\n", tcs, 12);
    add("int no number", "[General]\nCOOL_AMOUNT_CONTROL=x\n", cool, 0);
    add("int", "[General]\nCOOL_AMOUNT_CONTROL=3\n", cool, 3);

    add("bool false", "[General]\nRecorderStart_2=false\n", recorder2, false);
    // Unrecognised text gives the default of that key, so the same word "maybe" reads as true for
    // RecorderStart and as false for RecorderOnly.
    add("bool text defaults to true", "[General]\nRecorderStart_2=maybe\n", recorder2, true);
    add("bool text defaults to false", "[General]\nRecorderOnly=maybe\n", recorderOnly, false);
    add("bool empty defaults", "[General]\nRecorderOnly=\n", recorderOnly, false);
    add("bool True", "[General]\nSAFE_SYSTEM=True\n", safe, true);
    add("bool 1", "[General]\nSAFE_SYSTEM=1\n", safe, true);
    add("bool 0", "[General]\nRecorderStart_2=0\n", recorder2, false);
    add("bool other channel", "[General]\nRecorderStart_3=false\n", recorder2, true);

    // The quotes keep the outer spaces when the ini file is parsed, so the trimming seen here is
    // done on the way out of the store.
    add("text trimmed", "[General]\ncalibration_site=\"  Plant 4 \"\n", site, "Plant 4");
    // Without the quotes QSettings would split the value at the comma into a list of strings.
    add("text with comma", "[General]\ncalibration_site=\"a, b\"\n", site, "a, b");

    // The size entry does not limit reads: element 4 is found although size says 2, and in the
    // next row element 8 although size says 6.
    add("assignment beyond size",
        "[TCAssignments]\n4\\chAssignment=17\nsize=2\n", tc3, 17);
    add("line element beyond size",
        "[Chart_Desired_Line_Ch]\n8\\isOn=false\nsize=6\n", desired7, false);

    // Shared start of the next four rows, which add only the two temperatures. Their results show
    // the order of the limits: the minimum is held to -30 to 2000, the maximum to at most 2300 and
    // at least the limited minimum plus 5. So -100 and -50 read as -30 and -25, and 100 and 102 as
    // 100 and 105.
    const QByteArray forced = "[Chart_Forced_InterVals_Channels]\n3\\isForced=true\n"
                              "3\\interval=3600\n3\\comboIndex=1\n3\\temperature_interval=50\n";
    add("forced: below range", forced + "3\\temperature_min=-100\n3\\temperature_max=-50\n",
        forced2, QVariantList{true, 3600, 1, 50, -30, -25, true, true});
    add("forced: above range", forced + "3\\temperature_min=2500\n3\\temperature_max=2600\n",
        forced2, QVariantList{true, 3600, 1, 50, 2000, 2300, true, true});
    add("forced: span too small", forced + "3\\temperature_min=100\n3\\temperature_max=102\n",
        forced2, QVariantList{true, 3600, 1, 50, 100, 105, true, true});
    add("forced: in range", forced + "3\\temperature_min=20\n3\\temperature_max=700\n",
        forced2, QVariantList{true, 3600, 1, 50, 20, 700, true, true});
    // "yes" does not count as true here, and the fields without a usable number read as 0, which
    // leaves the maximum at 0 + 5.
    add("forced: no numbers",
        "[Chart_Forced_InterVals_Channels]\n3\\isForced=yes\n3\\interval=x\n"
        "3\\temperature_min=x\n3\\temperature_max=x\n",
        forced2, QVariantList{false, 0, 0, 0, 0, 5, true, true});
}

void TestSettingsStore::storedTextReads()
{
    QFETCH(QByteArray, ini);
    QFETCH(Getter, getter);
    QFETCH(QVariant, expected);
    // Rows without ini text skip the write, so the final comparison also shows that reading does
    // not put anything into a file that was not there.
    if (!ini.isEmpty())
        writeIni(ini);
    QCOMPARE(getter(SettingsStore::instance()), expected);
    // Reading never writes.
    QCOMPARE(readFile(iniPath()), ini);
}

void TestSettingsStore::settersWriteTheFileAtOnce_data()
{
    QTest::addColumn<Setter>("setter");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QList<QByteArray>>("lines");

    using Lines = QList<QByteArray>;
    // The lines are compared as raw file text, so each row states the exact escaping and the
    // 1-based element number.
    auto add = [](const char *name, Setter setter, const char *section, const Lines &lines) {
        QTest::newRow(name) << setter << QByteArray(section) << lines;
    };
    // Mind the argument order: setRecorderStart and setChartForcedInterval take the value first
    // and the channel last, while setTcAssignment and the chart line setters take the index first.
    add("recorder start", [](SettingsStore &s) { s.setRecorderStart(false, 3); }, "General",
        Lines{"RecorderStart_3=false"});
    add("fahrenheit", [](SettingsStore &s) { s.setFahrenheit(true); }, "General",
        Lines{"fahrenheit=true"});
    // Limits apply on reading, not on writing: 5 goes into the file as 5, and samplingInterval
    // would return 10 for it.
    add("sampling unclamped", [](SettingsStore &s) { s.setSamplingInterval(5); }, "General",
        Lines{"sampling_interval=5"});
    add("address", [](SettingsStore &s) { s.setLastIpAddress("5.1.2.3"); }, "General",
        Lines{"Last_IP_address=5.1.2.3"});
    // Outer spaces are written too, and QSettings adds the quotes to preserve them. Text accessors
    // trim when reading.
    add("text kept as typed", [](SettingsStore &s) { s.setReportLocation(" Yard 2 "); },
        "General", Lines{"report_location=\" Yard 2 \""});
    add("fault flag", [](SettingsStore &s) { s.setFaultIgnoreTCLoose(true); }, "General",
        Lines{"faultIgnoreTCLoose=true"});
    add("thermocouple assignment", [](SettingsStore &s) { s.setTcAssignment(2, 7); },
        "TCAssignments", Lines{"3\\chAssignment=7"});
    add("desired line", [](SettingsStore &s) { s.setChartDesiredLineOn(5, false); },
        "Chart_Desired_Line_Ch", Lines{"6\\isOn=false"});
    add("tolerance line", [](SettingsStore &s) { s.setChartToleranceLineOn(0, false); },
        "Chart_tolerance_Line_Ch", Lines{"1\\isOn=false"});
    add("slave line", [](SettingsStore &s) { s.setChartSlaveLineOn(23, true); },
        "Chart_Slave_Line_Ch", Lines{"24\\isOn=true"});
    add("forced interval stored unclamped",
        [](SettingsStore &s) {
            // -100 is below the limit used for reading, and 5000000000 does not fit in 32 bits, so
            // the row shows that both are stored unchanged and that the maximum is not narrowed.
            // Index 99 becomes element 100.
            ChartForcedInterval value;
            value.isForced = true;
            value.interval = 7200;
            value.comboIndex = 2;
            value.temperature_interval = 25;
            value.temperature_min = -100;
            value.temperature_max = 5000000000LL;
            s.setChartForcedInterval(value, 99);
        },
        "Chart_Forced_InterVals_Channels",
        Lines{"100\\isForced=true", "100\\interval=7200", "100\\comboIndex=2",
              "100\\temperature_interval=25", "100\\temperature_min=-100",
              "100\\temperature_max=5000000000"});
}

void TestSettingsStore::settersWriteTheFileAtOnce()
{
    QFETCH(Setter, setter);
    QFETCH(QByteArray, section);
    QFETCH(QList<QByteArray>, lines);
    // No reopen follows on purpose: it could flush pending values and hide a setter that does not
    // write by itself.
    setter(SettingsStore::instance());
    // Straight from the disk, before anything else touches the store.
    for (const QByteArray &line : lines) {
        // The key is everything before the first '='. If the setter wrote nothing, lineOf returns
        // an empty array and the comparison fails.
        const QByteArray key = line.left(line.indexOf('='));
        QCOMPARE(lineOf(iniPath(), section, key), line);
    }
}

// Sets values of several types, reopens so that they have to come back from the file, and checks
// some neighbours that were not set, such as recorder channel 4 and assignment 3, to catch writes
// that land on the wrong key.
void TestSettingsStore::valuesRoundTrip()
{
    SettingsStore &store = SettingsStore::instance();
    store.setRecorderStart(false, 3);
    store.setReportJobNum(QStringLiteral("  J-42\t"));
    store.setCalibrationLastDate(QDate(2025, 2, 28));
    // The explicit length of 6 is needed because the data contains a zero byte, at which a plain C
    // string would end. The other bytes include characters with a meaning in ini files.
    store.setReportWindowGeometry(QByteArray("\x01\x00\xff=,;", 6));
    store.setTcAssignment(4, 11);
    store.setSamplingInterval(500);
    store.setTorrak(true);
    store.reopen();
    QVERIFY(!store.recorderStart(3));
    QVERIFY(store.recorderStart(4));
    QCOMPARE(store.reportJobNum(), QStringLiteral("J-42"));
    QCOMPARE(store.calibrationLastDate(), QDate(2025, 2, 28));
    QCOMPARE(store.reportWindowGeometry(), QByteArray("\x01\x00\xff=,;", 6));
    QCOMPARE(store.tcAssignment(4), 11);
    QCOMPARE(store.tcAssignment(3), 0);
    // 500 was stored as given and is limited to 300 when read.
    QCOMPARE(store.samplingInterval(), 300);
    QVERIFY(store.torrak());
    QVERIFY(!store.recorderOnly());
}

// Guards against an array write that drops or resets the elements it does not touch. The file
// holds only elements 1, 2, 5, 6 and 21, so there are also gaps that must keep reading as the
// default.
void TestSettingsStore::arrayElementWritesKeepOtherElements()
{
    writeIni("[Chart_Desired_Line_Ch]\n1\\isOn=false\n2\\isOn=true\n5\\isOn=false\n"
             "6\\isOn=true\n21\\isOn=false\nsize=24\n");
    SettingsStore &store = SettingsStore::instance();
    // Channels 5 and 1 are elements 6 and 2, both true in the file so far. The slave line write
    // uses the same channel number in another array and must not leak into this one.
    store.setChartDesiredLineOn(5, false);
    store.setChartDesiredLineOn(1, false);
    store.setChartSlaveLineOn(5, false);

    // Channels 0 and 4 are false from the file, 1 and 5 from the writes above, and 2, 3 and 6 have
    // no entry and default to true.
    const QList<bool> expected{false, false, true, true, false, false, true};
    // The first round reads the store as the writes left it, the second reads it after reopening
    // the file.
    for (int round = 0; round < 2; ++round) {
        for (int channel = 0; channel < expected.size(); ++channel)
            QCOMPARE(store.chartDesiredLineOn(channel), expected.at(channel));
        QVERIFY(!store.chartDesiredLineOn(20));
        QVERIFY(store.chartDesiredLineOn(22));
        QVERIFY(!store.chartSlaveLineOn(5));
        QVERIFY(store.chartSlaveLineOn(4));
        QVERIFY(store.chartToleranceLineOn(5));
        store.reopen(); // the same from the file
    }
    QCOMPARE(lineOf(iniPath(), "Chart_Desired_Line_Ch", "21\\isOn"), QByteArray("21\\isOn=false"));
}

void TestSettingsStore::existingFileReads()
{
    // QFile::copy does not overwrite an existing target, so this works only because the case
    // starts in a fresh directory. The reopen below then makes the store pick up the copied file.
    QVERIFY(QFile::copy(fixture("station.ini"), iniPath()));
    SettingsStore &store = SettingsStore::instance();
    store.reopen();

    QCOMPARE(store.calibrationLastDate(), QDate(2026, 12, 21));
    const ChannelsMap expectedMap{{0, {3}}, {5, {1}}, {23, {0}}};
    QCOMPARE(store.chartAdditionalChannels(), expectedMap);
    QCOMPARE(store.mainWindowGeometry(), QByteArray::fromHex("00012c3d0a7fff30"));
    const InfoRecords expectedRecords{
        {QStringLiteral("Welder"), QStringLiteral("J. Smith")},
        {QStringLiteral("Temp\u00e9rature"), QStringLiteral("600 \u00b0C")},
        {QStringLiteral("Note"), QString()}};
    QCOMPARE(store.reportInfoRecords(), expectedRecords);

    const QList<User> users = store.users();
    // Sorting is by code unit, which puts capitals before small letters: "Zed" comes before
    // "admin".
    QCOMPARE(names(users), (QStringList{"Anna", "Zed", "admin"}));
    QVERIFY(verifyPassword(find(users, "Zed")->password, QStringLiteral("zed-pass")));
    QVERIFY(verifyPassword(find(users, "admin")->password, QStringLiteral("s3cret")));
    QVERIFY(!verifyPassword(find(users, "admin")->password, QStringLiteral("zed-pass")));
    QVERIFY(verifyPassword(find(users, "Anna")->password, QString()));
    QVERIFY(find(users, "admin")->is_service_);
    QVERIFY(!find(users, "Zed")->is_service_);
    // Nothing needed converting, so nothing was written.
    QCOMPARE(readFile(iniPath()), readFile(fixture("station.ini")));
}

// The counterpart of existingFileReads: the same values are written through the setters and must
// give the very lines of the fixture, so a change in how dates, maps or records are serialised
// shows up here. Change the values in both tests and the fixture together.
void TestSettingsStore::writesMatchAnExistingFile()
{
    SettingsStore &store = SettingsStore::instance();
    store.setCalibrationLastDate(QDate(2026, 12, 21));
    store.setChartAdditionalChannels(ChannelsMap{{0, {3}}, {5, {1}}, {23, {0}}});
    store.setMainWindowGeometry(QByteArray::fromHex("00012c3d0a7fff30"));
    store.setReportInfoRecords(
        {{QStringLiteral("Welder"), QStringLiteral("J. Smith")},
         {QStringLiteral("Temp\u00e9rature"), QStringLiteral("600 \u00b0C")},
         {QStringLiteral("Note"), QString()}});
    const QByteArray keys[] = {"calibration_last_date", "chart_additional_channels",
                               "main_window_geometry", "report_info_records"};
    for (const QByteArray &key : keys) {
        const QByteArray expected = lineOf(fixture("station.ini"), "General", key);
        // lineOf returns an empty array for a missing key, so without this check a key absent from
        // both files would pass as equal.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(lineOf(iniPath(), "General", key), expected);
    }
}

void TestSettingsStore::damagedStoredValues_data()
{
    QTest::addColumn<QByteArray>("value");

    // The escape just before each type name is the length of that name with its closing zero: \f
    // is 12 for the eleven letters of InfoRecords or ChannelsMap, and \b is 8 for NoSuchT.
    // Renaming a type means adjusting it, or the rows would fail at the name and not at the damage
    // they describe.
    const QByteArray records = "@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\fInfoRecords\\0";
    const QByteArray map = "@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\fChannelsMap\\0";
    QTest::newRow("records: cut inside a record")
        << records + "\\0\\0\\0\\x1\\0\\0\\0\\f\\0W\\0\\x65)";
    // The count says 2, but the bytes after it hold just one record made of two empty strings. The
    // readable first record must not be returned on its own.
    QTest::newRow("records: second record missing")
        << records + "\\0\\0\\0\\x2\\0\\0\\0\\0\\0\\0\\0\\0)";
    QTest::newRow("records: absurd count") << records + "\\xff\\xff\\xff\\xff\\0\\0\\0\\0)";
    QTest::newRow("records: absurd text length") << records + "\\0\\0\\0\\x1\\x7f\\xff\\xff\\xf0)";
    QTest::newRow("records: no count") << records + ")";
    QTest::newRow("map: cut inside a set") << map + "\\0\\0\\0\\x1\\0\\0\\0\\x2\\0\\0\\0\\x2\\0)";
    QTest::newRow("map: absurd set count")
        << map + "\\0\\0\\0\\x1\\0\\0\\0\\x2\\xff\\xff\\xff\\xff\\0\\0\\0\\x1)";
    QTest::newRow("unknown type name")
        << QByteArray("@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\bNoSuchT\\0\\0)");
    QTest::newRow("variant cut short") << QByteArray("@Variant(\\0\\0)");
    // This row and the two after it are not cut short; they hold a value of another type than the
    // accessors expect.
    QTest::newRow("plain text") << QByteArray("hello");
    QTest::newRow("a list of texts") << QByteArray("a, b, c");
    QTest::newRow("a date") << QByteArray("@Variant(\\0\\0\\0\\xe\\0%\\x8e\\xd4)");
}

void TestSettingsStore::damagedStoredValues()
{
    QFETCH(QByteArray, value);
    // Both keys get the same value, so each accessor also meets data meant for the other type,
    // such as a records variant under the channels key.
    writeIni("[General]\nreport_info_records=" + value + "\nchart_additional_channels=" + value
             + "\nRecorderOnly=true\n");
    SettingsStore &store = SettingsStore::instance();
    QVERIFY(store.reportInfoRecords().isEmpty());
    QVERIFY(store.chartAdditionalChannels().isEmpty());
    // The rest of the file is still read.
    QVERIFY(store.recorderOnly());
}

// With no users stored, the list has an ordinary Operator and a service user admin. The two
// passwords differ in kind: admin has an empty field, which verifies against neither password
// tried here, while Operator has a field that does verify.
void TestSettingsStore::noUsersGivesDefaults()
{
    const QList<User> users = SettingsStore::instance().users();
    QCOMPARE(names(users), (QStringList{"Operator", "admin"}));
    const User *admin = find(users, "admin");
    QVERIFY(admin->is_service_);
    QVERIFY(admin->password.isEmpty());
    QVERIFY(!verifyPassword(admin->password, QString()));
    QVERIFY(!verifyPassword(admin->password, QStringLiteral("admin")));
    const User *supervisor = find(users, "Operator");
    QVERIFY(!supervisor->is_service_);
    QVERIFY(verifyPassword(supervisor->password, QString()));
    // The defaults are made up in memory; reading them must not create the file.
    QVERIFY(!QFile::exists(iniPath()));
}

void TestSettingsStore::defaultAdminUsesInstalledHash()
{
    const QString installed = hashPassword(QStringLiteral("first-login"));
    // The hash is placed in the ini text without quotes, which works as long as it has no
    // character special to that format, such as a comma. Comparing the value read back with the
    // original confirms it.
    writeIni("[General]\ndefault_admin_password_hash=" + installed.toLatin1() + "\n");
    const QList<User> users = SettingsStore::instance().users();
    QCOMPARE(SettingsStore::instance().defaultAdminPasswordHash(), installed);
    QCOMPARE(find(users, "admin")->password, installed);
    QVERIFY(verifyPassword(find(users, "admin")->password, QStringLiteral("first-login")));
}

void TestSettingsStore::serviceLoginFieldsDefaultToTheirPasswords()
{
    SettingsStore &store = SettingsStore::instance();
    // Each field is tried with its own password and with the other one's, so swapped defaults
    // would fail.
    QVERIFY(verifyPassword(store.nviPasswordHash(), QStringLiteral("Vrk8143")));
    QVERIFY(!verifyPassword(store.nviPasswordHash(), QStringLiteral("Mfy2978")));
    QVERIFY(verifyPassword(store.tukaPasswordHash(), QStringLiteral("Mfy2978")));
    QVERIFY(!verifyPassword(store.tukaPasswordHash(), QStringLiteral("Vrk8143")));

    const QString installed = hashPassword(QStringLiteral("site-secret"));
    // Installing one hash replaces the default of that field only; the other must still verify as
    // before.
    writeIni("[General]\nNVi_password_hash=" + installed.toLatin1() + "\n");
    QCOMPARE(store.nviPasswordHash(), installed);
    QVERIFY(!verifyPassword(store.nviPasswordHash(), QStringLiteral("Vrk8143")));
    QVERIFY(verifyPassword(store.tukaPasswordHash(), QStringLiteral("Mfy2978")));
}

void TestSettingsStore::damagedUsersGiveDefaults_data()
{
    QTest::addColumn<QByteArray>("value");

    // One well-formed user record of 11 bytes: a string with a 4-byte length and one 2-byte
    // character, a string of length zero and a final byte. Cut to 7 bytes it ends one byte into
    // the second length. The rows put a user count in front of it.
    const QByteArray one = QByteArray::fromHex("00000002" "0041" "00000000" "01");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not base64") << QByteArray("!!!*** ###");
    QTest::newRow("zero users") << unscrambledUsersValue(QByteArray::fromHex("00000000"));
    QTest::newRow("truncated blob")
        << unscrambledUsersValue(QByteArray::fromHex("00000001") + one.left(7));
    QTest::newRow("count above users")
        << unscrambledUsersValue(QByteArray::fromHex("00000002") + one);
    QTest::newRow("absurd count")
        << unscrambledUsersValue(QByteArray::fromHex("7fffffff") + one);
    // A string length of 3 cannot be a whole number of 2-byte characters.
    QTest::newRow("odd string length")
        << unscrambledUsersValue(QByteArray::fromHex("00000001" "00000003" "004100" "00"));
    // The cut is made in the encoded text: 8 of 40 characters remain, which decode to 6 of the 30
    // bytes.
    QTest::newRow("half a value") << unscrambledUsersValue(QByteArray::fromHex("00000001") + one)
                                         .left(8);
}

// Damage of any listed kind gives the same two default users. The unchanged file matters as much:
// the defaults must not be saved over the stored value.
void TestSettingsStore::damagedUsersGiveDefaults()
{
    QFETCH(QByteArray, value);
    writeIni("[General]\nusers=" + value + "\n");
    const QByteArray before = readFile(iniPath());
    QCOMPARE(names(SettingsStore::instance().users()), (QStringList{"Operator", "admin"}));
    QCOMPARE(readFile(iniPath()), before);
}

void TestSettingsStore::legacyPasswordsAreHashedAndStored()
{
    QVERIFY(QFile::copy(fixture("legacy-users.ini"), iniPath()));
    SettingsStore &store = SettingsStore::instance();
    store.reopen();
    const QByteArray before = readFile(iniPath());

    // This read does the conversion: plain password fields are replaced by hashes and the list is
    // written back, which the comparison with the earlier file content confirms further down.
    const QList<User> users = store.users();
    QCOMPARE(names(users), (QStringList{"Bob", "Service", "blank"}));
    QVERIFY(isHashedPasswordField(find(users, "Bob")->password));
    QVERIFY(verifyPassword(find(users, "Bob")->password, QStringLiteral("plain-bob")));
    QVERIFY(verifyPassword(find(users, "Service")->password, QStringLiteral("hunter2")));
    QVERIFY(find(users, "Service")->is_service_);
    QVERIFY(!find(users, "Bob")->is_service_);
    // An empty plain field must not turn into "the empty password opens this account".
    QVERIFY(find(users, "blank")->password.isEmpty());
    QVERIFY(!verifyPassword(find(users, "blank")->password, QString()));

    QVERIFY(readFile(iniPath()) != before);
    store.reopen();
    // After reopening, the list comes from the converted file. Equal users and, after another
    // read, equal bytes show that fields already hashed are not hashed or written again.
    QCOMPARE(store.users(), users);
    const QByteArray converted = readFile(iniPath());
    QCOMPARE(store.users(), users);
    QCOMPARE(readFile(iniPath()), converted);
}

// Order is applied on reading, not on writing: the blob keeps bob, Bob, alice, while users()
// returns Bob, alice, bob. The name starting with U+00C5 comes last because that code unit is
// above the ASCII letters.
void TestSettingsStore::usersRoundTripSortedByCodeUnits()
{
    QList<User> stored{makeUser("bob", hashPassword("1"), false),
                       makeUser("Bob", hashPassword("2"), true),
                       makeUser("alice", hashPassword("3"), false),
                       makeUser("\u00c5sa", hashPassword("4"), true)};
    stored[0].is_super_user_ = true;
    SettingsStore &store = SettingsStore::instance();
    store.setUsers(stored);

    // The stored blob keeps the given order.
    QSettings raw(iniPath(), QSettings::IniFormat);
    const QByteArray decoded = QByteArray::fromBase64(raw.value("users").toString().toLatin1());
    QDataStream blob(unscrambleBytes(decoded));
    QList<User> inFile;
    blob >> inFile;
    QCOMPARE(names(inFile), (QStringList{"bob", "Bob", "alice", "\u00c5sa"}));

    store.reopen();
    const QList<User> read = store.users();
    QCOMPARE(names(read), (QStringList{"Bob", "alice", "bob", "\u00c5sa"}));
    // is_super_user_ was set before storing but is expected back as false, so the expected copy is
    // changed to match before the whole users are compared.
    stored[0].is_super_user_ = false;
    QCOMPARE(*find(read, "bob"), stored.at(0));
    QCOMPARE(*find(read, "Bob"), stored.at(1));
    QCOMPARE(*find(read, "alice"), stored.at(2));
    QCOMPARE(*find(read, "\u00c5sa"), stored.at(3));
}

void TestSettingsStore::faultFlagsUnderConcurrentWrites()
{
    SettingsStore &store = SettingsStore::instance();
    // Shared with the reader thread, so all three are atomic. The reader only counts what it sees;
    // the checks run on the main thread after it has ended.
    QAtomicInt stop(0);
    QAtomicInt reads(0);
    QAtomicInt wrongCount(0);
    // The controller thread only reads the flags; the GUI thread keeps writing them and other
    // keys, arrays included (which move the shared settings object's current group).
    std::unique_ptr<QThread> reader(QThread::create([&] {
        while (!stop.loadAcquire()) {
            // The order matters: index 6, tested below, is faultIgnoreTempDrop, which the writing
            // loop never sets. Inserting a flag ahead of it means changing that index.
            const bool flags[] = {store.faultIgnoreCTRStuckOnLoose(), store.faultIgnoreNoCurrent(),
                                  store.faultIgnorePadBurnt(),
                                  store.faultIgnoreStrangePowerUsage(),
                                  store.faultIgnoreTCDiscrepancy(), store.faultIgnoreTCLoose(),
                                  store.faultIgnoreTempDrop(), store.faultIgnoreTempTollerance()};
            // The flag that is never set must stay false whatever else moves.
            if (flags[6])
                wrongCount.fetchAndAddRelaxed(1);
            reads.fetchAndAddRelaxed(1);
        }
    }));
    reader->start();
    QElapsedTimer timer;
    timer.start();
    int round = 0;
    // Writes for one second. The two fault flags always get opposite values, and the array index
    // cycles through 0 to 23, so plain keys and array elements keep alternating while the reader
    // runs.
    while (timer.elapsed() < 1000) {
        const bool on = round % 2 == 0;
        store.setFaultIgnoreTCLoose(on);
        store.setFaultIgnorePadBurnt(!on);
        store.setChartDesiredLineOn(round % 24, on);
        store.setTcAssignment(round % 24, round);
        store.setReportLocation(QString::number(round));
        ++round;
    }
    stop.storeRelease(1);
    // The reader uses this function's local variables by reference, so it has to finish before
    // they go away. The check after it makes sure that at least one pass of reads took place;
    // otherwise a wrong count of 0 would prove nothing.
    QVERIFY(reader->wait(testTimeout(10000)));
    QVERIFY(reads.loadAcquire() > 0);
    QCOMPARE(wrongCount.loadAcquire(), 0);
    // The loop leaves round one past the last one written. If that was round 30,
    // faultIgnoreTCLoose is true, faultIgnorePadBurnt is false and assignment 30 % 24 = 6 holds
    // 30.
    const int last = round - 1;
    QCOMPARE(store.faultIgnoreTCLoose(), last % 2 == 0);
    QCOMPARE(store.faultIgnorePadBurnt(), last % 2 != 0);
    QCOMPARE(store.tcAssignment(last % 24), last);
    QCOMPARE(store.reportLocation(), QString::number(last));
    QVERIFY(!store.faultIgnoreTempDrop());
}

// Runs the tests with a core application and no window system. The moc include below it is needed
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
