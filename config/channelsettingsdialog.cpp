/*
 * Shows the settings of one channel and passes the user's changes and commands to a
 * ChannelSettingsModel, which holds the channel's state and does the controller traffic. The
 * constructor gives the model its input, lets it read the controller, builds three columns of
 * widgets, connects them and calls refresh(); setChannelData() refills the same widgets for
 * another channel along the same path. refresh() ends by storing the displayed values in
 * m_shownForm. On Ok, Previous or Next, applySettings() reads the widgets again and gives the
 * model both forms, once its checks have passed.
 */
#include "config/channelsettingsdialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "app/helpers/helpers.h"
#include "app/helpers/messagebox.h"
#include "config/autostepeditor.h"
#include "config/channelrecipegroup.h"
#include "config/channelsettingsmodel.h"
#include "config/outputtestgroup.h"
#include "config/recipefiles.h"
#include "controller/adscontroller.h"
#include "storage/recipe.h"
#include "storage/user.h"

namespace {

// Lower bounds for the window; refresh() raises them when the visible controls need more room.
constexpr int MinimumWidth = 930;
constexpr int MinimumHeight = 470;
constexpr int ToleranceMaximum = 100000;
constexpr int ToleranceMinimumHeight = 18;
// The ratios are UINTs in the controller: a larger value would arrive wrapped.
constexpr int CtRatioMaximum = 65535;
constexpr int CtRatioMinimumWidth = 80;
// Limits the reset box and also clamps the caller's count before it is put there, so the two have
// to agree.
constexpr int ContactorCountMaximum = 10000000;

// An alpha of 125 out of 255 lets the background beneath show through the colour.
const QColor TolerancePanelColour(66, 245, 72, 125);
const QColor ContactorPanelColour(153, 255, 255, 125);

QFrame *horizontalLine(QFrame::Shadow shadow, int width, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(shadow);
    line->setLineWidth(width);
    return line;
}

// A child widget does not paint its Window colour by itself; without autoFillBackground the
// palette change would stay invisible.
void fillPanel(QWidget *panel, const QColor &colour)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
}

// The whole part of a value within a control's range; a value that is no number shows as
// the range's low end.
int truncated(double value, int minimum, int maximum)
{
    // Tested first, because converting NaN to int is undefined.
    if (std::isnan(value))
        return minimum;
    // Clamping before the cast keeps it within int, even for infinity. With limits of -200 and
    // 2300, 1234.9 gives 1234 and 5000 gives 2300.
    return int(std::trunc(qBound(double(minimum), value, double(maximum))));
}

// Cuts the fraction off before formatting, as the 'f' format would round: 1234567.8 becomes
// "1234567", not "1234568". The default format would give "1.23457e+06". Infinity and NaN appear
// as text.
QString wholeText(double value)
{
    return std::isfinite(value) ? QString::number(std::trunc(value), 'f', 0)
                                : QString::number(value);
}

// The caller's values; the recipe is copied, so that the caller's own is never edited.
ChannelSettingsInput makeInput(int channel, bool fahrenheit, const Recipe *recipe,
                               bool outputChannel, const User &user, double maxTemperature,
                               double contactorCount, int machineNumber, double curvePercent)
{
    ChannelSettingsInput input;
    input.channel = channel;
    input.fahrenheit = fahrenheit;
    // Without a recipe the input keeps its default-constructed one, so later code needs no null
    // check.
    if (recipe != nullptr)
        input.recipe = *recipe;
    input.outputChannel = outputChannel;
    input.user = user;
    input.maxTemperature = maxTemperature;
    input.contactorCount = contactorCount;
    input.machineNumber = machineNumber;
    input.curvePercent = curvePercent;
    return input;
}

// The second sentence is shared by the four tolerance tips. A free function has no tr() of its
// own, so it borrows the dialog's translation context.
QString toleranceTip(const QString &sentence)
{
    return sentence
           + ChannelSettingsDialog::tr(
               "\nWhen temperature exceeds this threshold\nerror bit will be set.");
}

} // namespace

// The order matters: the model must have its input before it reads the controller, and must exist
// before the columns are built, because the middle column asks it for the channel. Connecting
// follows building, and refresh() comes last, when widgets and connections are in place.
ChannelSettingsDialog::ChannelSettingsDialog(AdsController *controller, int channel,
                                             bool fahrenheit, Recipe *recipe,
                                             bool outputChannel, const User &user,
                                             double maxTemperature, double contactorCount,
                                             int machineNumber, double curvePercent,
                                             QWidget *parent)
    : QDialog(parent), m_controller(controller)
{
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    m_model = new ChannelSettingsModel(controller, this);
    m_model->setInput(makeInput(channel, fahrenheit, recipe, outputChannel, user,
                                maxTemperature, contactorCount, machineNumber, curvePercent));
    // Done before connectModel(), so a signal raised by this read cannot reach widgets that do not
    // exist yet. refresh() shows the result.
    m_model->readController(true);

    auto *columns = new QHBoxLayout;
    columns->addLayout(createLeftColumn());
    columns->addLayout(createMiddleColumn(), 1);
    columns->addLayout(createRightColumn());
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(createSlaveNote());
    layout->addLayout(createButtonRow());

    if (user.is_service_)
        qDebug(" User is Service!");
    if (user.is_super_user_)
        qDebug(" User is is_super_user_!");

    // Needs the finished widgets, two of which it looks up by object name.
    connectWidgets();
    connectModel();
    refresh();
}

