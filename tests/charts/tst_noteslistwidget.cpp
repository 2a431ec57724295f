/*
 * Tests the notes of one channel from the click on the chart to the row in the database, along
 * with the interpolation that gives a note its value. Each test gets a working folder, a history
 * database with two channels, a chart and a NotesListWidget that ties them together. A pick starts
 * at the add button, continues with a click on the chart's line and ends in a modal
 * ChannelNoteEditor, whose result is stored, listed and drawn. As modal dialogs block their
 * caller, the code that answers them has to be scheduled before the call that opens them.
 */
#include <QDateTimeEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtTest>

#include "charts/channelnoteeditor.h"
#include "charts/chartwidget.h"
#include "charts/noteinterpolation.h"
#include "charts/noteslistwidget.h"
#include "storage/historydatabase.h"
#include "tests/support/plcsim.h"
#include "tests/support/screentest.h"

QT_CHARTS_USE_NAMESPACE

using Samples = QList<QPair<int, double>>;   // seconds after T0, value
// Qt Test keeps data columns in QVariants, so these types must be declared as metatypes before
// addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(Samples)
Q_DECLARE_METATYPE(QList<ChartNote>)

namespace {

const QDateTime T0 = QDateTime(QDate(2024, 3, 4), QTime(8, 0));
// The database and the chart are both given this name and have to agree on it.
const QString Base = QStringLiteral("10.1.1.7");

QVector<DataPoint> pointsOf(const Samples &samples)
{
    QVector<DataPoint> points;
    for (const auto &sample : samples) {
        DataPoint point;
        // The same instant as in T0's local time, written as UTC. Lookups with local times must
        // still match.
        point.time = T0.addSecs(sample.first).toUTC();
        point.value = sample.second;
        points.append(point);
    }
    return points;
}

ChartNote noteAt(int secs, const QString &label, int channel = 2, qint64 id = 0)
{
    ChartNote note;
    note.id = id;
    note.channel = channel;
    note.time = T0.addSecs(secs);
    // A value that no test channel holds, so a note whose value was not recomputed is easy to
    // tell.
    note.value = 1.0;
    note.label = label;
    return note;
}

// Compares the full button text and returns null when none matches; the callers use the result
// without a check.
QPushButton *buttonNamed(QWidget *dialog, const QString &text)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Closes a modal dialog that the call under test opens, and says whether one came.
class ModalWatch
{
public:
    ModalWatch()
    {
        // A zero timer fires when events are next handled, which for a modal dialog is inside its
        // own loop. The lambda shares ownership of the flag, so it may run even after the watch is
        // gone.
        QTimer::singleShot(0, [flag = m_opened]() {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                *flag = true;
                // Closing ends the dialog's loop, so the call under test can return.
                modal->close();
            }
        });
    }
    bool opened() const
    {
        // If no dialog ran a loop, the timer is still pending. Handling events here lets it look
        // before the answer is given.
        QCoreApplication::processEvents();
        return *m_opened;
    }

private:
    std::shared_ptr<bool> m_opened = std::make_shared<bool>(false);
};

QStringList rows(const NotesListWidget &notes)
{
    QStringList texts;
    for (int i = 0; i < notes.list()->count(); ++i)
        texts << notes.list()->item(i)->text();
    return texts;
}

} // namespace

// The interpolation tests need no widgets but still pass through init and cleanup, as Qt Test runs
// these around each data row.
class TestNotesListWidget : public QObject
{
    Q_OBJECT
private slots:
    void interpolatesNoteValues_data();
    void interpolatesNoteValues();
    void init();
    void cleanup();
    void listsNotesInTimeOrder_data();
    void listsNotesInTimeOrder();
    void addsNoteAtPickedPoint();
    void ignoresPickWithoutAddButton();
    void asksBeforeMovingTimeIntoRange();
    void givesMovedNewNoteTheValueThere();
    void editsNoteByIdWithItsOwnChannel();
    void doesNotListFailedInsert();
    void deletesNotes();
    void readOnlyDoesNothing();

private:
    void writeChannel(int channel, double first, double step);
    void pickOnChart(const QString &comment, const std::function<void(ChannelNoteEditor *)> &edit
                                             = nullptr);

