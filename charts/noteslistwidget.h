#pragma once

#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QWidget>

#include "storage/historyrecords.h"

class AdsController;
class ChannelNoteEditor;
class ChartWidget;
class HistoryDatabase;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The "Chart Notes" list beside a history chart: adds a note at a point picked on the chart,
// edits and deletes notes in the history database, and keeps the chart's numbered markers in
// step with the list (numbered in time order).
class NotesListWidget : public QWidget
{
    Q_OBJECT
public:
    // None of the pointers is owned; the controller is not used. The list listens to the
    // chart's timeSelected itself: a pick while the add button is checked adds a note.
    NotesListWidget(ChartWidget *chart, HistoryDatabase *database, AdsController *controller,
                    int channel, QWidget *parent = nullptr);

    void setNotes(const QList<ChartNote> &notes);
    QList<ChartNote> notes() const { return m_notes; }
    // The range whose stored points give an edited note its value.
    void setTimeRange(const QDateTime &from, const QDateTime &to);
    // The database that later adds, edits and deletes go to.
    void setDatabase(HistoryDatabase *database);
    // The notes of the channels, in this order, within [from, to) of database, which then
    // takes the list's changes; from and to become the time range.
    void loadNotes(HistoryDatabase *database, const QList<int> &channels, const QDateTime &from,
                   const QDateTime &to);
    void setReadOnly(bool readOnly);
    void uncheckAddButton();

    QListWidget *list() const { return m_list; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }

    // The list text of a note's label: its first line, trimmed, cut to 30 characters and "...".
    static QString elideFirstLine(const QString &label);

signals:
    void addNoteSelected();
    void event_notes_updated();

public slots:
    void onAddNoteClicked();
    void onDeleteNoteClicked();
    void onNotesItemActivated(QListWidgetItem *item);
    void onNotesContextMenu(QPoint pos);
    void onTimeSelected(QDateTime time, double value, QDateTime series_from,
                        QDateTime series_to);

private:
    void buildLayout();
    void refreshNotes();
    void addNote(const ChartNote &note, const QDateTime &pickedTime,
                 const QDateTime &seriesFrom, const QDateTime &seriesTo);
    void editNote(const ChartNote &note);
    // True when accepted; otherwise the chart's zoom is on again.
    bool runEditor(ChannelNoteEditor &editor);
    int indexOfNote(qint64 id) const;
    void reportNotSaved();

    ChartWidget *m_chart;
    HistoryDatabase *m_database;
    AdsController *m_controller;
    int m_channel;
    QPushButton *m_addButton;
    QPushButton *m_deleteButton;
    QListWidget *m_list;
    QList<ChartNote> m_notes;
    bool m_readOnly = false;
    QDateTime m_from;
    QDateTime m_to;
};
