/*
 * Builds the report window, wires its controls to their handlers and carries the job fields, info
 * rows, logo path and window geometry between the form and the settings store. The constructor
 * works in a fixed order: widgets are made, then connected, then filled, because filling the cycle
 * selection can already load a cycle. m_channel, m_currentDatabase and the interval from m_from to
 * m_to say what is shown; the notes list, the chart settings and the name editor take their input
 * from them. The form fields are stored when the dialog finishes, while the logo path and the
 * forced interval are stored as soon as they are chosen.
 */
#include "reports/reportdialog.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtCharts/QDateTimeAxis>

#include "app/helpers/helpers.h"
#include "charts/chartsettingsdialog.h"
#include "charts/chartwidget.h"
#include "charts/noteslistwidget.h"
#include "reports/heatcycleselectionwidget.h"
#include "reports/reportchannelnameeditor.h"
#include "reports/reportcycles.h"
#include "storage/historydatabase.h"
#include "storage/settingsstore.h"

namespace {

// The entry under which the settings store keeps the report chart's forced interval. The
// constructor reads it and onChartSettingsClicked writes it, so both have to use the same number.
const int ReportChartEntry = 99;
// Rows the table starts with, not a limit: loadReportFields adds rows for a longer stored list,
// and the operator can add or delete them.
const int InfoTableRows = 10;
const QString ReportConnection = QStringLiteral("report");

// A table cell has no item until something is put in it, so item() can be null; such a cell reads
// as empty text.
QString cellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

ReportDialog::ReportDialog(HistoryDatabase *main, AdsController *controller, int channel,
                           bool fahrenheit, bool serviceUser, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint),
      m_currentDatabase(main),
      m_mainDatabase(main),
      m_reportDatabase(std::make_unique<HistoryDatabase>(ReportConnection)),
      m_controller(controller),
      m_channel(channel),
      m_fahrenheit(fahrenheit),
      m_forcedInterval(SettingsStore::instance().chartForcedInterval(ReportChartEntry)),
      m_serviceUser(serviceUser)
{
    setMinimumSize(800, 600);
    // Reads m_channel, m_currentDatabase and m_serviceUser, which the initializer list has set by
    // now.
    buildForm();
    connectSignals();
    // Comes after connectSignals, since listing the cycles applies the newest one at once and its
    // intervalSelected signal has to reach onIntervalSelected. m_printer is still null during this
    // call, so a handler that runs within it must not use the printer.
    loadReportFields();
    m_printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    m_printer->setOutputFormat(QPrinter::NativeFormat);
    // Puts the painter's origin at the corner of the paper instead of the corner of the printable
    // area.
    m_printer->setFullPage(true);
    m_chart->updateNoteLabels();
    m_chart->update();
}

// Defaulted here and not in the header, because the unique_ptr members need the full
// HistoryDatabase and QPrinter types to delete them, and the header only declares those classes.
ReportDialog::~ReportDialog() = default;

void ReportDialog::buildForm()
{
    m_cycleSelection = new HeatCycleSelectionWidget(this);
    m_chart = new ChartWidget(this);
    m_chart->setLegendAlignment(Qt::AlignRight);
    m_chart->setButtonsVisible(true);

    // The build functions return layouts without a parent; addLayout hands each one to the layout
    // around it, which then owns it.
    auto *jobColumn = new QVBoxLayout;
    jobColumn->addLayout(buildJobFields());
    jobColumn->addLayout(buildInfoBlock());

    m_grid = new QGridLayout;
    m_grid->addWidget(m_cycleSelection, 0, 0);
    m_grid->addLayout(jobColumn, 0, 1);
    m_grid->addLayout(buildModeAndLogo(), 0, 2);
    // Row 1 from column 1 to the right edge (a column span of -1); column 0 of that row is left
    // for the notes list.
    m_grid->addWidget(m_chart, 1, 1, 1, -1);
    m_grid->setColumnStretch(1, 1);
    // The chart takes the height the form leaves.
    m_grid->setRowStretch(1, 1);
    // Needs both m_chart, which the list is made with, and m_grid, which it is placed in.
    createNotesList();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_grid);
    layout->addLayout(buildButtonRow());
}

QLayout *ReportDialog::buildJobFields()
{
    m_projectTitle = new QLineEdit(this);
    m_chartTitle = new QLineEdit(this);
    m_location = new QLineEdit(this);
    m_jobNumber = new QLineEdit(this);
    m_poNumber = new QLineEdit(this);
    auto *form = new QFormLayout;
    form->addRow(tr("Project title:"), m_projectTitle);
    form->addRow(tr("Chart title:"), m_chartTitle);
    form->addRow(tr("Location:"), m_location);
    form->addRow(tr("Job Number:"), m_jobNumber);
    form->addRow(tr("PO Number:"), m_poNumber);
    return form;
}

