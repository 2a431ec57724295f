/*
 * Builds the general settings window and opens the login, thermocouple and advanced settings
 * dialogs from it. The widgets are created once in the constructor; refreshLogin then shows or
 * hides those that need a login, following the user held by m_host. That user is asked for again
 * at each step, so a login or logout takes effect at once. OK copies the fields into a form and
 * lets AppSettingsModel judge it, and the window closes only if the model accepts. Shunt trips
 * skip the form and go to the model on the click.
 */
#include "config/appsettingsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/helpers/messagebox.h"
#include "app/helpers/settingshost.h"
#include "config/advancedsettingsdialog.h"
#include "config/logindialog.h"
#include "config/thermocouple_allocation.h"
#include "storage/user.h"

namespace {

constexpr int MaxCoolSpread = 200;

} // namespace

// The thermocouple assignments are copied, so changes to them stay in this dialog, while the
// pointers are handed on to the advanced settings and have to stay valid while this dialog is in
// use.
AppSettingsDialog::AppSettingsDialog(HistoryDatabase *database, AdsController *controller,
                                     bool *safeSystem, double discrepancyAllowance,
                                     StartupTestParameters *startup, int outputChannels,
                                     const QVector<int> &tcAssignments, QString *lockCode,
                                     SettingsHost *host, QWidget *parent)
    : QDialog(parent),
      m_database(database),
      m_controller(controller),
      m_safeSystem(safeSystem),
      m_discrepancyAllowance(discrepancyAllowance),
      m_startup(startup),
      m_tcAssignments(tcAssignments),
      m_lockCode(lockCode),
      m_host(host),
      m_model(controller, outputChannels)
{
    // Adds to the present flags so that the window stays a dialog. setWindowFlags hides a visible
    // widget, so this belongs before the first show.
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setMinimumSize(500, 300);
    const AppSettingsModel::Form loaded = m_model.loaded();

    m_interval = new QComboBox(this);
    m_interval->setObjectName(QStringLiteral("intervalCombo"));
    // The labels pair with sampleIntervals() by position, so a new interval needs its label at the
    // same place; names.at(i) has no fallback for a missing one. The interval itself travels as
    // item data, which leaves the labels free to be translated.
    const QStringList names = {tr("10 seconds"), tr("30 seconds"), tr("1 minute"),
                               tr("2 minutes"), tr("5 minutes")};
    const QList<int> &intervals = AppSettingsModel::sampleIntervals();
    for (int i = 0; i < intervals.size(); ++i)
        m_interval->addItem(names.at(i), intervals.at(i));
    m_interval->setCurrentIndex(AppSettingsModel::intervalIndex(loaded.sampleInterval));

    auto *form = new QFormLayout;
    form->addRow(tr("Chart sample interval"), m_interval);
    form->addRow(buildLoggedInPanel());
    form->addRow(buildShuntTrips());
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    form->addRow(line);
    // Without this mode the two over temperature fields are not created, and onOkClicked tests
    // m_maxTemperature before reading them.
    if (m_model.torrak())
        buildOverTemperature(form);

    m_login = new QPushButton(this);
    m_login->setObjectName(QStringLiteral("loginButton"));
    m_advanced = new QPushButton(tr("Adv. Settings"), this);
    m_advanced->setObjectName(QStringLiteral("advancedButton"));
    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_login, &QPushButton::clicked, this, &AppSettingsDialog::onLoginClicked);
    connect(m_advanced, &QPushButton::clicked, this,
            &AppSettingsDialog::onAdvancedSettingsClicked);
    connect(ok, &QPushButton::clicked, this, &AppSettingsDialog::onOkClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_login);
    buttons->addWidget(m_advanced);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    // Comes last because it uses the login button, the panel and the advanced button, and it gives
    // the login button its text.
    refreshLogin();
}

