#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMutex>
#include <QString>

#include <memory>

#include "storage/settingstypes.h"
#include "storage/user.h"

class QSettings;
class QVariant;

// The station's configuration file: "<executable base name>.ini" in the working directory.
// One process-wide object with a typed getter and setter per key; every setter writes the
// file at once. Safe to use from several threads: one mutex serialises every access.
class SettingsStore
{
public:
    static SettingsStore &instance();

    ~SettingsStore();
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    // Writes what is pending and opens the file again, resolved against the current working
    // directory. For tests, which move into a fresh directory per case.
    void reopen();
    // The absolute path of the file in use.
    QString fileName() const;

    bool chartTypeColored() const;
    void setChartTypeColored(bool on);
    bool chartTypeDark() const;
    void setChartTypeDark(bool on);
    bool chartTypePlain() const;
    void setChartTypePlain(bool on);
    int coolAmountControl() const;
    void setCoolAmountControl(int value);
    bool torrak() const;
    void setTorrak(bool on);
    QString lastIpAddress() const;
    void setLastIpAddress(const QString &address);
    QString logoAddress() const;
    void setLogoAddress(const QString &address);
    bool rampControl() const;
    void setRampControl(bool on);
    bool recorderOnly() const;
    void setRecorderOnly(bool on);
    bool recorderStart(int channel) const;
    void setRecorderStart(bool recording, int channel);
    bool standardMode() const;
    void setStandardMode(bool on);
    int tcCount() const;
    void setTcCount(int count);

    int tcAssignment(int tc) const;
    void setTcAssignment(int tc, int channel);
    bool chartToleranceLineOn(int channel) const;
    void setChartToleranceLineOn(int channel, bool on);
    bool chartDesiredLineOn(int channel) const;
    void setChartDesiredLineOn(int channel, bool on);
    bool chartSlaveLineOn(int channel) const;
    void setChartSlaveLineOn(int channel, bool on);
    ChartForcedInterval chartForcedInterval(int element) const;
    void setChartForcedInterval(const ChartForcedInterval &value, int element);
    ChannelsMap chartAdditionalChannels() const;
    void setChartAdditionalChannels(const ChannelsMap &map);

    QString calibrationCalibratedBy() const;
    void setCalibrationCalibratedBy(const QString &text);
    QString calibrationContactInfo() const;
    void setCalibrationContactInfo(const QString &text);
    QString calibrationDeviceType() const;
    void setCalibrationDeviceType(const QString &text);
    QString calibrationHumidity() const;
    void setCalibrationHumidity(const QString &text);
    QDate calibrationLastDate() const;
    void setCalibrationLastDate(const QDate &date);
    int calibrationLastNumber() const;
    void setCalibrationLastNumber(int number);
    QString calibrationSite() const;
    void setCalibrationSite(const QString &text);
    QString calibrationSpecificationLimits() const;
    void setCalibrationSpecificationLimits(const QString &text);
    QString calibrationSupervisor() const;
    void setCalibrationSupervisor(const QString &text);
    QString calibrationTemperature() const;
    void setCalibrationTemperature(const QString &text);
    QString calibratorCalibratedBy() const;
    void setCalibratorCalibratedBy(const QString &text);
    QString calibratorCalibrationDate() const;
    void setCalibratorCalibrationDate(const QString &text);
    QString calibratorCertificate() const;
    void setCalibratorCertificate(const QString &text);
    QString calibratorManufacturedBy() const;
    void setCalibratorManufacturedBy(const QString &text);
    QString calibratorMethod() const;
    void setCalibratorMethod(const QString &text);
    QString calibratorModel() const;
    void setCalibratorModel(const QString &text);

    int channelsNumber() const;
    void setChannelsNumber(int count);
    QString codeVersion() const;
    void setCodeVersion(const QString &version);

    bool faultIgnoreCTRStuckOnLoose() const;
    void setFaultIgnoreCTRStuckOnLoose(bool on);
    bool faultIgnoreNoCurrent() const;
    void setFaultIgnoreNoCurrent(bool on);
    bool faultIgnorePadBurnt() const;
    void setFaultIgnorePadBurnt(bool on);
    bool faultIgnoreStrangePowerUsage() const;
    void setFaultIgnoreStrangePowerUsage(bool on);
    bool faultIgnoreTCDiscrepancy() const;
    void setFaultIgnoreTCDiscrepancy(bool on);
    bool faultIgnoreTCLoose() const;
    void setFaultIgnoreTCLoose(bool on);
    bool faultIgnoreTempDrop() const;
    void setFaultIgnoreTempDrop(bool on);
    bool faultIgnoreTempTollerance() const;
    void setFaultIgnoreTempTollerance(bool on);

    // Stored for the controller's benefit only; nothing reads it back.
    void setFahrenheit(bool on);

    QByteArray mainWindowGeometry() const;
    void setMainWindowGeometry(const QByteArray &geometry);
    QString reportChartTitle() const;
    void setReportChartTitle(const QString &text);
    InfoRecords reportInfoRecords() const;
    void setReportInfoRecords(const InfoRecords &records);
    QString reportJobNum() const;
    void setReportJobNum(const QString &text);
    QString reportLocation() const;
    void setReportLocation(const QString &text);
    QString reportPoNum() const;
    void setReportPoNum(const QString &text);
    QString reportProjectTitle() const;
    void setReportProjectTitle(const QString &text);
    QByteArray reportWindowGeometry() const;
    void setReportWindowGeometry(const QByteArray &geometry);
    bool safeSystem() const;
    void setSafeSystem(bool on);
    int samplingInterval() const;
    void setSamplingInterval(int seconds);
    QString serialNumber() const;
    void setSerialNumber(const QString &serial);

    // The login accounts, sorted by name; the two built-in defaults when none are stored.
    // Legacy plain-text password fields are hashed and the list stored again.
    QList<User> users() const;
    void setUsers(const QList<User> &users);
    // Written by the installation only.
    QString defaultAdminPasswordHash() const;
    // The password fields of the two built-in service logins, written by the installation
    // only. Absent, each is the derivation of the login's original password, so the program
    // carries no password in clear.
    QString nviPasswordHash() const;
    QString tukaPasswordHash() const;

private:
    SettingsStore();

    bool boolValue(const QString &key, bool defaultValue) const;
    int intValue(const QString &key, int defaultValue) const;
    QString textValue(const QString &key, const QString &defaultValue = QString()) const;
    void store(const QString &key, const QVariant &value);
    bool arrayBool(const QString &array, int element, const QString &key) const;
    void setArrayValue(const QString &array, int element, const QString &key,
                       const QVariant &value);

    mutable QMutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};