QLayout *ReportDialog::buildInfoBlock()
{
    m_addRowButton = new QPushButton(QStringLiteral("+"), this);
    m_addRowButton->setToolTip(tr("Add new empty row"));
    m_deleteRowButton = new QPushButton(QString(QChar(0x2212)), this);
    m_deleteRowButton->setToolTip(tr("Delete current row"));
    // The height serves as the largest width too, which keeps both buttons small and square.
    const int side = m_addRowButton->sizeHint().height();
    for (QPushButton *button : {m_addRowButton, m_deleteRowButton}) {
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in one of the
        // line edits could then add or delete a row.
        button->setAutoDefault(false);
        button->setMaximumSize(side, side);
    }
    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(tr("Additional Info"), this), 1);
    header->addWidget(m_addRowButton);
    header->addWidget(m_deleteRowButton);

    m_infoTable = new QTableWidget(InfoTableRows, 2, this);
    m_infoTable->setHorizontalHeaderLabels({tr("Name"), tr("Value")});
    m_infoTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_infoTable->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The row order is the operator's own and is stored that way. With sorting on, a row could
    // also move between the two setItem calls of loadReportFields, and the value would land beside
    // another name.
    m_infoTable->setSortingEnabled(false);
    m_infoTable->setWordWrap(false);
    m_infoTable->horizontalHeader()->setStretchLastSection(true);
    m_infoTable->horizontalHeader()->setHighlightSections(false);
    m_infoTable->verticalHeader()->setHighlightSections(false);
    m_infoTable->verticalHeader()->hide();
    m_infoTable->verticalHeader()->setDefaultSectionSize(
        m_infoTable->verticalHeader()->minimumSectionSize());

    auto *block = new QVBoxLayout;
    block->addLayout(header);
    block->addWidget(m_infoTable);
    return block;
}

QLayout *ReportDialog::buildModeAndLogo()
{
    m_modeBox = new QTextEdit(this);
    m_modeBox->setReadOnly(true);
    m_modeBox->setAcceptRichText(true);
    auto *modeGroup = new QGroupBox(tr("Operation Mode"), this);
    (new QVBoxLayout(modeGroup))->addWidget(m_modeBox);

    // A file name is shown as it is, never read as rich text.
    m_logoLabel = new QLabel(SettingsStore::instance().logoAddress(), this);
    m_logoLabel->setTextFormat(Qt::PlainText);
    m_loadLogoButton = new QPushButton(tr("Load Logo File"), this);
    m_clearLogoButton = new QPushButton(tr("Clear File Name"), this);
    auto *logoGroup = new QGroupBox(tr("Logo File"), this);
    auto *logoLayout = new QVBoxLayout(logoGroup);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(tr("Logo File: "), logoGroup));
    pathRow->addWidget(m_logoLabel, 1);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_loadLogoButton);
    buttonRow->addWidget(m_clearLogoButton);
    logoLayout->addLayout(pathRow);
    logoLayout->addLayout(buttonRow);

    auto *column = new QVBoxLayout;
    column->addWidget(modeGroup);
    column->addWidget(logoGroup);
    return column;
}

QLayout *ReportDialog::buildButtonRow()
{
    m_breakCycleButton = new QPushButton(tr("Break cycle"), this);
    // Stays down after the click, so that it shows the break mode while the operator goes on to
    // pick a line on the chart.
    m_breakCycleButton->setCheckable(true);
    m_breakCycleButton->setAutoDefault(false);
    m_breakCycleButton->setToolTip(tr("Break up current cycle\nClick on button and then click "
                                      "line on the chart.\nThen refresh dialog."));
    m_changeNameButton = new QPushButton(tr("Change Channel Name"), this);
    m_changeNameButton->setCheckable(true);
    m_changeNameButton->setAutoDefault(false);
    m_changeNameButton->setToolTip(
        tr("Creates pop-up\nwhere you can edit a\nchannels name for the report."));
    m_changeNameButton->setHidden(!m_serviceUser);
    m_reportButton = new QPushButton(tr("Make Report"), this);
    m_reportButton->setAutoDefault(true);
    // No cycle has been loaded yet when the row is built, so there is nothing to report on.
    m_reportButton->setEnabled(false);
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setAutoDefault(true);

    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_breakCycleButton);
    row->addWidget(m_changeNameButton);
    row->addStretch();
    row->addWidget(m_reportButton);
    row->addWidget(m_cancelButton);
    return row;
}

