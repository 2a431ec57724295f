/*
 * Keeps the station's settings in one INI file behind a process-wide object. The accessors lock
 * m_mutex, because the QSettings object and the array group it currently stands in are shared
 * between threads, and then use helpers that rely on that lock. Setters write values as given and
 * sync at once; limits and defaults are applied when a value is read. Plain keys get their
 * accessors from macros, while arrays, dates, registered value types and the user list have code
 * of their own. The user list is stored as one encoded text, and reading it also converts password
 * fields that are not yet hashed.
 */
#include "storage/settingsstore.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QMutexLocker>
#include <QSettings>
#include <QVariant>

#include <algorithm>

namespace {

const int DefaultCount = 24;
// In seconds. The limits are applied by samplingInterval() on reading, not by its setter.
const int DefaultSamplingInterval = 120;
const int MinSamplingInterval = 10;
const int MaxSamplingInterval = 300;

QString settingsFileName()
{
    // The name is empty when none was set and no application object exists yet. A first use of the
    // store that early opens station.ini, and the store stays with that file until reopen() runs.
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("station");
    // A relative name, which QSettings resolves against the working directory when it is
    // constructed. A later change of directory therefore takes effect only at reopen().
    return name + QStringLiteral(".ini");
}

// A stored bool that is neither a bool nor a number (for example text typed into the file
// by hand) counts as unreadable and gives the default, rather than the framework's "any
// non-empty text is true".
bool toBool(const QVariant &value, bool defaultValue)
{
    // Values loaded from an INI file come back as text, so the string branch serves the ordinary
    // read. The bool branch serves the passed-in default and values set earlier in this process.
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong() != 0;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        const qlonglong number = text.toLongLong(&ok);
        // "1" and "-3" give true and "0" gives false; "yes" or an empty entry is no number and
        // gives the default.
        return ok ? number != 0 : defaultValue;
    }
    // Text with an unquoted comma lands here, because QSettings reads it from an INI file as a
    // string list.
    default:
        return defaultValue;
    }
}

// Takes the value directly when the variant already holds a T, otherwise converts a copy, since
// convert() changes the variant in place. A missing key or a failed conversion gives a
// default-constructed T, so callers need no check of their own.
template <typename T>
T registeredValue(const QVariant &value)
{
    const int type = qMetaTypeId<T>();
    if (value.userType() == type)
        return value.value<T>();
    QVariant copy = value;
    if (copy.isValid() && copy.canConvert(type) && copy.convert(type))
        return copy.value<T>();
    return T();
}

// Channel 3 is stored under "RecorderStart_3": a separate key for each channel, not an array
// element.
QString recorderStartKey(int channel)
{
    return QStringLiteral("RecorderStart_") + QString::number(channel);
}

// Array names as they stand in the file. QSettings numbers array entries from 1 there, so element
// 0 of the assignments has the key "TCAssignments/1/chAssignment". Renaming an array would leave
// the values of existing files unread.
const QString TcAssignments = QStringLiteral("TCAssignments");
const QString ToleranceLines = QStringLiteral("Chart_tolerance_Line_Ch");
const QString DesiredLines = QStringLiteral("Chart_Desired_Line_Ch");
const QString SlaveLines = QStringLiteral("Chart_Slave_Line_Ch");
const QString ForcedIntervals = QStringLiteral("Chart_Forced_InterVals_Channels");
const QString UsersKey = QStringLiteral("users");

} // namespace

SettingsStore &SettingsStore::instance()
{
    // Constructed on the first call; other threads calling at that moment wait until it is
    // complete. The application name and working directory in force at that first call decide
    // which file is opened.
    static SettingsStore store;
    return store;
}

SettingsStore::SettingsStore()
{
    // The stored value types cannot be read back before their stream operators exist; the
    // main window registers them too, a second registration is harmless.
    registerSettingsTypes();
    m_settings = std::make_unique<QSettings>(settingsFileName(), QSettings::IniFormat);
}

