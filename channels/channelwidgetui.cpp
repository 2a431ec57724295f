// Building the channel panel: its widgets, layouts and connections.

#include "channels/channelwidget.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "channels/channelmodel.h"
#include "channels/channeltitlewidget.h"
#include "channels/valuedisplaywidget.h"
#include "charts/channelchartmini.h"
#include "charts/chartwidget.h"
#include "charts/noteslistwidget.h"

namespace {

// Used for the space below the value displays and for the one between the chart/report/settings
// buttons and the command buttons. It is a fixed size, apart from the spacing the style sheet sets
// through applySpacing.
constexpr int ColumnGap = 10;
// Long enough to take in the reports of one channel in a poll cycle, short enough to pass
// unnoticed.
constexpr int DrawDelayMs = 40;

// The text must come in translated: this is a free function, and the callers' tr() supplies the
// ChannelWidget translation context.
QPushButton *pushButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    // An explicit hide survives the showing of the panel; without it the button would appear
    // together with its parent. A hidden button takes no room in its layout.
    button->setVisible(false);
    return button;
}

} // namespace

// Must run before setupValueDisplays and setupConnections, which dereference the widgets made
// here, and needs m_model set, since the builders ask it for the thermocouples and the recorder
// state. The widgets get the panel as parent and die with it.
void ChannelWidget::setupUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_title = new ChannelTitleWidget(m_controller, m_channel, this);
    layout->addWidget(m_title);

    m_miniChart = new ChannelChartMini(this);
    m_chartStack = new QStackedWidget(this);
    // The mini chart takes index 0. The history chart is appended by buildEnlargedView and so
    // lands at index 1.
    m_chartStack->addWidget(m_miniChart);
    m_chartStack->setCurrentIndex(0);

    // The buttons have to exist before buildButtonColumn puts them into its layout.
    createButtons();
    // Created without a parent; the addLayout call below hands it, with both columns inside, to
    // the panel's layout.
    m_row = new QHBoxLayout;
    m_row->addLayout(buildValueColumn());
    // The stretch of 1 gives the charts the spare width; the two columns have no stretch factor.
    m_row->addWidget(m_chartStack, 1);
    m_row->addLayout(buildButtonColumn());
    layout->addLayout(m_row, 1);

    m_drawTimer = new QTimer(this);
    // Each start gives one timeout and so one draw. The timer is set up here but not started.
    m_drawTimer->setSingleShot(true);
    m_drawTimer->setInterval(DrawDelayMs);
}

QVBoxLayout *ChannelWidget::buildValueColumn()
{
    m_valueColumn = new QVBoxLayout;
    m_valueColumn->setContentsMargins(0, 0, 0, 0);
    // The number is read once, so the displays match the thermocouples the model knows at this
    // moment. With 3 thermocouples, m_tcDisplays gets indexes 0 to 2 from top to bottom, above the
    // actual and backup displays; with none the column starts at the actual display.
    const int thermocouples = m_model->view().thermocouples.size();
    for (int i = 0; i < thermocouples; ++i) {
        auto *display = new ValueDisplayWidget(false, this);
        m_tcDisplays.append(display);
        m_valueColumn->addWidget(display);
    }
    m_actualDisplay = new ValueDisplayWidget(false, this);
    m_backupDisplay = new ValueDisplayWidget(false, this);
    // The set point and current displays are created for a recorder too, so that
    // setupValueDisplays can name them without a null check; they just do not enter the column.
    m_setPointDisplay = new ValueDisplayWidget(false, this);
    // The current display is the one built with its LED visible.
    m_currentDisplay = new ValueDisplayWidget(true, this);
    m_valueColumn->addWidget(m_actualDisplay);
    m_valueColumn->addWidget(m_backupDisplay);
    // A recorder commands nothing: no set point, no current.
    if (!m_model->isRecorderOnly()) {
        m_valueColumn->addWidget(m_setPointDisplay);
        m_valueColumn->addWidget(m_currentDisplay);
    }
    m_valueColumn->addSpacing(ColumnGap);
    // The notes list follows here, built with the history chart (buildEnlargedView).
    return m_valueColumn;
}

