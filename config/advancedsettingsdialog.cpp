/*
 * Builds the tabs of the advanced settings window and carries values between its widgets, an
 * AdvancedSettingsModel, the SettingsStore and the controller. There are two ways of saving: most
 * fields are gathered by readForm() and handed to the model when Save is clicked, while the fault,
 * station mode and chart boxes write to the store as soon as they toggle, and user changes are
 * stored once their dialog is accepted. The constructor sets the order: pages first, then the
 * connections, then the users and the controller's values, since each step uses what the one
 * before it made. Live temperatures and calibration offsets arrive later through queued signals
 * and go into table cells that already exist. The controller, host and database pointers may be
 * null.
 */
#include "config/advancedsettingsdialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/helpers/helpers.h"
#include "app/helpers/messagebox.h"
#include "app/helpers/settingshost.h"
#include "app/helpers/startuptestparameters.h"
#include "config/usereditdialog.h"
#include "config/userpermissions.h"
#include "reports/calibrationdialog.h"
#include "storage/historydatabase.h"

namespace {

using Page = AdvancedSettingsModel::Page;
// A table row is a channel index counted from 0, so row 3 carries the label "4". The ratio and the
// calibration table both have this many rows, however many channels the controller has.
constexpr int Rows = AdvancedSettingsModel::RatioRows;
// Column 0 is the channel number in both tables; columns 1 and 2 mean something different in each,
// hence the separate names.
constexpr int RatioUpperColumn = 1;
constexpr int RatioLowerColumn = 2;
constexpr int TemperatureColumn = 1;
constexpr int OffsetColumn = 2;

// Shown on the two pages whose check boxes bypass Save: Fault Control and System Setting.
const char *const ImmediateNote =
    "Checked Boxes on this page are saved immeditely. \nCANCEL BUTTON DOES NOT REVERT CHANGES!!";
const char *const NotConnected = "The controller is not connected. Nothing was written.";

// Makes a cell whose flags decide what the user can do with it; with NoItemFlags it is greyed out
// and can be neither selected nor edited. The table that receives it through setItem() owns it.
QTableWidgetItem *fixedItem(const QString &text, Qt::ItemFlags flags)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(flags);
    return item;
}

} // namespace

// Every page is built, even one the user is not shown, because readForm(), loadControllerValues()
// and the signal handlers reach for the widgets of all of them without checking. Without a host
// the model works with a default User.
AdvancedSettingsDialog::AdvancedSettingsDialog(SettingsHost *host, AdsController *controller,
                                               bool *safeSystem, double discrepancyAllowance,
                                               StartupTestParameters *startup,
                                               HistoryDatabase *database, QString *lockCode,
                                               QWidget *parent)
    : QDialog(parent),
      m_host(host),
      m_controller(controller),
      m_database(database),
      m_model(controller, host != nullptr ? host->currentUser() : User(), safeSystem,
              discrepancyAllowance, startup, lockCode)
{
    m_tabs = new QTabWidget(this);
    // The order must be that of AdvancedSettingsModel::Page: the loop below casts the list index
    // to Page to ask whether the page is shown. A page inserted at another place would be shown or
    // hidden by its neighbour's rule.
    const QList<QPair<QWidget *, QString>> pages = {
        {buildFaultControlPage(), tr("Fault Control")},
        {buildMachinePage(), tr("Machine")},
        {buildCalibrationPage(), tr("Calibration")},
        {buildDevSetupPage(), tr("Dev Setup")},
        {buildCommunicationFaultPage(), tr("Communication Fault")},
        {buildSystemSettingPage(), tr("System Setting")},
        {buildUsersPage(), tr("Users")},
    };
    for (int i = 0; i < pages.size(); ++i) {
        QWidget *widget = pages.at(i).first;
        // Keeps hidden pages too, so an index into m_pages stays a Page value, which a tab index
        // does not once a page is left out.
        m_pages.append(widget);
        if (m_model.isShown(Page(i))) {
            m_tabs->addTab(widget, pages.at(i).second);
        } else {
            // Not shown, still the dialog's: it goes with the dialog.
            widget->setParent(this);
            // A child that is not hidden explicitly appears together with its parent, so the page
            // would lie over the dialog's own widgets.
            widget->hide();
        }
    }

    auto *save = new QPushButton(tr("Save"), this);
    save->setObjectName(QStringLiteral("saveButton"));
    auto *close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    // Saving leaves the window open, whatever the outcome; it goes away through Close.
    connect(save, &QPushButton::clicked, this, [this]() { onSaveClicked(); });
    // Drops unsaved fields, but not what the immediate check boxes, the chart radios or the user
    // buttons have already stored.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);

    // Needs the widgets of the pages, and must come before loadControllerValues(), which asks for
    // the calibration offsets whose answer arrives through one of these connections.
    makeConnections();
    setFixedSize(500, 400);
    // The working copy of the user list. The table's rows are mapped to indexes into it, so the
    // table has to be refilled whenever it changes.
    m_users = SettingsStore::instance().users();
    fillUsersTable();
    setWindowTitle(tr("Advanced Settings") + QStringLiteral(" - ") + m_model.user().name);
    loadControllerValues();
}

