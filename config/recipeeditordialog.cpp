/*
 * Edits a recipe as a list of steps, previews its profile in a chart, and exchanges it with files
 * and with the controller. m_recipe is the model, and row i of the step list stands for step i, so
 * the methods that change one keep the other in line. Choosing a row loads its step into the
 * controls, with m_updatingControls set so that loading is not taken for editing; an operator's
 * change goes back through applyControlsToStep. Changes end in updatePreview, which redraws the
 * chart. Controller calls are queued to its thread, and the answers come back as signals.
 */
#include "config/recipeeditordialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "app/helpers/helpers.h"
#include "app/helpers/messagebox.h"
#include "config/chart.h"
#include "config/recipefiles.h"
#include "config/recipelimits.h"
#include "config/recipepreview.h"
#include "controller/adscontroller.h"

namespace {

const int ProfileKey = 1;
const int SpinBoxMinimumWidth = 50;
const int ChartMinimumWidth = 700;

} // namespace

RecipeEditorDialog::RecipeEditorDialog(AdsController *controller, QWidget *parent)
    : QDialog(parent), m_controller(controller)
{
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // Read before the widgets are built, because the rate row's labels and the step texts use it.
    // It is not read again, so the unit stays the same for the life of the dialog.
    m_fahrenheit = m_controller != nullptr && m_controller->isFahrenheit();

    m_chart = new Chart(this);
    m_chart->setObjectName(QStringLiteral("profileChart"));
    m_chart->setMinimumWidth(ChartMinimumWidth);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(createNameAndSteps());
    layout->addLayout(createButtonColumn());
    layout->addSpacing(10);
    layout->addWidget(m_chart);

    connectController();
    setWindowTitle(tr("Recipe Editor"));
    // Without a controller, or before it has data, only the file buttons can be used;
    // onUpdateButtons enables these two later.
    m_readButton->setEnabled(controllerReady());
    m_writeButton->setEnabled(controllerReady());
    m_rateRow->setVisible(false);
    m_soakRow->setVisible(false);

    // The editor starts with one step of no type, so there is a current row for the controls to
    // act on.
    onNewStep();
    updatePreview();
}

QWidget *RecipeEditorDialog::createNameAndSteps()
{
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Recipe Name"), column));
    m_nameEdit = new QLineEdit(column);
    m_nameEdit->setObjectName(QStringLiteral("recipeNameEdit"));
    layout->addWidget(m_nameEdit);

    auto *stepEditor = new QVBoxLayout;
    stepEditor->addWidget(createStepGroup(), 1);
    stepEditor->addWidget(createCurveGroup(), 1);
    layout->addLayout(stepEditor);

    m_stepList = new QListWidget(column);
    m_stepList->setObjectName(QStringLiteral("recipeStepList"));
    m_stepList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_stepList, &QListWidget::currentRowChanged, this,
            &RecipeEditorDialog::onRecipeStepsCurrentRowChanged);
    connect(m_stepList, &QListWidget::customContextMenuRequested, this,
            &RecipeEditorDialog::onRecipeStepsContextMenu);
    layout->addWidget(m_stepList, 1);
    return column;
}

QWidget *RecipeEditorDialog::createStepGroup()
{
    auto *group = new QGroupBox(tr("Step"), this);
    auto *row = new QHBoxLayout(group);
    auto *newButton = new QPushButton(tr("New"), group);
    connect(newButton, &QPushButton::clicked, this, &RecipeEditorDialog::onNewStep);
    row->addWidget(newButton, 0, Qt::AlignCenter);

    auto *types = new QVBoxLayout;
    m_rateButton = new QRadioButton(tr("RATE"), group);
    m_soakButton = new QRadioButton(tr("SOAK"), group);
    // Both buttons have the group box as parent, which is what makes them exclude each other. The
    // connection is to toggled and not to clicked, so that checking a button from code shows the
    // right row too.
    for (QRadioButton *button : {m_rateButton, m_soakButton}) {
        types->addWidget(button);
        connect(button, &QRadioButton::toggled, this, &RecipeEditorDialog::onStepTypeChanged);
    }
    row->addLayout(types);
    row->addWidget(createRateRow());
    row->addWidget(createSoakRow());
    row->addStretch();

    auto *moves = new QVBoxLayout;
    auto *up = new QPushButton(tr("Up"), group);
    auto *down = new QPushButton(tr("Down"), group);
    connect(up, &QPushButton::clicked, this, &RecipeEditorDialog::onMoveStepUp);
    connect(down, &QPushButton::clicked, this, &RecipeEditorDialog::onMoveStepDown);
    moves->addWidget(up);
    moves->addWidget(down);
    row->addLayout(moves);
    return group;
}