// Defined here, where QSettings is a complete type, as the unique_ptr needs in order to delete it.
SettingsStore::~SettingsStore() = default;

// Writes out pending changes, then builds a new QSettings so that a changed application name or
// working directory takes effect. The lock matters here because the assignment destroys the object
// that the other accessors use.
void SettingsStore::reopen()
{
    QMutexLocker lock(&m_mutex);
    m_settings->sync();
    m_settings = std::make_unique<QSettings>(settingsFileName(), QSettings::IniFormat);
}

QString SettingsStore::fileName() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->fileName();
}

// The helpers below expect the mutex to be held by their caller.

bool SettingsStore::boolValue(const QString &key, bool defaultValue) const
{
    // The default is needed twice: value() returns it for a missing key, toBool() for an entry
    // that it cannot read.
    return toBool(m_settings->value(key, defaultValue), defaultValue);
}

// The default stands in for a missing key only. Text that is not a whole number converts to 0,
// whatever default was passed.
int SettingsStore::intValue(const QString &key, int defaultValue) const
{
    return m_settings->value(key, defaultValue).toInt();
}

// Trimming happens on reading only, so spaces around a stored text stay in the file but do not
// reach the caller.
QString SettingsStore::textValue(const QString &key, const QString &defaultValue) const
{
    return m_settings->value(key, defaultValue).toString().trimmed();
}

// Syncs after each value instead of leaving the write to the event loop, so a setting does not
// wait in memory. The sync also picks up changes that another process made to the file.
void SettingsStore::store(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
    m_settings->sync();
}

// Reads one on/off switch of an array. An element that was never stored, or whose text is not
// readable as a bool, counts as on.
bool SettingsStore::arrayBool(const QString &array, int element, const QString &key) const
{
    // The framework maps a negative index to element 0, which belongs to channel 0.
    if (element < 0)
        return true;
    m_settings->beginReadArray(array);
    m_settings->setArrayIndex(element);
    const bool on = boolValue(key, true);
    // Leaves the array group again. Without this, later lookups on the shared QSettings would
    // search for their keys inside the array.
    m_settings->endArray();
    return on;
}

void SettingsStore::setArrayValue(const QString &array, int element, const QString &key,
                                  const QVariant &value)
{
    // Going on with a negative index would overwrite element 0, the entry of channel 0.
    if (element < 0)
        return;
    m_settings->beginWriteArray(array);
    m_settings->setArrayIndex(element);
    m_settings->setValue(key, value);
    m_settings->sync();
    m_settings->endArray();
}

// Defines the getter and setter of a bool key. The key must be a string literal, because
// QStringLiteral takes nothing else; the default is returned for a missing or an unreadable entry.
#define STATION_BOOL_KEY(getter, setter, key, defaultValue)                                \
    bool SettingsStore::getter() const                                                     \
    {                                                                                      \
        QMutexLocker lock(&m_mutex);                                                       \
        return boolValue(QStringLiteral(key), defaultValue);                               \
    }                                                                                      \
    void SettingsStore::setter(bool on)                                                    \
    {                                                                                      \
        QMutexLocker lock(&m_mutex);                                                       \
        store(QStringLiteral(key), on);                                                    \
    }

// A missing key, text that is no number and a stored 0 all read as 0, so callers cannot tell them
// apart.
#define STATION_INT_KEY(getter, setter, key)                                               \
    int SettingsStore::getter() const                                                      \
    {                                                                                      \
        QMutexLocker lock(&m_mutex);                                                       \
        return intValue(QStringLiteral(key), 0);                                           \
    }                                                                                      \
    void SettingsStore::setter(int value)                                                  \
    {                                                                                      \
        QMutexLocker lock(&m_mutex);                                                       \
        store(QStringLiteral(key), value);                                                 \
    }