// The history chart and the notes list are hidden until the panel is enlarged; most panels
// never are, and the two cost more to build than the rest of the panel.
void ChannelWidget::buildEnlargedView()
{
    // The chart pointer doubles as the mark that the view is built. A second pass would add
    // another chart and notes list and connect their signals again.
    if (m_historyChart != nullptr)
        return;
    m_historyChart = new ChartWidget(this);
    m_historyChart->setVisible(false);
    m_chartStack->addWidget(m_historyChart);
    // The notes list is handed the chart, so the chart has to be created first.
    m_notes = new NotesListWidget(m_historyChart, m_database, m_controller, m_channel, this);
    m_notes->setVisible(false);
    m_valueColumn->addWidget(m_notes);
    // A theme applied before this point had no history chart to reach.
    applyChartTheme();
    connect(m_historyChart, &ChartWidget::settingsButtonClicked, this,
            &ChannelWidget::onChartSettingsClicked);
    connect(m_notes, &NotesListWidget::event_notes_updated, this,
            &ChannelWidget::onNoteListUpdated);
    // A chart without lines takes no samples: before this it had none to take.
    connect(m_model, &ChannelModel::chartPointSampled, m_historyChart, &ChartWidget::appendPoint);
}

// After this, Settings and Toggle Power are the two buttons left visible; the others stay hidden
// until something shows them.
void ChannelWidget::createButtons()
{
    m_chartButton = pushButton(tr("Chart"), this);
    m_reportButton = pushButton(tr("Report"), this);
    m_settingsButton = pushButton(tr("Settings"), this);
    m_settingsButton->setVisible(true);
    // A tool button, because setupValueDisplays hangs a drop-down menu on it. It does not come
    // from pushButton(), so it has to be hidden separately.
    m_startButton = new QToolButton(this);
    m_startButton->setText(tr("Start"));
    m_startButton->setVisible(false);
    m_stopButton = pushButton(tr("Stop"), this);
    m_pauseButton = pushButton(tr("Pause"), this);
    m_startTestButton = pushButton(tr("Start Test"), this);
    m_multiSlaveButton = pushButton(tr("Multi Slave Sel."), this);
    m_nameCycleButton = pushButton(tr("Name Cycle"), this);
    m_makeMasterButton = pushButton(tr("Make Master"), this);
    m_togglePowerButton = pushButton(tr("Toggle Power"), this);
    m_togglePowerButton->setVisible(true);
    m_resumeButton = pushButton(tr("Resume"), this);
    m_stepCaption = new QLabel(tr("Current Step:"), this);
    m_stepLabel = new QLabel(QStringLiteral("---"), this);
    if (m_model->isRecorderOnly()) {
        // The labels are emptied, not removed: buildButtonColumn adds both in either case.
        m_stepCaption->clear();
        m_stepLabel->clear();
    }
}

QVBoxLayout *ChannelWidget::buildButtonColumn()
{
    m_buttonColumn = new QVBoxLayout;
    m_buttonColumn->setContentsMargins(0, 0, 0, 0);
    m_buttonColumn->addWidget(m_chartButton);
    m_buttonColumn->addWidget(m_reportButton);
    m_buttonColumn->addWidget(m_settingsButton);
    m_buttonColumn->addSpacing(ColumnGap);
    // The order here is the order on screen. Hidden buttons leave no gap, so those shown close up.
    const QList<QWidget *> commands{m_startButton,      m_stopButton,      m_pauseButton,
                                    m_resumeButton,     m_startTestButton, m_multiSlaveButton,
                                    m_nameCycleButton,  m_makeMasterButton};
    for (QWidget *button : commands)
        m_buttonColumn->addWidget(button);
    // This stretch and the one after the step label share the spare height: the step text floats
    // between the commands and Toggle Power, which stays at the bottom.
    m_buttonColumn->addStretch();
    m_buttonColumn->addWidget(m_stepCaption);
    m_buttonColumn->addWidget(m_stepLabel);
    m_buttonColumn->addStretch();
    m_buttonColumn->addWidget(m_togglePowerButton);
    return m_buttonColumn;
}

void ChannelWidget::setupValueDisplays()
{
    if (!m_model->isRecorderOnly()) {
        // The arrow part opens the menu while the main part still emits clicked, so Start keeps
        // working with one click.
        m_startButton->setPopupMode(QToolButton::MenuButtonPopup);
        // setMenu does not take ownership; the button as parent is what deletes the menu.
        auto *menu = new QMenu(m_startButton);
        QAction *restart = menu->addAction(tr("Restart"));
        connect(restart, &QAction::triggered, this, &ChannelWidget::onRestartButtonClicked);
        m_startButton->setMenu(menu);
    }
    // A tool button has a fixed size policy by default and would not widen with the column as the
    // push buttons do.
    m_startButton->setSizePolicy(m_chartButton->sizePolicy());
    m_startTestButton->setSizePolicy(m_chartButton->sizePolicy());
    // The hint is taken once, from the text and style in force now. If it is 80 x 24, each button
    // in the list gets at least that size; a later change of font does not update it.
    const QSize size = m_chartButton->sizeHint();
    const QList<QWidget *> wide{m_startButton, m_startTestButton, m_multiSlaveButton,
                                m_nameCycleButton, m_makeMasterButton};
    for (QWidget *button : wide)
        button->setMinimumSize(size);
    // Style sheet selectors are matched when a widget is polished. A name given after that needs
    // ValueDisplayWidget::repolish() to take effect.
    m_setPointDisplay->setObjectName(QStringLiteral("SET_POINT_WIDGET"));
    m_currentDisplay->setObjectName(QStringLiteral("CURRENT_WIDGET"));
}

