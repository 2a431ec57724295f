/*
 * Builds the two-page calibration window and ties its widgets to a CalibrationSession, which holds
 * the records and offsets. Checking a record button starts a record and the sampling timer; when
 * the session has enough samples, the button is unchecked in code and so takes the same stop path
 * as a click. A second timer asks the controller for its offsets, and the session's signals bring
 * the view up to date. Writes to the controller first pass a readiness check and a question to the
 * operator. Code that changes what the buttons depend on has to call updateEnabling afterwards.
 */
#include "reports/calibrationdialog.h"

#include <QCloseEvent>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/helpers/helpers.h"
#include "app/helpers/messagebox.h"
#include "reports/calibrationreportdialog.h"

namespace {

constexpr int OffsetPollMs = 3000;
constexpr int SampleMs = 500;
constexpr int DoneMarkSize = 12;
// A lower bound: showRecordNames makes a button wider when its text needs more.
constexpr int MinimumRecordWidth = 100;

QLabel *centredLabel(int pointSize, bool bold)
{
    auto *label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

// Both pages have to be built before anything is shown, because the show functions and
// updateEnabling use the labels and buttons of both without a null check. The sampling timer gets
// its interval here but is started by toggleRecording.
CalibrationDialog::CalibrationDialog(AdsController *controller, QWidget *parent)
    : QDialog(parent), m_controller(controller),
      m_session(new CalibrationSession(controller, this)),
      m_offsetTimer(new QTimer(this)), m_samplingTimer(new QTimer(this))
{
    setWindowTitle(tr("Channel Calibration"));
    m_channelList = new QListWidget;
    m_channelList->setMaximumWidth(60);
    // The row number is the zero-based channel index used throughout; only the text counts from
    // one, so row 0 reads "1".
    for (int c = 0; c < CalibrationSession::ChannelCount; ++c)
        m_channelList->addItem(QString::number(c + 1));
    m_tabs = new QTabWidget;
    m_tabs->addTab(buildPage(CalibrationSession::Manual), tr("Beckhoff Calibration"));
    m_tabs->addTab(buildPage(CalibrationSession::Controller), tr("NV Calibration"));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_channelList);
    layout->addWidget(m_tabs, 1);

    // The list is not connected yet, so selecting the row calls nothing and showChannel(0) has to
    // be called by hand.
    m_channelList->setCurrentRow(0);
    showChannel(0);
    showRecordNames();
    connectController();
    updateEnabling();

    m_samplingTimer->setObjectName(QStringLiteral("samplingTimer"));
    m_samplingTimer->setInterval(SampleMs);
    // Asked once right away, since the timer's first request comes only after 3000 ms.
    m_controller->readCalibrationOffsets();
    m_offsetTimer->start(OffsetPollMs);
}

CalibrationDialog::~CalibrationDialog() = default;

// ---- building ----

QWidget *CalibrationDialog::buildPage(Page page)
{
    // The page enumerator is the index into the fixed array of two, so its values must stay 0 and
    // 1. The reference stays good while buildRecordColumn appends to the same entry, as the array
    // itself does not move.
    PageView &view = m_pages[page];
    auto *widget = new QWidget;
    auto *column = new QVBoxLayout(widget);
    view.title = centredLabel(18, true);
    view.subtitle = centredLabel(14, false);
    column->addWidget(view.title);
    column->addWidget(view.subtitle);
    column->addSpacing(20);
    auto *records = new QHBoxLayout;
    for (int i = 0; i < CalibrationSession::recordCount(page); ++i)
        records->addLayout(buildRecordColumn(page, i));
    column->addLayout(records);
    column->addSpacing(20);
    // The offset widgets exist once, on the manual page, and the calibrate and clear buttons once,
    // on the other.
    if (page == CalibrationSession::Manual)
        column->addLayout(buildOffsetGrid());
    else
        column->addLayout(buildControllerButtons());
    column->addStretch();
    column->addLayout(buildBottomRow(page));
    return widget;
}

// Appends the new column to the page's list, so it must be called with index 0, 1, 2 and so on:
// showRecord and toggleRecording later find the column by that position. The button has no text
// yet; showRecordNames sets it, as the text depends on the temperature unit.
QLayout *CalibrationDialog::buildRecordColumn(Page page, int index)
{
    RecordColumn record;
    record.button = new QPushButton;
    record.button->setCheckable(true);
    record.value = new QLabel;
    record.value->setObjectName(QStringLiteral("recordValue"));
    record.deviation = new QLabel;
    record.deviation->setObjectName(QStringLiteral("recordDeviation"));
    record.done = new QLabel;
    record.done->setObjectName(QStringLiteral("recordDone"));
    // Uses toggled and not clicked, because onSampleTimer ends a record by unchecking the button
    // in code, which emits no click.
    connect(record.button, &QPushButton::toggled, this,
            [this, index, page](bool checked) { toggleRecording(index, checked, page); });
    auto *form = new QFormLayout;
    form->addRow(tr("Value:"), record.value);
    form->addRow(tr("Deviation:"), record.deviation);
    form->addRow(tr("Done:"), record.done);
    auto *column = new QVBoxLayout;
    column->addWidget(record.button);
    column->addLayout(form);
    m_pages[page].records.append(record);
    return column;
}

QGridLayout *CalibrationDialog::buildOffsetGrid()
{
    m_averageLabel = new QLabel;
    m_averageLabel->setObjectName(QStringLiteral("averageDeviation"));
    m_averageLabel->setMinimumWidth(50);
    m_subtractButton = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown),
                                       tr("Subtract from offset"));
    m_currentOffsetLabel = new QLabel;
    m_currentOffsetLabel->setObjectName(QStringLiteral("currentOffset"));
    m_offsetEdit = new QLineEdit;
    m_offsetEdit->setObjectName(QStringLiteral("offsetField"));
    // The field and the button share grid column 2, so the button's width is the limit for the
    // field.
    m_offsetEdit->setMaximumWidth(m_subtractButton->sizeHint().width());
    m_writeButton = new QPushButton(tr("Write to PLC"));
    connect(m_subtractButton, &QPushButton::clicked, this,
            [this]() { onSubtractFromOffsetClicked(); });
    connect(m_writeButton, &QPushButton::clicked, this, [this]() { onWriteToPlcClicked(); });
    // textEdited reports the operator's typing but not setText, so filling the field from the
    // controller does not end the following.
    connect(m_offsetEdit, &QLineEdit::textEdited, this,
            [this]() { m_fieldFollowsController = false; });
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Average Deviation:")), 0, 0);
    grid->addWidget(m_averageLabel, 0, 1);
    grid->addWidget(m_subtractButton, 0, 2);
    grid->addWidget(new QLabel(tr("Calibration offset:")), 1, 0);
    grid->addWidget(m_currentOffsetLabel, 1, 1);
    grid->addWidget(m_offsetEdit, 1, 2);
    grid->addWidget(m_writeButton, 1, 3);
    return grid;
}