// The panel is a widget of its own so that one setVisible call covers its whole content. It is
// built for a logged-out user as well, because onOkClicked reads its fields in either case.
QWidget *AppSettingsDialog::buildLoggedInPanel()
{
    const AppSettingsModel::Form loaded = m_model.loaded();
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("loggedInPanel"));
    auto *tcSetup = new QPushButton(tr("TC Setup"), m_panel);
    tcSetup->setObjectName(QStringLiteral("tcSetupButton"));
    connect(tcSetup, &QPushButton::clicked, this, &AppSettingsDialog::onTcSetupClicked);
    m_rampControl = new QCheckBox(tr("Enable Ramp Control"), m_panel);
    m_rampControl->setObjectName(QStringLiteral("rampControlCheck"));
    m_rampControl->setChecked(loaded.rampControl);
    m_coolSpread = new QSpinBox(m_panel);
    m_coolSpread->setObjectName(QStringLiteral("coolSpreadSpin"));
    // The range has to be set before the value: a spin box starts with a maximum of 99 and would
    // cut a loaded 150 down to that.
    m_coolSpread->setRange(0, MaxCoolSpread);
    m_coolSpread->setValue(loaded.coolSpread);

    auto *form = new QFormLayout(m_panel);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(tr("Setup Thermocouple allocations: "), tcSetup);
    form->addRow(m_rampControl);
    form->addRow(tr("Cool Control Spread Max"), m_coolSpread);
    return m_panel;
}

QLayout *AppSettingsDialog::buildShuntTrips()
{
    auto *column = new QVBoxLayout;
    auto *note = new QLabel(tr("Click button below to trip specific shunt breaker"), this);
    note->setObjectName(QStringLiteral("shuntNote"));
    note->setVisible(!m_model.recorderOnly());
    column->addWidget(note);
    auto *row = new QHBoxLayout;
    for (int i = 0; i < AppSettingsModel::ShuntTrips; ++i) {
        auto *button = new QPushButton(tr("Shunt Trip %1").arg(i + 1), this);
        button->setObjectName(QStringLiteral("shuntTrip%1").arg(i + 1));
        // Buttons in a dialog are auto-default unless told otherwise, and Enter would then press
        // the focused one. Switched off, so that Enter does not trip a breaker.
        button->setAutoDefault(false);
        // All the buttons exist, but only the first ones show: with shuntTripsShown() at 2, trips
        // 1 and 2 are visible. Captions count from 1, the index given to the model from 0.
        button->setVisible(i < m_model.shuntTripsShown());
        connect(button, &QPushButton::clicked, this, [this, i]() { onShuntTripClicked(i); });
        row->addWidget(button);
    }
    column->addLayout(row);
    return column;
}

void AppSettingsDialog::buildOverTemperature(QFormLayout *form)
{
    const AppSettingsModel::Form loaded = m_model.loaded();
    m_maxTemperature = new QLineEdit(loaded.maxTemperature, this);
    m_maxTemperature->setObjectName(QStringLiteral("maxTemperatureEdit"));
    m_maxDuration = new QLineEdit(loaded.maxDuration, this);
    m_maxDuration->setObjectName(QStringLiteral("maxDurationEdit"));
    if (!m_model.overTemperatureRead()) {
        // Nothing known to edit: what the fields would hold is not the controller's.
        for (QLineEdit *edit : {m_maxTemperature, m_maxDuration}) {
            edit->setEnabled(false);
            // A placeholder appears only while the field's text is empty.
            edit->setPlaceholderText(tr("not read"));
        }
    }
    form->addRow(tr("Max furnace temperature: "), m_maxTemperature);
    form->addRow(tr("Time (s) before over temperature fault: "), m_maxDuration);
}

// An empty user name means logged out, as does a missing host. Logging out by setting a default
// User relies on this.
bool AppSettingsDialog::loggedIn() const
{
    return m_host != nullptr && !m_host->currentUser().name.isEmpty();
}

