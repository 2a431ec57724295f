/*
 * Builds a form for one recipe step or for the curve percentage, fills it from the caller's recipe
 * and, on OK, changes that recipe in memory and queues the matching controller write. The
 * constructor creates the rate, soak and curve rows in either mode; showStep() then hides those
 * that do not apply. onOkClicked1() picks writeCurve() or writeStep(). Both pass copies of their
 * values to the controller, so the queued call does not depend on the dialog still being there.
 * Cancel leaves recipe and controller as they were.
 */
#include "config/autostepeditor.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "controller/adscontroller.h"
#include "storage/recipe.h"

namespace {

// The layout is installed on the row and owned by it. Without margins the nested rows add no
// padding to that of the dialog's own layout.
QHBoxLayout *rowLayout(QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

// The recipe is kept as a pointer, not copied, so it has to outlive the dialog.
AutoStepEditor::AutoStepEditor(AdsController *controller, int channel, bool fahrenheit,
                               Recipe *recipe, int stepIndex, bool curveOnly, QWidget *parent)
    : QDialog(parent),
      m_controller(controller),
      m_channel(channel),
      m_fahrenheit(fahrenheit),
      m_recipe(recipe),
      m_stepIndex(stepIndex),
      m_curveOnly(curveOnly)
{
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Recipe step editor"));

    m_typeGroup = new QGroupBox(this);
    auto *types = new QHBoxLayout(m_typeGroup);
    m_rateButton = new QRadioButton(tr("Rate"), m_typeGroup);
    m_soakButton = new QRadioButton(tr("Soak"), m_typeGroup);
    types->addWidget(m_rateButton);
    types->addWidget(m_soakButton);
    // clicked() reports the user's clicks but not setChecked(), so showStep() has to hide the
    // unused row itself when it selects a type.
    connect(m_rateButton, &QRadioButton::clicked, this, &AutoStepEditor::onTypechange);
    connect(m_soakButton, &QRadioButton::clicked, this, &AutoStepEditor::onTypechange);

    auto *ok = new QPushButton(tr("OK"), this);
    auto *cancel = new QPushButton(tr("CANCEL"), this);
    connect(ok, &QPushButton::clicked, this, &AutoStepEditor::onOkClicked1);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_typeGroup);
    layout->addWidget(createRateRow());
    layout->addWidget(createSoakRow());
    layout->addWidget(createCurveRow());
    layout->addLayout(buttons);
    // Has to come last, because it fills and hides widgets that the create functions above have
    // just made.
    showStep();
}

QWidget *AutoStepEditor::createRateRow()
{
    m_rateRow = new QWidget(this);
    m_rateRow->setObjectName(QStringLiteral("rateRow"));
    QHBoxLayout *row = rowLayout(m_rateRow);
    m_rate = createDecimalBox(-1000, 10000);
    m_rate->setObjectName(QStringLiteral("rateSpinBox"));
    m_temperature = createDecimalBox(-1000, 10000);
    m_temperature->setObjectName(QStringLiteral("temperatureSpinBox"));
    row->addWidget(new QLabel(tr("Rate: "), m_rateRow));
    row->addWidget(m_rate);
    row->addWidget(new QLabel(tr("        Temperature: "), m_rateRow));
    row->addWidget(m_temperature);
    return m_rateRow;
}

QWidget *AutoStepEditor::createSoakRow()
{
    m_soakRow = new QWidget(this);
    m_soakRow->setObjectName(QStringLiteral("soakRow"));
    QHBoxLayout *row = rowLayout(m_soakRow);
    m_days = createTimeBox();
    m_days->setObjectName(QStringLiteral("daysSpinBox"));
    m_hours = createTimeBox();
    m_hours->setObjectName(QStringLiteral("hoursSpinBox"));
    m_minutes = createTimeBox();
    m_minutes->setObjectName(QStringLiteral("minutesSpinBox"));
    row->addWidget(new QLabel(tr("Days: "), m_soakRow));
    row->addWidget(m_days);
    row->addWidget(new QLabel(tr("       Hours: "), m_soakRow));
    row->addWidget(m_hours);
    row->addWidget(new QLabel(tr("       Minutes: "), m_soakRow));
    row->addWidget(m_minutes);
    return m_soakRow;
}

QWidget *AutoStepEditor::createCurveRow()
{
    m_curveRow = new QWidget(this);
    m_curveRow->setObjectName(QStringLiteral("curveRow"));
    QHBoxLayout *row = rowLayout(m_curveRow);
    m_curve = createDecimalBox(0, 100);
    m_curve->setObjectName(QStringLiteral("curveSpinBox"));
    row->addWidget(new QLabel(tr("    Curve Percentage : "), m_curveRow));
    row->addWidget(m_curve);
    return m_curveRow;
}

// The box starts as a child of the dialog; adding it to a row's layout moves it under that row, so
// hiding the row hides the box. The range must be set before a value: with the default range of 0
// to 99.99 a temperature of 600 would be cut to 99.99.
QDoubleSpinBox *AutoStepEditor::createDecimalBox(double minimum, double maximum)
{
    auto *box = new QDoubleSpinBox(this);
    box->setRange(minimum, maximum);
    return box;
}

// The three time fields are independent. An entry of 90 minutes is kept as 90 and not carried into
// the hours.
QSpinBox *AutoStepEditor::createTimeBox()
{
    auto *box = new QSpinBox(this);
    box->setRange(0, 1000);
    return box;
}

void AutoStepEditor::showStep()
{
    if (m_recipe != nullptr)
        m_curve->setValue(m_recipe->curvePercent());
    if (m_curveOnly) {
        m_typeGroup->hide();
        m_rateRow->hide();
        m_soakRow->hide();
        return;
    }
    m_curveRow->hide();
    // Without a matching step the fields keep their initial values. writeStep() repeats the index
    // check, so OK changes no step then.
    if (m_recipe == nullptr || m_stepIndex < 0 || m_stepIndex >= m_recipe->stepCount())
        return;
    const RecipeStep &step = m_recipe->steps().at(m_stepIndex);
    if (step.type == RecipeStep::Rate) {
        m_soakRow->hide();
        m_rateButton->setChecked(true);
    } else if (step.type == RecipeStep::Soak) {
        m_rateRow->hide();
        m_soakButton->setChecked(true);
    }
    // The fields of both types are filled, so that switching the type shows what the step holds
    // for the other one.
    m_rate->setValue(step.rate);
    m_temperature->setValue(step.endTemperature);
    m_days->setValue(step.holdDays);
    m_hours->setValue(step.holdHours);
    m_minutes->setValue(step.holdMinutes);
}

void AutoStepEditor::onTypechange()
{
    // The radio buttons share a parent and exclude each other, so looking at Rate alone settles
    // both rows.
    m_rateRow->setVisible(m_rateButton->isChecked());
    m_soakRow->setVisible(!m_rateButton->isChecked());
}

void AutoStepEditor::onOkClicked1()
{
    if (m_channel >= 0 && m_controller != nullptr && m_recipe != nullptr) {
        if (m_curveOnly)
            writeCurve();
        else
            writeStep();
    }
    // The dialog closes as accepted even when the condition above skipped the write.
    accept();
}

void AutoStepEditor::writeCurve()
{
    const double value = m_curve->value();
    m_recipe->setCurvePercent(value);
    // Local copies keep "this" out of the lambda, which may run after the dialog is gone. The
    // queued call runs in the controller's thread, once its event loop gets to it.
    AdsController *controller = m_controller;
    const int channel = m_channel;
    QMetaObject::invokeMethod(
        controller, [controller, channel, value]() {
            controller->writeRecipeCurve_percent(channel, value);
        },
        Qt::QueuedConnection);
}

void AutoStepEditor::writeStep()
{
    // A row beyond the recipe (the caller's list changed meanwhile) has no step to change.
    if (m_stepIndex < 0 || m_stepIndex >= m_recipe->stepCount())
        return;
    // A reference, so the assignments below change the caller's recipe itself. The fields of the
    // type not chosen keep their values.
    RecipeStep &step = m_recipe->steps()[m_stepIndex];
    if (m_rateButton->isChecked()) {
        step.type = RecipeStep::Rate;
        // The cast drops the decimals the box accepts: 55.75 is stored as 55.
        step.rate = int(m_rate->value());
        step.endTemperature = int(m_temperature->value());
    } else {
        step.type = RecipeStep::Soak;
        step.holdDays = m_days->value();
        step.holdHours = m_hours->value();
        step.holdMinutes = m_minutes->value();
    }
    AdsController *controller = m_controller;
    const int channel = m_channel;
    // Copied after the edit, so the snapshot holds the new step and later changes to the caller's
    // recipe do not reach the queued write.
    const Recipe recipe = *m_recipe;
    const int stepIndex = m_stepIndex;
    QMetaObject::invokeMethod(
        controller, [controller, channel, recipe, stepIndex]() {
            controller->writeRecipeStep(channel, recipe, stepIndex);
        },
        Qt::QueuedConnection);
}