// The getter's result is at least 1. A missing key gives 24, but a stored 0, -5 or "abc" gives 1,
// because text that is no number becomes 0 before the lower limit applies. The setter stores the
// number without that limit.
#define STATION_COUNT_KEY(getter, setter, key)                                             \
    int SettingsStore::getter() const                                                      \
    {                                                                                      \
        QMutexLocker lock(&m_mutex);                                                       \
        return std::max(1, intValue(QStringLiteral(key), DefaultCount));                   \
    }                                                                                      \
    void SettingsStore::setter(int value)                                                  \
    {                                                                                      \
        QMutexLocker lock(&m_mutex);                                                       \
        store(QStringLiteral(key), value);                                                 \
    }

// A missing key reads as an empty string, the same as a stored text of spaces only.
#define STATION_TEXT_KEY(getter, setter, key)                                              \
    QString SettingsStore::getter() const                                                  \
    {                                                                                      \
        QMutexLocker lock(&m_mutex);                                                       \
        return textValue(QStringLiteral(key));                                             \
    }                                                                                      \
    void SettingsStore::setter(const QString &text)                                        \
    {                                                                                      \
        QMutexLocker lock(&m_mutex);                                                       \
        store(QStringLiteral(key), text);                                                  \
    }

// For binary values: they bypass textValue(), whose trimming could cut bytes off. A missing key
// gives an empty array.
#define STATION_BYTES_KEY(getter, setter, key)                                             \
    QByteArray SettingsStore::getter() const                                               \
    {                                                                                      \
        QMutexLocker lock(&m_mutex);                                                       \
        return m_settings->value(QStringLiteral(key)).toByteArray();                       \
    }                                                                                      \
    void SettingsStore::setter(const QByteArray &bytes)                                    \
    {                                                                                      \
        QMutexLocker lock(&m_mutex);                                                       \
        store(QStringLiteral(key), bytes);                                                 \
    }

// Each line expands to two member definitions, so the class must declare both names. The quoted
// keys are what existing files contain: a changed spelling makes the stored value unreachable, and
// the getter falls back to its default.
STATION_BOOL_KEY(chartTypeColored, setChartTypeColored, "Chart_Type_Colored", false)
STATION_BOOL_KEY(chartTypeDark, setChartTypeDark, "Chart_Type_Dark", false)
STATION_BOOL_KEY(chartTypePlain, setChartTypePlain, "Chart_Type_Plain", false)
STATION_INT_KEY(coolAmountControl, setCoolAmountControl, "COOL_AMOUNT_CONTROL")
STATION_BOOL_KEY(torrak, setTorrak, "Torrak", false)
STATION_TEXT_KEY(lastIpAddress, setLastIpAddress, "Last_IP_address")
STATION_TEXT_KEY(logoAddress, setLogoAddress, "Logo_address")
STATION_BOOL_KEY(rampControl, setRampControl, "RAMP_CONTROL", false)
STATION_BOOL_KEY(recorderOnly, setRecorderOnly, "RecorderOnly", false)
STATION_BOOL_KEY(standardMode, setStandardMode, "StandardMode", false)
STATION_COUNT_KEY(tcCount, setTcCount, "TCcount")

STATION_TEXT_KEY(calibrationCalibratedBy, setCalibrationCalibratedBy,
                 "calibration_calibrated_by")
STATION_TEXT_KEY(calibrationContactInfo, setCalibrationContactInfo, "calibration_contact_info")
STATION_TEXT_KEY(calibrationDeviceType, setCalibrationDeviceType, "calibration_device_type")
STATION_TEXT_KEY(calibrationHumidity, setCalibrationHumidity, "calibration_humidity")
STATION_INT_KEY(calibrationLastNumber, setCalibrationLastNumber, "calibration_last_number")
STATION_TEXT_KEY(calibrationSite, setCalibrationSite, "calibration_site")
STATION_TEXT_KEY(calibrationSpecificationLimits, setCalibrationSpecificationLimits,
                 "calibration_specification_limits")
