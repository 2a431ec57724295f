#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QVector>

#include "config/appsettingsmodel.h"

class AdsController;
class HistoryDatabase;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;
class SettingsHost;
struct StartupTestParameters;

// "Application Settings": the chart sample interval and the shunt trips for anybody; the
// thermocouple allocation, ramp control and cool-control spread, and the way to the advanced
// settings for a logged-in user; logging in and out. The decisions of OK live in
// AppSettingsModel.
class AppSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    // The safe-system flag, discrepancy allowance, start-up record, database and lock code
    // are handed on to the advanced settings.
    AppSettingsDialog(HistoryDatabase *database, AdsController *controller, bool *safeSystem,
                      double discrepancyAllowance, StartupTestParameters *startup,
                      int outputChannels, const QVector<int> &tcAssignments, QString *lockCode,
                      SettingsHost *host, QWidget *parent = nullptr);

signals:
    // The thermocouple allocation changed; the channel panels are to be rebuilt.
    void event_tc_alloc_changed();

public slots:
    void onTCcountchanged();

private:
    QWidget *buildLoggedInPanel();
    QLayout *buildShuntTrips();
    void buildOverTemperature(class QFormLayout *form);
    bool loggedIn() const;
    void refreshLogin();
    void onTcSetupClicked();
    void onShuntTripClicked(int index);
    void onAdvancedSettingsClicked();
    void onLoginClicked();
    void onOkClicked();

    HistoryDatabase *m_database;
    AdsController *m_controller;
    bool *m_safeSystem;
    double m_discrepancyAllowance;
    StartupTestParameters *m_startup;
    QVector<int> m_tcAssignments;
    QString *m_lockCode;
    SettingsHost *m_host;
    AppSettingsModel m_model;

    QComboBox *m_interval = nullptr;
    QWidget *m_panel = nullptr;
    QCheckBox *m_rampControl = nullptr;
    QSpinBox *m_coolSpread = nullptr;
    QLineEdit *m_maxTemperature = nullptr;
    QLineEdit *m_maxDuration = nullptr;
    QPushButton *m_login = nullptr;
    QPushButton *m_advanced = nullptr;
};
