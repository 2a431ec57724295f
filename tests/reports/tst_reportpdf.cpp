// The report's pages and its PDF, checked as a reader would: the page geometry, the framed
// boxes where they belong, the logo, and the PDF's paper and pages as poppler sees them.

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtCharts/QChart>
#include <QtTest>

#include <memory>

#include "charts/chartwidget.h"
#include "reports/pdfviewer.h"
#include "reports/reportdialog.h"
#include "reports/reportpage.h"
#include "reports/reportpagelayout.h"
#include "storage/historydatabase.h"
#include "storage/settingsstore.h"
#include "tests/history/historyfixture.h"
#include "tests/reports/reporthistory.h"
#include "tests/support/plcsim.h"
#include "tests/support/screentest.h"

namespace {

// 12 x 9.5 inches, so the PDF page must measure 864 x 684 pt (0.75 pt to the pixel). The
// hand-worked layout numbers below hold for this size alone.
const QSize Page(1152, 912);           // LetterExtra landscape at 96 dots per inch
// The page less a margin of 50 pixels on each side: 1152 - 100 = 1052 and 912 - 100 = 812. Width
// shrinks to 0.913 and height to 0.890, so onPdf() needs a factor for each.
const QRect PdfTarget(50, 50, 1052, 812);
const QColor LogoOrange(0xD8, 0x43, 0x15);
const QColor ChartFill(180, 220, 255);

QRect corners(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

// The title holds angle brackets and the note two lines of text, so both go through the drawing.
// The empty logo name selects the built-in picture, which the orange checks count on.
ReportPageFrame sampleFrame()
{
    ReportPageFrame frame;
    frame.projectTitle = QStringLiteral("Vessel <7>");
    frame.location = QStringLiteral("Bay 2");
    frame.jobNumber = QStringLiteral("J-9");
    frame.poNumber = QStringLiteral("PO-1");
    frame.from = QDateTime(QDate(2022, 9, 7), QTime(14, 5));
    frame.to = frame.from.addSecs(3600);
    frame.footer = QStringLiteral("Serial: SN-7");
    frame.parameters = QStringLiteral("PRE-HEAT VALS: \nRate 100°F/h to 500°F \n");
    frame.notes = {{QStringLiteral("1 -> 07/09/2022 - 14:30"), QStringLiteral("Flange"),
                    QStringLiteral("first line\nsecond line")}};
    frame.logo = ReportPage::logoFor(QString());
    return frame;
}

QImage filled(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Gray runs from 0 to 255. The logo's orange comes to 111 and the chart fill to 211, so neither
// passes for a frame line, but pure red comes to 87 and does. The point must lie inside the image.
bool isDark(const QImage &image, const QPoint &at)
{
    return qGray(image.pixel(at)) < 96;
}

// A dark pixel within two pixels of the point: a frame line drawn there, whatever the
// scaling did to its edges.
bool darkNear(const QImage &image, const QPoint &at)
{
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            if (isDark(image, at + QPoint(dx, dy)))
                return true;
        }
    }
    return false;
}

// Where a point of the page image lands on a PDF page drawn into PdfTarget.
QPoint onPdf(const QPoint &page)
{
    // Cutting to int loses less than a pixel, which darkNear() absorbs. Example: (2, 798), on the
    // left edge of the first cell, gives 50 + int(1.83) = 51 and 50 + int(710.5) = 760.
    return QPoint(PdfTarget.x() + int(page.x() * double(PdfTarget.width()) / Page.width()),
                  PdfTarget.y() + int(page.y() * double(PdfTarget.height()) / Page.height()));
}

// Both corners are mapped and belong to the result: the main area (0, 0)-(978, 774) becomes (50,
// 50)-(943, 739), which is 894 x 690 pixels.
QRect onPdf(const QRect &page)
{
    return QRect(onPdf(page.topLeft()), onPdf(page.bottomRight()));
}

// No shell is involved, so paths with blanks need no quoting. A program that is not installed,
// runs too long, crashes or exits with a code other than 0 leaves ok false; what it printed is
// returned all the same.
QString run(const QString &program, const QStringList &arguments, bool *ok)
{
    QProcess process;
    process.start(program, arguments);
    *ok = process.waitForFinished(testTimeout(30000))
        && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!*ok)
        qWarning("%s: %s", qPrintable(program), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// From the first to the last row of the image that holds a pixel of about that colour.
int rowsWith(const QImage &image, const QColor &colour)
{
    // The result is a span, not a count: matches in rows 100 and 400 alone give 301. No match
    // leaves first at -1 and gives 0.
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel(image.pixel(x, y));
            if (qAbs(pixel.red() - colour.red()) < 60 && qAbs(pixel.green() - colour.green()) < 60
                && qAbs(pixel.blue() - colour.blue()) < 60) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

// One common format lets images of different depth be compared channel by channel. Images of
// different size count as wholly different: 255 is the highest mean there can be.
double meanDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 255.0;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q))
                + qAbs(qBlue(p) - qBlue(q));
        }
    }
    // Mean per colour channel, 0 to 255. If 2% of the pixels are black in one image and white in
    // the other, the result is 0.02 * 255 = 5.1.
    return sum / (3.0 * x.width() * x.height());
}

} // namespace