STATION_TEXT_KEY(calibrationSupervisor, setCalibrationSupervisor, "calibration_supervisor")
STATION_TEXT_KEY(calibrationTemperature, setCalibrationTemperature, "calibration_temperature")
STATION_TEXT_KEY(calibratorCalibratedBy, setCalibratorCalibratedBy, "calibrator_calibrated_by")
STATION_TEXT_KEY(calibratorCalibrationDate, setCalibratorCalibrationDate,
                 "calibrator_calibration_date")
STATION_TEXT_KEY(calibratorCertificate, setCalibratorCertificate, "calibrator_certificate")
STATION_TEXT_KEY(calibratorManufacturedBy, setCalibratorManufacturedBy,
                 "calibrator_manufactured_by")
STATION_TEXT_KEY(calibratorMethod, setCalibratorMethod, "calibrator_method")
STATION_TEXT_KEY(calibratorModel, setCalibratorModel, "calibrator_model")

STATION_COUNT_KEY(channelsNumber, setChannelsNumber, "channels_number")
STATION_TEXT_KEY(codeVersion, setCodeVersion, "code_version")

STATION_BOOL_KEY(faultIgnoreCTRStuckOnLoose, setFaultIgnoreCTRStuckOnLoose,
                 "faultIgnoreCTRStuckOnLoose", false)
STATION_BOOL_KEY(faultIgnoreNoCurrent, setFaultIgnoreNoCurrent, "faultIgnoreNoCurrent", false)
STATION_BOOL_KEY(faultIgnorePadBurnt, setFaultIgnorePadBurnt, "faultIgnorePadBurnt", false)
STATION_BOOL_KEY(faultIgnoreStrangePowerUsage, setFaultIgnoreStrangePowerUsage,
                 "faultIgnoreStrangePowerUsage", false)
STATION_BOOL_KEY(faultIgnoreTCDiscrepancy, setFaultIgnoreTCDiscrepancy,
                 "faultIgnoreTCDiscrepancy", false)
STATION_BOOL_KEY(faultIgnoreTCLoose, setFaultIgnoreTCLoose, "faultIgnoreTCLoose", false)
STATION_BOOL_KEY(faultIgnoreTempDrop, setFaultIgnoreTempDrop, "faultIgnoreTempDrop", false)
STATION_BOOL_KEY(faultIgnoreTempTollerance, setFaultIgnoreTempTollerance,
                 "faultIgnoreTempTollerance", false)

STATION_BYTES_KEY(mainWindowGeometry, setMainWindowGeometry, "main_window_geometry")
STATION_TEXT_KEY(reportChartTitle, setReportChartTitle, "report_chart_title")
STATION_TEXT_KEY(reportJobNum, setReportJobNum, "report_Job_num")
STATION_TEXT_KEY(reportLocation, setReportLocation, "report_location")
STATION_TEXT_KEY(reportPoNum, setReportPoNum, "report_PO_num")
STATION_TEXT_KEY(reportProjectTitle, setReportProjectTitle, "report_project_title")
STATION_BYTES_KEY(reportWindowGeometry, setReportWindowGeometry, "report_window_geometry")
STATION_BOOL_KEY(safeSystem, setSafeSystem, "SAFE_SYSTEM", false)
STATION_TEXT_KEY(serialNumber, setSerialNumber, "serial_number")

#undef STATION_BOOL_KEY
#undef STATION_INT_KEY
#undef STATION_COUNT_KEY
#undef STATION_TEXT_KEY
#undef STATION_BYTES_KEY

bool SettingsStore::recorderStart(int channel) const
{
    // A channel without a stored entry counts as recording; only an explicit false or 0 turns it
    // off.
    QMutexLocker lock(&m_mutex);
    return boolValue(recorderStartKey(channel), true);
}

void SettingsStore::setRecorderStart(bool recording, int channel)
{
    QMutexLocker lock(&m_mutex);
    store(recorderStartKey(channel), recording);
}

