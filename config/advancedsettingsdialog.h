/*
 * Ties the widgets of seven settings pages to one AdvancedSettingsModel. The model takes its
 * starting values in its constructor, the pages let them be edited, and readForm gathers the
 * fields into the AdvancedSettingsForm that the model's save() judges and writes. The users list
 * stays outside that form, in m_users. Host, controller and database are held as plain pointers
 * and have to outlive the dialog.
 */
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>

#include "config/advancedsettingsform.h"
#include "config/advancedsettingsmodel.h"
#include "controller/adscontroller.h"
#include "storage/settingsstore.h"
#include "storage/user.h"

// Forward declarations are enough for types used here only through pointers. The model is held by
// value and AdsController::Variable is a nested type, so those headers have to be included.
class HistoryDatabase;
class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QWidget;
class SettingsHost;
struct StartupTestParameters;

// The engineering and service window: fault-ignore flags, machine and development
// parameters, calibration, failed symbols, station mode and chart style, database cleaning,
// the lock code and the users list. The pages shown follow the login it was opened for; the
// decisions of Save live in AdvancedSettingsModel.
class AdvancedSettingsDialog : public QDialog
{
public:
    AdvancedSettingsDialog(SettingsHost *host, AdsController *controller, bool *safeSystem,
                           double discrepancyAllowance, StartupTestParameters *startup,
                           HistoryDatabase *database, QString *lockCode,
                           QWidget *parent = nullptr);
    ~AdvancedSettingsDialog() override;

    // The page widgets, shown or not, by AdvancedSettingsModel::Page.
    QWidget *page(AdvancedSettingsModel::Page page) const { return m_pages.value(page); }
    // Refers to the dialog's own list: a caller that needs the users after the dialog is gone has
    // to copy them.
    const QList<User> &users() const { return m_users; }

private:
    QWidget *buildFaultControlPage();
    QWidget *buildMachinePage();
    QWidget *buildCalibrationPage();
    QWidget *buildDevSetupPage();
    QWidget *buildCommunicationFaultPage();
    QWidget *buildSystemSettingPage();
    QWidget *buildUsersPage();
    QTableWidget *makeTable(const QStringList &headers, int rows);
    QCheckBox *faultIgnoreBox(const QString &text, bool (SettingsStore::*get)() const,
                              void (SettingsStore::*set)(bool));
    void makeConnections();
    void loadControllerValues();
    AdvancedSettingsForm readForm() const;

    void onChannelVariableChanged(int channel, AdsController::Variable var,
                                  const QVariant &value);
    void onCalibrationOffsetsRead(const QList<double> &offsets);
    void onCalibrateClicked();
    void onOutputTestClicked();
    void onLongOutputTestClicked();
    void onFactoryResetClicked();
    void onStartupEnableToggled(bool checked);
    void onCleanDatabaseClicked();
    void fillUsersTable();
    int selectedUserIndex() const;
    void onUserSelectionChanged();
    void onAddUserClicked();
    void onEditUserClicked();
    void onDeleteUserClicked();
    void storeUsers();
    void onSaveClicked();
    bool confirm(const QString &title, const QString &text);
    void pushButton(AdsController::Variable var, const QString &title);

    SettingsHost *m_host;
    AdsController *m_controller;
    HistoryDatabase *m_database;
    // Members are initialised in the order declared here, so the model's initialiser can already
    // use m_host and m_controller.
    AdvancedSettingsModel m_model;
    QList<User> m_users;
    // page() indexes this by the Page value, so it has to be filled in enum order, FaultControl at
    // 0 and Users at 6.
    QList<QWidget *> m_pages;

    // These pointers are null until the widgets are created, so code that reads them has to run
    // after that.
    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_kp = nullptr;
    QLineEdit *m_tn = nullptr;
    QLineEdit *m_tv = nullptr;
    QTableWidget *m_ratioTable = nullptr;
    QTableWidget *m_calibrationTable = nullptr;
    QSpinBox *m_channelCount = nullptr;
    QSpinBox *m_tcCount = nullptr;
    QCheckBox *m_redundant = nullptr;
    // Whole numbers only: the model rounds the caller's double, so 2.6 is offered as 3.
    QSpinBox *m_discrepancy = nullptr;
    QCheckBox *m_startupEnable = nullptr;
    QSpinBox *m_startupHold = nullptr;
    QSpinBox *m_startupChange = nullptr;
    QDoubleSpinBox *m_startupTemperature = nullptr;
    QLineEdit *m_lockCode = nullptr;
    QTableWidget *m_usersTable = nullptr;
    QPushButton *m_editUser = nullptr;
    QPushButton *m_deleteUser = nullptr;
};