AdvancedSettingsDialog::~AdvancedSettingsDialog() = default;

// Makes a table without cells: item() gives null until the caller has set an item there. Sorting
// stays off because a row's position carries meaning, the channel index in two tables and the
// place in the list of shown users in the third.
QTableWidget *AdvancedSettingsDialog::makeTable(const QStringList &headers, int rows)
{
    auto *table = new QTableWidget(rows, headers.size());
    table->setHorizontalHeaderLabels(headers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSortingEnabled(false);
    table->setWordWrap(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section {background-color: lightGray; }"));
    table->verticalHeader()->hide();
    return table;
}

// A check box tied to one store setting by a getter and a setter. Both must belong to the same
// setting, or the box would show one value and change another.
QCheckBox *AdvancedSettingsDialog::faultIgnoreBox(const QString &text,
                                                  bool (SettingsStore::*get)() const,
                                                  void (SettingsStore::*set)(bool))
{
    auto *box = new QCheckBox(text);
    // Set before the connection is made, so showing the stored value does not write it back.
    box->setChecked((SettingsStore::instance().*get)());
    // The controller thread reads the key at every fault poll.
    connect(box, &QCheckBox::toggled, this,
            [set](bool checked) { (SettingsStore::instance().*set)(checked); });
    return box;
}

QWidget *AdvancedSettingsDialog::buildFaultControlPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    using S = SettingsStore;
    // A checked box means the fault is ignored. The boxes have no parent yet; adding them to the
    // layout gives them to the page.
    const QList<QCheckBox *> boxes = {
        faultIgnoreBox(tr("Ignore Thermocouple Loose Fault"), &S::faultIgnoreTCLoose,
                       &S::setFaultIgnoreTCLoose),
        faultIgnoreBox(tr("Ignore Contactor Stuck On Fault"), &S::faultIgnoreCTRStuckOnLoose,
                       &S::setFaultIgnoreCTRStuckOnLoose),
        faultIgnoreBox(tr("Ignore Heating Pad Burnt Fault"), &S::faultIgnorePadBurnt,
                       &S::setFaultIgnorePadBurnt),
        faultIgnoreBox(tr("Ignore Temperature Tolerance Fault"), &S::faultIgnoreTempTollerance,
                       &S::setFaultIgnoreTempTollerance),
        faultIgnoreBox(tr("Ignore Sudden temperature Drop Fault"), &S::faultIgnoreTempDrop,
                       &S::setFaultIgnoreTempDrop),
        faultIgnoreBox(tr("Ignore No Current Fault"), &S::faultIgnoreNoCurrent,
                       &S::setFaultIgnoreNoCurrent),
        faultIgnoreBox(tr("Ignore TC discrepancy Fault"), &S::faultIgnoreTCDiscrepancy,
                       &S::setFaultIgnoreTCDiscrepancy),
        faultIgnoreBox(tr("Ignore Strage Power Usgae Fault"), &S::faultIgnoreStrangePowerUsage,
                       &S::setFaultIgnoreStrangePowerUsage),
    };
    for (QCheckBox *box : boxes)
        layout->addWidget(box);
    layout->addSpacing(10);
    layout->addWidget(new QLabel(tr(ImmediateNote)));
    layout->addStretch();
    return page;
}

// The PID fields and the ratio table start out empty and are filled by loadControllerValues().
// They hold free text, so a wrong entry is found when saving and reported by onSaveClicked(). The
// two test buttons act on the controller at once and do not wait for Save.
QWidget *AdvancedSettingsDialog::buildMachinePage()
{
    auto *page = new QWidget;
    m_kp = new QLineEdit;
    m_kp->setObjectName(QStringLiteral("kpEdit"));
    m_tn = new QLineEdit;
    m_tn->setObjectName(QStringLiteral("tnEdit"));
    m_tv = new QLineEdit;
    m_tv->setObjectName(QStringLiteral("tvEdit"));
    auto *pid = new QHBoxLayout;
    pid->addWidget(new QLabel(tr("P:")));
    pid->addWidget(m_kp);
    pid->addWidget(new QLabel(tr(" I:")));
    pid->addWidget(m_tn);
    pid->addWidget(new QLabel(tr(" D:")));
    pid->addWidget(m_tv);
    pid->addStretch();

    auto *outputTest = new QPushButton(tr("Run test"));
    outputTest->setObjectName(QStringLiteral("outputTestButton"));
    connect(outputTest, &QPushButton::clicked, this, [this]() { onOutputTestClicked(); });
    auto *longTest = new QPushButton(tr("Run test"));
    longTest->setObjectName(QStringLiteral("longOutputTestButton"));
    connect(longTest, &QPushButton::clicked, this, [this]() { onLongOutputTestClicked(); });

    auto *form = new QFormLayout;
    form->addRow(tr("PID parameters:"), pid);
    form->addRow(tr("Output test:"), outputTest);
    form->addRow(tr("All outputs on for 30s:"), longTest);

    m_ratioTable = makeTable({tr("Channel"), tr("Upper ratio"), tr("Lower ratio")}, Rows);
    m_ratioTable->setObjectName(QStringLiteral("ratioTable"));
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(new QLabel(tr("CT Numbers:")));
    layout->addWidget(m_ratioTable);
    return page;
}

QWidget *AdvancedSettingsDialog::buildCalibrationPage()
{
    auto *page = new QWidget;
    m_calibrationTable =
        makeTable({tr("Channel"), tr("Temperature"), tr("Calibration value")}, Rows);
    m_calibrationTable->setObjectName(QStringLiteral("calibrationTable"));
    auto *calibrate = new QPushButton(tr("Calibrate"));
    calibrate->setObjectName(QStringLiteral("calibrateButton"));
    connect(calibrate, &QPushButton::clicked, this, [this]() { onCalibrateClicked(); });
    auto *row = new QHBoxLayout;
    row->addWidget(calibrate);
    row->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(tr("Channels")));
    layout->addWidget(m_calibrationTable);
    layout->addLayout(row);
    return page;
}