// Returns the channel stored for a thermocouple. The result is 0 for a negative tc, for one never
// assigned and for an entry that is no number, as well as for a stored 0.
int SettingsStore::tcAssignment(int tc) const
{
    QMutexLocker lock(&m_mutex);
    if (tc < 0)
        return 0;
    m_settings->beginReadArray(TcAssignments);
    m_settings->setArrayIndex(tc);
    const int channel = intValue(QStringLiteral("chAssignment"), 0);
    m_settings->endArray();
    return channel;
}

void SettingsStore::setTcAssignment(int tc, int channel)
{
    QMutexLocker lock(&m_mutex);
    setArrayValue(TcAssignments, tc, QStringLiteral("chAssignment"), channel);
}

// The tolerance, desired and slave line switches work alike, each in its own array with the
// channel as element, so turning one kind of line off leaves the others as they were. A line is on
// until it is switched off.
bool SettingsStore::chartToleranceLineOn(int channel) const
{
    QMutexLocker lock(&m_mutex);
    return arrayBool(ToleranceLines, channel, QStringLiteral("isOn"));
}

void SettingsStore::setChartToleranceLineOn(int channel, bool on)
{
    QMutexLocker lock(&m_mutex);
    setArrayValue(ToleranceLines, channel, QStringLiteral("isOn"), on);
}

bool SettingsStore::chartDesiredLineOn(int channel) const
{
    QMutexLocker lock(&m_mutex);
    return arrayBool(DesiredLines, channel, QStringLiteral("isOn"));
}

void SettingsStore::setChartDesiredLineOn(int channel, bool on)
{
    QMutexLocker lock(&m_mutex);
    setArrayValue(DesiredLines, channel, QStringLiteral("isOn"), on);
}

bool SettingsStore::chartSlaveLineOn(int channel) const
{
    QMutexLocker lock(&m_mutex);
    return arrayBool(SlaveLines, channel, QStringLiteral("isOn"));
}

void SettingsStore::setChartSlaveLineOn(int channel, bool on)
{
    QMutexLocker lock(&m_mutex);
    setArrayValue(SlaveLines, channel, QStringLiteral("isOn"), on);
}

ChartForcedInterval SettingsStore::chartForcedInterval(int element) const
{
    QMutexLocker lock(&m_mutex);
    // For a negative element the struct keeps its initial values, which still pass through the
    // limits below.
    ChartForcedInterval result;
    if (element >= 0) {
        m_settings->beginReadArray(ForcedIntervals);
        m_settings->setArrayIndex(element);
        result.isForced = boolValue(QStringLiteral("isForced"), false);
        // These numbers have no stored default: a missing or unreadable one becomes 0.
        result.comboIndex = m_settings->value(QStringLiteral("comboIndex")).toInt();
        result.interval = m_settings->value(QStringLiteral("interval")).toInt();
        result.temperature_interval =
            m_settings->value(QStringLiteral("temperature_interval")).toInt();
        result.temperature_min = m_settings->value(QStringLiteral("temperature_min")).toInt();
        result.temperature_max = m_settings->value(QStringLiteral("temperature_max")).toInt();
        m_settings->endArray();
    }
    // The minimum is limited first because the maximum depends on it. A stored minimum of -100
    // becomes -30, and one of 5000 becomes 2000.
    if (result.temperature_min < -30)
        result.temperature_min = -30;
    else if (result.temperature_min > 2000)
        result.temperature_min = 2000;
    // Keeps the range at least 5 wide. With nothing stored, 0 and 0 become 0 and 5. As the minimum
    // is 2000 at most, the lowest maximum is 2005 at most, so it cannot collide with the upper
    // limit of 2300.
    if (result.temperature_max < result.temperature_min + 5)
        result.temperature_max = result.temperature_min + 5;
    else if (result.temperature_max > 2300)
        result.temperature_max = 2300;
    return result;
}

