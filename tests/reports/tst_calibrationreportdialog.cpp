/*
 * Checks the calibration report form and its certificate from three sides: the dialog's widgets,
 * exact fragments of the HTML it builds, and the text of the PDF it prints. Most cases start from
 * one set of sample results, open a dialog on them, and read the outcome from the dialog, the
 * shared settings store or the printed file. A working folder is set up before and dropped after
 * each test, and settings that a dialog should pick up are stored before that dialog is built. The
 * printed text is read by running pdftotext and pdfinfo as separate processes.
 */
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "reports/calibrationcertificate.h"
#include "reports/calibrationreportdialog.h"
#include "storage/settingsstore.h"
#include "tests/support/plcsim.h"
#include "tests/support/screentest.h"

namespace {

// Nominal temperatures of the six manual points, one result column each. They are the default
// nominals of makeDialog.
const QList<double> ManualFahrenheit{0, 500, 1000, 1500, 2000, 2500};
// The same six points in °C, kept as fractions so that rounding is left to the code under test: (0
// - 32) * 5 / 9 = -160 / 9, which the header must show as -17.8.
const QList<double> ManualCelsius{-160.0 / 9, 260, 4840.0 / 9, 7340.0 / 9, 9840.0 / 9,
                                  12340.0 / 9};
// Expected in a channel's row at each point that was not done.
const QString Dash(QChar(0x2014));

// Results of channel 1 (points 0 to 2 done) and channel 3 (point 5 done); the others none.
struct Results
{
    // One value per channel. A channel's index is one less than its printed number, so index 2 is
    // channel 3.
    QList<double> offsets;
    // Indexed by channel, then by point. A value counts only where the flag at the same place in
    // `done` is set.
    QList<QList<double>> deviations;
    QList<QList<bool>> done;
};

// Builds lists for 24 channels, with everything zero and not done before the few sample values are
// put in. `points` must be at least 6, because point 5 of channel 3 is written whatever the count.
Results sampleResults(int points = 6)
{
    Results r;
    for (int c = 0; c < 24; ++c) {
        r.offsets << 0.0;
        r.deviations << QVector<double>(points, 0.0).toList();
        r.done << QVector<bool>(points, false).toList();
    }
    r.offsets[0] = 1.25;
    r.offsets[2] = -0.5;
    // 1.254 has a third decimal so that rounding shows: it must print as +1.25. The sevens sit at
    // points that are not done and would raise the maximum above 2 if the flags were ignored.
    r.deviations[0] = QList<double>{-0.5, 0, 1.254, 7, 7, 7}.mid(0, points);
    r.done[0][0] = r.done[0][1] = r.done[0][2] = true;
    r.deviations[2][5] = 2;
    r.done[2][5] = true;
    r.deviations[1][0] = 9; // not done: never printed
    return r;
}

// Formats a date as the certificate is expected to, in the system locale, so the check does not
// depend on the regional settings of the machine.
QString shortDate(const QDate &date)
{
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

// Keeps a copy beside the screenshots, for a person to look at.
void keepArtifact(const QString &path, const QString &name)
{
    // Without this variable nothing is copied, and the PDF goes the way of the test's working
    // folder.
    const QString folder = qEnvironmentVariable("STATION_ARTIFACTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first or the
    // old file would stay.
    QFile::remove(QDir(folder).filePath(name));
    QFile::copy(path, QDir(folder).filePath(name));
}

// The day part of a certificate number. A dash and a three-digit count follow it, so the first
// number of a day ends in -001.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyMMdd"));
}

} // namespace

// The certificate form, its numbering and the certificate itself, down to the text of the
// printed PDF.
class TestCalibrationReportDialog : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test recognises init and cleanup by name and runs them around each test function, and
    // around each row of a data-driven one. A slot ending in _data supplies the rows for the slot
    // of the same name without that ending.
    void init();
    void cleanup();