// Call it once, after setupUi: the connections are not unique ones, so a second call would make
// every slot run twice per signal.
void ChannelWidget::setupConnections()
{
    connectController();
    relayModelSignals();
    connect(m_chartButton, &QPushButton::clicked, this, &ChannelWidget::onChartButtonClicked);
    connect(m_reportButton, &QPushButton::clicked, this, &ChannelWidget::onReportButtonClicked);
    connect(m_settingsButton, &QPushButton::clicked, this,
            &ChannelWidget::onChannelSettingsClicked);
    // The same two buttons drive different slots for a recorder. The choice is made once, here; a
    // model that changed its answer later would not be rewired. Pause is connected for a
    // commanding channel alone.
    if (m_model->isRecorderOnly()) {
        connect(m_startButton, &QToolButton::clicked, this,
                &ChannelWidget::onRecordStartButtonClicked);
        connect(m_stopButton, &QPushButton::clicked, this,
                &ChannelWidget::onRecordStopButtonClicked);
    } else {
        connect(m_startButton, &QToolButton::clicked, this, &ChannelWidget::onStartButtonClicked);
        connect(m_stopButton, &QPushButton::clicked, this, &ChannelWidget::onStopButtonClicked);
        connect(m_pauseButton, &QPushButton::clicked, this, &ChannelWidget::onPauseButtonClicked);
    }
    connect(m_startTestButton, &QPushButton::clicked, this,
            &ChannelWidget::onStartTestButtonClicked);
    connect(m_multiSlaveButton, &QPushButton::clicked, this, &ChannelWidget::onMultiSlaveClicked);
    connect(m_nameCycleButton, &QPushButton::clicked, this,
            &ChannelWidget::onNameHeatCycleClicked);
    connect(m_makeMasterButton, &QPushButton::clicked, this, &ChannelWidget::onPromoteToMaster);
    connect(m_resumeButton, &QPushButton::clicked, this, &ChannelWidget::onUnpauseButtonClicked);
    connect(m_togglePowerButton, &QPushButton::clicked, this,
            &ChannelWidget::onTogglePowerChartClicked);
    connect(m_title, &ChannelTitleWidget::doubleClicked, this,
            &ChannelWidget::onChartButtonClicked);
    // Second half of a chain: relayModelSignals passes the model's type change to the panel's own
    // signal, and this passes it on to the title.
    connect(this, &ChannelWidget::event_channel_type_change, m_title,
            &ChannelTitleWidget::onChannelTypeChange);
    connect(m_drawTimer, &QTimer::timeout, this, &ChannelWidget::draw);
}

void ChannelWidget::connectController()
{
    // Without a controller the panel is still wired to its model and buttons; it just receives
    // none of the reports below.
    if (m_controller == nullptr)
        return;
    // The controller lives in its own thread.
    const auto queued = Qt::QueuedConnection;
    AdsController *c = m_controller;
    // Queued slots run later, in the panel's thread, on copies of the arguments, in the order the
    // controller emitted them. A new signal added here needs argument types known to Qt's
    // meta-type system, or the call is not delivered.
    connect(c, &AdsController::disconnected, this, &ChannelWidget::onControllerDisconnected,
            queued);
    connect(c, &AdsController::dataReady, this, &ChannelWidget::onDataReady, queued);
    connect(c, &AdsController::channelVariableChanged, this,
            &ChannelWidget::onChannelVariableChanged, queued);
    connect(c, &AdsController::channelTCVariableChanged, this,
            &ChannelWidget::onChannelTCVariableChanged, queued);
    connect(c, &AdsController::channelModeChanged, this, &ChannelWidget::onChannelModeChanged,
            queued);
    connect(c, &AdsController::recipeChanged, this, &ChannelWidget::onRecipeChanged, queued);
    connect(c, &AdsController::channelFaultsChanged, this,
            &ChannelWidget::onChannelFaultsChanged, queued);
    connect(c, &AdsController::channelBackupDataRead, this,
            &ChannelWidget::onChannelBackupDataRead, queued);
}