// To be called once, after buildForm: the widgets must exist, and a second call would make every
// handler run twice per signal. The notes list is connected in createNotesList instead, because it
// can be replaced later.
void ReportDialog::connectSignals()
{
    connect(m_clearLogoButton, &QPushButton::clicked, this, &ReportDialog::onLogoFileNameClear);
    connect(m_loadLogoButton, &QPushButton::clicked, this, &ReportDialog::onLogoFileName);
    connect(m_chart, &ChartWidget::timeSelected, this, &ReportDialog::onTimeSelected);
    connect(m_chart, &ChartWidget::settingsButtonClicked, this,
            &ReportDialog::onChartSettingsClicked);
    // clicked comes from the user's click and not from setChecked, so code that releases the
    // button does not run this handler.
    connect(m_breakCycleButton, &QPushButton::clicked, this, &ReportDialog::onBreakCycleClicked);
    connect(m_reportButton, &QPushButton::clicked, this, &ReportDialog::onReportButtonClicked);
    connect(m_addRowButton, &QPushButton::clicked, this, &ReportDialog::onAddTableRowClicked);
    connect(m_deleteRowButton, &QPushButton::clicked, this,
            &ReportDialog::onDeleteTableRowClicked);
    connect(m_cycleSelection, &HeatCycleSelectionWidget::controllerIpSelected, this,
            &ReportDialog::onControllerIpSelected);
    connect(m_cycleSelection, &HeatCycleSelectionWidget::channelSelected, this,
            &ReportDialog::onChannelSelected);
    connect(m_cycleSelection, &HeatCycleSelectionWidget::intervalSelected, this,
            &ReportDialog::onIntervalSelected);
    // finished follows accept, reject and the window's close button alike, so the fields are saved
    // after Cancel as well.
    connect(this, &QDialog::finished, this, &ReportDialog::onDialogClosed);
    connect(m_changeNameButton, &QPushButton::clicked, this, &ReportDialog::onChangeSeriesName);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The list adds its notes to the channel it was made for, so a report that moves to another
// channel gets a list of that channel; it listens to the chart's picks itself.
void ReportDialog::createNotesList()
{
    if (m_notesList && m_notesChannel == m_channel)
        return;
    // Deleting the old list also takes it out of its grid cell and drops its connections, so the
    // new one can take the same place. On the first call the pointer is null and the delete does
    // nothing.
    delete m_notesList;
    m_notesList = new NotesListWidget(m_chart, m_currentDatabase, m_controller, m_channel, this);
    m_notesChannel = m_channel;
    m_grid->addWidget(m_notesList, 1, 0);
    connect(m_notesList, &NotesListWidget::addNoteSelected, this,
            &ReportDialog::onTurnBreakCycleOff);
}

void ReportDialog::loadReportFields()
{
    SettingsStore &settings = SettingsStore::instance();
    // Empty when the caller has no open main database; otherwise the name of the controller to
    // preselect in the list.
    const QString connected = m_mainDatabase && m_mainDatabase->isOpen()
        ? m_mainDatabase->baseName() : QString();
    m_cycleSelection->setControllers(listControllerDatabases(), connected);
    m_cycleSelection->setChannels(settings.channelsNumber(), m_channel);
    // An empty address means the controller chosen in the selection, so the controllers and
    // channels have to be listed first.
    loadHeatCycles(QString());

    const InfoRecords records = settings.reportInfoRecords();
    // The table only grows here: 12 stored records turn the 10 starting rows into 12, while 3
    // records leave 7 empty rows to type in.
    if (m_infoTable->rowCount() < records.size())
        m_infoTable->setRowCount(records.size());
    for (int i = 0; i < records.size(); ++i) {
        m_infoTable->setItem(i, 0, new QTableWidgetItem(records.at(i).name));
        m_infoTable->setItem(i, 1, new QTableWidgetItem(records.at(i).value));
    }
    m_projectTitle->setText(settings.reportProjectTitle());
    m_chartTitle->setText(settings.reportChartTitle());
    m_location->setText(settings.reportLocation());
    m_jobNumber->setText(settings.reportJobNum());
    m_poNumber->setText(settings.reportPoNum());
}

void ReportDialog::saveReportFields()
{
    SettingsStore &settings = SettingsStore::instance();
    const InfoRecords records = collectInfoRecords();
    settings.setReportProjectTitle(m_projectTitle->text().trimmed());
    settings.setReportChartTitle(m_chartTitle->text().trimmed());
    settings.setReportLocation(m_location->text().trimmed());
    settings.setReportJobNum(m_jobNumber->text().trimmed());
    settings.setReportPoNum(m_poNumber->text().trimmed());
    settings.setReportInfoRecords(records);
    settings.setReportWindowGeometry(saveGeometry());
}

// Keeps the rows that have a name and drops the others, even those with a value. The gaps close
// up: names in rows 0 and 3 become records 0 and 1 and come back in the first two rows when the
// dialog is next opened.
InfoRecords ReportDialog::collectInfoRecords() const
{
    InfoRecords records;
    for (int row = 0; row < m_infoTable->rowCount(); ++row) {
        InfoRecord record;
        record.name = cellText(m_infoTable, row, 0).trimmed();
        record.value = cellText(m_infoTable, row, 1).trimmed();
        if (!record.name.isEmpty())
            records.append(record);
    }
    return records;
}

// Unlike collectInfoRecords, this keeps every row in its place and the text untrimmed: a table of
// 10 rows with 2 filled gives 10 entries here and 2 records there.
QList<InfoTableRow> ReportDialog::infoTableRows() const
{
    QList<InfoTableRow> rows;
    for (int row = 0; row < m_infoTable->rowCount(); ++row) {
        InfoTableRow cells;
        if (const QTableWidgetItem *name = m_infoTable->item(row, 0))
            cells.name = name->text();
        if (const QTableWidgetItem *value = m_infoTable->item(row, 1))
            cells.value = value->text();
        rows.append(cells);
    }
    return rows;
}

// The title does not follow m_channel by itself; call this again after the channel changes.
void ReportDialog::updateWindowTitle()
{
    setWindowTitle(tr("Report on ") + channelLabel(m_channel));
}

void ReportDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again. Only the first one sets the size, so
    // a size the operator has chosen since then is kept.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    const QByteArray geometry = SettingsStore::instance().reportWindowGeometry();
    // Empty until a geometry has been stored; a stored one takes precedence over the share of the
    // screen below.
    if (!geometry.isEmpty()) {
        restoreGeometry(geometry);
        return;
    }
    // The form above the chart is tall; at its minimum size the chart would be a strip.
    resizeToScreenShare(this, 0.85);
}