QWidget *AdvancedSettingsDialog::buildDevSetupPage()
{
    // The values the model holds as loaded. The check boxes and startup fields take theirs here;
    // the two counts wait for loadControllerValues().
    const AdvancedSettingsForm loaded = m_model.loaded();
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    form->setContentsMargins(20, 20, 20, 20);
    const auto spin = [](const char *name, int minimum, int maximum, int value) {
        auto *box = new QSpinBox;
        box->setObjectName(QLatin1String(name));
        // The range has to come before the value: a new QSpinBox ends at 99, so a deviation of
        // 1500 set first would be cut to 99. A loaded value outside the range is cut too: a hold
        // time of 120 shows as 90, and 90 is what readForm() then returns.
        box->setRange(minimum, maximum);
        box->setValue(value);
        return box;
    };
    // The 1 is a placeholder until loadControllerValues() puts in the loaded count.
    m_channelCount = spin("channelCountSpin", 1, Rows, 1);
    m_channelCount->setMinimumWidth(100);
    m_tcCount = spin("tcCountSpin", 1, Rows, 1);
    m_tcCount->setMinimumWidth(100);
    m_redundant = new QCheckBox(tr("Redundant Controller"));
    m_redundant->setObjectName(QStringLiteral("redundantCheck"));
    m_redundant->setChecked(loaded.redundantController);
    m_discrepancy = spin("discrepancySpin", 0, 3000, loaded.discrepancyAllowance);
    m_startupEnable = new QCheckBox(tr("Startup Enable"));
    m_startupEnable->setObjectName(QStringLiteral("startupEnableCheck"));
    m_startupEnable->setChecked(loaded.startupEnabled);
    m_startupHold = spin("startupHoldSpin", 0, 90, loaded.startupHoldSeconds);
    m_startupChange = spin("startupChangeSpin", 0, 200, loaded.startupChangeSeconds);
    m_startupTemperature = new QDoubleSpinBox;
    m_startupTemperature->setObjectName(QStringLiteral("startupTemperatureSpin"));
    // Before setValue() for the same reason as in the spin boxes: the default maximum is 99.99, so
    // 150 would be cut down.
    m_startupTemperature->setRange(0, 200);
    m_startupTemperature->setDecimals(2);
    m_startupTemperature->setValue(loaded.startupPassTemperatureChange);

    const auto labelled = [](const QString &text, QWidget *field) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(text));
        row->addWidget(field);
        return row;
    };
    form->addRow(tr("Number of channels:"), m_channelCount);
    form->addRow(tr("Number of TCs:"), m_tcCount);
    form->addRow(m_redundant);
    form->addRow(labelled(tr("Set allowable temperature deviation in redundant TC:"),
                          m_discrepancy));
    form->addRow(tr("Startup parameters"), m_startupEnable);
    // The blank label keeps the row in the field column, lined up beneath the Startup Enable box.
    form->addRow(QStringLiteral(" "),
                 labelled(tr("Startup contactor hold time: "), m_startupHold));
    form->addRow(QStringLiteral(" "),
                 labelled(tr("Time for temperature change: "), m_startupChange));
    form->addRow(QStringLiteral(" "), labelled(tr("Temperature change for startup pass: "),
                                               m_startupTemperature));
    // The box was checked before makeConnections() connects its toggled signal, so the three
    // fields have to be brought in line with it by hand.
    onStartupEnableToggled(loaded.startupEnabled);
    return page;
}

