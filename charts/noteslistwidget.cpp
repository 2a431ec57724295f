/*
 * Ties a list of chart notes to the markers on a chart and to the database rows behind them. A
 * change made here goes to the database first, and m_notes follows once the write has succeeded.
 * refreshNotes then sorts m_notes and rebuilds the rows and the markers from it, so a row number
 * is also an index into m_notes, which the edit and delete slots rely on. Adding runs from the
 * checked add button through a pick on the chart to onTimeSelected and the editor.
 */
#include "charts/noteslistwidget.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/helpers/messagebox.h"
#include "charts/channelnoteeditor.h"
#include "charts/chartwidget.h"
#include "charts/noteinterpolation.h"
#include "storage/historydatabase.h"

namespace {

const int ElideLength = 30;

} // namespace

NotesListWidget::NotesListWidget(ChartWidget *chart, HistoryDatabase *database,
                                 AdsController *controller, int channel, QWidget *parent)
    : QWidget(parent),
      m_chart(chart),
      m_database(database),
      m_controller(controller),
      m_channel(channel),
      m_addButton(new QPushButton(QStringLiteral("+"), this)),
      m_deleteButton(new QPushButton(QString(QChar(0x2212)), this)),
      m_list(new QListWidget(this))
{
    m_addButton->setCheckable(true);
    m_addButton->setToolTip(
        tr("Add new chart note.\nClick on button and then click line on the chart."));
    // Push buttons in a dialog are auto-default unless told otherwise, so Enter could press one of
    // them while the list has the focus.
    m_addButton->setAutoDefault(false);
    m_deleteButton->setToolTip(tr("Delete selected note"));
    m_deleteButton->setAutoDefault(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list's own width hint is ignored, so long rows do not widen the panel; the minimum of
    // 150 keeps it readable.
    m_list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_list->setMinimumWidth(150);
    buildLayout();

    connect(m_addButton, &QPushButton::clicked, this, &NotesListWidget::onAddNoteClicked);
    connect(m_deleteButton, &QPushButton::clicked, this, &NotesListWidget::onDeleteNoteClicked);
    connect(m_list, &QListWidget::itemActivated, this, &NotesListWidget::onNotesItemActivated);
    connect(m_list, &QListWidget::customContextMenuRequested, this,
            &NotesListWidget::onNotesContextMenu);
    // The chart may be null: the notes are then still listed, edited and deleted, but there are no
    // markers and no picking.
    if (m_chart)
        connect(m_chart, &ChartWidget::timeSelected, this, &NotesListWidget::onTimeSelected);
}

void NotesListWidget::buildLayout()
{
    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(tr("Chart Notes"), this), 1);
    header->addWidget(m_addButton);
    header->addWidget(m_deleteButton);
    // The add button's preferred height caps width and height of both buttons, which keeps them
    // small and about square.
    const int side = m_addButton->sizeHint().height();
    for (QPushButton *button : {m_addButton, m_deleteButton}) {
        button->setMaximumWidth(side);
        button->setMaximumHeight(side);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(header);
    layout->addWidget(m_list, 1);
}

void NotesListWidget::setNotes(const QList<ChartNote> &notes)
{
    m_notes = notes;
    refreshNotes();
}

void NotesListWidget::setTimeRange(const QDateTime &from, const QDateTime &to)
{
    m_from = from;
    m_to = to;
}

void NotesListWidget::setDatabase(HistoryDatabase *database)
{
    m_database = database;
}

void NotesListWidget::loadNotes(HistoryDatabase *database, const QList<int> &channels,
                                const QDateTime &from, const QDateTime &to)
{
    setDatabase(database);
    setTimeRange(from, to);
    QList<ChartNote> notes;
    // A null database empties the list instead of leaving the former notes in it.
    if (m_database) {
        for (int channel : channels)
            notes += m_database->readNotes(channel, from, to);
    }
    setNotes(notes);
}

void NotesListWidget::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_addButton->setEnabled(!readOnly);
    m_deleteButton->setEnabled(!readOnly);
    // setChecked does not emit clicked, so onAddNoteClicked does not run and a pick in progress
    // has to be stopped on the chart explicitly.
    m_addButton->setChecked(false);
    if (m_chart)
        m_chart->stopTimePick();
}

void NotesListWidget::uncheckAddButton()
{
    m_addButton->setChecked(false);
}

QString NotesListWidget::elideFirstLine(const QString &label)
{
    QString line = label.section(QLatin1Char('\n'), 0, 0).trimmed();
    // A line of 30 characters stays whole; one of 31 becomes its first 30 and three dots.
    if (line.size() > ElideLength)
        line = line.left(ElideLength) + QStringLiteral("...");
    return line;
}

void NotesListWidget::refreshNotes()
{
    // Only the time is compared, and std::sort is not stable, so the order of notes with equal
    // times is not fixed.
    std::sort(m_notes.begin(), m_notes.end(),
              [](const ChartNote &a, const ChartNote &b) { return a.time < b.time; });
    m_list->clear();
    for (int k = 0; k < m_notes.size(); ++k)
        m_list->addItem(QString::number(k + 1) + QStringLiteral(" - ")
                        + elideFirstLine(m_notes.at(k).label));
    if (m_chart)
        m_chart->setNotes(m_notes);
    if (!m_notes.isEmpty())
        emit event_notes_updated();
}