QWidget *RecipeEditorDialog::createRateRow()
{
    m_rateRow = new QWidget(this);
    m_rateRow->setObjectName(QStringLiteral("rateRow"));
    auto *row = new QHBoxLayout(m_rateRow);
    row->setContentsMargins(0, 0, 0, 0);
    const QString unit = temperatureUnitSuffix(m_fahrenheit);
    m_rate = createSpinBox(-100000, 100000);
    m_rate->setObjectName(QStringLiteral("rateSpinBox"));
    m_endTemperature = createSpinBox(-500, 100000);
    m_endTemperature->setObjectName(QStringLiteral("endTemperatureSpinBox"));
    row->addWidget(m_rate);
    row->addWidget(new QLabel(unit + tr("/h to"), m_rateRow));
    row->addWidget(m_endTemperature);
    row->addWidget(new QLabel(unit, m_rateRow));
    return m_rateRow;
}

QWidget *RecipeEditorDialog::createSoakRow()
{
    m_soakRow = new QWidget(this);
    m_soakRow->setObjectName(QStringLiteral("soakRow"));
    auto *row = new QHBoxLayout(m_soakRow);
    row->setContentsMargins(0, 0, 0, 0);
    // Hours and minutes stop below the next larger unit, so a soak of 36 hours is entered as 1 day
    // and 12 hours.
    m_days = createSpinBox(0, 10000);
    m_days->setObjectName(QStringLiteral("daysSpinBox"));
    m_hours = createSpinBox(0, 23);
    m_hours->setObjectName(QStringLiteral("hoursSpinBox"));
    m_minutes = createSpinBox(0, 59);
    m_minutes->setObjectName(QStringLiteral("minutesSpinBox"));
    row->addWidget(new QLabel(tr("for"), m_soakRow));
    row->addWidget(m_days);
    row->addWidget(new QLabel(tr("days,"), m_soakRow));
    row->addWidget(m_hours);
    row->addWidget(new QLabel(tr("hours,"), m_soakRow));
    row->addWidget(m_minutes);
    row->addWidget(new QLabel(tr("minutes"), m_soakRow));
    return m_soakRow;
}

QSpinBox *RecipeEditorDialog::createSpinBox(int minimum, int maximum)
{
    auto *box = new QSpinBox(this);
    box->setMinimumWidth(SpinBoxMinimumWidth);
    // The range is set before the signal is connected, so that a value adjusted to the range
    // cannot reach the handler while the dialog is still being built.
    box->setRange(minimum, maximum);
    connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &RecipeEditorDialog::onControlValueChanged);
    return box;
}

QWidget *RecipeEditorDialog::createCurveGroup()
{
    auto *group = new QGroupBox(tr("Corner Rounding Percent"), this);
    auto *layout = new QHBoxLayout(group);
    m_curveSlider = new QSlider(Qt::Horizontal, group);
    m_curveSlider->setObjectName(QStringLiteral("curveSlider"));
    m_curveSlider->setRange(0, 100);
    // Set before connecting, for updatePreview must not run until the whole dialog exists.
    m_curveSlider->setValue(0);
    // Every way the value moves counts (keys, wheel, page clicks), not only a drag.
    connect(m_curveSlider, &QSlider::valueChanged, this, &RecipeEditorDialog::onSliderChanged);
    layout->addWidget(m_curveSlider);
    return group;
}

QLayout *RecipeEditorDialog::createButtonColumn()
{
    auto *column = new QVBoxLayout;
    using Slot = void (RecipeEditorDialog::*)();
    // Returns the button so that the caller can keep the two whose enabled state changes later.
    const auto addButton = [this, column](const QString &text, Slot slot) {
        auto *button = new QPushButton(text, this);
        connect(button, &QPushButton::clicked, this, slot);
        column->addWidget(button);
        return button;
    };
    addButton(tr("New recipe"), &RecipeEditorDialog::onNewRecipe);
    addButton(tr("Open file"), &RecipeEditorDialog::onOpenRecipe);
    addButton(tr("Save file"), &RecipeEditorDialog::onSaveRecipe);
    column->addSpacing(10);
    m_readButton = addButton(tr(" Read from controller "), &RecipeEditorDialog::onReadRecipe);
    m_writeButton = addButton(tr(" Write to controller "), &RecipeEditorDialog::onWriteRecipe);
    column->addStretch();
    return column;
}