void AppSettingsDialog::refreshLogin()
{
    const bool in = loggedIn();
    m_login->setText(in ? tr("Log out") : tr("Log in"));
    m_panel->setVisible(in);
    m_advanced->setVisible(in);
    QString title = tr("Application Settings");
    if (in)
        title += QStringLiteral(" - ") + m_host->currentUser().name;
    setWindowTitle(title);
}

// Passes the allocation dialog's signal on, so listeners need to know only this window.
void AppSettingsDialog::onTCcountchanged()
{
    emit event_tc_alloc_changed();
}

void AppSettingsDialog::onTcSetupClicked()
{
    if (!loggedIn())
        return;
    QVector<int> thermocouples;
    // Numbers the thermocouples from 0 in step with the assignments: three assignments give 0, 1,
    // 2.
    for (int i = 0; i < m_tcAssignments.size(); ++i)
        thermocouples.append(i);
    Thermocouple_Allocation dialog(thermocouples, m_tcAssignments, m_controller, this);
    connect(&dialog, &Thermocouple_Allocation::event_tc_alloc_changed, this,
            &AppSettingsDialog::onTCcountchanged);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A second opening starts from what this one assigned.
    const QList<QSpinBox *> &boxes = dialog.channelBoxes();
    // The boxes count from 1 and the stored assignments from 0, so a box showing 5 is kept as 4. A
    // cancelled dialog has already returned and changes nothing.
    for (int i = 0; i < boxes.size() && i < m_tcAssignments.size(); ++i)
        m_tcAssignments[i] = boxes.at(i)->value() - 1;
}

// There is no login test here, and the buttons sit outside the logged-in panel, so a trip works
// for a logged-out user too.
void AppSettingsDialog::onShuntTripClicked(int index)
{
    // The emergency action: one click, no question.
    if (!m_model.tripShunt(index)) {
        showWarning(this, tr("Shunt Trip %1").arg(index + 1),
                    tr("The controller is not connected. Nothing was written."));
    }
}

void AppSettingsDialog::onAdvancedSettingsClicked()
{
    if (!loggedIn())
        return;
    // Created anew for each opening, so its model loads the controller's values afresh every time.
    AdvancedSettingsDialog dialog(m_host, m_controller, m_safeSystem, m_discrepancyAllowance,
                                  m_startup, m_database, m_lockCode, this);
    dialog.exec();
}

void AppSettingsDialog::onLoginClicked()
{
    if (m_host == nullptr)
        return;
    if (loggedIn()) {
        m_host->setUser(User());
        refreshLogin();
        return;
    }
    LoginDialog login(this);
    if (login.exec() != QDialog::Accepted)
        return;
    // The user has to be set first: refreshLogin and onAdvancedSettingsClicked both ask the host
    // who is logged in, and the latter would return at once without a name.
    m_host->setUser(login.user());
    refreshLogin();
    onAdvancedSettingsClicked();
}

void AppSettingsDialog::onOkClicked()
{
    AppSettingsModel::Form now;
    now.sampleInterval = m_interval->currentData().toInt();
    if (m_maxTemperature != nullptr) {
        now.maxTemperature = m_maxTemperature->text();
        now.maxDuration = m_maxDuration->text();
    }
    now.rampControl = m_rampControl->isChecked();
    now.coolSpread = m_coolSpread->value();
    // Tells the model whether the panel's fields came from a logged-in user, since they are filled
    // in above either way.
    now.loggedIn = loggedIn();
    // The model's accept() judges the form; the plain accept() below is QDialog's and closes the
    // window. On the other two results the window stays open with the entries as typed.
    switch (m_model.accept(now)) {
    case AppSettingsModel::Accepted:
        accept();
        break;
    case AppSettingsModel::IncorrectOverTemperature:
        showWarning(this, tr("Settings"), tr("Incorrect over temperature parameters"));
        break;
    case AppSettingsModel::NotConnected:
        showWarning(this, tr("Settings"),
                    tr("The controller is not connected. Nothing was written."));
        break;
    }
}