    // Declared in the order of dependence: the list widget holds plain pointers to the chart and
    // the database, so it must be destroyed before them.
    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<HistoryDatabase> m_db;
    std::unique_ptr<ChartWidget> m_chart;
    std::unique_ptr<NotesListWidget> m_notes;
};

void TestNotesListWidget::interpolatesNoteValues_data()
{
    QTest::addColumn<Samples>("samples");
    QTest::addColumn<int>("at");
    QTest::addColumn<double>("value");

    // Rises by 40 in 60 s; the rows below expect -1, the fallback, wherever no value can be
    // computed.
    const Samples twoPoints{{0, 100.0}, {60, 140.0}};
    QTest::newRow("at a stored point") << Samples{{0, 100}, {60, 140}, {120, 200}} << 60
                                       << 140.0;
    QTest::newRow("at the first point") << twoPoints << 0 << 100.0;
    QTest::newRow("at the last point") << twoPoints << 60 << 140.0;
    // 15 of 60 s is a quarter, so 100 + 40 / 4 = 110.
    QTest::newRow("a quarter of the way") << twoPoints << 15 << 110.0;
    QTest::newRow("falling") << Samples{{0, 140.0}, {60, 100.0}} << 30 << 120.0;
    // Points at the same time leave no span to divide by; the first of them supplies the value.
    QTest::newRow("two points in one second") << Samples{{0, 100.0}, {0, 300.0}} << 0
                                              << 100.0;
    // A single point is not enough, even when the time asked for is exactly its own.
    QTest::newRow("one point") << Samples{{0, 100.0}} << 0 << -1.0;
    QTest::newRow("no points") << Samples{} << 0 << -1.0;
    // One second past the end already gives the fallback: values are not extended beyond the data.
    QTest::newRow("after every point") << twoPoints << 61 << -1.0;
    QTest::newRow("before every point") << twoPoints << -15 << -1.0;
}

void TestNotesListWidget::interpolatesNoteValues()
{
    QFETCH(Samples, samples);
    QFETCH(int, at);
    QFETCH(double, value);
    // The last argument is the value to return when there is nothing to interpolate.
    QCOMPARE(interpolateNoteValue(pointsOf(samples), T0.addSecs(at), -1.0), value);
}

void TestNotesListWidget::init()
{
    m_folder = std::make_unique<WorkingFolder>();
    m_db = std::make_unique<HistoryDatabase>(QStringLiteral("notes"));
    // The channels can be written only once the database is open.
    QVERIFY(m_db->openDatabase(Base));
    writeChannel(2, 100, 10);
    writeChannel(5, 300, 20);
    m_chart = std::make_unique<ChartWidget>();
    m_chart->setDatabaseBaseName(Base);
    m_chart->addSeries(2, QStringLiteral("<b>Ch3</b>"), Qt::red, Qt::SolidLine);
    // Null times ask for the series without limits. The chart thus shows the same ten points that
    // the database holds.
    m_chart->setSeriesPoints(2, m_db->readSeries(2, 0, QDateTime(), QDateTime()));
    // Works on channel 2, under which the picked notes are stored. Channel 5 is in the database
    // but not on the chart.
    m_notes = std::make_unique<NotesListWidget>(m_chart.get(), m_db.get(), nullptr, 2);
}

void TestNotesListWidget::cleanup()
{
    // Users go before what they use: first the list, then the chart and the database, and the
    // folder last.
    m_notes.reset();
    m_chart.reset();
    m_db.reset();
    m_folder.reset();
}

// Ten points a minute apart from T0.
void TestNotesListWidget::writeChannel(int channel, double first, double step)
{
    // Channel 2 gets 100, 110 up to 190 and channel 5 gets 300, 320 up to 480, with the last point
    // at 540 s.
    for (int i = 0; i < 10; ++i) {
        DataPoint point;
        point.time = T0.addSecs(60 * i);
        point.value = first + step * i;
        point.monitor_TC_ch = 99;
        QVERIFY(m_db->insertPoint(channel, 0, point));
    }
}