void ReportDialog::onDialogClosed()
{
    saveReportFields();
    // Closed here rather than left to the destructor, so the history file is released even if the
    // dialog object lives on after it is closed.
    m_reportDatabase->close();
}

void ReportDialog::onLogoFileNameClear()
{
    m_logoLabel->clear();
    // Stored at once, as saveReportFields does not cover the logo; the label and the setting have
    // to be changed together.
    SettingsStore::instance().setLogoAddress(QString());
}

void ReportDialog::onLogoFileName()
{
    const QString fileName = QFileDialog::getOpenFileName(
        this, tr("Open Logo File"), QStringLiteral("c:"), tr("Image Files (*.png *.jpg *.bmp)"));
    // The file dialog returns an empty name when it is cancelled; the present logo then stays.
    if (fileName.isEmpty())
        return;
    m_logoLabel->setText(fileName);
    SettingsStore::instance().setLogoAddress(fileName);
}

void ReportDialog::onAddTableRowClicked()
{
    // Added below the last row whatever cell is current. The new row has no items yet, which the
    // functions reading the table allow for.
    m_infoTable->insertRow(m_infoTable->rowCount());
}

void ReportDialog::onDeleteTableRowClicked()
{
    const int row = m_infoTable->currentRow();
    // currentRow is -1 when no cell is current.
    if (row >= 0)
        m_infoTable->removeRow(row);
}

void ReportDialog::onChartSettingsClicked()
{
    // The dialog edits a copy, so cancelling it leaves m_forcedInterval and the stored setting as
    // they were.
    ChartForcedInterval edited = m_forcedInterval;
    bool hideTolerance = false;
    bool hideSetpoint = false;
    bool hideSlaves = false;
    QDateTime from = m_chart->timeAxis()->min();
    QDateTime to = m_chart->timeAxis()->max();
    ChartSettingsDialog dialog(m_channel, &hideTolerance, &hideSetpoint, &hideSlaves, false,
                               true, &edited, &from, &to, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_forcedInterval = edited;
    SettingsStore::instance().setChartForcedInterval(edited, ReportChartEntry);
    m_chart->setForcedInterval(m_forcedInterval);
    // Shows the same interval again, so that the new setting takes effect without changing the
    // chosen cycle.
    onIntervalSelected(m_from, m_to);
}

void ReportDialog::onChangeSeriesName()
{
    // Gets the database now shown, not always the main one, and the shown interval, so a new name
    // is stored with the cycle on the chart. exec returns when the editor is closed, so the editor
    // can live on the stack.
    ReportChannelNameEditor editor(m_chart, m_currentDatabase, m_from, m_to, this);
    editor.exec();
}