    void showsTheForm();
    void numbersCountPerDay();
    void unwritableCertificateKeepsItsNumber();
    void cancelledFileChoiceKeepsTheDialog();
    void savesFieldsOnEveryExit_data();
    void savesFieldsOnEveryExit();
    void omitsEmptyRowsAndTables();
    void resultsWithTheirSigns();
    void withoutDonePoints();
    void nominalsOfThePage_data();
    void nominalsOfThePage();
    void escapesText();
    void printedText();

private:
    std::unique_ptr<CalibrationReportDialog> makeDialog(const Results &results,
                                                        const QList<double> &nominals =
                                                            ManualFahrenheit,
                                                        bool fahrenheit = true);
    QLineEdit *field(CalibrationReportDialog *dialog, const char *key);
    // Presses "Print Report" and answers the file dialog with `path` (empty cancels).
    void print(CalibrationReportDialog *dialog, const QString &path);
    QString pdfText(const QString &path);

    // Owned here from init to cleanup. Tests take the paths for their PDF files from it.
    std::unique_ptr<WorkingFolder> m_folder;
};

void TestCalibrationReportDialog::init()
{
    // A new folder for each test. cancelledFileChoiceKeepsTheDialog, for one, counts on finding no
    // certificate number or date stored at its start.
    m_folder = std::make_unique<WorkingFolder>();
}

void TestCalibrationReportDialog::cleanup()
{
    m_folder.reset();
}

// Returns a dialog that is already shown, so tests can check whether an action hid it. The caller
// owns it, and it is destroyed at the end of the caller's scope.
std::unique_ptr<CalibrationReportDialog> TestCalibrationReportDialog::makeDialog(
    const Results &results, const QList<double> &nominals, bool fahrenheit)
{
    auto dialog = std::make_unique<CalibrationReportDialog>(
        fahrenheit, QStringLiteral("SIM-000001"), results.offsets, results.deviations,
        results.done, nominals);
    dialog->show();
    return dialog;
}

// Looks an edit up by its object name. The key must match one exactly, since findChild gives null
// otherwise and the callers use the result directly.
QLineEdit *TestCalibrationReportDialog::field(CalibrationReportDialog *dialog, const char *key)
{
    return dialog->findChild<QLineEdit *>(QLatin1String(key));
}

void TestCalibrationReportDialog::print(CalibrationReportDialog *dialog, const QString &path)
{
    // The answer has to be arranged before the click, because the click is what brings up the file
    // dialog.
    whenFileDialog(path);
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Print Report"))
            button->click();
    }
}

// Returns the page text with its columns kept in place by -layout; the final "-" sends it to
// standard output. A missing program, a timeout or a non-zero exit code all give an empty string,
// so a later search for text fails instead of passing by accident.
QString TestCalibrationReportDialog::pdfText(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path,
                                                  QStringLiteral("-")});
    if (!pdftotext.waitForFinished(testTimeout(10000)) || pdftotext.exitCode() != 0)
        return QString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

void TestCalibrationReportDialog::showsTheForm()
{
    SettingsStore::instance().setCalibratorModel(QStringLiteral("Fluke 724"));
    SettingsStore::instance().setCalibrationSite(QStringLiteral("Plant 4"));
    auto dialog = makeDialog(sampleResults());
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Calibration Report"));
    QVERIFY(dialog->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(field(dialog.get(), "calibrator_model")->text(), QStringLiteral("Fluke 724"));
    QCOMPARE(field(dialog.get(), "calibration_site")->text(), QStringLiteral("Plant 4"));
    QVERIFY(field(dialog.get(), "calibration_supervisor")->text().isEmpty());
    QStringList disabled;
    for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
        if (!edit->isEnabled())
            disabled << edit->text();
    }
    // The two read-only entries are the device's serial number and the certificate number,
    // compared in the order findChildren returns them. The extra parentheses keep the commas of
    // the list from splitting the macro's arguments.
    QCOMPARE(disabled, (QStringList{QStringLiteral("SIM-000001"), today() + "-001"}));
    // Fourteen editable fields plus the two disabled ones. Adding a field to the form means
    // changing this count.
    QCOMPARE(dialog->findChildren<QLineEdit *>().size(), 14 + 2);
    const QImage shot = grabScreenshot(dialog.get(), QStringLiteral("calibration-report-form"));
    QVERIFY(!isBlank(shot));
}

