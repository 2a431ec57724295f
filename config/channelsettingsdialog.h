#pragma once

#include <QDialog>
#include <QList>

#include "config/channelsettingsform.h"

class AdsController;
class ChannelRecipeGroup;
class ChannelSettingsModel;
class OutputTestGroup;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class Recipe;
struct User;

// The control and settings window of one channel: its commands, run mode and programme,
// slave assignment, tolerances, current transformer, limits and output test. Everything it
// changes is a write of a channel variable, made when the dialog is confirmed or left for
// another channel, and only for what the operator changed among the controls the login and
// the channel's kind show. The main window keeps one instance and refills it per channel;
// the summary page builds one per showing.
class ChannelSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    // The recipe is copied: the dialog edits its own copy, never the caller's.
    ChannelSettingsDialog(AdsController *controller, int channel, bool fahrenheit,
                          Recipe *recipe, bool outputChannel, const User &user,
                          double maxTemperature, double contactorCount, int machineNumber,
                          double curvePercent, QWidget *parent = nullptr);
    ~ChannelSettingsDialog() override;

    void setChannelData(int channel, bool fahrenheit, Recipe *recipe, bool outputChannel,
                        const User &user, double maxTemperature, double contactorCount,
                        int machineNumber, double curvePercent, double loadResistor,
                        const QString &channelName);
    // Re-reads the channel from the controller's cache and refreshes every control.
    void loadFromController();
    // Checks and writes what the operator changed. False after a warning: nothing was
    // written, and the dialog stays as it is so that no edit is lost.
    bool applySettings();
    // Names the recipe from its line edit and queues its write; false when the controller
    // cannot take it (the operator is told why) or the write could not be queued.
    bool writeRecipeToController();

    int channel() const;
    bool isRecipeEdited() const;

signals:
    void event_next_ch();
    void event_prev_ch();

private:
    // ---- building ----
    QLayout *createLeftColumn();
    QLayout *createCommandRow();
    QWidget *createRunModeGroup();
    QWidget *createSlaveGroup();
    QWidget *createToleranceGroup();
    QWidget *createCtGroup();
    QWidget *createContactorPanel();
    QWidget *createMaxTemperatureRow();
    QLayout *createMiddleColumn();
    QWidget *createPreHeatGroup();
    QWidget *createPercentageGroup();
    QWidget *createNameGroup();
    QLayout *createNavigationRow();
    QLayout *createRightColumn();
    QWidget *createOutputGroup();
    QWidget *createSafeSystemGroup();
    QWidget *createSlaveNote();
    QLayout *createButtonRow();
    QSpinBox *createSpinBox(int minimum, int maximum, const QString &name);
    QDoubleSpinBox *createDecimalBox(double minimum, double maximum, const QString &name);
    QPushButton *createButton(const QString &text, const QString &name);
    void connectWidgets();
    void connectModel();

    // ---- refreshing ----
    void refresh();
    void updateControls();
    void fillCallerValues();
    void applyVisibility();
    void showModeGroup();
    void updateTitle();
    void updateCommandButtons();
    void updateEnabling();
    void fillMasterChoices();
    void showRecipe();
    void markCurrentStep();
    ChannelSettingsForm formValues() const;

    // ---- reactions ----
    void onSlaveToggled();
    void onPauseClicked();
    void onOpenFile();
    void onSaveFile();
    void onEditStep();
    void onOk();
    void onPreviousChannel();
    void onNextChannel();

    ChannelSettingsModel *m_model = nullptr;
    AdsController *m_controller = nullptr;
    // The form as filled: what the operator changed is what differs from it.
    ChannelSettingsForm m_shownForm;

    QToolButton *m_startButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QPushButton *m_pauseButton = nullptr;
    QGroupBox *m_runModeGroup = nullptr;
    QButtonGroup *m_modeButtons = nullptr;
    QGroupBox *m_slaveGroup = nullptr;
    QCheckBox *m_slaveCheck = nullptr;
    QComboBox *m_masterCombo = nullptr;
    QGroupBox *m_toleranceGroup = nullptr;
    QSpinBox *m_rampUpper = nullptr;
    QSpinBox *m_rampLower = nullptr;
    QSpinBox *m_soakUpper = nullptr;
    QSpinBox *m_soakLower = nullptr;
    QList<QLabel *> m_toleranceUnits;
    QGroupBox *m_ctGroup = nullptr;
    QSpinBox *m_ctUpper = nullptr;
    QSpinBox *m_ctLower = nullptr;
    QDoubleSpinBox *m_currentScaling = nullptr;
    QLabel *m_contactorCount = nullptr;
    QWidget *m_maxTemperatureRow = nullptr;
    QSpinBox *m_maxTemperature = nullptr;

    ChannelRecipeGroup *m_recipeGroup = nullptr;
    QGroupBox *m_preHeatGroup = nullptr;
    QLabel *m_rateCaption = nullptr;
    QLabel *m_finalCaption = nullptr;
    QDoubleSpinBox *m_manualRate = nullptr;
    QDoubleSpinBox *m_manualEnd = nullptr;
    QDoubleSpinBox *m_curvePercent = nullptr;
    QGroupBox *m_percentageGroup = nullptr;
    QSpinBox *m_percentage = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    OutputTestGroup *m_outputTest = nullptr;

    QGroupBox *m_outputGroup = nullptr;
    QCheckBox *m_outputCheck = nullptr;
    QSpinBox *m_machineNumber = nullptr;
    QGroupBox *m_safeGroup = nullptr;
    QList<QWidget *> m_backupRow;
    QSpinBox *m_backupTc = nullptr;
    QLabel *m_currentContactorCount = nullptr;
    QSpinBox *m_resetCount = nullptr;
    QWidget *m_slaveNote = nullptr;
};