// Stores the values without limits, which chartForcedInterval() applies on reading. The fields are
// written within one array group and synced together, where setArrayValue() would sync after each
// of them.
void SettingsStore::setChartForcedInterval(const ChartForcedInterval &value, int element)
{
    QMutexLocker lock(&m_mutex);
    if (element < 0)
        return;
    m_settings->beginWriteArray(ForcedIntervals);
    m_settings->setArrayIndex(element);
    m_settings->setValue(QStringLiteral("isForced"), value.isForced);
    m_settings->setValue(QStringLiteral("comboIndex"), value.comboIndex);
    m_settings->setValue(QStringLiteral("interval"), value.interval);
    m_settings->setValue(QStringLiteral("temperature_interval"), value.temperature_interval);
    m_settings->setValue(QStringLiteral("temperature_min"), value.temperature_min);
    m_settings->setValue(QStringLiteral("temperature_max"), value.temperature_max);
    m_settings->sync();
    m_settings->endArray();
}

// Reading the map back from the file depends on the stream operators registered in the
// constructor. Without a usable entry the result is a default-constructed map.
ChannelsMap SettingsStore::chartAdditionalChannels() const
{
    QMutexLocker lock(&m_mutex);
    return registeredValue<ChannelsMap>(
        m_settings->value(QStringLiteral("chart_additional_channels")));
}

void SettingsStore::setChartAdditionalChannels(const ChannelsMap &map)
{
    QMutexLocker lock(&m_mutex);
    store(QStringLiteral("chart_additional_channels"), QVariant::fromValue(map));
}

// An invalid QDate is returned when nothing is stored or the entry is no date; callers can test it
// with isValid().
QDate SettingsStore::calibrationLastDate() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->value(QStringLiteral("calibration_last_date")).toDate();
}

void SettingsStore::setCalibrationLastDate(const QDate &date)
{
    QMutexLocker lock(&m_mutex);
    store(QStringLiteral("calibration_last_date"), date);
}

void SettingsStore::setFahrenheit(bool on)
{
    QMutexLocker lock(&m_mutex);
    store(QStringLiteral("fahrenheit"), on);
}

InfoRecords SettingsStore::reportInfoRecords() const
{
    QMutexLocker lock(&m_mutex);
    return registeredValue<InfoRecords>(m_settings->value(QStringLiteral("report_info_records")));
}

void SettingsStore::setReportInfoRecords(const InfoRecords &records)
{
    QMutexLocker lock(&m_mutex);
    store(QStringLiteral("report_info_records"), QVariant::fromValue(records));
}

// A missing key or text that is no number gives 120, while a number out of range moves to the
// nearest limit: 5 becomes 10 and 900 becomes 300.
int SettingsStore::samplingInterval() const
{
    QMutexLocker lock(&m_mutex);
    bool ok = false;
    const int seconds =
        m_settings->value(QStringLiteral("sampling_interval"), DefaultSamplingInterval)
            .toInt(&ok);
    if (!ok)
        return DefaultSamplingInterval;
    return std::min(MaxSamplingInterval, std::max(MinSamplingInterval, seconds));
}

void SettingsStore::setSamplingInterval(int seconds)
{
    QMutexLocker lock(&m_mutex);
    store(QStringLiteral("sampling_interval"), seconds);
}

QString SettingsStore::defaultAdminPasswordHash() const
{
    QMutexLocker lock(&m_mutex);
    return textValue(QStringLiteral("default_admin_password_hash"));
}

namespace {

// Derivations (PBKDF2-HMAC-SHA256, 100000 iterations) of the service logins' original
// passwords, which keep working on a station whose installation set no others.
const char DefaultNviPasswordHash[] =
    "pbkdf2-sha256$100000$U8EQ4rrysEy/cSOgP5vcYw==$zDAPxUJO7gc0kHA6sSeT55V7CKfWbgsqCQlPWoL3zT0=";
const char DefaultTukaPasswordHash[] =
    "pbkdf2-sha256$100000$E0WkwW5A/24Vm+Re77wfBg==$U1SkWjhPf9vmYM/oSdXZceGhumC6X1SBI97bGNTG04g=";

} // namespace

