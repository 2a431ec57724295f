/*
 * Edits a private copy of a chart note. The caller passes the note to setNote and the allowed
 * range to setTimeRange, runs the dialog and reads note() once it is accepted. OK leads to
 * onSaveNoteClicked, which checks the time through takeTime unless the note is being edited, and
 * then stores the comment. After a cancel the copy is still as setNote received it.
 */
#include "charts/channelnoteeditor.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/helpers/helpers.h"
#include "app/helpers/messagebox.h"

namespace {

QString shortDateTime(const QDateTime &time)
{
    return QLocale::system().toString(shownTime(time), QLocale::ShortFormat);
}

} // namespace

ChannelNoteEditor::ChannelNoteEditor(QWidget *parent)
    : QDialog(parent, Qt::WindowCloseButtonHint),
      m_timeEdit(new QDateTimeEdit(this)),
      m_comment(new QPlainTextEdit(this))
{
    // A four-digit year and seconds: notes are interpolated to the second.
    m_timeEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    auto *form = new QFormLayout;
    form->addRow(tr("Time:"), m_timeEdit);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(tr("OK"), this);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, [this]() { onSaveNoteClicked(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(tr("Comment:"), this));
    layout->addWidget(m_comment, 1);
    layout->addLayout(buttons);
    // The time field comes first in the form, but typing starts in the comment.
    m_comment->setFocus();
}

void ChannelNoteEditor::setNote(const ChartNote &note, bool edit)
{
    m_note = note;
    m_edit = edit;
    // The title follows the id, where 0 means a new note; the edit flag only decides whether the
    // time is taken from the field.
    setWindowTitle(note.id != 0 ? tr("Edit Note") : tr("Add New Note"));
    m_timeEdit->setDateTime(shownTime(note.time));
    m_comment->setPlainText(note.label);
}

void ChannelNoteEditor::setTimeRange(const QDateTime &from, const QDateTime &to)
{
    m_from = from;
    m_to = to;
}

bool ChannelNoteEditor::takeTime()
{
    const QDateTime entered = m_timeEdit->dateTime();
    QDateTime time = entered;
    // An invalid bound leaves its side open. With a range of 10:00:00 to 11:00:00, an entry of
    // 11:05:00 becomes 11:00:00 and the user is asked about it.
    if (m_from.isValid() && time < m_from)
        time = shownTime(m_from);
    else if (m_to.isValid() && time > m_to)
        time = shownTime(m_to);
    if (time != entered) {
        const QString question =
            tr("The time mark must be within chart boundaries\n(%1 - %2).\n"
               "Do you want to set time mark to %3 and save chart note?")
                .arg(shortDateTime(m_from), shortDateTime(m_to), shortDateTime(time));
        // Declining leaves m_note untouched and the dialog open, so the user can correct the time.
        if (askQuestion(this, tr("Saving Chart Note"), question) != QMessageBox::Yes)
            return false;
    }
    // An unchanged field keeps the picked time to the millisecond.
    if (time.toSecsSinceEpoch() != m_note.time.toSecsSinceEpoch())
        m_note.time = time;
    return true;
}

void ChannelNoteEditor::onSaveNoteClicked()
{
    // For an edited note the time field is not read at all.
    if (!m_edit && !takeTime())
        return;
    // A comment of nothing but blanks becomes empty and is still accepted.
    m_note.label = m_comment->toPlainText().trimmed();
    accept();
}