// Qt Test calls init() and cleanup() around each test, and around each row of a test with a
// _data() slot, so every row starts with its own folder, database and dialog. A test that clicks
// the report button arms saveAs() first.
class TestReportPdf : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void laysOutThePage_data();
    void laysOutThePage();
    void drawsTheFramedBoxesInPlace();
    void drawsTheSamePageOnAnyPainter();
    void choosesTheLogo_data();
    void choosesTheLogo();
    void printsStartAndEndTimes();
    void writesOneOrTwoPages_data();
    void writesOneOrTwoPages();
    void makesTheReportAndOpensTheViewer();
    void cancellingTheSaveDialogWritesNothing();
    void saysWhenThePdfCannotBeWritten();

private:
    ReportDialog *openDialog();
    void saveAs(const QString &fileName);

    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<HistoryDatabase> m_main;
    std::unique_ptr<ReportDialog> m_dialog;
    QStringList m_viewed;
};

void TestReportPdf::init()
{
    m_folder = std::make_unique<WorkingFolder>();
    m_main = std::make_unique<HistoryDatabase>(QStringLiteral("main"));
    m_viewed.clear();
    // Only records the name, so a test can check what would have been opened. The lambda captures
    // this, hence its removal in cleanup().
    setPdfViewerHook([this](const QString &fileName) {
        m_viewed << fileName;
        return true;
    });
}

void TestReportPdf::cleanup()
{
    setPdfViewerHook(nullptr);
    // The dialog goes before the database it was given a plain pointer to, and the folder after
    // both.
    m_dialog.reset();
    m_main.reset();
    m_folder.reset();
}

// m_dialog keeps ownership, so the pointer is good until cleanup(). The dialog is returned
// unshown: tests that need it on the screen show it themselves.
ReportDialog *TestReportPdf::openDialog()
{
    {
        ReportHistory history(QStringLiteral("10.0.0.5"));
        history.points(0, 0, 120, true, 300);
        history.points(0, 121, 121, false, 300);
        history.modePoint(0, 0, ReportHistory::manual(100, 500));
        history.note(0, 30, QStringLiteral("Soak check\nsecond line"), 330);
    }
    m_dialog = std::make_unique<ReportDialog>(m_main.get(), nullptr, 0, true, false);
    m_dialog->resize(1200, 800);
    return m_dialog.get();
}