ChannelSettingsDialog::~ChannelSettingsDialog() = default;

int ChannelSettingsDialog::channel() const
{
    return m_model->channel();
}

bool ChannelSettingsDialog::isRecipeEdited() const
{
    return m_model->isRecipeEdited();
}

// ---- building: the left column ----

QLayout *ChannelSettingsDialog::createLeftColumn()
{
    auto *column = new QVBoxLayout;
    column->addLayout(createCommandRow());
    column->addWidget(createRunModeGroup());
    column->addWidget(createSlaveGroup());
    column->addWidget(createToleranceGroup());
    column->addWidget(createCtGroup());
    column->addWidget(createContactorPanel());
    column->addWidget(createMaxTemperatureRow());
    column->addStretch();
    return column;
}

// Stop is created before Start because Start, a tool button, takes its size policy and minimum
// size from it; otherwise the row would look uneven.
QLayout *ChannelSettingsDialog::createCommandRow()
{
    m_stopButton = createButton(tr("Stop"), QStringLiteral("stopButton"));
    m_pauseButton = createButton(tr("Pause"), QStringLiteral("pauseButton"));
    m_startButton = new QToolButton(this);
    m_startButton->setObjectName(QStringLiteral("startButton"));
    m_startButton->setText(tr("Start"));
    // The main part of the button sends Start, while its arrow opens the menu with Restart.
    m_startButton->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menu = new QMenu(m_startButton);
    QAction *restart = menu->addAction(tr("Restart"));
    restart->setObjectName(QStringLiteral("restartAction"));
    connect(restart, &QAction::triggered, this,
            [this]() { m_model->command(AdsController::Restart); });
    m_startButton->setMenu(menu);
    m_startButton->setSizePolicy(m_stopButton->sizePolicy());
    m_startButton->setMinimumSize(m_stopButton->sizeHint());

    auto *row = new QHBoxLayout;
    row->addWidget(m_startButton);
    row->addWidget(m_stopButton);
    row->addWidget(m_pauseButton);
    return row;
}

// The position in the list becomes the button's id, and that id is read back as a ChannelMode in
// formValues() and showModeGroup(). The order of the entries therefore has to follow the enum's
// values.
QWidget *ChannelSettingsDialog::createRunModeGroup()
{
    m_runModeGroup = new QGroupBox(tr("Run mode"), this);
    m_runModeGroup->setObjectName(QStringLiteral("runModeGroup"));
    m_modeButtons = new QButtonGroup(this);
    m_modeButtons->setExclusive(true);
    auto *layout = new QVBoxLayout(m_runModeGroup);
    const QList<QPair<QString, QString>> modes = {
        {tr("Post Weld"), QStringLiteral("postWeldRadio")},
        {tr("Pre-Heat"), QStringLiteral("preHeatRadio")},
        {tr("Percentage timer"), QStringLiteral("percentageRadio")}};
    for (int mode = 0; mode < modes.size(); ++mode) {
        auto *radio = new QRadioButton(modes.at(mode).first, m_runModeGroup);
        radio->setObjectName(modes.at(mode).second);
        m_modeButtons->addButton(radio, mode);
        layout->addWidget(radio);
    }
    return m_runModeGroup;
}

QWidget *ChannelSettingsDialog::createSlaveGroup()
{
    m_slaveGroup = new QGroupBox(tr("Slave settings."), this);
    m_slaveGroup->setObjectName(QStringLiteral("slaveGroup"));
    m_slaveCheck = new QCheckBox(tr("Slave to"), m_slaveGroup);
    m_slaveCheck->setObjectName(QStringLiteral("slaveCheck"));
    m_masterCombo = new QComboBox(m_slaveGroup);
    m_masterCombo->setObjectName(QStringLiteral("masterCombo"));
    auto *layout = new QHBoxLayout(m_slaveGroup);
    layout->addWidget(m_slaveCheck);
    layout->addWidget(m_masterCombo, 1);
    return m_slaveGroup;
}

// Rows 0, 3 and 6 of the grid hold separating lines across the three columns; rows 1 and 2 hold
// the ramp limits and rows 4 and 5 the soak limits.
QWidget *ChannelSettingsDialog::createToleranceGroup()
{
    m_toleranceGroup = new QGroupBox(tr("Temperature Tolerance Settings."), this);
    m_toleranceGroup->setObjectName(QStringLiteral("toleranceGroup"));
    auto *panel = new QWidget(m_toleranceGroup);
    fillPanel(panel, TolerancePanelColour);
    auto *grid = new QGridLayout(panel);
    // Adds one row with caption, box and unit, and returns the box for the caller to keep. The
    // unit label stays empty here and is collected in m_toleranceUnits, so that fillCallerValues()
    // can write °C or °F style suffixes into the four labels at once.
    const auto addTolerance = [this, panel, grid](int row, const QString &caption,
                                                  const QString &name, const QString &tip) {
        QSpinBox *box = createSpinBox(0, ToleranceMaximum, name);
        box->setMinimumHeight(ToleranceMinimumHeight);
        box->setToolTip(toleranceTip(tip));
        auto *unit = new QLabel(panel);
        m_toleranceUnits.append(unit);
        grid->addWidget(new QLabel(caption, panel), row, 0);
        grid->addWidget(box, row, 1);
        grid->addWidget(unit, row, 2);
        return box;
    };
    grid->addWidget(horizontalLine(QFrame::Raised, 5, panel), 0, 0, 1, 3);
    m_rampUpper = addTolerance(1, tr("Ramp Upper Tolerance"), QStringLiteral("rampUpperSpinBox"),
                               tr("Maximum allowed temperature above threshold in a ramp step."));
    m_rampLower = addTolerance(2, tr("Ramp Lower Tolerance"), QStringLiteral("rampLowerSpinBox"),
                               tr("Maximum allowed temperature value in a ramp step."));
    grid->addWidget(horizontalLine(QFrame::Sunken, 1, panel), 3, 0, 1, 3);
    m_soakUpper = addTolerance(4, tr("Soak Upper Tolerance"), QStringLiteral("soakUpperSpinBox"),
                               tr("Maximum allowed temperature above threshold in a soak step."));
    m_soakLower = addTolerance(5, tr("Soak Lower Tolerance"), QStringLiteral("soakLowerSpinBox"),
                               tr("Maximum allowed temperature value in a soak step."));
    grid->addWidget(horizontalLine(QFrame::Raised, 5, panel), 6, 0, 1, 3);
    auto *layout = new QVBoxLayout(m_toleranceGroup);
    layout->addWidget(panel);
    return m_toleranceGroup;
}