// A number is used up by a printed certificate, not by opening the form. The sequence here is:
// print as -001, open -002 and cancel, open -002 again and print it, after which the store holds
// 2.
void TestCalibrationReportDialog::numbersCountPerDay()
{
    SettingsStore &store = SettingsStore::instance();
    const QString first = m_folder->filePath(QStringLiteral("first.pdf"));
    const QString second = m_folder->filePath(QStringLiteral("second.pdf"));
    {
        auto dialog = makeDialog(sampleResults());
        QCOMPARE(dialog->calibrationNumber(), today() + "-001");
        print(dialog.get(), first);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }
    QVERIFY(QFile::exists(first));
    QCOMPARE(store.calibrationLastNumber(), 1);
    QCOMPARE(store.calibrationLastDate(), QDate::currentDate());
    {
        auto dialog = makeDialog(sampleResults());
        QCOMPARE(dialog->calibrationNumber(), today() + "-002");
        // Opened and cancelled: the number stays free.
        dialog->reject();
    }
    QCOMPARE(store.calibrationLastNumber(), 1);
    {
        auto dialog = makeDialog(sampleResults());
        QCOMPARE(dialog->calibrationNumber(), today() + "-002");
        print(dialog.get(), second);
        QVERIFY(pdfText(second).contains(today() + "-002"));
    }
    QCOMPARE(store.calibrationLastNumber(), 2);

    // The first certificate of another day starts at 1 again.
    store.setCalibrationLastDate(QDate::currentDate().addDays(-1));
    // Paired with yesterday's date, the 7 must be ignored. Were the date not compared, the next
    // number would be -008.
    store.setCalibrationLastNumber(7);
    QCOMPARE(makeDialog(sampleResults())->calibrationNumber(), today() + "-001");
}

// With 4 stored for today the dialog offers -005. After the failed write it must stay open with
// that same number, and the store must still say 4, so that the user can try another path.
void TestCalibrationReportDialog::unwritableCertificateKeepsItsNumber()
{
    SettingsStore::instance().setCalibrationLastDate(QDate::currentDate());
    SettingsStore::instance().setCalibrationLastNumber(4);
    // The parent folder does not exist, so the file cannot be created there.
    const QString path = m_folder->filePath(QStringLiteral("no such folder/cert.pdf"));
    MessageBoxScript boxes;
    // Registered before printing, so that the script is ready when the message box appears. The
    // wait below ends once no expected box is pending.
    boxes.expect(QStringLiteral("could not be written"));
    auto dialog = makeDialog(sampleResults());
    print(dialog.get(), path);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.pending(), 0, testTimeout(10000));
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QCOMPARE(boxes.shown().first().title, QStringLiteral("Calibration Report"));
    QVERIFY(boxes.shown().first().text.contains(path));
    QVERIFY(dialog->isVisible());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(SettingsStore::instance().calibrationLastNumber(), 4);
    QCOMPARE(dialog->calibrationNumber(), today() + "-005");
}

void TestCalibrationReportDialog::cancelledFileChoiceKeepsTheDialog()
{
    auto dialog = makeDialog(sampleResults());
    print(dialog.get(), QString());
    QVERIFY(dialog->isVisible());
    // Zero and an invalid date are what the store reports before any certificate is printed.
    // Cancelling the file choice must leave both untouched.
    QCOMPARE(SettingsStore::instance().calibrationLastNumber(), 0);
    QVERIFY(!SettingsStore::instance().calibrationLastDate().isValid());
}

void TestCalibrationReportDialog::savesFieldsOnEveryExit_data()
{
    QTest::addColumn<QString>("exit");
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("escape") << "escape";
    QTest::newRow("window close") << "close";
    QTest::newRow("print") << "print";
}