QLayout *CalibrationDialog::buildControllerButtons()
{
    m_clearButton = new QPushButton(tr("Clear Channel Calibration"));
    m_calibrateButton = new QPushButton(tr("Calibrate Channel"));
    connect(m_clearButton, &QPushButton::clicked, this,
            [this]() { onClearCalibrationClicked(); });
    connect(m_calibrateButton, &QPushButton::clicked, this,
            [this]() { onCalibrateChannelClicked(); });
    auto *row = new QHBoxLayout;
    row->addWidget(m_clearButton);
    row->addStretch();
    row->addWidget(m_calibrateButton);
    return row;
}

QLayout *CalibrationDialog::buildBottomRow(Page page)
{
    auto *print = new QPushButton(tr("Print Report"));
    auto *cancel = new QPushButton(tr("Cancel"));
    connect(print, &QPushButton::clicked, this, [this, page]() { onPrintReportClicked(page); });
    connect(cancel, &QPushButton::clicked, this, [this]() { reject(); });
    m_pages[page].print = print;
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(print);
    row->addWidget(cancel);
    return row;
}

void CalibrationDialog::connectController()
{
    // Row -1 means that no row is current. Skipping it keeps m_channel a usable index.
    connect(m_channelList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            showChannel(row);
    });
    connect(m_samplingTimer, &QTimer::timeout, this, [this]() { onSampleTimer(); });
    connect(m_offsetTimer, &QTimer::timeout, this,
            [this]() { m_controller->readCalibrationOffsets(); });
    // The controller lives in its own thread.
    connect(m_controller, &AdsController::channelVariableChanged, this,
            [this](int channel, AdsController::Variable var, const QVariant &value) {
                onChannelVariableChanged(channel, var, value);
            },
            Qt::QueuedConnection);
    connect(m_session, &CalibrationSession::offsetsRead, this,
            [this]() { onCalibrationOffsetsRead(); });
    connect(m_session, &CalibrationSession::unitKnown, this, [this]() { onUnitKnown(); });
}