void RecipeEditorDialog::connectController()
{
    // With no controller the dialog remains usable for files, and chooseChannel then returns -1.
    if (m_controller == nullptr)
        return;
    // The controller lives in its own thread: these arrive queued.
    connect(m_controller, &AdsController::readRecipeFinished, this,
            &RecipeEditorDialog::onReadRecipeFinished);
    connect(m_controller, &AdsController::readRecipeFailed, this,
            &RecipeEditorDialog::onReadRecipeFailed);
    connect(m_controller, &AdsController::writeRecipeFinished, this,
            &RecipeEditorDialog::onWriteRecipeFinished);
    connect(m_controller, &AdsController::writeRecipeFailed, this,
            &RecipeEditorDialog::onWriteRecipeFailed);
    connect(m_controller, &AdsController::disconnected, this,
            &RecipeEditorDialog::onUpdateButtons);
    connect(m_controller, &AdsController::dataReady, this,
            &RecipeEditorDialog::onUpdateButtons);
}

bool RecipeEditorDialog::controllerReady() const
{
    return m_controller != nullptr && m_controller->isDataReady();
}

// ---- steps ----

void RecipeEditorDialog::onNewStep()
{
    // The step goes into the recipe before the row becomes current, because the row change handler
    // looks the step up by its row number and ignores a row that has no step.
    m_recipe.steps().append(RecipeStep());
    m_stepList->addItem(m_recipe.steps().last().stepText(m_fahrenheit));
    m_stepList->setCurrentRow(m_stepList->count() - 1);
    uncheckStepType();
    updatePreview();
}