void TestCalibrationReportDialog::savesFieldsOnEveryExit()
{
    QFETCH(QString, exit);
    auto dialog = makeDialog(sampleResults());
    // The blanks around the text must be gone from the stored value, which is compared below.
    field(dialog.get(), "calibration_supervisor")->setText(QStringLiteral("  J. Doe "));
    // Not a date on purpose: the field is free text and must be stored as typed, without being
    // parsed.
    field(dialog.get(), "calibrator_calibration_date")->setText(QStringLiteral("last spring"));
    dialog->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("not kept"));
    if (exit == QLatin1String("cancel")) {
        dialog->reject();
    } else if (exit == QLatin1String("escape")) {
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
    } else if (exit == QLatin1String("close")) {
        dialog->close();
    } else {
        print(dialog.get(), m_folder->filePath(QStringLiteral("saved.pdf")));
    }
    QVERIFY(!dialog->isVisible());
    QCOMPARE(SettingsStore::instance().calibrationSupervisor(), QStringLiteral("J. Doe"));
    QCOMPARE(SettingsStore::instance().calibratorCalibrationDate(), QStringLiteral("last spring"));
    // A second dialog reads the same settings, yet its notes must be empty: notes belong to one
    // certificate and are not carried over.
    QCOMPARE(makeDialog(sampleResults())->findChild<QPlainTextEdit *>()->toPlainText(),
             QString());
}

// Builds the HTML twice from one dialog, first with the form empty and then with three entries
// filled in. The second call must reflect the current widget contents, not what was there when the
// dialog opened.
void TestCalibrationReportDialog::omitsEmptyRowsAndTables()
{
    auto dialog = makeDialog(sampleResults());
    QString html = dialog->buildCertificateHtml(800);
    QVERIFY(!html.contains(QLatin1String("CALIBRATOR INFORMATION")));
    // Serial number, statistics and the two dates are always there.
    QVERIFY(html.contains(QLatin1String("CALIBRATED DEVICE INFORMATION")));
    QVERIFY(!html.contains(QLatin1String("<td>Device Type</td>")));
    QVERIFY(html.contains(QLatin1String("<tr><td>Serial Number</td>\n<td>SIM-000001</td></tr>")));
    QVERIFY(html.contains(QStringLiteral("<tr><td>Next Calibration</td>\n<td>%1</td></tr>")
                              .arg(shortDate(QDate::currentDate().addYears(1)))));
    QVERIFY(!html.contains(QLatin1String("<td>Supervisor</td>")));
    QVERIFY(!html.contains(QLatin1String("<td>Contact Info</td>")));
    QVERIFY(html.contains(QLatin1String("<tr><td>Signature<br></td>\n<td>Date<br></td></tr>")));
    // No notes: no notes table between the results and the acceptance.
    QVERIFY(html.contains(QLatin1String("</th></tr></table><br>\n<table")));
    // Five tables while calibrator fields and notes are empty. Filling one calibrator field and
    // the notes adds a table each, giving the seven checked below; the contact info only adds a
    // row to a table that is already there.
    QCOMPARE(html.count(QLatin1String("<table")), 5);

    field(dialog.get(), "calibrator_method")->setText(QStringLiteral(" ITS-90 "));
    field(dialog.get(), "calibration_contact_info")->setText(QStringLiteral("555-0100"));
    dialog->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("first\nsecond"));
    html = dialog->buildCertificateHtml(800);
    QVERIFY(html.contains(QLatin1String(
        "<tr><th colspan=\"2\" bgcolor=\"#CECECE\" >CALIBRATOR INFORMATION</th></tr>"
        "<tr><td>Calibrator Calibration Method</td>\n<td>ITS-90</td></tr>\n</table>")));
    QVERIFY(html.contains(QLatin1String("<tr><td>Contact Info</td>\n<td>555-0100</td></tr>")));
    QVERIFY(html.contains(QLatin1String("<tr><td>first<br>second</td></tr></table><br>\n")));
    QCOMPARE(html.count(QLatin1String("<table")), 7);
    QVERIFY(html.contains(QLatin1String("<img src=\":/images/logo-hires.png\" width=\"160\" />")));
}