// ---- showing ----

void CalibrationDialog::showChannel(int channel)
{
    // Set first, since the calls below read m_channel to choose what they show.
    m_channel = channel;
    for (const PageView &view : m_pages)
        view.title->setText(tr("Channel %1").arg(channel + 1));
    showTemperature();
    // A value typed for the previous channel is dropped here, before showCurrentOffset fills the
    // field, so it cannot be taken for the new channel's offset.
    m_fieldFollowsController = true;
    showCurrentOffset();
    showRecords();
}

// Fills the subtitle of both pages, so the hidden tab is up to date when it is opened. The suffix
// depends on the session's unit, which is why onUnitKnown calls this again.
void CalibrationDialog::showTemperature()
{
    const QString text = formatNumber(m_controller->actualTemperature(m_channel), 2)
                         + QLatin1Char(' ') + temperatureUnitSuffix(m_session->isFahrenheit());
    for (const PageView &view : m_pages)
        view.subtitle->setText(text);
}

void CalibrationDialog::showCurrentOffset()
{
    // Before the first read the controller's offset is unknown, and nothing is shown rather
    // than a zero that a write would send back.
    m_currentOffsetLabel->setText(
        m_session->hasOffsets() ? formatNumber(m_session->offset(m_channel), 2) : QString());
    // Runs after each offset read too. Without the flag, the regular polling would overwrite what
    // the operator is typing.
    if (m_fieldFollowsController)
        m_offsetEdit->setText(m_currentOffsetLabel->text());
}

void CalibrationDialog::showRecords()
{
    for (Page page : {CalibrationSession::Controller, CalibrationSession::Manual}) {
        for (int i = 0; i < CalibrationSession::recordCount(page); ++i)
            showRecord(page, i);
    }
    m_averageLabel->setText(formatNumber(m_session->averageDeviation(m_channel), 2));
}

// Shows the record of the selected channel. During a recording this is also the channel being
// recorded, because updateEnabling locks the channel list until the record ends.
void CalibrationDialog::showRecord(Page page, int index)
{
    const CalibrationSession::Record &record = m_session->record(page, m_channel, index);
    const RecordColumn &column = m_pages[page].records.at(index);
    column.value->setText(formatNumber(record.value, 2));
    column.deviation->setText(formatNumber(record.deviation, 2));
    if (record.done) {
        column.done->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton)
                                   .pixmap(DoneMarkSize, DoneMarkSize));
    } else {
        // The same label serves every channel, so a mark left by the channel shown before has to
        // be removed.
        column.done->clear();
    }
}

// Also names the missing records in onCalibrateChannelClicked, so the warning and the buttons use
// the same words.
QString CalibrationDialog::recordName(Page page, int index) const
{
    const double nominal =
        CalibrationSession::nominalTemperature(page, index, m_session->isFahrenheit());
    return tr("Record %1 %2")
        .arg(formatNumber(nominal, 1), temperatureUnitSuffix(m_session->isFahrenheit()));
}

// Runs at construction and again from onUnitKnown, as the nominal temperatures in the texts depend
// on the unit.
void CalibrationDialog::showRecordNames()
{
    for (Page page : {CalibrationSession::Manual, CalibrationSession::Controller}) {
        for (int i = 0; i < m_pages[page].records.size(); ++i) {
            QPushButton *button = m_pages[page].records.at(i).button;
            button->setText(recordName(page, i));
            // Twelve columns squeezed to the least room would cut the temperatures off.
            button->setMinimumWidth(qMax(MinimumRecordWidth, button->sizeHint().width()));
        }
    }
}

// ---- recording ----

