#pragma once

#include <QDateTime>
#include <QDialog>

#include "storage/historyrecords.h"

class QDateTimeEdit;
class QPlainTextEdit;

// The small dialog in which a chart note's time mark and comment are entered. A new note's
// time must lie within the allowed range; an edited note keeps its time.
class ChannelNoteEditor : public QDialog
{
public:
    explicit ChannelNoteEditor(QWidget *parent = nullptr);

    void setNote(const ChartNote &note, bool edit);
    void setTimeRange(const QDateTime &from, const QDateTime &to);
    ChartNote note() const { return m_note; }

    QDateTimeEdit *timeEdit() const { return m_timeEdit; }
    QPlainTextEdit *commentEdit() const { return m_comment; }

private:
    void onSaveNoteClicked();
    // False when the user declined the time mark moved into the range.
    bool takeTime();

    ChartNote m_note;
    QDateTime m_from;
    QDateTime m_to;
    bool m_edit = false;
    QDateTimeEdit *m_timeEdit;
    QPlainTextEdit *m_comment;
};