// Answers the save dialog that the next "Make Report" opens.
void TestReportPdf::saveAs(const QString &fileName)
{
    // Has to be set up before the click, which returns only when the save dialog has been
    // answered. The name is captured by value because the lambda runs after saveAs() has returned.
    whenModal([fileName](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            // Some other modal window came up; closing it lets the blocked click go on, and the
            // test fails on its own checks instead of hanging.
            modal->close();
            return;
        }
        if (fileName.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed into the name field as a person would (selectFile leaves the field alone
        // while it has the focus, and the dialog then checks the old name).
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(fileName);
        // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the file
        // dialog's own version still runs, with its check of the name.
        static_cast<QDialog *>(dialog)->accept();
    });
}

void TestReportPdf::laysOutThePage_data()
{
    QTest::addColumn<QRect>("actual");
    QTest::addColumn<QRect>("expected");

    // Worked out by hand for the 1152 x 912 page.
    const ReportPageLayout layout(Page);
    // Neighbours overlap where they share frame lines: the first row of cells starts at 769,
    // inside the main area that ends at 774, and the second row at 826, one above the first row's
    // end. Three cells fill a row, so cell 3 is back at x = 0.
    QTest::newRow("main area") << layout.mainRect() << corners(0, 0, 978, 774);
    QTest::newRow("first cell") << layout.cellRect(0) << corners(0, 769, 327, 827);
    QTest::newRow("third cell") << layout.cellRect(2) << corners(652, 769, 979, 827);
    QTest::newRow("fourth cell") << layout.cellRect(3) << corners(0, 826, 327, 884);
    QTest::newRow("logo") << layout.logoRect() << corners(979, 0, 1150, 67);
    QTest::newRow("parameters") << layout.parametersRect() << corners(979, 65, 1150, 408);
    QTest::newRow("notes") << layout.notesRect() << corners(979, 408, 1150, 885);
    QTest::newRow("footer") << layout.footerRect() << corners(0, 885, 978, 902);
    QTest::newRow("logo box") << QRect(QPoint(), layout.logoBoxSize())
                              << QRect(0, 0, 166, 61);
}

void TestReportPdf::laysOutThePage()
{
    QFETCH(QRect, actual);
    QFETCH(QRect, expected);
    QCOMPARE(actual, expected);
}

void TestReportPdf::drawsTheFramedBoxesInPlace()
{
    const ReportPage page =
        ReportPage::chartPage(Page, sampleFrame(), filled(QSize(979, 775), ChartFill));
    const QImage image = page.image();
    saveArtifact(image, QStringLiteral("reportpage"));
    QCOMPARE(image.size(), Page);
    const ReportPageLayout &layout = page.layout();
    for (int i = 0; i < 6; ++i) {
        // The probes sit at the middle of the left, top and bottom edges; for cell 0 at (2, 798),
        // (163, 771) and (163, 826). The white pixel near the right end shows a cell that is
        // framed, not filled.
        const QRect cell = layout.cellRect(i);
        const int middle = cell.center().y();
        QVERIFY2(isDark(image, QPoint(cell.left() + 2, middle)), qPrintable(QString::number(i)));
        QVERIFY(isDark(image, QPoint(cell.center().x(), cell.top() + 2)));
        QVERIFY(isDark(image, QPoint(cell.center().x(), cell.bottom() - 1)));
        QCOMPARE(QColor(image.pixel(cell.right() - 20, middle)), QColor(Qt::white));
    }
    for (const QRect &box : {layout.parametersRect(), layout.notesRect(), layout.logoRect()}) {
        QVERIFY(isDark(image, QPoint(box.left() + 2, box.center().y())));
        QVERIFY(isDark(image, QPoint(box.right() - 2, box.center().y())));
    }
    // The chart inside its frame, the built-in logo inside its box.
    const QRect main = layout.mainRect();
    QCOMPARE(QColor(image.pixel(main.center())), ChartFill);
    QVERIFY(isDark(image, QPoint(main.left() + 2, main.center().y())));
    // The orange must cover over 5% of the logo box and be absent from the notes, so a logo drawn
    // in the wrong box fails.
    QVERIFY(colourShare(image.copy(layout.logoRect()), LogoOrange, 30) > 0.05);
    QCOMPARE(colourShare(image.copy(layout.notesRect()), LogoOrange, 30), 0.0);
    // Text in the parameters, the notes and the footer.
    const QRect inside = layout.notesRect().adjusted(6, 37, -6, -6);
    QVERIFY(!isBlank(image.copy(inside)));
    QVERIFY(!isBlank(image.copy(layout.parametersRect().adjusted(6, 37, -6, -6))));
    QVERIFY(!isBlank(image.copy(layout.footerRect())));
}

void TestReportPdf::drawsTheSamePageOnAnyPainter()
{
    const ReportPage page = ReportPage::infoPage(Page, sampleFrame(),
                                                 QStringLiteral("Welder:             J. Doe\n"));
    // Gray is a marker: a pixel that draw() leaves out stays gray and then differs from the page's
    // own image.
    QImage drawn = filled(Page, Qt::gray);
    {
        QPainter painter(&drawn);
        page.draw(painter, QRect(QPoint(), Page));
    }
    // QImage compares formats as well as pixels, hence the conversion.
    QCOMPARE(drawn, page.image().convertToFormat(drawn.format()));
    const QRect main = page.layout().mainRect();
    QVERIFY(!isBlank(page.image().copy(main.adjusted(9, 9, -400, -700))));
    QCOMPARE(colourShare(page.image().copy(main.adjusted(6, 40, -6, -6)), ChartFill, 10), 0.0);
}

void TestReportPdf::choosesTheLogo_data()
{
    QTest::addColumn<int>("width");   // of the picture in the logo file; 0 for no file
    QTest::addColumn<bool>("builtIn");

    QTest::newRow("no file") << 0 << true;
    // The two widths straddle the limit: 32 still gives the built-in logo, 33 is the first to be
    // used.
    QTest::newRow("a picture 32 pixels wide") << 32 << true;
    QTest::newRow("a picture 33 pixels wide") << 33 << false;
    QTest::newRow("a file that is no picture") << -1 << true;
}

void TestReportPdf::choosesTheLogo()
{
    QFETCH(int, width);
    QFETCH(bool, builtIn);

    QString fileName;
    if (width > 0) {
        fileName = m_folder->filePath(QStringLiteral("logo.png"));
        QVERIFY(filled(QSize(width, 20), Qt::green).save(fileName));
    } else if (width < 0) {
        fileName = m_folder->filePath(QStringLiteral("logo.jpg"));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    const QImage logo = ReportPage::logoFor(fileName);
    const QImage expected = builtIn ? QImage(QStringLiteral(":/images/logo.png"))
                                    : QImage(fileName);
    // Without this a picture that fails to load would match a logo that failed likewise, as two
    // null images are equal.
    QVERIFY(!expected.isNull());
    QCOMPARE(logo, expected);
}

void TestReportPdf::printsStartAndEndTimes()
{
    // US English would write the time as 2:05 PM; the cell must keep the 24-hour clock even so.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(ReportPage::cellTime(QDateTime(QDate(2022, 9, 7), QTime(14, 5))),
             QStringLiteral("2022-Sep-07  14:05"));
    // The same instant given as UTC must still print as local time: where local time is five hours
    // behind, the value passed in reads 13:03 and the text 08:03.
    QCOMPARE(ReportPage::cellTime(QDateTime(QDate(2022, 9, 7), QTime(8, 3)).toUTC()),
             QStringLiteral("2022-Sep-07  08:03"));
    QLocale::setDefault(QLocale::system());
}

void TestReportPdf::writesOneOrTwoPages_data()
{
    QTest::addColumn<QStringList>("names");  // one table row each, with a value
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("shown");         // the dialog on the screen, or not yet

    // Only a row with a name brings the second page; a value alone does not.
    QTest::newRow("no additional information") << QStringList{} << 1 << true;
    QTest::newRow("rows without names") << QStringList{QString(), QString()} << 1 << false;
    QTest::newRow("a named row") << QStringList{QString(), QStringLiteral("Welder")} << 2
                                 << true;
    QTest::newRow("before the dialog is shown")
        << QStringList{QStringLiteral("Welder")} << 2 << false;
}

void TestReportPdf::writesOneOrTwoPages()
{
    QFETCH(QStringList, names);
    QFETCH(int, pages);
    QFETCH(bool, shown);

    ReportDialog *dialog = openDialog();
    if (shown) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
    }
    for (int i = 0; i < names.size(); ++i) {
        dialog->infoTable()->setItem(i, 0, new QTableWidgetItem(names.at(i)));
        dialog->infoTable()->setItem(i, 1, new QTableWidgetItem(QStringLiteral("J. Doe")));
    }
    dialog->chartTitleEdit()->setText(QStringLiteral("Vessel <2°F>"));
    const QString pdf = m_folder->filePath(QStringLiteral("report.pdf"));
    QString why;
    QVERIFY2(dialog->writeReport(pdf, &why), qPrintable(why));
    // The chart's title is rich text: what was typed shows as typed.
    QCOMPARE(dialog->chart()->chart()->title(), QStringLiteral("<h3>Vessel &lt;2°F&gt;</h3>"));

    bool ok = false;
    const QString info = run(QStringLiteral("pdfinfo"), {pdf}, &ok);
    QVERIFY2(ok, "pdfinfo (poppler-utils) could not read the report");
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+864 x 684 pts"))),
             qPrintable(info));
    // The line end after the number keeps 1 from matching 10 or more.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))),
             qPrintable(info));

    const QString prefix = m_folder->filePath(QStringLiteral("page"));
    // At 96 dots per inch 864 pt become 1152 pixels, so points worked out for Page can be looked
    // up in the rendered picture. pdftoppm adds -1.png and -2.png to the prefix.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"),
                                     QStringLiteral("-png"), pdf, prefix},
        &ok);
    QVERIFY2(ok, "pdftoppm (poppler-utils) could not render the report");
    const QImage rendered(prefix + QStringLiteral("-1.png"));
    QCOMPARE(rendered.size(), Page);
    saveArtifact(rendered, QStringLiteral("reportpdf-%1")
                               .arg(QTest::currentDataTag())
                               .replace(QLatin1Char(' '), QLatin1Char('-')));

    // The page as the dialog draws it, placed as on the PDF page: what poppler shows must
    // be the same picture.
    QImage control = filled(Page, Qt::white);
    {
        // The dialog's picture has the full 1152 x 912 pixels and is scaled down into PdfTarget
        // here; the rest of the control stays white like the PDF's margin.
        QPainter painter(&control);
        painter.drawImage(PdfTarget, dialog->renderFirstPage(Page.width(), Page.height()));
    }
    const double difference = meanDifference(rendered, control);
    // Lines and text are smoothed differently on the two paths, so equality would be too strict; a
    // mean of 6 leaves room for about 2% of fully wrong pixels.
    QVERIFY2(difference < 6.0, qPrintable(QString::number(difference)));

    const ReportPageLayout layout(Page);
    QCOMPARE(QColor(rendered.pixel(20, 20)), QColor(Qt::white));
    for (int i = 0; i < 6; ++i) {
        const QRect cell = layout.cellRect(i);
        QVERIFY2(darkNear(rendered, onPdf(QPoint(cell.left() + 2, cell.center().y()))),
                 qPrintable(QStringLiteral("cell %1").arg(i)));
        QVERIFY(darkNear(rendered, onPdf(QPoint(cell.center().x(), cell.top() + 2))));
    }
    QVERIFY(darkNear(rendered, onPdf(QPoint(layout.notesRect().right() - 2,
                                            layout.notesRect().center().y()))));
    QVERIFY(colourShare(rendered.copy(onPdf(layout.logoRect())), LogoOrange, 40) > 0.03);
    // The chart laid out at its size on the page: its line rises over most of the page's
    // chart area, as it does over the plot, instead of a picture of the small chart in the
    // dialog stretched to fit.
    const QRect chart = onPdf(layout.mainRect());
    QVERIFY2(colourShare(rendered.copy(chart), Qt::red, 60) > 0.0005,
             "the channel's line is not on the page");
    const int rise = rowsWith(rendered.copy(chart), Qt::red);
    // More than 345 of the 690 rows. A flat line across the chart could pass the share check
    // above, which asks for only 309 red pixels, but not this one.
    QVERIFY2(rise > chart.height() / 2, qPrintable(QString::number(rise)));
    if (pages == 2) {
        const QImage second(prefix + QStringLiteral("-2.png"));
        QCOMPARE(second.size(), Page);
        saveArtifact(second, QStringLiteral("reportpdf-information-page"));
        // The second page keeps the logo but must show no channel line. The text is looked for in
        // the upper left quarter, 6 pixels in to stay off the frame.
        const QRect main = onPdf(layout.mainRect());
        QCOMPARE(colourShare(second.copy(main), Qt::red, 60), 0.0);
        QVERIFY(!isBlank(second.copy(main.adjusted(6, 6, -main.width() / 2, -main.height() / 2))));
        QVERIFY(colourShare(second.copy(onPdf(layout.logoRect())), LogoOrange, 40) > 0.03);
    }
}