void CalibrationDialog::toggleRecording(int index, bool checked, Page page)
{
    // Reached both by a click and by the unchecking in onSampleTimer. The button's state is
    // already changed at this point, so a refused start has to be undone on the button.
    if (checked) {
        if (!m_session->startRecord(page, m_channel, index)) {
            // Keeps the unchecking below from emitting toggled, which would enter this method
            // again for a record that did not start.
            QSignalBlocker blocker(m_pages[page].records.at(index).button);
            m_pages[page].records.at(index).button->setChecked(false);
            // Leaves before m_recordToggled is set, so a refused start does not count as the first
            // record.
            return;
        }
        m_samplingTimer->start();
        showRecord(page, index);
    } else {
        // Unchecking a button whose record is not the running one must not stop the timer or the
        // session's record.
        if (!m_session->isRunning(page, index))
            return;
        m_samplingTimer->stop();
        m_session->stopRecord();
        // Refreshes the average deviation as well as the records, which showRecord alone would not
        // do.
        showRecords();
    }
    // Has to be set before updateEnabling reads it. It is not reset afterwards and does not depend
    // on the page, so a record on the manual page also counts. As the buttons stay disabled during
    // a recording, they become usable when the first record stops.
    m_recordToggled = true;
    updateEnabling();
}

void CalibrationDialog::onSampleTimer()
{
    if (!m_session->isRecording())
        return;
    // Page and index are taken before sample() runs, so the refresh below reaches the right column
    // even if sampling changes the running record.
    const Page page = m_session->runningPage();
    const int index = m_session->runningIndex();
    const bool enough = m_session->sample();
    showRecord(page, index);
    // Emits toggled, and toggleRecording then stops the timer and the record, refreshes the view
    // and enables the buttons again.
    if (enough)
        m_pages[page].records.at(index).button->setChecked(false);
}

// The value passed along is not used: showTemperature asks the controller for the current one.
// Changes on other channels can be skipped, because showChannel reads the temperature afresh on a
// switch.
void CalibrationDialog::onChannelVariableChanged(int channel, AdsController::Variable var,
                                                 const QVariant &)
{
    if (var == AdsController::Actual_Temperature && channel == m_channel)
        showTemperature();
}

void CalibrationDialog::onCalibrationOffsetsRead()
{
    showCurrentOffset();
    // The first read makes hasOffsets true, which the subtract button waits for.
    updateEnabling();
}

void CalibrationDialog::onUnitKnown()
{
    showRecordNames();
    showTemperature();
    // The record buttons stay disabled until the unit is known, so they have to be looked at again
    // here.
    updateEnabling();
}

// ---- offsets and writes ----

void CalibrationDialog::onSubtractFromOffsetClicked()
{
    if (!m_session->hasOffsets())
        return;
    m_offsetEdit->setText(formatNumber(m_session->subtractedOffset(m_channel), 2));
    // setText does not emit textEdited, so the flag is cleared by hand; otherwise the next offset
    // read would replace the result. Nothing is sent until the operator presses the write button.
    m_fieldFollowsController = false;
}

bool CalibrationDialog::controllerReadyFor(const QString &title)
{
    if (m_session->isControllerReady())
        return true;
    showWarning(this, title, tr("The controller is not connected. Nothing was written."));
    return false;
}

// The input is checked first, then the controller, and the question comes last, so the operator is
// not asked to confirm a write that could not be made.
void CalibrationDialog::onWriteToPlcClicked()
{
    const QString title = tr("Write calibration offset");
    double value = 0;
    QString problem;
    if (!m_session->parseOffset(m_offsetEdit->text(), &value, &problem)) {
        // The session may reject the text without giving a reason, and then the general message is
        // shown.
        showWarning(this, title,
                    problem.isEmpty() ? tr("Incorrect value of calibration offset") : problem);
        return;
    }
    if (!controllerReadyFor(title))
        return;
    // The question shows the parsed number and not the typed text, so the operator sees how the
    // input was understood. The value sent below is this parsed one; the field is not read again
    // after the question.
    const QString shown =
        formatNumber(value, 2) + temperatureUnitSuffix(m_session->isFahrenheit());
    if (askQuestion(this, title,
                    tr("Write the calibration offset %1 of channel %2 to the controller?")
                        .arg(shown)
                        .arg(m_channel + 1))
        != QMessageBox::Yes)
        return;
    m_session->writeOffset(m_channel, value);
    // From now on the field shows what the controller reports back.
    m_fieldFollowsController = true;
    showRecords();
    updateEnabling();
}