// Lists the controller's failed variables, one per line, as they stand when the dialog is built;
// nothing refreshes the text afterwards. Without a controller it is empty.
QWidget *AdvancedSettingsDialog::buildCommunicationFaultPage()
{
    auto *page = new QWidget;
    auto *text = new QPlainTextEdit;
    text->setObjectName(QStringLiteral("failedSymbolsText"));
    QString lines;
    if (m_controller != nullptr) {
        for (const QString &symbol : m_controller->failedVariables())
            lines += QStringLiteral("-> ") + symbol + QStringLiteral("  \n");
    }
    text->setPlainText(lines);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(text);
    return page;
}

QWidget *AdvancedSettingsDialog::buildSystemSettingPage()
{
    SettingsStore &settings = SettingsStore::instance();
    auto *page = new QWidget;
    auto *reset = new QPushButton(tr("Factory Reset"));
    reset->setObjectName(QStringLiteral("factoryResetButton"));
    connect(reset, &QPushButton::clicked, this, [this]() { onFactoryResetClicked(); });

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(reset);
    layout->addStretch();
    using Model = AdvancedSettingsModel;
    const QList<std::tuple<QString, const char *, Model::StationMode, bool>> modes = {
        {tr("Set Computer to Recorder Mode only"), "recorderOnlyCheck", Model::RecorderOnly,
         settings.recorderOnly()},
        {tr("Set Computer to Connect to an Torrak only"), "torrakCheck", Model::Torrak,
         settings.torrak()},
        {tr("Set Computer to Standard Controller interface"), "standardModeCheck",
         Model::StandardMode, settings.standardMode()},
    };
    auto *modeGroup = new QButtonGroup(page);
    // Makes the check boxes behave like radio buttons: checking one unchecks the other, and
    // clicking the checked one changes nothing. None is checked if no mode is stored as on.
    modeGroup->setExclusive(true);
    for (const auto &mode : modes) {
        auto *box = new QCheckBox(std::get<0>(mode));
        box->setObjectName(QLatin1String(std::get<1>(mode)));
        box->setChecked(std::get<3>(mode));
        modeGroup->addButton(box);
        layout->addWidget(box);
        // Copied for the lambda, which outlives the list this loop runs over.
        const Model::StationMode which = std::get<2>(mode);
        // A change of mode toggles two boxes, so setStationMode() runs twice, with false for the
        // mode left and true for the one chosen.
        connect(box, &QCheckBox::toggled, this,
                [which](bool checked) { Model::setStationMode(which, checked); });
    }
    layout->addSpacing(10);
    layout->addWidget(new QLabel(tr(ImmediateNote)));
    layout->addStretch();

    const QList<std::tuple<QString, const char *, Model::ChartStyle, bool>> styles = {
        {tr("Plain Chart."), "plainChartRadio", Model::PlainChart, settings.chartTypePlain()},
        {tr("Colored Chart."), "coloredChartRadio", Model::ColoredChart,
         settings.chartTypeColored()},
        {tr("Dark Chart."), "darkChartRadio", Model::DarkChart, settings.chartTypeDark()},
    };
    auto *row = new QHBoxLayout;
    for (const auto &style : styles) {
        auto *radio = new QRadioButton(std::get<0>(style));
        radio->setObjectName(QLatin1String(std::get<1>(style)));
        radio->setChecked(std::get<3>(style));
        row->addWidget(radio);
        const Model::ChartStyle which = std::get<2>(style);
        // Choosing another style fires this for both radios. Both results are stored, but the open
        // charts are recoloured just once, by the radio that became checked. Without a host the
        // choice is stored and no chart changes now.
        connect(radio, &QRadioButton::toggled, this, [this, which](bool checked) {
            Model::setChartStyle(which, checked);
            if (!checked || m_host == nullptr)
                return;
            if (which == Model::PlainChart)
                m_host->setChartsPlain();
            else if (which == Model::ColoredChart)
                m_host->setChartsColored();
            else
                m_host->setChartsDark();
        });
    }
    // The radios get the page as their parent here. Radio buttons exclude each other among
    // siblings, so this is what turns them into one group.
    layout->addLayout(row);
    return page;
}