QString SettingsStore::nviPasswordHash() const
{
    QMutexLocker lock(&m_mutex);
    // The built-in derivation is used only while the key is absent; a stored entry takes its
    // place.
    return textValue(QStringLiteral("NVi_password_hash"),
                     QString::fromLatin1(DefaultNviPasswordHash));
}

QString SettingsStore::tukaPasswordHash() const
{
    QMutexLocker lock(&m_mutex);
    return textValue(QStringLiteral("TUKA_password_hash"),
                     QString::fromLatin1(DefaultTukaPasswordHash));
}

namespace {

// Serialises the list, scrambles the bytes and codes them as Base64, so that binary data fits in a
// text entry. users() undoes these steps in reverse order; a change to one side needs the same
// change on the other, or stored lists become unreadable.
QString encodeUsers(const QList<User> &users)
{
    QByteArray blob;
    {
        // The inner block ends the stream's life before the bytes it wrote are used.
        QDataStream stream(&blob, QIODevice::WriteOnly);
        stream << users;
    }
    return QString::fromLatin1(scrambleBytes(blob).toBase64());
}

} // namespace

// Reads and decodes the stored list, hashes password fields that are still plain, stores the list
// again if there were any, and returns it sorted by name. The call can be slow, because hashing is
// costly by design.
QList<User> SettingsStore::users() const
{
    QString stored;
    QString adminPassword;
    {
        QMutexLocker lock(&m_mutex);
        stored = m_settings->value(UsersKey).toString();
        // Read here and not through defaultAdminPasswordHash(), so that both entries are taken
        // under one lock.
        adminPassword = textValue(QStringLiteral("default_admin_password_hash"));
    }
    // Each hash is a key derivation of a good fraction of a second: they are made outside the
    // lock so that the controller thread's fault-ignore reads never wait for them.
    const QByteArray decoded = QByteArray::fromBase64(stored.toLatin1());
    QList<User> list;
    // A missing entry decodes to no bytes; the list then stays empty and the built-in accounts
    // below are used.
    if (!decoded.isEmpty()) {
        QDataStream stream(unscrambleBytes(decoded));
        stream >> list;
    }

    bool converted = false;
    for (User &user : list) {
        // Whatever the stored data says, a loaded user does not carry this flag to the caller.
        user.is_super_user_ = false;
        // An empty legacy field stays empty so that it never verifies: hashing it would let
        // anyone in with an empty password, the service role included.
        if (!user.password.isEmpty() && !isHashedPasswordField(user.password)) {
            user.password = hashPassword(user.password);
            // Stays false when the non-empty fields are hashed already, so an ordinary read writes
            // nothing to the file.
            converted = true;
        }
    }
    if (converted) {
        // The store is const to its readers, but this conversion is a one-time repair of an
        // old file.
        QMutexLocker lock(&m_mutex);
        auto *self = const_cast<SettingsStore *>(this);
        self->store(UsersKey, encodeUsers(list));
    }

    // These two accounts are returned but not stored. They are built again on each call, including
    // the cost of a hash, until setUsers() has stored a list with entries.
    if (list.isEmpty()) {
        User admin;
        admin.name = QStringLiteral("admin");
        admin.password = adminPassword;
        admin.is_service_ = true;
        User supervisor;
        supervisor.name = QStringLiteral("Operator");
        supervisor.password = hashPassword(QString());
        list << admin << supervisor;
    }

    // Names are compared by character code, so capitals come before small letters: the built-in
    // pair is returned as "Operator", then "admin". Users with equal names keep their stored
    // order.
    std::stable_sort(list.begin(), list.end(),
                     [](const User &a, const User &b) { return a.name < b.name; });
    return list;
}

// Replaces the whole list, so callers pass every user they want to keep. Passwords are not hashed
// here: a non-empty field that is not in hashed form is converted by the next users() call. After
// an empty list is stored, users() returns the built-in accounts again.
void SettingsStore::setUsers(const QList<User> &users)
{
    QMutexLocker lock(&m_mutex);
    store(UsersKey, encodeUsers(users));
}