void NotesListWidget::onAddNoteClicked()
{
    if (!m_chart)
        return;
    // A checkable button has already changed state when clicked arrives: checked means that a pick
    // begins, unchecked that a second click cancels it.
    if (m_addButton->isChecked()) {
        emit addNoteSelected();
        m_chart->startTimePick();
    } else {
        m_chart->stopTimePick();
    }
}

void NotesListWidget::onTimeSelected(QDateTime time, double value, QDateTime series_from,
                                     QDateTime series_to)
{
    if (!m_addButton->isChecked() || !m_database)
        return;
    // A closed database is opened here under the base name that the chart keeps, before addNote
    // reads from it and writes to it.
    if (!m_database->isOpen() && m_chart)
        m_database->openDatabase(m_chart->databaseBaseName());
    // Unchecked before addNote opens its modal editor, so that another timeSelected arriving
    // meanwhile is turned away by the check above and does not add a second note.
    m_addButton->setChecked(false);
    ChartNote note;
    note.time = time;
    note.value = value;
    addNote(note, time, series_from, series_to);
}

// m_notes is changed after the insert has returned an id, so a cancelled or failed add leaves list
// and markers as they were.
void NotesListWidget::addNote(const ChartNote &note, const QDateTime &pickedTime,
                              const QDateTime &seriesFrom, const QDateTime &seriesTo)
{
    ChannelNoteEditor editor(this);
    editor.setNote(note, false);
    editor.setTimeRange(seriesFrom, seriesTo);
    if (!runEditor(editor))
        return;
    ChartNote saved = editor.note();
    saved.channel = m_channel;
    // The picked value belongs to the picked time; a note moved elsewhere takes the channel's
    // temperature there.
    if (saved.time.toSecsSinceEpoch() != pickedTime.toSecsSinceEpoch())
        saved.value = interpolateNoteValue(
            m_database->readSeries(m_channel, 0, seriesFrom, seriesTo), saved.time,
            saved.value);
    // An id of 0 stands for a failed insert; any other id is kept in the note, since later edits
    // and deletes find the database row by it.
    saved.id = m_database->insertNote(saved);
    if (saved.id == 0) {
        reportNotSaved();
        if (m_chart)
            m_chart->enableZoom();
        return;
    }
    m_notes.append(saved);
    refreshNotes();
}

void NotesListWidget::onNotesItemActivated(QListWidgetItem *)
{
    // currentRow is -1 when no row is current, which the range check below turns away.
    const int row = m_list->currentRow();
    if (m_readOnly || row < 0 || row >= m_notes.size() || !m_database)
        return;
    editNote(m_notes.at(row));
}

// The reference points into m_notes, which may be replaced while the modal editor runs, so note
// must not be read after runEditor; the later steps use the editor's copy.
void NotesListWidget::editNote(const ChartNote &note)
{
    ChannelNoteEditor editor(this);
    editor.setNote(note, true);
    editor.setTimeRange(m_from, m_to);
    if (!runEditor(editor))
        return;
    // The list may have been reloaded while the editor was open: the note is found again by
    // its id, and its value comes from its own channel, which may be a slave's.
    ChartNote edited = editor.note();
    // The value is worked out again even if the time was left alone; the old value stays when the
    // stored points do not surround the time.
    edited.value = interpolateNoteValue(m_database->readSeries(edited.channel, 0, m_from, m_to),
                                        edited.time, edited.value);
    if (!m_database->updateNote(edited)) {
        reportNotSaved();
        return;
    }
    // The index is -1 if a reload has dropped the note meanwhile. The database then holds the edit
    // and the list stays as reloaded.
    const int index = indexOfNote(edited.id);
    if (index >= 0)
        m_notes[index] = edited;
    refreshNotes();
}

bool NotesListWidget::runEditor(ChannelNoteEditor &editor)
{
    if (editor.exec() == QDialog::Accepted)
        return true;
    // Picking a point switched the chart's zoom off.
    if (m_chart)
        m_chart->enableZoom();
    return false;
}

int NotesListWidget::indexOfNote(qint64 id) const
{
    for (int i = 0; i < m_notes.size(); ++i) {
        if (m_notes.at(i).id == id)
            return i;
    }
    return -1;
}

void NotesListWidget::onDeleteNoteClicked()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_notes.size() || !m_database)
        return;
    if (!m_database->deleteNote(m_notes.at(row).id)) {
        reportNotSaved();
        return;
    }
    m_notes.removeAt(row);
    refreshNotes();
}

void NotesListWidget::onNotesContextMenu(QPoint pos)
{
    if (!m_list->itemAt(pos))
        return;
    QMenu menu(this);
    // The slot deletes the list's current row; pos only decides whether the menu appears.
    connect(menu.addAction(tr("Delete note")), &QAction::triggered, this,
            &NotesListWidget::onDeleteNoteClicked);
    // Item views report this position in viewport coordinates, so the viewport maps it to the
    // screen. exec blocks until the menu closes, which lets the menu live on the stack.
    menu.exec(m_list->viewport()->mapToGlobal(pos));
}

void NotesListWidget::reportNotSaved()
{
    showWarning(this, tr("Chart Notes"),
                tr("The chart note could not be saved in the history database."));
}