void TestCalibrationReportDialog::resultsWithTheirSigns()
{
    const Results r = sampleResults();
    const QString html = buildResultsTableHtml(r.offsets, r.deviations, r.done, true,
                                               ManualFahrenheit);
    // Cells are matched with their tags, so a search for "2" cannot be satisfied by "+2" or
    // "2500".
    const QString cell = QStringLiteral("<td align=\"center\">%1</td>");
    const auto row = [&cell](const QStringList &cells) {
        QString text = QStringLiteral("<tr>");
        for (const QString &c : cells)
            text += cell.arg(c);
        return text + QStringLiteral("</tr>");
    };
    // Positive values carry a plus sign, zero carries none, and points that were not done show a
    // dash in place of their stored sevens.
    QVERIFY(html.contains(row({"1", "+1.25", "-0.5", "0", "+1.25", Dash, Dash, Dash})));
    QVERIFY(html.contains(row({"3", "-0.5", Dash, Dash, Dash, Dash, Dash, "+2"})));
    // Channel 2 has a deviation of 9 but no done point, so it must get no row at all.
    QVERIFY(!html.contains(cell.arg("2")));
    // Two heading rows, one row each for channels 1 and 3, and the closing row with the totals.
    QCOMPARE(html.count(QLatin1String("<tr>")), 2 + 2 + 1);
    // Over the four done points: (-0.5 + 0 + 1.254 + 2) / 4.
    QVERIFY(html.contains(QStringLiteral(
        "<tr><th colspan=\"8\" align=\"left\">Total Deviation: &nbsp;&nbsp;&nbsp;"
        "Avg: +0.69°F&nbsp;&nbsp;&nbsp; Min: -0.5°F&nbsp;&nbsp;&nbsp; Max: +2°F"
        "</th></tr></table><br>\n")));
}

// Channels 1 and 3 keep their offsets here, but an offset alone does not earn a row. With nothing
// to average, the statistics must come out as zeros rather than as a division by zero or an unset
// minimum.
void TestCalibrationReportDialog::withoutDonePoints()
{
    Results r = sampleResults();
    for (QList<bool> &flags : r.done)
        flags = QVector<bool>(6, false).toList();
    const QString html = buildResultsTableHtml(r.offsets, r.deviations, r.done, false,
                                               ManualCelsius);
    QCOMPARE(html.count(QLatin1String("<tr>")), 3);
    QVERIFY(!html.contains(QLatin1String("<td")));
    QCOMPARE(deviationStatistics(r.deviations, r.done, false, 6),
             QStringLiteral("Avg: 0°C&nbsp;&nbsp;&nbsp; Min: 0°C&nbsp;&nbsp;&nbsp; Max: 0°C"));
}

void TestCalibrationReportDialog::nominalsOfThePage_data()
{
    QTest::addColumn<QList<double>>("nominals");
    QTest::addColumn<bool>("fahrenheit");
    QTest::addColumn<QString>("header");

    QTest::newRow("manual °F") << ManualFahrenheit << true
                               << "<tr><th>Channel</th><th>Offset</th><th>0°F</th><th>500°F</th>"
                                  "<th>1000°F</th><th>1500°F</th><th>2000°F</th><th>2500°F</th>"
                                  "</tr>";
    QTest::newRow("manual °C")
        << ManualCelsius << false
        << "<tr><th>Channel</th><th>Offset</th><th>-17.8°C</th><th>260°C</th><th>537.8°C</th>"
           "<th>815.6°C</th><th>1093.3°C</th><th>1371.1°C</th></tr>";
    QList<double> controller;
    // Steps of 250 up to index 8, which is 2000, then steps of 100: index 9 gives 2100 and index
    // 11 gives 2300.
    for (int i = 0; i < 12; ++i)
        controller << (i <= 8 ? i * 250.0 : 2000.0 + (i - 8) * 100);
    QTest::newRow("controller °F")
        << controller << true
        << "<tr><th>Channel</th><th>Offset</th><th>0°F</th><th>250°F</th><th>500°F</th>"
           "<th>750°F</th><th>1000°F</th><th>1250°F</th><th>1500°F</th><th>1750°F</th>"
           "<th>2000°F</th><th>2100°F</th><th>2200°F</th><th>2300°F</th></tr>";
}

