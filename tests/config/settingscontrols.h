/*
 * Collects the channel settings dialog's controls for tests. The constructor fetches the widgets
 * by object name through find(), which also records in complete whether one was missing, so a test
 * checks that flag before it touches a control. The restart action is looked up apart from this,
 * through the start button's menu. shows(), rows() and rowWeights() then read the dialog's present
 * state on each call and cache nothing.
 */
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include "config/channelsettingsdialog.h"

// The channel settings dialog's controls as a person finds them, by the names the dialog
// gives them.
struct SettingsControls
{
    // The parameter hides the member of the same name. The member is set before the body runs,
    // which find() needs since it searches through the member.
    explicit SettingsControls(ChannelSettingsDialog *dialog) : dialog(dialog)
    {
        start = find<QToolButton>("startButton");
        stop = find<QPushButton>("stopButton");
        pause = find<QPushButton>("pauseButton");
        postWeld = find<QRadioButton>("postWeldRadio");
        preHeat = find<QRadioButton>("preHeatRadio");
        percentageMode = find<QRadioButton>("percentageRadio");
        slave = find<QCheckBox>("slaveCheck");
        master = find<QComboBox>("masterCombo");
        rampUpper = find<QSpinBox>("rampUpperSpinBox");
        rampLower = find<QSpinBox>("rampLowerSpinBox");
        soakUpper = find<QSpinBox>("soakUpperSpinBox");
        soakLower = find<QSpinBox>("soakLowerSpinBox");
        ctUpper = find<QSpinBox>("ctUpperSpinBox");
        ctLower = find<QSpinBox>("ctLowerSpinBox");
        scaling = find<QDoubleSpinBox>("currentScalingSpinBox");
        contactorCount = find<QLabel>("contactorCountLabel");
        maxTemperature = find<QSpinBox>("maxTemperatureSpinBox");
        recipeName = find<QLineEdit>("recipeNameEdit");
        steps = find<QListWidget>("recipeStepList");
        openFile = find<QPushButton>("openFileButton");
        saveFile = find<QPushButton>("saveFileButton");
        writeRecipe = find<QPushButton>("writeButton");
        previousStep = find<QPushButton>("previousStepButton");
        nextStep = find<QPushButton>("nextStepButton");
        editStep = find<QPushButton>("editStepButton");
        // The recipe editor uses the same object name for a QSpinBox. Here it is a QDoubleSpinBox,
        // and asking for the other type would find nothing.
        rate = find<QDoubleSpinBox>("rateSpinBox");
        finalTemperature = find<QDoubleSpinBox>("finalTemperatureSpinBox");
        curve = find<QDoubleSpinBox>("curvePercentSpinBox");
        percentage = find<QSpinBox>("percentageSpinBox");
        name = find<QLineEdit>("channelNameEdit");
        turnOn = find<QPushButton>("turnOnButton");
        testCurrent = find<QLabel>("outputTestCurrent");
        testTemperature = find<QLabel>("outputTestTemperature");
        prevChannel = find<QPushButton>("prevChannelButton");
        nextChannel = find<QPushButton>("nextChannelButton");
        outputChannel = find<QCheckBox>("outputChannelCheck");
        machine = find<QSpinBox>("machineNumberSpinBox");
        backup = find<QSpinBox>("backupTcSpinBox");
        currentContactorCount = find<QLabel>("currentContactorCountLabel");
        resetCount = find<QSpinBox>("resetCountSpinBox");
        ok = find<QPushButton>("okButton");
        cancel = find<QPushButton>("cancelButton");
        // Reached through the menu of the start button, so both that button and its menu are
        // checked first. A missing action leaves restart null but does not clear complete, so a
        // test has to check it by itself.
        restart = start != nullptr && start->menu() != nullptr
                      ? start->menu()->findChild<QAction *>(QStringLiteral("restartAction"))
                      : nullptr;
    }

    template <typename T>
    T *find(const char *objectName)
    {
        // Both type and name have to match: a widget with the right name but another class counts
        // as missing. The search covers nested children too.
        T *widget = dialog->findChild<T *>(QString::fromLatin1(objectName));
        // Once false it stays false, so one missing control is enough and later finds cannot hide
        // it.
        complete = complete && widget != nullptr;
        return widget;
    }

    // Whether a part would show with the dialog, by the part's object name.
    bool shows(const QString &objectName) const
    {
        auto *part = dialog->findChild<QWidget *>(objectName);
        // isVisibleTo() asks whether the part would be visible if the dialog were shown, so this
        // works on a dialog that was never opened, and it takes hidden parents in between into
        // account. An unknown name also gives false, so a misspelt one looks like a hidden part.
        return part != nullptr && part->isVisibleTo(dialog);
    }
    // Lets tests pass a plain literal, read as Latin-1 like the names in find().
    bool shows(const char *objectName) const { return shows(QString::fromLatin1(objectName)); }

    // Needs steps to have been found; an empty list gives an empty result.
    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < steps->count(); ++i)
            texts << steps->item(i)->text();
        return texts;
    }

    // Font weights in the same order as rows(), so entry i belongs to row i. Tests can tell from
    // them which rows are set in bold.
    QList<int> rowWeights() const
    {
        QList<int> weights;
        for (int i = 0; i < steps->count(); ++i)
            weights << steps->item(i)->font().weight();
        return weights;
    }

    // Not owned. The dialog must outlive this struct, since shows() searches it anew on each call.
    ChannelSettingsDialog *dialog = nullptr;
    // Starts out true because find() can only clear it. The initializer takes effect before the
    // constructor's body makes the first lookup.
    bool complete = true;
    QToolButton *start = nullptr;
    // Not a widget but an action in the start button's menu, and therefore not covered by
    // complete.
    QAction *restart = nullptr;
    QPushButton *stop = nullptr;
    QPushButton *pause = nullptr;
    QRadioButton *postWeld = nullptr;
    QRadioButton *preHeat = nullptr;
    QRadioButton *percentageMode = nullptr;
    QCheckBox *slave = nullptr;
    QComboBox *master = nullptr;
    QSpinBox *rampUpper = nullptr;
    QSpinBox *rampLower = nullptr;
    QSpinBox *soakUpper = nullptr;
    QSpinBox *soakLower = nullptr;
    QSpinBox *ctUpper = nullptr;
    QSpinBox *ctLower = nullptr;
    QDoubleSpinBox *scaling = nullptr;
    QLabel *contactorCount = nullptr;
    QSpinBox *maxTemperature = nullptr;
    QLineEdit *recipeName = nullptr;
    QListWidget *steps = nullptr;
    QPushButton *openFile = nullptr;
    QPushButton *saveFile = nullptr;
    QPushButton *writeRecipe = nullptr;
    QPushButton *previousStep = nullptr;
    QPushButton *nextStep = nullptr;
    QPushButton *editStep = nullptr;
    QDoubleSpinBox *rate = nullptr;
    QDoubleSpinBox *finalTemperature = nullptr;
    QDoubleSpinBox *curve = nullptr;
    QSpinBox *percentage = nullptr;
    QLineEdit *name = nullptr;
    QPushButton *turnOn = nullptr;
    QLabel *testCurrent = nullptr;
    QLabel *testTemperature = nullptr;
    QPushButton *prevChannel = nullptr;
    QPushButton *nextChannel = nullptr;
    QCheckBox *outputChannel = nullptr;
    QSpinBox *machine = nullptr;
    QSpinBox *backup = nullptr;
    QLabel *currentContactorCount = nullptr;
    QSpinBox *resetCount = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
};