void TestReportPdf::makesTheReportAndOpensTheViewer()
{
    ReportDialog *dialog = openDialog();
    QSignalSpy finished(dialog, &QDialog::finished);
    const QString pdf = m_folder->filePath(QStringLiteral("made.pdf"));
    MessageBoxScript boxes;
    saveAs(pdf);
    // Everything from the save dialog to the closing of the report dialog happens inside this
    // click, so the results can be checked right after it.
    QTest::mouseClick(dialog->reportButton(), Qt::LeftButton);
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QVERIFY(QFileInfo(pdf).size() > 0);
    QCOMPARE(m_viewed, QStringList{pdf});
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    QVERIFY(!dialog->currentDatabase()->isOpen());
}

void TestReportPdf::cancellingTheSaveDialogWritesNothing()
{
    ReportDialog *dialog = openDialog();
    // Shown first, since a dialog that was never shown would fail the isVisible() check below for
    // the wrong reason.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QSignalSpy finished(dialog, &QDialog::finished);
    MessageBoxScript boxes;
    saveAs(QString());
    QTest::mouseClick(dialog->reportButton(), Qt::LeftButton);
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QCOMPARE(finished.count(), 0);
    QVERIFY(dialog->isVisible());
    QVERIFY(m_viewed.isEmpty());
    QVERIFY(QDir(m_folder->path()).entryList({QStringLiteral("*.pdf")}).isEmpty());
}