QWidget *AdvancedSettingsDialog::buildUsersPage()
{
    auto *page = new QWidget;
    auto *clean = new QPushButton(tr("Clean Database"));
    clean->setObjectName(QStringLiteral("cleanDatabaseButton"));
    // Push buttons in a dialog are auto-default, which lets Enter in some other field press one of
    // them; this one deletes records and must not be reached that way.
    clean->setAutoDefault(false);
    connect(clean, &QPushButton::clicked, this, [this]() { onCleanDatabaseClicked(); });
    auto *cleanRow = new QHBoxLayout;
    cleanRow->addWidget(clean);
    cleanRow->addWidget(new QLabel(tr("<-- use this to wipe out \nAll data in database!")));

    m_lockCode = new QLineEdit;
    m_lockCode->setObjectName(QStringLiteral("lockCodeEdit"));
    // Accepts up to four ASCII letters or digits; the lower-case n makes each position optional,
    // so a shorter code passes as well. Unlike the users below it, the code is stored through
    // Save.
    m_lockCode->setInputMask(QStringLiteral("nnnn"));
    m_lockCode->setText(m_model.loaded().lockCode);
    auto *lockRow = new QHBoxLayout;
    lockRow->addWidget(new QLabel(tr("HMI Lock Code: ")));
    lockRow->addWidget(m_lockCode);

    m_usersTable = makeTable({tr("User Name"), tr("Role")}, 0);
    m_usersTable->setObjectName(QStringLiteral("usersTable"));
    auto *add = new QPushButton(tr("Add User"));
    add->setObjectName(QStringLiteral("pageButton"));
    m_editUser = new QPushButton(tr("Edit User"));
    m_editUser->setObjectName(QStringLiteral("pageButton"));
    // Stays off until onUserSelectionChanged() finds a selected user that the current user may
    // edit; the delete button works alike.
    m_editUser->setEnabled(false);
    m_deleteUser = new QPushButton(tr("Delete User"));
    m_deleteUser->setObjectName(QStringLiteral("pageButton"));
    m_deleteUser->setEnabled(false);
    connect(add, &QPushButton::clicked, this, [this]() { onAddUserClicked(); });
    connect(m_editUser, &QPushButton::clicked, this, [this]() { onEditUserClicked(); });
    connect(m_deleteUser, &QPushButton::clicked, this, [this]() { onDeleteUserClicked(); });
    auto *userButtons = new QVBoxLayout;
    userButtons->addWidget(add);
    userButtons->addWidget(m_editUser);
    userButtons->addWidget(m_deleteUser);
    userButtons->addStretch();
    auto *usersRow = new QHBoxLayout;
    usersRow->addWidget(m_usersTable, 1);
    usersRow->addLayout(userButtons);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(cleanRow);
    layout->addSpacing(5);
    layout->addLayout(lockRow);
    layout->addSpacing(5);
    layout->addLayout(usersRow);
    return page;
}

