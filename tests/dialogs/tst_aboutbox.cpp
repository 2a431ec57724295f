// The About box: the controller's serial number and code version once it has reported them,
// those saved by an earlier run before, and the box as a person sees it.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QtTest>

#include "app/dialogs/aboutbox.h"
#include "storage/settingsstore.h"
#include "tests/support/livecontroller.h"
#include "tests/support/screentest.h"

namespace {

// The title check and expectedText spell this name out themselves, so a change here has to be made
// there too.
const QString AppName = QStringLiteral("Heat Station");

// The result is compared with the box's text character for character, so spacing, line breaks and
// the version number all count. Both arguments go in unescaped: a caller expecting markup shown as
// text passes it already escaped.
QString expectedText(const QString &serial, const QString &version)
{
    return QStringLiteral("<b>Heat Station - v1.30.1</b>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
                          "&nbsp;&nbsp;Controller serial number: <b>")
           + serial + QStringLiteral("</b><br>\nController code version: <b>") + version
           + QStringLiteral("</b><br><br>\nFrom:<br>\n"
                            "<img src=\":/images/norvane-controls.png\" />\n");
}

// Changes the value in the simulator only; the test must still connect before the box can show it.
bool setSystemText(LiveController &live, AdsController::Variable var, const QString &value)
{
    return live.sim().set(AdsController::systemVariableName(var), value);
}

} // namespace

class TestAboutBox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void controllerOrSavedValues_data();
    void controllerOrSavedValues();
    void asShown();
};

// A failure here makes Qt Test skip the remaining tests. The text comparisons would not notice a
// missing picture, as they only see its path.
void TestAboutBox::initTestCase()
{
    QVERIFY(QFile::exists(QStringLiteral(":/images/norvane-controls.png")));
}

void TestAboutBox::controllerOrSavedValues_data()
{
    QTest::addColumn<QString>("savedSerial");
    QTest::addColumn<QString>("savedVersion");
    QTest::addColumn<bool>("connect");
    QTest::addColumn<QString>("controllerSerial");
    QTest::addColumn<QString>("controllerVersion");
    QTest::addColumn<QString>("shownSerial");
    QTest::addColumn<QString>("shownVersion");

    // The simulator already holds CX-9000 and 3.0.0 here, so the row fails if anything but the
    // saved pair is shown.
    QTest::newRow("before any connection: saved by an earlier run")
        << "CX-2041-17" << "2.8.4" << false << "CX-9000" << "3.0.0" << "CX-2041-17" << "2.8.4";
    QTest::newRow("after data-ready: the controller's")
        << "CX-2041-17" << "2.8.4" << true << "CX-9000" << "3.0.0" << "CX-9000" << "3.0.0";
    // Once connected, an empty serial number from the controller still replaces the saved
    // CX-2041-17.
    QTest::newRow("controller has a version only")
        << "CX-2041-17" << "2.8.4" << true << "" << "3.0.0" << "" << "3.0.0";
    QTest::newRow("nothing anywhere") << "" << "" << false << "CX-9000" << "3.0.0" << ""
                                      << "";
    // The box is rich text, so the expected serial number has its angle brackets and ampersand
    // escaped.
    QTest::newRow("markup from the controller is shown as text")
        << "" << "" << true << "<i>A&B</i>" << "3.0" << "&lt;i&gt;A&amp;B&lt;/i&gt;" << "3.0";
}

void TestAboutBox::controllerOrSavedValues()
{
    QFETCH(QString, savedSerial);
    QFETCH(QString, savedVersion);
    QFETCH(bool, connect);
    QFETCH(QString, controllerSerial);
    QFETCH(QString, controllerVersion);
    QFETCH(QString, shownSerial);
    QFETCH(QString, shownVersion);

    WorkingFolder folder;
    QVERIFY(folder.isValid());
    LiveController live;
    QString why;
    QVERIFY2(live.startIdle(&why), qPrintable(why));
    // What the earlier run saved at its last data-ready.
    SettingsStore::instance().setSerialNumber(savedSerial);
    SettingsStore::instance().setCodeVersion(savedVersion);
    QVERIFY(setSystemText(live, AdsController::stDevIdent_strHardwareSerialNo,
                          controllerSerial));
    QVERIFY(setSystemText(live, AdsController::PLC_Code_Version, controllerVersion));
    // Connecting comes last, when the saved and the simulated values are both in place and differ.
    if (connect)
        QVERIFY2(live.connectAndWait(&why), qPrintable(why));

    MessageBoxScript script;
    script.expect(QStringLiteral("About"));
    showAboutBox(nullptr, live.controller(), AppName);
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
    // A mismatch returns from the test, so first() is never called on an empty list.
    QCOMPARE(script.shown().size(), 1);
    const MessageBoxSpec &box = script.shown().first();
    QCOMPARE(box.title, QStringLiteral("About Heat Station"));
    QCOMPARE(box.textFormat, Qt::RichText);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.text, expectedText(shownSerial, shownVersion));
}

void TestAboutBox::asShown()
{
    WorkingFolder folder;
    QVERIFY(folder.isValid());
    LiveController live;
    QString why;
    QVERIFY2(live.start(&why), qPrintable(why));
    QImage image;
    QString shownText;
    // Must be set up before showAboutBox, which returns only after the box is closed. The captured
    // locals outlive that call.
    whenModal([&](QWidget *modal) {
        image = grabScreenshot(modal, QStringLiteral("aboutbox"));
        // A message box can hold several labels; the text format picks out the one with the
        // message.
        for (QLabel *label : modal->findChildren<QLabel *>()) {
            if (label->textFormat() == Qt::RichText)
                shownText = label->text();
        }
        modal->close();
    });
    showAboutBox(nullptr, live.controller(), AppName);
    QVERIFY(!image.isNull());
    QVERIFY(!isBlank(image));
    // This test sets no values, so these are the simulator's own.
    QCOMPARE(shownText, expectedText(QStringLiteral("SIM-000001"), QStringLiteral("3.1.7-sim")));
    // The maker's logo is drawn, not a missing-picture gap: it is the only thing in colour.
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Saturation runs from 0 to 255 and is -1 for greys, so black text on a grey or white
            // ground does not count.
            if (image.pixelColor(x, y).hsvSaturation() > 120)
                ++coloured;
        }
    }
    // More than one percent of the pixels must be coloured: over 800 in a 400 by 200 image.
    QVERIFY2(coloured > image.width() * image.height() / 100, qPrintable(QString::number(coloured)));
}

// The box is a widget, so this test needs the QApplication that QTEST_MAIN creates.
QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