void TestReportPdf::saysWhenThePdfCannotBeWritten()
{
    ReportDialog *dialog = openDialog();
    QString why;
    QVERIFY(!dialog->writeReport(QStringLiteral("/no/such/folder/report.pdf"), &why));
    QVERIFY2(why.contains(QStringLiteral("/no/such/folder/report.pdf")), qPrintable(why));

    // A relative name: it lands in the current directory, which the next line takes to be
    // m_folder.
    QVERIFY(QDir().mkdir(QStringLiteral("locked")));
    Unwritable locked(m_folder->filePath(QStringLiteral("locked")));
    // Where the lock has no effect, the PDF would be written and the expected message would not
    // come. The checks above have run by then.
    if (!locked.holds())
        QSKIP("this file system cannot make a folder read-only");
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QSignalSpy finished(dialog, &QDialog::finished);
    const QString pdf = m_folder->filePath(QStringLiteral("locked/report.pdf"));
    MessageBoxScript boxes;
    boxes.expect(QStringLiteral("could not be written"));
    saveAs(pdf);
    QTest::mouseClick(dialog->reportButton(), Qt::LeftButton);
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QVERIFY(m_viewed.isEmpty());
    QCOMPARE(finished.count(), 0);
    QVERIFY(dialog->isVisible());
    QVERIFY(!QFileInfo::exists(pdf));
    // The chart is back in its place in the dialog, with its buttons, for the next try.
    QTRY_VERIFY(dialog->chart()->height() < 775);
    // Reached once the layout has settled: on the report page the chart area is 775 high, and
    // QTRY_VERIFY waited until the chart was smaller again.
    QVERIFY(dialog->chart()->geometry().bottom() < dialog->reportButton()->geometry().top());
    grabScreenshot(dialog, QStringLiteral("reportdialog-after-failed-pdf"));
}

QTEST_MAIN(TestReportPdf)
#include "tst_reportpdf.moc"