// Clicks the add button and then the chart's line 90 s after T0 at 115 degrees; the editor
// that opens gets the comment (and whatever edit does) and is confirmed.
void TestNotesListWidget::pickOnChart(const QString &comment,
                                      const std::function<void(ChannelNoteEditor *)> &edit)
{
    // Watches for the signal that announces the start of a pick; the click alone must already put
    // the chart into picking mode.
    QSignalSpy selected(m_notes.get(), &NotesListWidget::addNoteSelected);
    m_notes->addButton()->click();
    QCOMPARE(selected.count(), 1);
    QVERIFY(m_chart->isPicking());
    // A failed check inside the lambda leaves just the lambda. This flag lets the outer function
    // notice that the editor was not filled in.
    bool edited = false;
    // Has to be set up before the chart click below, which does not return until the editor is
    // closed.
    whenModal([&](QWidget *modal) {
        auto *editor = dynamic_cast<ChannelNoteEditor *>(modal);
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Add New Note"));
        editor->commentEdit()->setPlainText(comment);
        // Runs after the comment is set and before OK, so it can change anything the user could.
        if (edit)
            edit(editor);
        edited = true;
        buttonNamed(editor, QStringLiteral("OK"))->click();
    });
    // 115 is the line's own value there: halfway between 110 at 60 s and 120 at 120 s.
    emit m_chart->series(2)->clicked(QPointF(T0.addSecs(90).toMSecsSinceEpoch(), 115.0));
    QVERIFY(edited);
    // The button pops up again after one note, so the next click on the line does not add another.
    QVERIFY(!m_notes->addButton()->isChecked());
}

void TestNotesListWidget::listsNotesInTimeOrder_data()
{
    QTest::addColumn<QList<ChartNote>>("notes");
    QTest::addColumn<QStringList>("listed");

    // Numbers follow the time and not the order of the input: the note at 60 s comes second but is
    // listed as 1.
    QTest::newRow("sorted by time")
        << QList<ChartNote>{noteAt(300, "late"), noteAt(60, "early"), noteAt(120, "middle")}
        << QStringList{"1 - early", "2 - middle", "3 - late"};
    // Spaces around the first line are removed, and the text after the line break is left out.
    QTest::newRow("first line only") << QList<ChartNote>{noteAt(60, " Door opened \nat 8:01")}
                                     << QStringList{"1 - Door opened"};
    // The text is cut after 30 characters, at "the ot", and three dots are added.
    QTest::newRow("long first line cut")
        << QList<ChartNote>{noteAt(60, "Thermocouple 3 moved to the other flange")}
        << QStringList{"1 - Thermocouple 3 moved to the ot..."};
    // The limit itself still fits, so there are no dots.
    QTest::newRow("exactly 30 characters")
        << QList<ChartNote>{noteAt(60, "123456789012345678901234567890")}
        << QStringList{"1 - 123456789012345678901234567890"};
    QTest::newRow("none") << QList<ChartNote>{} << QStringList{};
}

void TestNotesListWidget::listsNotesInTimeOrder()
{
    QFETCH(QList<ChartNote>, notes);
    QFETCH(QStringList, listed);
    QSignalSpy updated(m_notes.get(), &NotesListWidget::event_notes_updated);
    m_notes->setNotes(notes);
    QCOMPARE(rows(*m_notes), listed);
    // Filling with an empty list does not count as an update.
    QCOMPARE(updated.count(), notes.isEmpty() ? 0 : 1);
    QCOMPARE(m_chart->notes().size(), notes.size());
    // The chart receives the sorted notes, so its numbers agree with those in the list.
    for (int i = 1; i < m_chart->notes().size(); ++i)
        QVERIFY(m_chart->notes().at(i - 1).time <= m_chart->notes().at(i).time);
}

void TestNotesListWidget::addsNoteAtPickedPoint()
{
    pickOnChart(QStringLiteral("  Door opened  "));
    // Null times read the channel's notes without limits, so a note stored at a wrong time would
    // show up as well.
    const QList<ChartNote> stored = m_db->readNotes(2, QDateTime(), QDateTime());
    QCOMPARE(stored.size(), 1);
    // Blanks around the comment are removed before it is stored.
    QCOMPARE(stored.first().label, QStringLiteral("Door opened"));
    QCOMPARE(stored.first().time, T0.addSecs(90));
    QCOMPARE(stored.first().value, 115.0);
    QCOMPARE(m_notes->notes().size(), 1);
    // The listed note must carry the id given by the database, since later edits and deletions
    // find it by that.
    QCOMPARE(m_notes->notes().first().id, stored.first().id);
    QCOMPARE(rows(*m_notes), QStringList{"1 - Door opened"});
    QCOMPARE(m_chart->notes().size(), 1);
}