void RecipeEditorDialog::uncheckStepType()
{
    // Exclusive radio buttons cannot both be unchecked.
    for (QRadioButton *button : {m_rateButton, m_soakButton}) {
        // Unchecking emits toggled, which hides the button's row through onStepTypeChanged.
        // Outside a guarded load it also turns the current step back into one of no type.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
}

void RecipeEditorDialog::onRecipeStepsCurrentRowChanged(int row)
{
    // The row is -1 when the selection is lost; the controls then keep their contents.
    if (row < 0 || row >= m_recipe.stepCount())
        return;
    // A copy, so the values loaded below stay fixed whatever the controls' signals set off.
    const RecipeStep step = m_recipe.steps().at(row);
    // The list already points at the new row, so without this flag each setter below would write a
    // mix of this step's values and the previous one's into it.
    m_updatingControls = true;
    if (step.type == RecipeStep::Rate)
        m_rateButton->setChecked(true);
    else if (step.type == RecipeStep::Soak)
        m_soakButton->setChecked(true);
    else
        uncheckStepType();
    // A value outside a box's range is shown at the limit, while the step keeps its own value
    // until the operator edits a control.
    m_rate->setValue(step.rate);
    m_endTemperature->setValue(step.endTemperature);
    m_days->setValue(step.holdDays);
    m_hours->setValue(step.holdHours);
    m_minutes->setValue(step.holdMinutes);
    m_updatingControls = false;
}

void RecipeEditorDialog::onStepTypeChanged()
{
    // A switch from RATE to SOAK brings two signals, one from each button. Reading both buttons
    // here, and not the signal's argument, makes the order of the two unimportant.
    m_rateRow->setVisible(m_rateButton->isChecked());
    m_soakRow->setVisible(m_soakButton->isChecked());
    if (!m_updatingControls)
        applyControlsToStep();
    updatePreview();
}

void RecipeEditorDialog::onControlValueChanged(int value)
{
    Q_UNUSED(value)
    if (!m_updatingControls)
        applyControlsToStep();
}

void RecipeEditorDialog::applyControlsToStep()
{
    const int row = m_stepList->currentRow();
    // No row is current after setRecipe, and edits are then ignored until the operator chooses
    // one.
    if (row < 0 || row >= m_recipe.stepCount())
        return;
    RecipeStep &step = m_recipe.steps()[row];
    // Only the fields of the checked type are written. A step changed from RATE to SOAK keeps its
    // rate and end temperature, and they show again when its row is chosen and RATE is checked.
    if (m_rateButton->isChecked()) {
        step.type = RecipeStep::Rate;
        step.rate = m_rate->value();
        step.endTemperature = m_endTemperature->value();
    } else if (m_soakButton->isChecked()) {
        step.type = RecipeStep::Soak;
        step.holdDays = m_days->value();
        step.holdHours = m_hours->value();
        step.holdMinutes = m_minutes->value();
    } else {
        step.type = RecipeStep::New;
    }
    refreshRowText(row);
    updatePreview();
}

void RecipeEditorDialog::refreshRowText(int row)
{
    if (QListWidgetItem *item = m_stepList->item(row))
        item->setText(m_recipe.steps().at(row).stepText(m_fahrenheit));
}

void RecipeEditorDialog::swapSteps(int row, int other)
{
    // The steps are swapped first, since making the other row current loads its step into the
    // controls. The list items stay in place and only exchange texts: moving row 2 up swaps steps
    // 1 and 2, and the selection follows the moved step to row 1.
    m_recipe.steps().swapItemsAt(row, other);
    refreshRowText(row);
    m_stepList->setCurrentRow(other);
    refreshRowText(other);
}

void RecipeEditorDialog::onMoveStepUp()
{
    const int row = m_stepList->currentRow();
    // Rejects both the first row and -1, the value when no row is current.
    if (row > 0 && row < m_recipe.stepCount())
        swapSteps(row, row - 1);
    updatePreview();
}

void RecipeEditorDialog::onMoveStepDown()
{
    const int row = m_stepList->currentRow();
    // Here -1 needs its own test, because it would pass the upper bound.
    if (row >= 0 && row < m_recipe.stepCount() - 1)
        swapSteps(row, row + 1);
    updatePreview();
}

void RecipeEditorDialog::onRecipeStepsContextMenu(QPoint pos)
{
    // The list reports the position in its viewport's coordinates.
    if (m_stepList->itemAt(pos) == nullptr)
        return;
    QMenu menu(this);
    connect(menu.addAction(tr("Delete step")), &QAction::triggered, this,
            &RecipeEditorDialog::onDeleteStep);
    // Blocks until the menu closes, so the menu can live on the stack. The deletion acts on the
    // list's current row and not on the position given here.
    menu.exec(m_stepList->viewport()->mapToGlobal(pos));
}

void RecipeEditorDialog::onDeleteStep()
{
    const int row = m_stepList->currentRow();
    if (row < 0 || row >= m_recipe.stepCount())
        return;
    m_recipe.steps().removeAt(row);
    {
        // Taking an item moves the current row, and the handler would then run in the middle of
        // the deletion. The list gives up ownership of the item, hence the delete.
        const QSignalBlocker blocker(m_stepList);
        delete m_stepList->takeItem(row);
    }
    // The step that moves up into the gap is chosen, or the new last one: of four steps, deleting
    // row 1 gives 1 and deleting row 3 gives 2. Deleting the only step gives -1, and no row is
    // chosen.
    const int next = qMin(row, m_stepList->count() - 1);
    if (next >= 0) {
        {
            const QSignalBlocker blocker(m_stepList);
            m_stepList->setCurrentRow(next);
        }
        // Called directly, as the signal is blocked and the row number is often unchanged although
        // another step now stands there.
        onRecipeStepsCurrentRowChanged(next);
    }
    updatePreview();
}

void RecipeEditorDialog::onSliderChanged(int)
{
    updatePreview();
}

// ---- the recipe as a whole ----

void RecipeEditorDialog::setRecipe(const Recipe &recipe)
{
    // The steps are replaced before the list is refilled, so that the rows match them again when
    // the operator chooses one.
    m_recipe.steps() = recipe.steps();
    m_recipe.setName(recipe.name());
    m_recipe.setCurvePercent(recipe.curvePercent());
    m_nameEdit->setText(recipe.name());
    {
        // No row becomes current: the controls keep what they show until one is chosen.
        const QSignalBlocker blocker(m_stepList);
        m_stepList->clear();
        for (const RecipeStep &step : recipe.steps())
            m_stepList->addItem(step.stepText(m_fahrenheit));
        m_stepList->setCurrentRow(-1);
    }
    const double percent = recipe.curvePercent();
    // A percentage that is not finite becomes 0, others are limited to 0 to 100 and cut to a whole
    // number: 37.9 gives 37 and 140 gives 100.
    m_curveSlider->setValue(std::isfinite(percent) ? int(qBound(0.0, percent, 100.0)) : 0);
    // Needed even after moving the slider, which signals nothing when its value stays the same.
    updatePreview();
}

void RecipeEditorDialog::updatePreview()
{
    // The slider is the source of the percentage and overwrites the recipe's own, so a loaded
    // recipe must set the slider before it gets here.
    const int percent = m_curveSlider->value();
    m_recipe.setCurvePercent(percent);
    const RecipePreview preview = recipePreview(m_recipe, m_fahrenheit, percent);
    m_previewTimes = preview.times;
    m_previewTemperatures = preview.temperatures;
    // The chart ignores empty vectors, so a preview without points leaves the last line standing.
    m_chart->setSeriesData(ProfileKey, m_previewTimes, m_previewTemperatures);
}

void RecipeEditorDialog::onNewRecipe()
{
    // Emptied before the list is cleared: any row change that clearing signals then finds no step
    // and is ignored.
    m_recipe.steps().clear();
    m_nameEdit->clear();
    m_stepList->clear();
    onNewStep();
    updatePreview();
}

void RecipeEditorDialog::onOpenRecipe()
{
    // Opened into a separate recipe, so that a cancelled or failed opening leaves the edited one
    // untouched.
    Recipe recipe;
    switch (RecipeFiles::open(this, recipe)) {
    case RecipeFiles::OpenResult::Opened:
        setRecipe(recipe);
        break;
    case RecipeFiles::OpenResult::Cancelled:
        updatePreview();
        break;
    case RecipeFiles::OpenResult::Failed:
        break;
    }
}

void RecipeEditorDialog::onSaveRecipe()
{
    RecipeFiles::save(this, m_recipe, m_nameEdit->text().trimmed());
}

// ---- the controller ----

int RecipeEditorDialog::chooseChannel()
{
    if (m_controller == nullptr)
        return -1;
    const int channel = selectChannel(this, m_lastChannel, m_controller->numChannels());
    // A cancelled choice keeps the earlier channel. This value is also what the controller's
    // answers are compared with, so it must be set before the request is queued.
    if (channel >= 0)
        m_lastChannel = channel;
    return channel;
}

void RecipeEditorDialog::onReadRecipe()
{
    const int channel = chooseChannel();
    if (channel >= 0) {
        // The lambda captures the controller and the channel but not the dialog, so the request
        // can still run after the dialog has closed. As the context object, the controller makes
        // it run in its own thread.
        AdsController *controller = m_controller;
        QMetaObject::invokeMethod(
            controller, [controller, channel]() { controller->readRecipe(channel); },
            Qt::QueuedConnection);
    }
    updatePreview();
}

void RecipeEditorDialog::onWriteRecipe()
{
    // The name is tried on a copy, so that neither a refusal nor a cancelled channel choice
    // changes the name in the edited recipe.
    Recipe candidate = m_recipe;
    candidate.setName(m_nameEdit->text().trimmed());
    const QString refusal = RecipeLimits::writeRefusal(candidate);
    if (!refusal.isEmpty()) {
        showWarning(this, QString(), refusal);
        return;
    }
    const int channel = chooseChannel();
    if (channel < 0)
        return;
    m_recipe.setName(candidate.name());
    AdsController *controller = m_controller;
    // The queued call carries its own recipe, so steps edited before it runs are not part of the
    // write.
    const Recipe recipe = m_recipe;
    QMetaObject::invokeMethod(
        controller, [controller, channel, recipe]() { controller->writeRecipe(channel, recipe); },
        Qt::QueuedConnection);
}

// The controller's recipe replaces the one being edited, without a question to the operator.
void RecipeEditorDialog::onReadRecipeFinished(int channel, Recipe recipe)
{
    // Other dialogs read recipes too; only the channel chosen here counts.
    if (channel == m_lastChannel)
        setRecipe(recipe);
}

void RecipeEditorDialog::onReadRecipeFailed(int channel)
{
    if (channel == m_lastChannel)
        showWarning(this, QString(),
                    tr("Recipe could not be read from ") + channelLabel(channel));
}

void RecipeEditorDialog::onWriteRecipeFinished(int channel)
{
    if (channel == m_lastChannel) {
        showInformation(this, QString(),
                        tr("Recipe was successfully written to ") + channelLabel(channel));
    }
}

void RecipeEditorDialog::onWriteRecipeFailed(int channel)
{
    if (channel == m_lastChannel)
        showWarning(this, QString(),
                    tr("Recipe could not be written to ") + channelLabel(channel));
}

void RecipeEditorDialog::onUpdateButtons()
{
    // Asks the controller again instead of relying on which signal came, since a queued signal may
    // arrive after the state has changed once more.
    m_readButton->setEnabled(controllerReady());
    m_writeButton->setEnabled(controllerReady());
    updatePreview();
}
