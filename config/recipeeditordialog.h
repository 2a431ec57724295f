#pragma once

#include <QDialog>
#include <QPoint>
#include <QVector>

#include "storage/recipe.h"

class AdsController;
class Chart;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

// The stand-alone recipe editor: rate and soak steps with a corner-rounding percentage, the
// profile they describe, recipe files, and reading a channel's recipe from the controller or
// writing one to it. The controller is reached only by its queued slots; its answers count
// only for the channel chosen last.
class RecipeEditorDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RecipeEditorDialog(AdsController *controller, QWidget *parent = nullptr);

    void setRecipe(const Recipe &recipe);
    // Writes the step controls into the current step.
    void applyControlsToStep();
    // Rebuilds the profile from the recipe and the corner rounding and shows it; the
    // rounding becomes the recipe's curve percent.
    void updatePreview();

    Recipe recipe() const { return m_recipe; }
    const QVector<double> &previewTimes() const { return m_previewTimes; }
    const QVector<double> &previewTemperatures() const { return m_previewTemperatures; }
    Chart *chart() const { return m_chart; }

private slots:
    void onNewRecipe();
    void onOpenRecipe();
    void onSaveRecipe();
    void onReadRecipe();
    void onWriteRecipe();
    void onNewStep();
    void onMoveStepUp();
    void onMoveStepDown();
    void onRecipeStepsContextMenu(QPoint pos);
    void onDeleteStep();
    void onReadRecipeFinished(int channel, Recipe recipe);
    void onReadRecipeFailed(int channel);
    void onWriteRecipeFinished(int channel);
    void onWriteRecipeFailed(int channel);
    void onStepTypeChanged();
    void onRecipeStepsCurrentRowChanged(int row);
    void onControlValueChanged(int value);
    void onSliderChanged(int);
    void onUpdateButtons();

private:
    QWidget *createNameAndSteps();
    QWidget *createStepGroup();
    QWidget *createRateRow();
    QWidget *createSoakRow();
    QWidget *createCurveGroup();
    QLayout *createButtonColumn();
    QSpinBox *createSpinBox(int minimum, int maximum);
    void connectController();
    void uncheckStepType();
    void swapSteps(int row, int other);
    void refreshRowText(int row);
    int chooseChannel();
    bool controllerReady() const;

    AdsController *m_controller = nullptr;
    bool m_fahrenheit = false;
    Recipe m_recipe;
    bool m_updatingControls = false;
    int m_lastChannel = 0;
    QVector<double> m_previewTimes;
    QVector<double> m_previewTemperatures;

    QLineEdit *m_nameEdit = nullptr;
    QListWidget *m_stepList = nullptr;
    QRadioButton *m_rateButton = nullptr;
    QRadioButton *m_soakButton = nullptr;
    QWidget *m_rateRow = nullptr;
    QWidget *m_soakRow = nullptr;
    QSpinBox *m_rate = nullptr;
    QSpinBox *m_endTemperature = nullptr;
    QSpinBox *m_days = nullptr;
    QSpinBox *m_hours = nullptr;
    QSpinBox *m_minutes = nullptr;
    QSlider *m_curveSlider = nullptr;
    QPushButton *m_readButton = nullptr;
    QPushButton *m_writeButton = nullptr;
    Chart *m_chart = nullptr;
};