void TestNotesListWidget::ignoresPickWithoutAddButton()
{
    const ModalWatch watch;
    // Calls the slot directly, as if the chart had reported a time while the add button is up.
    m_notes->onTimeSelected(T0.addSecs(90), 115.0, T0, T0.addSecs(600));
    QVERIFY(!watch.opened());
    QVERIFY(m_db->readNotes(2, QDateTime(), QDateTime()).isEmpty());
}

void TestNotesListWidget::asksBeforeMovingTimeIntoRange()
{
    ChannelNoteEditor editor;
    editor.setNote(noteAt(90, QString()), false);
    editor.setTimeRange(T0, T0.addSecs(600));
    editor.show();
    // 300 s past the end of the allowed range, so pressing OK leads to a question.
    editor.timeEdit()->setDateTime(T0.addSecs(900));

    MessageBoxScript boxes;
    // The answers are used in turn: No for the first press of OK, Yes for the second.
    boxes.expect(QStringLiteral("Saving Chart Note"), QMessageBox::No)
        .expect(QStringLiteral("Saving Chart Note"), QMessageBox::Yes);
    buttonNamed(&editor, QStringLiteral("OK"))->click();
    // After No the editor stays open with the typed time, so the user can correct it. Rejected is
    // also a dialog's result before it is finished, so visibility is what shows that it was not
    // closed.
    QVERIFY(editor.isVisible());
    QCOMPARE(editor.result(), int(QDialog::Rejected));
    QCOMPARE(editor.timeEdit()->dateTime(), T0.addSecs(900));
    // The note itself keeps its old time until the editor is accepted.
    QCOMPARE(editor.note().time, T0.addSecs(90));
    QVERIFY(boxes.shown().first().text.startsWith(
        QStringLiteral("The time mark must be within chart boundaries\n(")));

    buttonNamed(&editor, QStringLiteral("OK"))->click();
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    // Yes moves the time to the nearest end of the range, from 900 s to 600 s.
    QCOMPARE(editor.note().time, T0.addSecs(600));
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
}

void TestNotesListWidget::givesMovedNewNoteTheValueThere()
{
    // Moved from the picked 90 s to 135 s: a quarter of the way from 120 s (120) to 180 s
    // (130).
    pickOnChart(QStringLiteral("moved"), [](ChannelNoteEditor *editor) {
        editor->timeEdit()->setDateTime(T0.addSecs(135));
    });
    const QList<ChartNote> stored = m_db->readNotes(2, QDateTime(), QDateTime());
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().time, T0.addSecs(135));
    // The click reported 115, but the note now lies elsewhere: 120 + 10 * 15 / 60 = 122.5.
    QCOMPARE(stored.first().value, 122.5);
}