// The certificate shows the points of the procedure it was made for: twelve columns for the
// controller's own calibration, the last of them at 2300 °F.
void TestCalibrationReportDialog::nominalsOfThePage()
{
    QFETCH(QList<double>, nominals);
    QFETCH(bool, fahrenheit);
    QFETCH(QString, header);
    Results r = sampleResults(nominals.size());
    r.done[4] = QVector<bool>(nominals.size(), false).toList();
    // Marks the last point of channel 5, whatever the number of points, so the row can end in -3
    // only if the last column is really filled. In the °C row the value is still -3: the flag
    // selects the unit shown and converts nothing.
    r.done[4].last() = true;
    r.deviations[4].last() = -3;
    const QString html = buildResultsTableHtml(r.offsets, r.deviations, r.done, fahrenheit,
                                               nominals);
    QVERIFY2(html.contains(header), qPrintable(html));
    // The title spans the point columns plus Channel and Offset, so 8 columns for six points and
    // 14 for twelve.
    QVERIFY(html.contains(QStringLiteral("<th colspan=\"%1\"").arg(nominals.size() + 2)));
    QVERIFY(html.contains(QStringLiteral("<td align=\"center\">-3</td></tr>")));
    QVERIFY(deviationStatistics(r.deviations, r.done, fahrenheit, nominals.size())
                .contains(QLatin1String("Min: -3")));
}

void TestCalibrationReportDialog::escapesText()
{
    auto dialog = makeDialog(sampleResults());
    field(dialog.get(), "calibrator_model")->setText(QStringLiteral("<b>Fluke & Co</b>"));
    // Mixes markup with a Windows line ending. The \r\n must become a single <br>, while the typed
    // tags turn into entities and cannot close the notes table early.
    dialog->findChild<QPlainTextEdit *>()->setPlainText(
        QStringLiteral("first <i>line\r\nsecond </td></table>"));
    const QString html = dialog->buildCertificateHtml(800);
    QVERIFY(html.contains(QLatin1String("<td>&lt;b&gt;Fluke &amp; Co&lt;/b&gt;</td>")));
    QVERIFY(html.contains(
        QLatin1String("<tr><td>first &lt;i&gt;line<br>second &lt;/td&gt;&lt;/table&gt;</td>")));
    const QString path = m_folder->filePath(QStringLiteral("escaped.pdf"));
    print(dialog.get(), path);
    const QString text = pdfText(path);
    // Printing turns the entities back into characters, so the PDF must show the text just as it
    // was typed.
    QVERIFY2(text.contains(QLatin1String("<b>Fluke & Co</b>")), qPrintable(text));
    QVERIFY(text.contains(QLatin1String("second </td></table>")));
}

void TestCalibrationReportDialog::printedText()
{
    // Both values reach the certificate through the settings store, so they are set before the
    // dialog is built.
    SettingsStore::instance().setCalibratorModel(QStringLiteral("Fluke 724"));
    SettingsStore::instance().setCalibrationCalibratedBy(QStringLiteral("A. Smith"));
    auto dialog = makeDialog(sampleResults());
    const QString path = m_folder->filePath(QStringLiteral("certificate.pdf"));
    print(dialog.get(), path);
    QVERIFY(QFile::exists(path));
    keepArtifact(path, QStringLiteral("calibration-certificate.pdf"));
    const QString text = pdfText(path);
    QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
    // A piece from each section, with 2500°F standing for the rightmost results column, which
    // would be missing if the table ran off the page.
    const QStringList expected{
        "CALIBRATION CERTIFICATE", "CALIBRATOR INFORMATION", "Calibrator Model", "Fluke 724",
        "CALIBRATED DEVICE INFORMATION", "SIM-000001", "Next Calibration",
        "CALIBRATION INFORMATION", today() + "-001", "A. Smith", "CALIBRATION RESULTS",
        "2500°F", "+1.25", "-0.5", "+2", Dash, "Total Deviation:", "Avg: +0.69°F",
        "OPERATOR ACCEPTANCE", "Signature"};
    for (const QString &piece : expected)
        QVERIFY2(text.contains(piece), qPrintable(piece + " missing from:\n" + text));
    // The supervisor was left empty, so its label must be missing from the printed page too.
    QVERIFY(!text.contains(QLatin1String("Supervisor")));

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    QVERIFY(info.waitForFinished(testTimeout(10000)));
    const QString pages = QString::fromUtf8(info.readAllStandardOutput());
    // US Letter in points: 8.5 x 11 inches at 72 points per inch is 612 x 792.
    QVERIFY2(pages.contains(QLatin1String("612 x 792 pts (letter)")), qPrintable(pages));
}

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCalibrationReportDialog)
#include "tst_calibrationreportdialog.moc"