// Connects signal to signal, so that users of the panel can listen to it without knowing the
// model. A new model signal meant for them needs a matching signal in the panel and a line here.
void ChannelWidget::relayModelSignals()
{
    using M = ChannelModel;
    using W = ChannelWidget;
    ChannelModel *m = m_model;
    connect(m, &M::event_ChannelStarted, this, &W::event_ChannelStarted);
    connect(m, &M::event_ChannelStopped, this, &W::event_ChannelStopped);
    // Passed outward; the panel's own refill hangs on chartReloadRequested at the end of this
    // function.
    connect(m, &M::chartNeedsReload, this, &W::chartNeedsReload);
    connect(m, &M::event_ChannelFaultsUpdate, this, &W::event_ChannelFaultsUpdate);
    connect(m, &M::Event_Status_Updated, this, &W::Event_Status_Updated);
    connect(m, &M::event_temperature_change, this, &W::event_temperature_change);
    connect(m, &M::event_backup_temperature_change, this, &W::event_backup_temperature_change);
    connect(m, &M::event_setpoint_change, this, &W::event_setpoint_change);
    connect(m, &M::event_current_change, this, &W::event_current_change);
    connect(m, &M::event_current_output_change, this, &W::event_current_output_change);
    connect(m, &M::event_name_change, this, &W::event_name_change);
    connect(m, &M::event_step_text, this, &W::event_step_text);
    connect(m, &M::event_new_heat_cycle_name, this, &W::event_new_heat_cycle_name);
    connect(m, &M::event_channel_type_change, this, &W::event_channel_type_change);
    connect(m, &M::event_monitoring_ch_change, this, &W::event_monitoring_ch_change);
    connect(m, &M::event_maximum_channel_temp, this, &W::event_maximum_channel_temp);
    connect(m, &M::event_machine_num_change, this, &W::event_machine_num_change);
    connect(m, &M::event_manual_percent_curve_change, this,
            &W::event_manual_percent_curve_change);
    connect(m, &M::event_temperature_units_changed, this, &W::event_temperature_units_changed);
    connect(m, &M::event_mode_change, this, &W::event_mode_change);

    // Goes to scheduleDraw, not straight to draw, so that a burst of changes can end in one
    // repaint when m_drawTimer fires.
    connect(m, &M::viewChanged, this, &W::scheduleDraw);
    // The mini chart exists from setupUi on and can be connected here; the history chart gets its
    // samples connected in buildEnlargedView, when it is made.
    connect(m, &M::miniChartPointAdded, m_miniChart, &ChannelChartMini::addPoint);
    connect(m, &M::miniChartCleared, this, &W::clearMiniChart);
    connect(m, &M::chartChannelsSampled, this, &W::appendChannelSamples);
    // With the panel as context object, the connection ends when the panel is destroyed, and the
    // lambda cannot run on a dead this.
    connect(m, &M::chartReloadRequested, this, [this]() {
        reloadChart();
        reloadNotes();
    });
}

// ---- spacing properties, which the style sheet may set ----

void ChannelWidget::applySpacing()
{
    // m_row stands for all three layouts: setupUi assigns it first and both columns right after,
    // with no call to this method in between. A value that comes too early is not lost, since the
    // setter has already stored it and the next call applies all of them.
    if (m_row == nullptr)
        return; // set by the style sheet before the layouts exist
    m_row->setSpacing(m_horizontalSpacing);
    // The margin lies around the row and not around the panel: with a margin of 4 the columns and
    // charts move in by 4 pixels on each side, while the title still spans the full width.
    m_row->setContentsMargins(m_margin, m_margin, m_margin, m_margin);
    m_valueColumn->setSpacing(m_verticalSpacing);
    m_buttonColumn->setSpacing(m_verticalSpacing);
}

void ChannelWidget::setHorizontalSpacing(int spacing)
{
    // Store first, then apply: applySpacing takes no argument and reads the members. The other two
    // setters rely on the same order.
    m_horizontalSpacing = spacing;
    applySpacing();
}

void ChannelWidget::setVerticalSpacing(int spacing)
{
    m_verticalSpacing = spacing;
    applySpacing();
}

void ChannelWidget::setMargin(int margin)
{
    m_margin = margin;
    applySpacing();
}