// Runs after the pages are built, since it uses their widgets. Without a controller the user and
// startup connections are still made.
void AdvancedSettingsDialog::makeConnections()
{
    connect(m_startupEnable, &QCheckBox::toggled, this,
            [this](bool checked) { onStartupEnableToggled(checked); });
    connect(m_usersTable, &QTableWidget::itemSelectionChanged, this,
            [this]() { onUserSelectionChanged(); });
    if (m_controller == nullptr)
        return;
    // Queued, so the handler runs in the dialog's thread from its event loop, wherever the
    // controller emits, and after the constructor has filled the tables. A call still waiting when
    // the dialog is destroyed is dropped. The argument types must be known to Qt's meta-type
    // system.
    connect(
        m_controller, &AdsController::channelVariableChanged, this,
        [this](int channel, AdsController::Variable var, const QVariant &value) {
            onChannelVariableChanged(channel, var, value);
        },
        Qt::QueuedConnection);
    connect(
        m_controller, &AdsController::readCalibrationOffsetsFinished, this,
        [this](const QList<double> &offsets) { onCalibrationOffsetsRead(offsets); },
        Qt::QueuedConnection);
}

// Fills the fields that mirror the controller and creates every cell of the two channel tables.
// readForm() and the two signal handlers use those cells without a null check, so this must have
// run before any of them.
void AdvancedSettingsDialog::loadControllerValues()
{
    const AdvancedSettingsForm loaded = m_model.loaded();
    m_channelCount->setValue(loaded.channelCount);
    m_tcCount->setValue(loaded.tcCount);
    m_kp->setText(loaded.kp);
    m_tn->setText(loaded.tn);
    m_tv->setText(loaded.tv);
    // Ratio cells of existing channels can be typed into; calibration cells can be selected but
    // change through the Calibrate button alone.
    const Qt::ItemFlags editable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    const Qt::ItemFlags shown = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    for (int row = 0; row < Rows; ++row) {
        const QString channel = QString::number(row + 1);
        // A channel the controller does not have takes no ratio.
        const Qt::ItemFlags ratio =
            m_model.isRatioRowWritable(row) ? editable : Qt::ItemFlags(Qt::NoItemFlags);
        m_ratioTable->setItem(row, 0, fixedItem(channel, Qt::NoItemFlags));
        m_ratioTable->setItem(row, RatioUpperColumn,
                              fixedItem(loaded.upperRatios.at(row), ratio));
        m_ratioTable->setItem(row, RatioLowerColumn,
                              fixedItem(loaded.lowerRatios.at(row), ratio));
        // A starting value; onChannelVariableChanged() keeps it current from here on.
        const double temperature =
            m_controller != nullptr ? m_controller->actualTemperature(row) : 0.0;
        m_calibrationTable->setItem(row, 0, fixedItem(channel, shown));
        m_calibrationTable->setItem(row, TemperatureColumn,
                                    fixedItem(formatNumber(temperature, 2), shown));
        // Empty until the offsets arrive, but it has to exist by then, because
        // onCalibrationOffsetsRead() sets the text of this item.
        m_calibrationTable->setItem(row, OffsetColumn, fixedItem(QString(), shown));
    }
    // Only asks for the offsets; the answer comes later as a signal.
    if (m_controller != nullptr)
        m_controller->readCalibrationOffsets();
}

// Collects the fields of all pages, shown or not. Text is passed on as typed, without any check.
// What is not on a shown page, or sits in a locked ratio row, comes back as it was displayed when
// loaded.
AdvancedSettingsForm AdvancedSettingsDialog::readForm() const
{
    AdvancedSettingsForm form;
    form.kp = m_kp->text();
    form.tn = m_tn->text();
    form.tv = m_tv->text();
    for (int row = 0; row < Rows; ++row) {
        form.upperRatios[row] = m_ratioTable->item(row, RatioUpperColumn)->text();
        form.lowerRatios[row] = m_ratioTable->item(row, RatioLowerColumn)->text();
    }
    form.channelCount = m_channelCount->value();
    form.tcCount = m_tcCount->value();
    form.redundantController = m_redundant->isChecked();
    form.discrepancyAllowance = m_discrepancy->value();
    form.startupEnabled = m_startupEnable->isChecked();
    form.startupHoldSeconds = m_startupHold->value();
    form.startupChangeSeconds = m_startupChange->value();
    form.startupPassTemperatureChange = m_startupTemperature->value();
    form.lockCode = m_lockCode->text();
    return form;
}

void AdvancedSettingsDialog::onChannelVariableChanged(int channel, AdsController::Variable var,
                                                      const QVariant &value)
{
    // The signal carries other variables as well, and a channel outside the table has no cell to
    // write to.
    if (var != AdsController::Actual_Temperature || channel < 0 || channel >= Rows)
        return;
    m_calibrationTable->item(channel, TemperatureColumn)
        ->setText(formatNumber(value.toDouble(), 2));
}