QWidget *ChannelSettingsDialog::createCtGroup()
{
    m_ctGroup = new QGroupBox(tr("CT Ratio settings..."), this);
    m_ctGroup->setObjectName(QStringLiteral("ctRatioGroup"));
    m_ctUpper = createSpinBox(0, CtRatioMaximum, QStringLiteral("ctUpperSpinBox"));
    m_ctUpper->setMinimumWidth(CtRatioMinimumWidth);
    m_ctUpper->setToolTip(tr("Current Transformer upper ratio value"));
    m_ctLower = createSpinBox(0, CtRatioMaximum, QStringLiteral("ctLowerSpinBox"));
    m_ctLower->setMinimumWidth(CtRatioMinimumWidth);
    m_ctLower->setToolTip(tr("Current Transformer lower ratio value"));
    auto *ratios = new QHBoxLayout;
    ratios->addWidget(m_ctUpper);
    ratios->addWidget(new QLabel(QStringLiteral(":"), m_ctGroup));
    ratios->addWidget(m_ctLower);
    ratios->addStretch();

    // Made without createSpinBox() or createDecimalBox(), so it keeps the default range of 0 to
    // 99.99 with two decimals.
    m_currentScaling = new QDoubleSpinBox(m_ctGroup);
    m_currentScaling->setObjectName(QStringLiteral("currentScalingSpinBox"));
    auto *scaling = new QHBoxLayout;
    scaling->addWidget(new QLabel(tr("Current scaling: "), m_ctGroup));
    scaling->addWidget(m_currentScaling);
    scaling->addStretch();

    auto *layout = new QVBoxLayout(m_ctGroup);
    layout->addLayout(ratios);
    layout->addLayout(scaling);
    return m_ctGroup;
}

// Display only. A new count is entered in the reset box of the safe system group.
QWidget *ChannelSettingsDialog::createContactorPanel()
{
    auto *panel = new QWidget(this);
    fillPanel(panel, ContactorPanelColour);
    m_contactorCount = new QLabel(panel);
    m_contactorCount->setObjectName(QStringLiteral("contactorCountLabel"));
    m_contactorCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *layout = new QHBoxLayout(panel);
    layout->addWidget(new QLabel(tr("Contactor use count: "), panel));
    layout->addWidget(m_contactorCount, 1);
    return panel;
}

