/*
 * Runs both kinds of value display, the panel and the thin tile, through the same checks by way of
 * their common base ValueDisplayFrame. The first tests feed title, unit, value, LED state and
 * readiness to a bare display and read its texts and label positions back. The last two put
 * displays on a page that carries the built-in style sheet and judge the colours of a screenshot,
 * since the object name selects the style rule.
 */
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QtTest>

#include "channels/valuedisplaywidget.h"
#include "channels/valuedispthinwidget.h"
#include "tests/support/screentest.h"

namespace {

// The station's built-in style sheet.
QString builtInStyleSheet()
{
    // Gives an empty string when the resource can't be opened; repolishesForNewObjectName() checks
    // for that before it relies on any colour.
    QFile file(QStringLiteral(":/styles/stylesheet.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

std::unique_ptr<ValueDisplayFrame> makeDisplay(bool thin, bool led, QWidget *parent = nullptr)
{
    // Both kinds come back as the base class, so one test body serves each data row. The caller
    // owns the display.
    if (thin)
        return std::make_unique<ValueDispThinWidget>(led, parent);
    return std::make_unique<ValueDisplayWidget>(led, parent);
}

QLabel *ledOf(ValueDisplayFrame &display)
{
    // The LED label is told from the others by having no object name, while the title and the
    // value are found by theirs. Naming the LED label, or adding another unnamed label, would
    // mislead this search.
    for (QLabel *label : display.findChildren<QLabel *>()) {
        if (label->objectName().isEmpty())
            return label;
    }
    return nullptr;
}

} // namespace

class TestValueDisplays : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls each _data slot first, then runs the test of the same name once for each row.
    void showsValueOnlyWhenReady_data();
    void showsValueOnlyWhenReady();
    void lightsLedOnlyWhenOnAndReady_data();
    void lightsLedOnlyWhenOnAndReady();
    void placesLedLeftOfTitle_data();
    void placesLedLeftOfTitle();
    void repolishesForNewObjectName();
    void showsCurrentWithLed();
};

static void addDisplayKinds()
{
    // The column name and type must match the QFETCH(bool, thin) of each test that uses these
    // rows.
    QTest::addColumn<bool>("thin");
    QTest::newRow("ValueDisplayWidget") << false;
    QTest::newRow("ValueDispThinWidget") << true;
}

void TestValueDisplays::showsValueOnlyWhenReady_data()
{
    addDisplayKinds();
}

void TestValueDisplays::showsValueOnlyWhenReady()
{
    QFETCH(bool, thin);
    auto display = makeDisplay(thin, false);
    QCOMPARE(display->valueText(), QStringLiteral("--"));
    display->setTitle(QStringLiteral("Set Point"));
    display->setUnit(QStringLiteral("°F"));
    display->setValue(350);
    // The value is taken in but held back: once the data is ready, the same 350 appears without
    // being set again.
    QCOMPARE(display->valueText(), QStringLiteral("--"));
    display->setDataReady(true);
    QCOMPARE(display->valueText(), QStringLiteral("350°F"));
    // A new unit must rewrite the text at once, with no new setValue().
    display->setUnit(QStringLiteral("°C"));
    QCOMPARE(display->valueText(), QStringLiteral("350°C"));
    display->setValue(-12);
    QCOMPARE(display->valueText(), QStringLiteral("-12°C"));
    display->setDataReady(false);
    // Losing readiness hides the value again, while the title stays.
    QCOMPARE(display->valueText(), QStringLiteral("--"));
    QCOMPARE(display->titleText(), QStringLiteral("Set Point"));
    QCOMPARE(display->findChild<QLabel *>(QStringLiteral("title"))->text(),
             QStringLiteral("Set Point"));
    QVERIFY(display->findChild<QLabel *>(QStringLiteral("value")));
}

void TestValueDisplays::lightsLedOnlyWhenOnAndReady_data()
{
    addDisplayKinds();
}

void TestValueDisplays::lightsLedOnlyWhenOnAndReady()
{
    QFETCH(bool, thin);
    auto display = makeDisplay(thin, true);
    // isVisible() is false for a child until its window is shown, so the display has to be shown
    // first.
    display->show();
    // The LED label is there even while unlit; visible and lit are separate states.
    QVERIFY(ledOf(*display)->isVisible());
    display->setLedOn(true);
    // Switched on but without ready data the LED stays dark; it needs both, in whichever order
    // they come.
    QVERIFY(!display->ledLit());
    display->setDataReady(true);
    QVERIFY(display->ledLit());
    display->setLedOn(false);
    QVERIFY(!display->ledLit());
    display->setLedOn(true);
    display->setDataReady(false);
    QVERIFY(!display->ledLit());

    auto withoutLed = makeDisplay(thin, false);
    withoutLed->show();
    // A display built without an LED still has the label, only hidden, so ledOf() finds one here
    // too.
    QVERIFY(!ledOf(*withoutLed)->isVisible());
}

void TestValueDisplays::placesLedLeftOfTitle_data()
{
    QTest::addColumn<bool>("thin");
    QTest::addColumn<int>("gap");
    // The gap is the number of pixels between the LED's right edge and the title, and differs
    // between the two kinds.
    QTest::newRow("ValueDisplayWidget") << false << 6;
    QTest::newRow("ValueDispThinWidget") << true << 12;
}

void TestValueDisplays::placesLedLeftOfTitle()
{
    QFETCH(bool, thin);
    QFETCH(int, gap);
    auto display = makeDisplay(thin, true);
    display->setTitle(QStringLiteral("Current"));
    display->setUnit(QStringLiteral(" A"));
    display->setValue(42);
    display->setDataReady(true);
    display->resize(220, 60);
    display->show();
    QVERIFY(QTest::qWaitForWindowExposed(display.get()));
    // The size changes once more after the window is exposed, so the LED must follow a layout that
    // moves while shown. The short wait lets pending layout events run before the positions are
    // read.
    display->resize(240, 70);
    QTest::qWait(10);
    const QRect title = display->findChild<QLabel *>(QStringLiteral("title"))->geometry();
    const QRect value = display->findChild<QLabel *>(QStringLiteral("value"))->geometry();
    const QRect led = ledOf(*display)->geometry();
    QCOMPARE(led.x(), title.x() - led.width() - gap);
    // The LED is centred on the block from the title's top to the value's bottom. With a title at
    // y 5, a value from 30 to 55 and an LED 20 high, that is 5 + 50 / 2 - 10 = 20.
    QCOMPARE(led.y(), title.y() + (value.y() + value.height() - title.y()) / 2 - led.height() / 2);
}

void TestValueDisplays::repolishesForNewObjectName()
{
    WorkingFolder folder;
    QWidget page;
    const QString styleSheet = builtInStyleSheet();
    QVERIFY(!styleSheet.isEmpty());
    page.setStyleSheet(styleSheet);
    // The page owns the display and passes its style sheet down to it.
    auto *display = new ValueDisplayWidget(false, &page);
    display->setTitle(QStringLiteral("TC 1"));
    display->setUnit(QStringLiteral("°C"));
    display->setValue(512);
    display->setDataReady(true);
    display->setObjectName(QStringLiteral("NORMAL_TC_WIDGET"));
    display->resize(160, 70);
    page.resize(160, 70);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    QImage image = grabScreenshot(display, QStringLiteral("value-display-normal"));
    QVERIFY(!isBlank(image));
    QVERIFY(colourShare(image, QColor(0xA3, 0xF2, 0xDD), 8) > 0.4);
    QVERIFY(colourShare(image, Qt::black, 60) > 0.01);   // the value and the title

    display->setObjectName(QStringLiteral("SET_POINT_WIDGET"));
    // Qt doesn't apply style rules anew when only the object name changes, so the new colour needs
    // this call.
    display->repolish();
    image = grabScreenshot(display, QStringLiteral("value-display-set-point"));
    QVERIFY(colourShare(image, QColor(0xFC, 0xAC, 0xC7), 8) > 0.4);
    // None of the old background may be left.
    QCOMPARE(colourShare(image, QColor(0xA3, 0xF2, 0xDD), 8), 0.0);
}

void TestValueDisplays::showsCurrentWithLed()
{
    WorkingFolder folder;
    QWidget page;
    page.setStyleSheet(builtInStyleSheet());
    auto *layout = new QHBoxLayout(&page);
    auto *panel = new ValueDisplayWidget(true, &page);
    auto *tile = new ValueDispThinWidget(true, &page);
    layout->addWidget(panel);
    layout->addWidget(tile);
    // The casts give both list elements one type, which the braced list needs.
    for (ValueDisplayFrame *display : {static_cast<ValueDisplayFrame *>(panel),
                                       static_cast<ValueDisplayFrame *>(tile)}) {
        display->setObjectName(QStringLiteral("CURRENT_WIDGET"));
        display->setTitle(QStringLiteral("Current"));
        display->setUnit(QStringLiteral(" A"));
        display->setValue(37);
        display->setLedOn(true);
        display->setDataReady(true);
    }
    page.resize(360, 80);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(!ledOf(*panel)->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(ledOf(*panel)->width() > 0);

    const QImage image = grabScreenshot(&page, QStringLiteral("value-displays-current"));
    QVERIFY(!isBlank(image));
    QVERIFY(colourShare(image, QColor(0xFF, 0xD2, 0x78), 8) > 0.2);
    // The lit LED sits left of the title, inside the display, on both kinds.
    for (ValueDisplayFrame *display : {static_cast<ValueDisplayFrame *>(panel),
                                       static_cast<ValueDisplayFrame *>(tile)}) {
        const QRect led = ledOf(*display)->geometry();
        // right() is the last pixel inside the rectangle, so a strict less-than rules out any
        // overlap.
        QVERIFY(led.right() < display->findChild<QLabel *>(QStringLiteral("title"))->x());
        QVERIFY(led.left() >= 0);
    }
}

QTEST_MAIN(TestValueDisplays)
#include "tst_valuedisplays.moc"