void AdvancedSettingsDialog::onCalibrationOffsetsRead(const QList<double> &offsets)
{
    // Stops at the shorter of the table and the list: rows without an offset keep their text, and
    // surplus offsets are ignored.
    for (int row = 0; row < Rows && row < offsets.size(); ++row)
        m_calibrationTable->item(row, OffsetColumn)->setText(formatNumber(offsets.at(row), 2));
}

void AdvancedSettingsDialog::onCalibrateClicked()
{
    // The button exists even when its page is hidden, so the handler asks the model again instead
    // of relying on the button being out of reach. The other controller actions below do the same.
    if (!m_model.isShown(AdvancedSettingsModel::Calibration))
        return;
    {
        // The inner block destroys the calibration dialog before the offsets are read again, so
        // the table shows the values as they are after it has closed.
        CalibrationDialog dialog(m_controller, this);
        dialog.exec();
    }
    if (m_controller != nullptr)
        m_controller->readCalibrationOffsets();
}

// True for an explicit Yes. No is the default button, so pressing Enter without reading does not
// start anything.
bool AdvancedSettingsDialog::confirm(const QString &title, const QString &text)
{
    return askQuestion(this, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

// Passes the button press to the model and warns when the model reports that it could not be
// carried out. Callers ask for confirmation first where one is needed.
void AdvancedSettingsDialog::pushButton(AdsController::Variable var, const QString &title)
{
    if (!m_model.pushButton(var))
        showWarning(this, title, tr(NotConnected));
}

void AdvancedSettingsDialog::onOutputTestClicked()
{
    if (m_model.isShown(AdvancedSettingsModel::Machine))
        pushButton(AdsController::b_Test_Outputs, tr("Output test"));
}

void AdvancedSettingsDialog::onLongOutputTestClicked()
{
    if (!m_model.isShown(AdvancedSettingsModel::Machine))
        return;
    const QString title = tr("All outputs on for 30s");
    // Every output of the controller switches on, on channels that may be heating parts.
    if (confirm(title, tr("Switch every output of the controller on for 30 seconds?")))
        pushButton(AdsController::b_long_test_Outputs, title);
}

void AdvancedSettingsDialog::onFactoryResetClicked()
{
    if (!m_model.isShown(AdvancedSettingsModel::SystemSetting))
        return;
    const QString title = tr("Factory Reset");
    if (confirm(title, tr("Reset the controller to its factory settings?\n"
                          "Channels that are heating parts are affected.")))
        pushButton(AdsController::b_Factory_reset, title);
}

void AdvancedSettingsDialog::onStartupEnableToggled(bool checked)
{
    m_startupHold->setEnabled(checked);
    m_startupChange->setEnabled(checked);
    m_startupTemperature->setEnabled(checked);
}

void AdvancedSettingsDialog::onCleanDatabaseClicked()
{
    MessageBoxSpec spec;
    spec.icon = QMessageBox::Question;
    spec.title = tr("Clean Database");
    spec.text = tr("Are you sure you want to delete old records from database?\n"
                   "All records prior to current active heat cycle will be deleted.");
    spec.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    spec.defaultButton = QMessageBox::Cancel;
    // Changes just the caption: the button reads "Delete" but still returns Ok, which is what the
    // test below compares with.
    spec.buttonTexts = {{QMessageBox::Ok, tr("Delete")}};
    if (showMessageBox(this, spec) == QMessageBox::Ok && m_database != nullptr)
        m_database->cleanDatabase();
}

// Rebuilds the table from m_users, with the users the current one is permitted to see. A row is
// therefore not an index into m_users: if indexes 0 and 2 are listed, user 2 stands in row 1.
// selectedUserIndex() does the conversion back.
void AdvancedSettingsDialog::fillUsersTable()
{
    const UserPermissions permissions(m_model.user());
    m_usersTable->clearContents();
    m_usersTable->setRowCount(0);
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    for (int index : permissions.listedIndexes(m_users)) {
        const User &user = m_users.at(index);
        const int row = m_usersTable->rowCount();
        m_usersTable->insertRow(row);
        m_usersTable->setItem(row, 0, fixedItem(user.name, flags));
        m_usersTable->setItem(
            row, 1, fixedItem(user.is_service_ ? tr("Service") : tr("Supervisor"), flags));
    }
    // The old selection went with the rows, so the edit and delete buttons are set again here
    // without waiting for a selection signal.
    onUserSelectionChanged();
}

// The index into m_users of the selected user, or -1 without a selection. Selecting a row selects
// both of its cells, and either gives the same row; the name is then taken from column 0.
int AdvancedSettingsDialog::selectedUserIndex() const
{
    const QList<QTableWidgetItem *> selected = m_usersTable->selectedItems();
    if (selected.isEmpty())
        return -1;
    const int row = selected.first()->row();
    const QTableWidgetItem *name = m_usersTable->item(row, 0);
    return UserPermissions::indexOfRow(m_users, row, name != nullptr ? name->text() : QString());
}

// The index is tested first, so m_users.at() is not called with -1; with no selection both buttons
// go off.
void AdvancedSettingsDialog::onUserSelectionChanged()
{
    const int index = selectedUserIndex();
    const UserPermissions permissions(m_model.user());
    m_editUser->setEnabled(index >= 0 && permissions.mayEdit(m_users.at(index)));
    m_deleteUser->setEnabled(index >= 0 && permissions.mayDelete(m_users.at(index)));
}

// Writes the complete list, including users the table does not show, so m_users must not be
// narrowed down to the visible ones.
void AdvancedSettingsDialog::storeUsers()
{
    SettingsStore::instance().setUsers(m_users);
}

void AdvancedSettingsDialog::onAddUserClicked()
{
    QStringList names;
    for (const User &user : qAsConst(m_users))
        names.append(user.name);
    User user;
    // The dialog fills in the new user's fields and gets the existing names. Cancelling leaves
    // m_users untouched.
    if (!UserEditDialog::addUser(this, user.name, user.password, user.is_service_, names,
                                 m_model.user().is_service_))
        return;
    // Only a service user may create another one.
    if (!m_model.user().is_service_)
        user.is_service_ = false;
    m_users.append(user);
    storeUsers();
    // Goes on with the list as the store returns it, and the table is then built from that list,
    // so rows and indexes match.
    m_users = SettingsStore::instance().users();
    fillUsersTable();
}

void AdvancedSettingsDialog::onEditUserClicked()
{
    const int index = selectedUserIndex();
    // Checks the permission again at the time of the click, independently of whether the button
    // was enabled.
    if (index < 0 || !UserPermissions(m_model.user()).mayEdit(m_users.at(index)))
        return;
    // A reference, so the dialog's changes land in m_users itself. Nothing may add to or remove
    // from the list while it is held.
    User &user = m_users[index];
    if (!UserEditDialog::editUser(this, user.name, user.password, user.is_service_))
        return;
    fillUsersTable();
    storeUsers();
}

void AdvancedSettingsDialog::onDeleteUserClicked()
{
    const int index = selectedUserIndex();
    if (index < 0 || !UserPermissions(m_model.user()).mayDelete(m_users.at(index)))
        return;
    // A copy for the question; the entry itself is removed further down, after a Yes.
    const QString name = m_users.at(index).name;
    if (askQuestion(this, tr("Delete user"),
                    tr("Are you sure you want to delete user \"%1\"?").arg(name))
        != QMessageBox::Yes)
        return;
    m_users.removeAt(index);
    fillUsersTable();
    storeUsers();
}

// The model checks and writes the form; this method turns its outcome into a message. A successful
// save is silent.
void AdvancedSettingsDialog::onSaveClicked()
{
    const AdvancedSettingsModel::SaveResult result = m_model.save(readForm());
    const QString title = tr("Save settings");
    switch (result.outcome) {
    case AdvancedSettingsModel::SaveResult::Saved:
        break;
    case AdvancedSettingsModel::SaveResult::IncorrectPid:
        showWarning(this, title, tr("Incorrect PID parameters"));
        break;
    case AdvancedSettingsModel::SaveResult::IncorrectRatios:
        // One warning per faulty row, shown one after the other. Rows count from 0, so row 2 is
        // reported as channel 3.
        for (int row : result.badRatioRows)
            showWarning(this, title, tr("Incorrect CT numbers for channel %1").arg(row + 1));
        break;
    case AdvancedSettingsModel::SaveResult::NotConnected:
        showWarning(this, title, tr(NotConnected));
        break;
    // Differs from NotConnected in that reconnecting is not enough: the fields do not hold the
    // controller's settings, and reading them takes a newly opened window.
    case AdvancedSettingsModel::SaveResult::NotRead:
        showWarning(this, title,
                    tr("The controller was not connected when this window opened, so its "
                       "settings were not read. Nothing was written: close the window and "
                       "open it again."));
        break;
    }
}