QWidget *ChannelSettingsDialog::createMaxTemperatureRow()
{
    m_maxTemperatureRow = new QWidget(this);
    m_maxTemperatureRow->setObjectName(QStringLiteral("maxTemperatureRow"));
    // fillCallerValues() clamps the caller's value to these same limits; change both together.
    m_maxTemperature = createSpinBox(-200, 2300, QStringLiteral("maxTemperatureSpinBox"));
    auto *layout = new QHBoxLayout(m_maxTemperatureRow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Maximum Channel Temperature: "), m_maxTemperatureRow));
    layout->addWidget(m_maxTemperature);
    return m_maxTemperatureRow;
}

// ---- building: the middle column ----

QLayout *ChannelSettingsDialog::createMiddleColumn()
{
    // The group gets no recipe here; refresh() fills it through showRecipe().
    m_recipeGroup = new ChannelRecipeGroup(this);
    m_outputTest = new OutputTestGroup(m_controller, m_model->channel(), this);
    auto *column = new QVBoxLayout;
    column->addWidget(m_recipeGroup, 1);
    column->addWidget(createPreHeatGroup());
    column->addWidget(createPercentageGroup());
    column->addWidget(createNameGroup());
    column->addWidget(m_outputTest);
    column->addLayout(createNavigationRow());
    return column;
}

QWidget *ChannelSettingsDialog::createPreHeatGroup()
{
    m_preHeatGroup = new QGroupBox(tr("Pre-Heat settings"), this);
    m_preHeatGroup->setObjectName(QStringLiteral("preHeatGroup"));
    // The captions have no text yet, because they contain the temperature unit, which can change
    // with each setChannelData() call.
    m_rateCaption = new QLabel(m_preHeatGroup);
    m_finalCaption = new QLabel(m_preHeatGroup);
    m_manualRate = createDecimalBox(-1000, 4000, QStringLiteral("rateSpinBox"));
    m_manualEnd = createDecimalBox(-1000, 4000, QStringLiteral("finalTemperatureSpinBox"));
    m_curvePercent = createDecimalBox(0, 100, QStringLiteral("curvePercentSpinBox"));
    auto *form = new QFormLayout(m_preHeatGroup);
    form->addRow(m_rateCaption, m_manualRate);
    form->addRow(m_finalCaption, m_manualEnd);
    form->addRow(tr("Curve Percent %: "), m_curvePercent);
    return m_preHeatGroup;
}

QWidget *ChannelSettingsDialog::createPercentageGroup()
{
    m_percentageGroup = new QGroupBox(tr("Percentage timer"), this);
    m_percentageGroup->setObjectName(QStringLiteral("percentageGroup"));
    m_percentage = createSpinBox(0, 100, QStringLiteral("percentageSpinBox"));
    auto *form = new QFormLayout(m_percentageGroup);
    form->addRow(tr("Time when output is on, %"), m_percentage);
    return m_percentageGroup;
}

QWidget *ChannelSettingsDialog::createNameGroup()
{
    auto *group = new QGroupBox(this);
    m_nameEdit = new QLineEdit(group);
    m_nameEdit->setObjectName(QStringLiteral("channelNameEdit"));
    auto *layout = new QHBoxLayout(group);
    layout->addWidget(new QLabel(tr("Channel Name"), group));
    layout->addWidget(m_nameEdit, 1);
    return group;
}

// The buttons are not kept in members. connectWidgets() finds them by these object names, so a
// renamed button has to be renamed there too.
QLayout *ChannelSettingsDialog::createNavigationRow()
{
    auto *row = new QHBoxLayout;
    row->addWidget(createButton(tr(" << Prev Channel"), QStringLiteral("prevChannelButton")));
    row->addStretch();
    row->addWidget(createButton(tr("Next Channel >> "), QStringLiteral("nextChannelButton")));
    return row;
}

// ---- building: the right column, the note and the buttons ----

QLayout *ChannelSettingsDialog::createRightColumn()
{
    auto *column = new QVBoxLayout;
    column->addWidget(createOutputGroup());
    column->addWidget(createSafeSystemGroup());
    column->addStretch();
    return column;
}

QWidget *ChannelSettingsDialog::createOutputGroup()
{
    m_outputGroup = new QGroupBox(this);
    m_outputGroup->setObjectName(QStringLiteral("outputChannelGroup"));
    m_outputCheck = new QCheckBox(tr("Output channel"), m_outputGroup);
    m_outputCheck->setObjectName(QStringLiteral("outputChannelCheck"));
    // The range admits machine 1 or 2; another number from the caller is pulled to the nearer one
    // when shown.
    m_machineNumber = createSpinBox(1, 2, QStringLiteral("machineNumberSpinBox"));
    auto *form = new QFormLayout(m_outputGroup);
    form->addRow(m_outputCheck);
    form->addRow(tr("Machine Number: "), m_machineNumber);
    return m_outputGroup;
}

QWidget *ChannelSettingsDialog::createSafeSystemGroup()
{
    m_safeGroup = new QGroupBox(tr("Safe System Settings."), this);
    m_safeGroup->setObjectName(QStringLiteral("safeSystemGroup"));
    auto *backupCaption = new QLabel(tr("Backup TC Channel: "), m_safeGroup);
    m_backupTc = createSpinBox(1, 99, QStringLiteral("backupTcSpinBox"));
    m_currentContactorCount = new QLabel(m_safeGroup);
    m_currentContactorCount->setObjectName(QStringLiteral("currentContactorCountLabel"));
    m_resetCount = createSpinBox(0, ContactorCountMaximum, QStringLiteral("resetCountSpinBox"));
    auto *note = new QLabel(tr("Set monitoring channel\nto larger than 24\nif you dont want the "
                               "channel to\nuse a monitoring TC."),
                            m_safeGroup);
    // These widgets are shown or hidden together with the output channel box. The contactor counts
    // in the same group are left out and stay visible with the group.
    m_backupRow = {backupCaption, m_backupTc, note};
    auto *form = new QFormLayout(m_safeGroup);
    form->addRow(backupCaption, m_backupTc);
    form->addRow(tr("Current Contactor Count: "), m_currentContactorCount);
    form->addRow(tr("Reset Count TOO: "), m_resetCount);
    form->addRow(note);
    return m_safeGroup;
}

// Stretches above and below keep the framed text in the middle of whatever height the layout
// gives. applyVisibility() decides whether the note is shown.
QWidget *ChannelSettingsDialog::createSlaveNote()
{
    m_slaveNote = new QWidget(this);
    m_slaveNote->setObjectName(QStringLiteral("slaveNote"));
    auto *note = new QLabel(tr("When channel is in Slave mode some settings are hidden.\n"
                               "Slave channel gets these settings from Master channel."),
                            m_slaveNote);
    note->setStyleSheet(
        QStringLiteral("border: 1px solid black;border-radius: 4px;padding: 10px;"));
    note->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(m_slaveNote);
    layout->addStretch();
    layout->addWidget(note, 0, Qt::AlignCenter);
    layout->addStretch();
    return m_slaveNote;
}

QLayout *ChannelSettingsDialog::createButtonRow()
{
    QPushButton *ok = createButton(tr("Ok"), QStringLiteral("okButton"));
    // Enter presses Ok. The other buttons made by createButton() have autoDefault off, so focus on
    // one of them does not move the default to it.
    ok->setDefault(true);
    QPushButton *cancel = createButton(tr("Cancel"), QStringLiteral("cancelButton"));
    connect(ok, &QPushButton::clicked, this, &ChannelSettingsDialog::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// The dialog is the first parent; the layout that takes the box moves it under its own widget, so
// the box hides and is disabled with its group.
QSpinBox *ChannelSettingsDialog::createSpinBox(int minimum, int maximum, const QString &name)
{
    auto *box = new QSpinBox(this);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    return box;
}

QDoubleSpinBox *ChannelSettingsDialog::createDecimalBox(double minimum, double maximum,
                                                        const QString &name)
{
    auto *box = new QDoubleSpinBox(this);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    return box;
}

QPushButton *ChannelSettingsDialog::createButton(const QString &text, const QString &name)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// Commands go straight to the model. Whatever needs a decision or another window goes to a method
// of the dialog.
void ChannelSettingsDialog::connectWidgets()
{
    // Makes a slot that sends one fixed command. The inner lambda copies the command and the
    // dialog pointer, so it stays valid after connectWidgets() has returned.
    const auto command = [this](AdsController::Variable var) {
        return [this, var]() { m_model->command(var); };
    };
    connect(m_startButton, &QToolButton::clicked, this, command(AdsController::Start));
    connect(m_stopButton, &QPushButton::clicked, this, command(AdsController::Stop));
    connect(m_pauseButton, &QPushButton::clicked, this, &ChannelSettingsDialog::onPauseClicked);
    connect(m_recipeGroup, &ChannelRecipeGroup::nextStepClicked, this,
            command(AdsController::Skip_Next));
    connect(m_recipeGroup, &ChannelRecipeGroup::previousStepClicked, this,
            command(AdsController::Skip_Prev));
    connect(m_outputTest, &OutputTestGroup::turnOnClicked, this,
            command(AdsController::Mode_Test_Req));

    // idClicked() is raised by the user's clicks and not by setChecked(), so a refresh has to call
    // showModeGroup() itself, which it does in applyVisibility().
    connect(m_modeButtons, &QButtonGroup::idClicked, this,
            &ChannelSettingsDialog::showModeGroup);
    // Unlike clicked(), toggled() also fires when code changes the box; fillMasterChoices() blocks
    // it for that reason.
    connect(m_slaveCheck, &QCheckBox::toggled, this, &ChannelSettingsDialog::onSlaveToggled);
    // Runs when the state changes, not when the same state is set again. applyVisibility()
    // therefore sets these widgets once more on a refresh.
    connect(m_outputCheck, &QCheckBox::toggled, this, [this](bool checked) {
        for (QWidget *widget : qAsConst(m_backupRow))
            widget->setVisible(checked);
    });

    connect(m_recipeGroup, &ChannelRecipeGroup::openFileClicked, this,
            &ChannelSettingsDialog::onOpenFile);
    connect(m_recipeGroup, &ChannelRecipeGroup::saveFileClicked, this,
            &ChannelSettingsDialog::onSaveFile);
    connect(m_recipeGroup, &ChannelRecipeGroup::writeClicked, this,
            &ChannelSettingsDialog::writeRecipeToController);
    connect(m_recipeGroup, &ChannelRecipeGroup::editStepClicked, this,
            &ChannelSettingsDialog::onEditStep);

    // The lookup works because createNavigationRow() has already run and the buttons have been
    // placed in the dialog.
    connect(findChild<QPushButton *>(QStringLiteral("prevChannelButton")), &QPushButton::clicked,
            this, &ChannelSettingsDialog::onPreviousChannel);
    connect(findChild<QPushButton *>(QStringLiteral("nextChannelButton")), &QPushButton::clicked,
            this, &ChannelSettingsDialog::onNextChannel);
}

// The model reports changes by signal and the dialog then asks it for the current values, so the
// handlers need no arguments. Entered values in the other fields are not refilled by these
// handlers.
void ChannelSettingsDialog::connectModel()
{
    connect(m_model, &ChannelSettingsModel::runStateChanged, this, [this]() {
        updateTitle();
        updateCommandButtons();
        updateEnabling();
    });
    connect(m_model, &ChannelSettingsModel::currentStepChanged, this,
            &ChannelSettingsDialog::markCurrentStep);
    connect(m_model, &ChannelSettingsModel::recipeReplaced, this,
            &ChannelSettingsDialog::showRecipe);
    // The edited state of the recipe decides whether a step may be edited, and may also change
    // which row is marked, so both are updated.
    connect(m_model, &ChannelSettingsModel::recipeStateChanged, this, [this]() {
        markCurrentStep();
        updateEnabling();
    });
}

// ---- refreshing ----

void ChannelSettingsDialog::setChannelData(int channel, bool fahrenheit, Recipe *recipe,
                                           bool outputChannel, const User &user,
                                           double maxTemperature, double contactorCount,
                                           int machineNumber, double curvePercent,
                                           double loadResistor, const QString &channelName)
{
    // makeInput() covers the values the constructor takes too. Load resistor and channel name are
    // known to this path alone and are added by hand.
    ChannelSettingsInput input =
        makeInput(channel, fahrenheit, recipe, outputChannel, user, maxTemperature,
                  contactorCount, machineNumber, curvePercent);
    input.loadResistor = loadResistor;
    input.channelName = channelName;
    // The model has to know the new channel before loadFromController() reads.
    m_model->setInput(input);
    loadFromController();
}

void ChannelSettingsDialog::loadFromController()
{
    m_model->readController(false);
    refresh();
}

// Both the built and the refilled dialog come here: the same rules decide what is shown,
// and what is shown is all that can be written.
void ChannelSettingsDialog::refresh()
{
    // The test group was built for the first channel and must be told when the dialog moves to
    // another one.
    m_outputTest->setChannel(m_model->channel());
    showRecipe();
    // Sets the output channel box, whose state applyVisibility() reads further down, so it has to
    // come earlier.
    fillCallerValues();
    updateControls();
    applyVisibility();
    // Taken after the last value is set, so it reflects what the widgets really hold, including
    // any clamping or rounding by a spin box. Taken earlier, a value filled in by the dialog would
    // look like a change made by the user.
    m_shownForm = formValues();
    // Never smaller than the shown controls need: a fixed minimum would squeeze them.
    layout()->activate();
    // The larger value counts in each direction: a layout that needs 1000 by 400 gives a minimum
    // of 1000 by 470.
    setMinimumSize(layout()->totalMinimumSize().expandedTo(QSize(MinimumWidth, MinimumHeight)));
}

void ChannelSettingsDialog::updateControls()
{
    updateTitle();
    updateCommandButtons();
    {
        // Keeps the group from announcing a selection that comes from the model and not from the
        // user.
        const QSignalBlocker blocker(m_modeButtons);
        // button() returns null for an id outside the group; the earlier selection then stays.
        if (QAbstractButton *radio = m_modeButtons->button(m_model->mode()))
            radio->setChecked(true);
    }
    fillMasterChoices();
    m_ctUpper->setValue(m_model->ctUpperRatio());
    m_ctLower->setValue(m_model->ctLowerRatio());
    m_rampUpper->setValue(m_model->rampUpperTolerance());
    m_rampLower->setValue(m_model->rampLowerTolerance());
    m_soakUpper->setValue(m_model->soakUpperTolerance());
    m_soakLower->setValue(m_model->soakLowerTolerance());
    // A slave takes its settings from the master, so no recipe is requested for it. A recipe that
    // replaces the current one is drawn through the recipeReplaced connection.
    if (!m_model->isSlave())
        m_model->requestRecipeRead();
    m_manualRate->setValue(m_model->manualRate());
    m_manualEnd->setValue(m_model->manualEndTemperature());
    m_percentage->setValue(m_model->percentage());
    // Comes after fillMasterChoices(), because it reads the slave box.
    updateEnabling();
}

// Rebuilds the list on each refresh, since the possible masters may differ between channels. The
// item text is just a label; the channel number travels as item data and is what formValues()
// reads back.
void ChannelSettingsDialog::fillMasterChoices()
{
    m_masterCombo->clear();
    for (int master : m_model->masterChoices())
        m_masterCombo->addItem(channelLabel(master), master);
    // A combo box selects the first item added to it. Clearing the selection keeps that channel
    // from passing as a master the user has chosen.
    m_masterCombo->setCurrentIndex(-1);
    m_masterCombo->setToolTip(tr("Master channel for this channel"));
    m_slaveCheck->setToolTip(tr("Use this channel as Slave channel"));
    {
        // Without the blocker a changed state would run onSlaveToggled() before the master is
        // selected. It is called below instead, which also covers the case where the state does
        // not change and no signal would come.
        const QSignalBlocker blocker(m_slaveCheck);
        m_slaveCheck->setChecked(m_model->isSlave());
    }
    // findData() gives -1 for a master that is not among the choices, and the combo box then stays
    // empty.
    if (m_model->isSlave())
        m_masterCombo->setCurrentIndex(m_masterCombo->findData(m_model->masterChannel()));
    onSlaveToggled();
}

// Fills the fields whose values come from the caller's input or depend on its unit. The settings
// read from the controller are mostly filled by updateControls().
void ChannelSettingsDialog::fillCallerValues()
{
    const ChannelSettingsInput &input = m_model->input();
    const QString unit = temperatureUnitSuffix(input.fahrenheit);
    for (QLabel *label : qAsConst(m_toleranceUnits))
        label->setText(unit);
    m_rateCaption->setText(tr("Rate, ") + unit + tr("/h"));
    m_finalCaption->setText(tr("Final Temperature, ") + unit);
    m_maxTemperature->setValue(truncated(input.maxTemperature, -200, 2300));
    m_nameEdit->setText(m_model->channelName());
    // The labels show the full count, while the reset box below is limited to its maximum: a count
    // of 12000000 appears in full here and as 10000000 there.
    m_contactorCount->setText(wholeText(input.contactorCount));
    m_currentContactorCount->setText(wholeText(input.contactorCount));
    m_resetCount->setValue(truncated(input.contactorCount, 0, ContactorCountMaximum));
    // The value is the model's display form of the monitoring channel, which the box then limits
    // to 1 to 99.
    m_backupTc->setValue(m_model->monitoringDisplay());
    m_machineNumber->setValue(input.machineNumber);
    m_curvePercent->setValue(input.curvePercent);
    m_currentScaling->setValue(input.loadResistor);
    // May fire the toggled handler, which shows or hides the backup widgets; applyVisibility()
    // settles them again afterwards.
    m_outputCheck->setChecked(input.outputChannel);
}

// The model decides which groups belong on screen; here its answer is carried out. refresh()
// calculates the minimum size after this, because hidden groups need no room.
void ChannelSettingsDialog::applyVisibility()
{
    const ChannelVisibility shown = m_model->visibility();
    m_runModeGroup->setVisible(shown.runMode);
    m_slaveGroup->setVisible(shown.slaveSettings);
    m_toleranceGroup->setVisible(shown.tolerances);
    m_ctGroup->setVisible(shown.ctRatios);
    m_maxTemperatureRow->setVisible(shown.maxTemperature);
    m_outputTest->setVisible(shown.outputTest);
    m_outputGroup->setVisible(shown.outputAndMachine);
    m_safeGroup->setVisible(shown.safeSystem);
    m_slaveNote->setVisible(shown.slaveNote);
    // Set separately from their group, since they also depend on the output channel box. Inside a
    // hidden group they stay unseen whatever is set here.
    for (QWidget *widget : qAsConst(m_backupRow))
        widget->setVisible(m_outputCheck->isChecked());
    // Mode groups depend on the run mode's visibility as well as on the selected button, so they
    // have a rule of their own.
    showModeGroup();
}

// Exactly the group of the checked mode, and none where the run mode is not shown.
void ChannelSettingsDialog::showModeGroup()
{
    const bool shown = m_model->visibility().runMode;
    // The id is -1 when no button is checked. It matches none of the modes below, so the three
    // groups are hidden.
    const int mode = m_modeButtons->checkedId();
    m_recipeGroup->setVisible(shown && mode == Automatic);
    m_preHeatGroup->setVisible(shown && mode == Manual);
    m_percentageGroup->setVisible(shown && mode == PercentageTimer);
}

void ChannelSettingsDialog::updateTitle()
{
    // Paused is tested before running, so a channel that reports both is titled "Paused".
    QString state = tr("Stopped");
    if (m_model->isPaused())
        state = tr("Paused");
    else if (m_model->isRunning())
        state = tr("Running");
    setWindowTitle(tr("%1 Settings - %2").arg(channelLabel(m_model->channel()), state));
}

// Follows the model's state and not unsaved choices in the dialog: selecting another run mode does
// not change these buttons until the model reports that mode.
void ChannelSettingsDialog::updateCommandButtons()
{
    const bool running = m_model->isRunning();
    const bool slave = m_model->isSlave();
    const ChannelMode mode = m_model->mode();
    // The casts give the list a single element type, as a tool button and push buttons share no
    // more specific pointer type here.
    for (QWidget *button : {static_cast<QWidget *>(m_startButton),
                            static_cast<QWidget *>(m_stopButton),
                            static_cast<QWidget *>(m_pauseButton)})
        button->setVisible(!slave);
    m_startButton->setEnabled(!running);
    m_stopButton->setEnabled(running);
    // Pausing is offered for a running recipe or pre-heat, not for the percentage timer. The same
    // button resumes a paused channel, so it stays enabled for as long as the model reports the
    // channel as running.
    m_pauseButton->setEnabled(running && !slave && (mode == Automatic || mode == Manual));
    m_pauseButton->setText(m_model->isPaused() ? tr("Resume") : tr("Pause"));
    m_recipeGroup->setStepButtonsVisible(running && !slave && mode == Automatic);
    // A test request can be made on a stopped channel but not while it is running.
    m_outputTest->setTestEnabled(!running);
}

// Uses the state of the slave box itself, so ticking it disables the run mode at once, before
// anything is applied.
void ChannelSettingsDialog::updateEnabling()
{
    const bool slaveChecked = m_slaveCheck->isChecked();
    m_runModeGroup->setEnabled(!m_model->isRunning() && !slaveChecked);
    // Blocks writing in one case, an Automatic channel that is running, whose recipe is in use. A
    // channel running in Manual mode may still receive a recipe.
    m_recipeGroup->setWriteEnabled(!m_model->isRunning() || m_model->mode() != Automatic);
    // A step edit goes to the controller's recipe: a file recipe must be written first.
    m_recipeGroup->setEditEnabled(!m_model->isRecipeEdited());
}

// Filling the list again loses the bold row, so the current step is marked straight afterwards.
void ChannelSettingsDialog::showRecipe()
{
    m_recipeGroup->showRecipe(m_model->recipe(), m_model->fahrenheit());
    markCurrentStep();
}

void ChannelSettingsDialog::markCurrentStep()
{
    // The model gets the row count to work out a row that exists in the list. A negative answer
    // leaves the present marking alone.
    const int row = m_model->markedRow(m_recipeGroup->rowCount());
    if (row >= 0)
        m_recipeGroup->markRow(row);
}

// Reads the widgets into a plain form. refresh() and applySettings() both use it, so the values
// before and after the user's edits pass through the same conversions and can be compared.
ChannelSettingsForm ChannelSettingsDialog::formValues() const
{
    ChannelSettingsForm form;
    // With no button checked the id is -1, which is raised to 0, the first mode, to keep the value
    // within the enum.
    form.mode = ChannelMode(qMax(m_modeButtons->checkedId(), 0));
    form.curvePercent = m_curvePercent->value();
    form.manualRate = m_manualRate->value();
    form.manualEndTemperature = m_manualEnd->value();
    form.percentage = m_percentage->value();
    form.slave = m_slaveCheck->isChecked();
    // An empty selection becomes -1, which differs from a chosen channel's number and marks the
    // master as not selected.
    form.master = m_masterCombo->currentIndex() >= 0 ? m_masterCombo->currentData().toInt() : -1;
    form.ctUpperRatio = m_ctUpper->value();
    form.ctLowerRatio = m_ctLower->value();
    form.currentScaling = m_currentScaling->value();
    form.rampUpperTolerance = m_rampUpper->value();
    form.rampLowerTolerance = m_rampLower->value();
    form.soakUpperTolerance = m_soakUpper->value();
    form.soakLowerTolerance = m_soakLower->value();
    form.channelName = m_nameEdit->text();
    form.outputChannel = m_outputCheck->isChecked();
    form.backupThermocouple = m_backupTc->value();
    form.maxTemperature = m_maxTemperature->value();
    // Comes from the reset box; the labels with the current count are not read back.
    form.contactorCount = m_resetCount->value();
    form.machineNumber = m_machineNumber->value();
    return form;
}

// ---- reactions ----

void ChannelSettingsDialog::onSlaveToggled()
{
    // Read from the box and not passed as an argument, because fillMasterChoices() also calls this
    // directly.
    const bool checked = m_slaveCheck->isChecked();
    m_masterCombo->setEnabled(checked);
    for (QWidget *group : {static_cast<QWidget *>(m_recipeGroup),
                           static_cast<QWidget *>(m_preHeatGroup),
                           static_cast<QWidget *>(m_percentageGroup)})
        group->setEnabled(!checked);
    updateEnabling();
}

void ChannelSettingsDialog::onPauseClicked()
{
    // One button serves both directions; the model's state picks the command, the same state that
    // updateCommandButtons() uses for its text.
    m_model->command(m_model->isPaused() ? AdsController::Unpause : AdsController::Pause);
}

void ChannelSettingsDialog::onOpenFile()
{
    Recipe recipe;
    // A result other than Opened ends here, before the model has been touched, so the recipe on
    // display stays.
    if (RecipeFiles::open(this, recipe) != RecipeFiles::OpenResult::Opened)
        return;
    m_model->takeFileRecipe(recipe);
    showRecipe();
}

void ChannelSettingsDialog::onSaveFile()
{
    // Saves the recipe the model holds together with the name as typed, which may not have been
    // written to the controller yet.
    RecipeFiles::save(this, m_model->recipe(), m_recipeGroup->recipeName());
}

// An empty refusal means that the recipe may be written. Otherwise the text is shown to the user
// and nothing is sent.
bool ChannelSettingsDialog::writeRecipeToController()
{
    const QString name = m_recipeGroup->recipeName();
    const QString refusal = m_model->recipeRefusal(name);
    if (!refusal.isEmpty()) {
        showWarning(this, QString(), refusal);
        return false;
    }
    return m_model->writeRecipe(name);
}

void ChannelSettingsDialog::onEditStep()
{
    const int row = m_recipeGroup->selectedRow();
    // Checked here as well as through the disabled button, since a step edit relies on the
    // controller holding the same recipe as the list.
    if (row < 0 || m_model->isRecipeEdited())
        return;
    // A reference to the model's own recipe, which the editor changes in place when the user
    // accepts.
    Recipe &recipe = m_model->recipe();
    // The last row stands for the curve: with four steps, rows 0 to 3 open a step and row 4 opens
    // the editor for the curve alone.
    AutoStepEditor editor(m_controller, m_model->channel(), m_model->fahrenheit(), &recipe, row,
                          row == recipe.stepCount(), this);
    // The read is queued behind the editor's write, so the recipe it brings holds the edit.
    if (editor.exec() == QDialog::Accepted)
        m_model->requestRecipeRead();
}

// Both checks come before apply(), so a refusal leaves the controller as it was and the entries on
// screen. The result tells the callers whether they may close the dialog or move on.
bool ChannelSettingsDialog::applySettings()
{
    const ChannelSettingsForm now = formValues();
    // Gets both forms, so the check can take into account what the user changed since the last
    // refresh.
    if (m_model->masterMissing(m_shownForm, now)) {
        showWarning(this, QString(), tr("Select Master channel for this channel"));
        return false;
    }
    const QString name = m_recipeGroup->recipeName();
    const QString refusal = m_model->confirmationRefusal(name);
    if (!refusal.isEmpty()) {
        showWarning(this, QString(), refusal);
        return false;
    }
    // The form from the last refresh goes along with the present one, which lets the model tell
    // edited values from untouched ones.
    m_model->apply(m_shownForm, now, name);
    return true;
}

void ChannelSettingsDialog::onOk()
{
    // After a refusal the dialog stays open for the user to correct the entry.
    if (applySettings())
        accept();
}

// Applies the present channel's settings before asking for another one, so edits are not lost on
// the way. The dialog does not switch by itself: it emits the signal and stays open, and a new
// channel is loaded through setChannelData().
void ChannelSettingsDialog::onPreviousChannel()
{
    if (applySettings())
        emit event_prev_ch();
}

void ChannelSettingsDialog::onNextChannel()
{
    // Same rule as for the previous channel: a refused form emits no signal, and the present
    // channel stays on screen.
    if (applySettings())
        emit event_next_ch();
}
