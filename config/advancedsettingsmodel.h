#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include "app/helpers/startuptestparameters.h"
#include "config/advancedsettingsform.h"
#include "controller/adscontroller.h"
#include "storage/user.h"

// The decisions of the advanced settings dialog, without widgets: which pages the login
// shows, what the pages start with, and what Save writes, in the controller's order. Save
// writes nothing from a page the login does not show, writes only the current-transformer
// rows that changed, and writes, caches and flags nothing while the controller is not
// connected.
class AdvancedSettingsModel
{
public:
    enum Page {
        FaultControl,
        Machine,
        Calibration,
        DevSetup,
        CommunicationFault,
        SystemSetting,
        Users,
    };
    static constexpr int PageCount = 7;
    static constexpr int RatioRows = 24;

    struct SaveResult
    {
        // NotRead: the controller was not connected when the pages were loaded, so what the
        // Machine and Dev Setup pages hold is not the controller's (zeros, defaults).
        enum Outcome { Saved, IncorrectPid, IncorrectRatios, NotConnected, NotRead };
        Outcome outcome = Saved;
        // Rows (0-based) whose ratio cells do not hold numbers 0 to 65535.
        QList<int> badRatioRows;
    };

    // The pointers stay the caller's and are written back by a Save that went out.
    AdvancedSettingsModel(AdsController *controller, const User &user, bool *safeSystem,
                          double discrepancyAllowance, StartupTestParameters *startup,
                          QString *lockCode);

    static bool isShownTo(Page page, const User &user);
    bool isShown(Page page) const { return isShownTo(page, m_user); }
    const User &user() const { return m_user; }

    // The values the pages start with: the controller's cache and the caller's values. A
    // ratio cell of a channel whose value the cache does not hold starts empty.
    AdvancedSettingsForm loaded() const { return m_loaded; }
    // The rows of channels the controller has; the others are shown but never written.
    bool isRatioRowWritable(int row) const;

    // Checks the shown pages, then queues their writes in the controller's order.
    SaveResult save(const AdvancedSettingsForm &now);

    // Writes true to one of the controller's push-buttons (the output tests, the factory
    // reset); false, and nothing written, while the controller is not connected.
    bool pushButton(AdsController::Variable var);

    // Station mode and chart style: each box writes its key; a box switched on clears the
    // keys of the other two.
    enum StationMode { RecorderOnly, Torrak, StandardMode };
    static void setStationMode(StationMode mode, bool checked);
    enum ChartStyle { PlainChart, ColoredChart, DarkChart };
    static void setChartStyle(ChartStyle style, bool checked);

private:
    struct Write
    {
        int channel = -1; // -1 for a system variable
        AdsController::Variable var;
        QVariant value;
    };
    void load();
    bool readRatios(const AdvancedSettingsForm &now, QVector<int> &upper, QVector<int> &lower,
                    QList<int> &badRows) const;
    void planRatioWrites(const QVector<int> &upper, const QVector<int> &lower,
                         QList<Write> &writes) const;
    void planDevSetupWrites(const AdvancedSettingsForm &now, QList<Write> &writes) const;
    void applyDevSetup(const AdvancedSettingsForm &now);

    AdsController *m_controller;
    User m_user;
    bool *m_safeSystem;
    double m_discrepancyAllowance;
    StartupTestParameters *m_startup;
    QString *m_lockCode;
    AdvancedSettingsForm m_loaded;
    int m_controllerChannels = 0;
    bool m_loadedConnected = false;
};