void CalibrationDialog::onCalibrateChannelClicked()
{
    const QString title = tr("Calibrate Channel");
    // Holds zero-based record indices; an empty list means that the channel's twelve records are
    // done.
    const QList<int> missing = m_session->missingRecords(m_channel);
    if (!missing.isEmpty()) {
        QStringList names;
        for (int index : missing)
            names << recordName(CalibrationSession::Controller, index);
        showWarning(this, title,
                    tr("Channel %1 can be calibrated only when all twelve records are done. "
                       "Not done yet: %2.")
                        .arg(m_channel + 1)
                        .arg(names.join(QStringLiteral(", "))));
        return;
    }
    if (!controllerReadyFor(title))
        return;
    if (askQuestion(this, title,
                    tr("Write the twelve deviations of channel %1 to the controller and "
                       "calibrate the channel?")
                        .arg(m_channel + 1))
        != QMessageBox::Yes)
        return;
    m_session->calibrateChannel(m_channel);
    // The records stay done; the marks come back with the next refresh of the view.
    for (const RecordColumn &column : m_pages[CalibrationSession::Controller].records)
        column.done->clear();
}

void CalibrationDialog::onClearCalibrationClicked()
{
    const QString title = tr("Clear Channel Calibration");
    if (!controllerReadyFor(title))
        return;
    if (askQuestion(this, title,
                    tr("Clear the controller's calibration of channel %1?").arg(m_channel + 1))
        != QMessageBox::Yes)
        return;
    m_session->clearCalibration(m_channel);
}

// Takes the deviations, done flags and nominal temperatures from the one page, so that their
// entries match by index. exec() runs its own event loop, so the offset polling goes on while the
// report is open.
void CalibrationDialog::onPrintReportClicked(Page page)
{
    CalibrationReportDialog report(m_session->isFahrenheit(),
                                   m_controller->hardwareSerialNumber(), m_session->offsets(),
                                   m_session->deviations(page), m_session->doneFlags(page),
                                   m_session->nominalTemperatures(page), this);
    report.exec();
}

// ---- enabling and closing ----

void CalibrationDialog::updateEnabling()
{
    const bool recording = m_session->isRecording();
    m_channelList->setEnabled(!recording);
    m_subtractButton->setEnabled(!recording && m_session->hasOffsets());
    m_writeButton->setEnabled(!recording);
    m_calibrateButton->setEnabled(!recording && m_recordToggled);
    m_clearButton->setEnabled(!recording && m_recordToggled);
    for (Page page : {CalibrationSession::Manual, CalibrationSession::Controller}) {
        m_pages[page].print->setEnabled(!recording && m_session->anyDone(page));
        for (int i = 0; i < m_pages[page].records.size(); ++i) {
            // The running record's button stays enabled, because it is the way to stop the record
            // by hand. With record 3 of the manual page running, record 3 of the other page is
            // disabled too, as the page is compared as well.
            const bool usable = !recording || m_session->isRunning(page, i);
            m_pages[page].records.at(i).button->setEnabled(m_session->isUnitKnown() && usable);
        }
    }
}

// Returns true without asking when the session has no unwritten results, so an unused dialog
// closes at once.
bool CalibrationDialog::confirmStopCalibration()
{
    if (!m_session->hasUnwrittenResults())
        return true;
    return askQuestion(this, tr("Stop Calibration Process"),
                       tr("Are you sure you want to stop calibration process?"))
           == QMessageBox::Yes;
}

// Serves the Cancel button and the Escape key. If the operator declines, nothing is touched and a
// running record goes on sampling.
void CalibrationDialog::reject()
{
    if (!confirmStopCalibration())
        return;
    m_samplingTimer->stop();
    QDialog::reject();
}

void CalibrationDialog::closeEvent(QCloseEvent *event)
{
    if (!confirmStopCalibration()) {
        // An ignored close event keeps the window open.
        event->ignore();
        return;
    }
    // Closing hides the dialog but need not destroy it, so the timer would otherwise go on
    // ticking.
    m_samplingTimer->stop();
    // The base class would reject, and with it ask once more.
    QDialog::done(QDialog::Rejected);
    event->accept();
}
