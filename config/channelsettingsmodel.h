#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include "config/channelsettingsform.h"
#include "config/channelsettingsinput.h"
#include "config/channelvisibility.h"
#include "controller/adscontroller.h"
#include "storage/recipe.h"

// The state and the decisions of the channel settings dialog, without widgets: the values of
// one channel as the controller's cache holds them, what the dialog shows, the copy of the
// recipe it edits and the writes a confirmation makes. It reaches the controller only
// through the getters, the channel write helper and the queued recipe slots.
class ChannelSettingsModel : public QObject
{
    Q_OBJECT
public:
    explicit ChannelSettingsModel(AdsController *controller, QObject *parent = nullptr);

    // Takes the caller's values for a channel; its recipe becomes the one shown, not edited.
    void setInput(const ChannelSettingsInput &input);
    // Re-reads the channel from the controller's cache. A dialog being built takes the
    // output-channel flag from the cache, a refilled one keeps the caller's.
    void readController(bool construction);

    const ChannelSettingsInput &input() const { return m_input; }
    int channel() const { return m_input.channel; }
    bool fahrenheit() const { return m_input.fahrenheit; }
    bool isOutputChannel() const { return m_input.outputChannel; }
    bool isSlave() const { return m_slave; }
    // -1 until the controller reported one.
    int masterChannel() const { return m_masterChannel; }
    // The channels this one may be made a slave of: the non-slave channels but itself.
    const QList<int> &masterChoices() const { return m_masterChoices; }
    bool isRunning() const { return m_running; }
    bool isPaused() const { return m_paused; }
    ChannelMode mode() const { return m_mode; }
    int ctUpperRatio() const { return m_ctUpperRatio; }
    int ctLowerRatio() const { return m_ctLowerRatio; }
    int rampUpperTolerance() const { return m_rampUpper; }
    int rampLowerTolerance() const { return m_rampLower; }
    int soakUpperTolerance() const { return m_soakUpper; }
    int soakLowerTolerance() const { return m_soakLower; }
    int currentStep() const { return m_currentStep; }
    double manualRate() const { return m_manualRate; }
    double manualEndTemperature() const { return m_manualEndTemperature; }
    int percentage() const { return m_percentage; }
    // The backup thermocouple as shown: the controller's value plus 1 below 98, else as is.
    int monitoringDisplay() const { return m_monitoringDisplay; }
    QString channelName() const { return m_input.channelName; }
    ChannelVisibility visibility() const;

    // ---- the recipe copy ----
    Recipe &recipe() { return m_recipe; }
    const Recipe &recipe() const { return m_recipe; }
    // Set while a recipe loaded from a file has not reached the controller.
    bool isRecipeEdited() const { return m_recipeEdited; }
    void takeFileRecipe(const Recipe &recipe);
    // The row to mark as the current step among `rows`, or -1 when none may be marked.
    int markedRow(int rows) const;
    void requestRecipeRead();
    // Why the recipe under this name cannot go to the controller; empty when it can.
    QString recipeRefusal(const QString &name) const;
    // Names the recipe and queues its write; false when the write could not be queued.
    bool writeRecipe(const QString &name);

    // ---- confirmation: `shown` is the form as filled, `now` as the operator left it ----
    // "Slave to" is to be written without a master chosen.
    bool masterMissing(const ChannelSettingsForm &shown, const ChannelSettingsForm &now) const;
    // Why the recipe that a confirmation would write cannot go; empty when nothing stops it.
    QString confirmationRefusal(const QString &recipeName) const;
    // Queues the writes of what the operator changed, in the controller's order.
    void apply(const ChannelSettingsForm &shown, const ChannelSettingsForm &now,
               const QString &recipeName);

    // Writes true to one of the channel's push-buttons.
    void command(AdsController::Variable var);

signals:
    // Running or Paused changed.
    void runStateChanged();
    void currentStepChanged();
    // The controller answered a recipe read: the copy holds the controller's recipe.
    void recipeReplaced();
    // The edited flag changed (a file was loaded, or the controller read or took a recipe).
    void recipeStateChanged();

private:
    void onChannelVariableChanged(int channel, AdsController::Variable var, QVariant value);
    void onReadRecipeFinished(int channel, Recipe recipe);
    void onWriteRecipeFinished(int channel);
    bool writesRecipe() const;
    void write(AdsController::Variable var, const QVariant &value);
    void applyModeAndProgramme(const ChannelSettingsForm &shown, const ChannelSettingsForm &now,
                               const QString &recipeName);
    void applySlave(const ChannelSettingsForm &shown, const ChannelSettingsForm &now);
    void applyCurrentTransformer(const ChannelSettingsForm &shown,
                                 const ChannelSettingsForm &now);
    void applyTolerances(const ChannelSettingsForm &shown, const ChannelSettingsForm &now);
    void applyChannelSettings(const ChannelSettingsForm &shown, const ChannelSettingsForm &now);

    AdsController *m_controller = nullptr;
    ChannelSettingsInput m_input;
    Recipe m_recipe;
    bool m_recipeEdited = false;
    bool m_safeSystem = false;
    bool m_nameKnown = false;
    bool m_slave = false;
    int m_masterChannel = -1;
    QList<int> m_masterChoices;
    bool m_running = false;
    bool m_paused = false;
    ChannelMode m_mode = Automatic;
    int m_ctUpperRatio = 0;
    int m_ctLowerRatio = 0;
    int m_rampUpper = 0;
    int m_rampLower = 0;
    int m_soakUpper = 0;
    int m_soakLower = 0;
    int m_currentStep = 0;
    double m_manualRate = 0.0;
    double m_manualEndTemperature = 0.0;
    int m_percentage = 0;
    int m_monitoringDisplay = 0;
};