void TestNotesListWidget::editsNoteByIdWithItsOwnChannel()
{
    // A note of the slave channel 5 in channel 2's list, 30 s after 60 s: 320 + 10.
    ChartNote slaveNote = noteAt(90, QStringLiteral("slave"), 5);
    // The id from the database is put back into the note, because the edit below must find this
    // very row.
    slaveNote.id = m_db->insertNote(slaveNote);
    ChartNote ownNote = noteAt(30, QStringLiteral("own"), 2);
    ownNote.id = m_db->insertNote(ownNote);
    m_notes->setNotes({ownNote, slaveNote});
    // By time, the own note at 30 s is row 0 and the slave note at 90 s is row 1.
    m_notes->list()->setCurrentRow(1);

    whenModal([&](QWidget *modal) {
        auto *editor = dynamic_cast<ChannelNoteEditor *>(modal);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Edit Note"));
        editor->commentEdit()->setPlainText(QStringLiteral("slave, checked"));
        editor->timeEdit()->setDateTime(T0.addSecs(500));   // not taken: the note keeps its time
        // The list reloads meanwhile: the edited note is now the first row.
        m_notes->setNotes({slaveNote, noteAt(600, QStringLiteral("later"), 2, 99)});
        buttonNamed(editor, QStringLiteral("OK"))->click();
    });
    // Does not return until the editor is closed, so the whole lambda runs inside this call.
    m_notes->onNotesItemActivated(m_notes->list()->currentItem());

    const QList<ChartNote> stored = m_db->readNotes(5, QDateTime(), QDateTime());
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().label, QStringLiteral("slave, checked"));
    QCOMPARE(stored.first().time, T0.addSecs(90));
    // Interpolated in channel 5. Channel 2 would give 115 at this time, and the note came with
    // 1.0.
    QCOMPARE(stored.first().value, 330.0);
    QCOMPARE(m_db->readNotes(2, QDateTime(), QDateTime()).first().label, QStringLiteral("own"));
    // The change goes into the reloaded list, not into the one from before the editor opened.
    QCOMPARE(rows(*m_notes), (QStringList{"1 - slave, checked", "2 - later"}));
}

void TestNotesListWidget::doesNotListFailedInsert()
{
    // Uses the database's own connection. Without its table the insert has to fail, while
    // everything before it works as usual.
    QSqlQuery drop(QSqlDatabase::database(m_db->connectionName()));
    QVERIFY(drop.exec(QStringLiteral("DROP TABLE note")));
    MessageBoxScript boxes;
    // The message is expected during the pick, after the editor was confirmed; the comment must
    // not vanish without a word.
    boxes.expect(QStringLiteral("could not be saved"));
    pickOnChart(QStringLiteral("lost"));
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    // A note without a row in the database must not appear as if it were saved.
    QVERIFY(m_notes->notes().isEmpty());
    QCOMPARE(m_notes->list()->count(), 0);
}

void TestNotesListWidget::deletesNotes()
{
    ChartNote first = noteAt(30, QStringLiteral("first"));
    first.id = m_db->insertNote(first);
    ChartNote second = noteAt(90, QStringLiteral("second"));
    second.id = m_db->insertNote(second);
    m_notes->setNotes({first, second});
    QSignalSpy updated(m_notes.get(), &NotesListWidget::event_notes_updated);

    m_notes->list()->setCurrentRow(0);
    m_notes->deleteButton()->click();
    // The remaining note moves up and is numbered 1.
    QCOMPARE(rows(*m_notes), QStringList{"1 - second"});
    QCOMPARE(updated.count(), 1);
    m_notes->list()->setCurrentRow(0);
    // Calls the slot directly this time; the button took the first note.
    m_notes->onDeleteNoteClicked();
    QCOMPARE(m_notes->list()->count(), 0);
    // Removing the last note empties the list, and as with an empty fill no update is signalled.
    QCOMPARE(updated.count(), 1);
    QVERIFY(m_db->readNotes(2, QDateTime(), QDateTime()).isEmpty());
    // The chart drops its notes series together with the last note.
    for (QAbstractSeries *series : m_chart->chart()->series())
        QVERIFY(series->name() != QLatin1String("Notes"));
}

void TestNotesListWidget::readOnlyDoesNothing()
{
    ChartNote note = noteAt(30, QStringLiteral("kept"));
    note.id = m_db->insertNote(note);
    m_notes->setNotes({note});
    // Starts a pick first, so that switching to read-only has one to cancel.
    m_notes->addButton()->click();
    m_notes->setReadOnly(true);
    QVERIFY(!m_notes->addButton()->isEnabled());
    QVERIFY(!m_notes->deleteButton()->isEnabled());
    QVERIFY(!m_notes->addButton()->isChecked());
    QVERIFY(!m_chart->isPicking());

    // Without a current row there would be no item to activate, and the missing dialog would prove
    // nothing.
    m_notes->list()->setCurrentRow(0);
    const ModalWatch watch;
    m_notes->onNotesItemActivated(m_notes->list()->currentItem());
    QVERIFY(!watch.opened());
}

// Creates the application object that the widgets need and runs the slots of the class.
QTEST_MAIN(TestNotesListWidget)
#include "tst_noteslistwidget.moc"
