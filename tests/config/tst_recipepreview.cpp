#include <QtTest>

#include <cmath>

#include "config/recipepreview.h"
#include "storage/recipe.h"
#include "tests/support/recipesteps.h"

namespace {

// Times and temperatures are sums and products of doubles: equal within this.
const double Tolerance = 1e-9;

bool near(double a, double b)
{
    return std::abs(a - b) < Tolerance;
}

QString point(const QVector<double> &times, const QVector<double> &temperatures, int i)
{
    return QStringLiteral("(%1, %2)")
        .arg(times.value(i), 0, 'g', 12)
        .arg(temperatures.value(i), 0, 'g', 12);
}

Recipe recipeOf(const QList<RecipeStep> &steps)
{
    Recipe recipe;
    recipe.steps() = steps;
    return recipe;
}

} // namespace

Q_DECLARE_METATYPE(RecipeStep)

class TestRecipePreview : public QObject
{
    Q_OBJECT
private slots:
    void roundsRamps_data();
    void roundsRamps();
    void samplesBendsEveryStep();
    void runsAgainstItsDirection();
    void buildsProfiles_data();
    void buildsProfiles();
};

// One ramp: how many points each bend has, and where the bends meet the straight part.
void TestRecipePreview::roundsRamps_data()
{
    QTest::addColumn<double>("startTime");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("fahrenheit");
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("bendPoints");
    QTest::addColumn<QPointF>("firstBendEnd");
    QTest::addColumn<QPointF>("secondBendStart");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<double>("firstBendMiddle"); // temperature halfway through the first bend

    // 100 % in Celsius, 60 to 600 at 100/h: bends of 0.2 h, 70 and 590 degrees, 5.6 h.
    QTest::newRow("worked example") << 0.0 << 60.0 << 600.0 << 100.0 << false << 100.0 << 37
                                    << QPointF(0.2, 70) << QPointF(5.4, 590)
                                    << QPointF(5.6, 600) << 62.5;
    QTest::newRow("worked example later") << 3.0 << 60.0 << 600.0 << 100.0 << false << 100.0
                                          << 37 << QPointF(3.2, 70) << QPointF(8.4, 590)
                                          << QPointF(8.6, 600) << 62.5;
    QTest::newRow("half rounding") << 0.0 << 60.0 << 600.0 << 100.0 << false << 50.0 << 19
                                   << QPointF(0.1, 65) << QPointF(5.4, 595)
                                   << QPointF(5.5, 600) << 61.25;
    // No rounding: the start and the end of a straight ramp, nothing else.
    QTest::newRow("0 percent") << 0.0 << 60.0 << 600.0 << 100.0 << false << 0.0 << 1
                               << QPointF(0, 60) << QPointF(5.4, 600) << QPointF(5.4, 600)
                               << 60.0;
    // Fahrenheit halves the bends: w = -2.5, bends of 0.1 h.
    QTest::newRow("cooling in F") << 0.0 << 400.0 << 100.0 << -50.0 << true << 100.0 << 19
                                  << QPointF(0.1, 397.5) << QPointF(6.0, 102.5)
                                  << QPointF(6.1, 100) << 399.375;
    // A ramp shorter than two bends meets in the middle.
    QTest::newRow("capped rising") << 0.0 << 60.0 << 70.0 << 100.0 << false << 100.0 << 37
                                   << QPointF(0.2, 65) << QPointF(0.2, 65) << QPointF(0.4, 70)
                                   << 61.25;
    QTest::newRow("capped falling") << 0.0 << 600.0 << 595.0 << -100.0 << false << 100.0 << 37
                                    << QPointF(0.2, 597.5) << QPointF(0.2, 597.5)
                                    << QPointF(0.4, 595) << 599.375;
    QTest::newRow("level ramp") << 0.0 << 300.0 << 300.0 << 100.0 << false << 100.0 << 37
                                << QPointF(0.2, 300) << QPointF(0.2, 300) << QPointF(0.4, 300)
                                << 300.0;
    QTest::newRow("rounding beyond 100 is 100") << 0.0 << 60.0 << 600.0 << 100.0 << false
                                                << 150.0 << 37 << QPointF(0.2, 70)
                                                << QPointF(5.4, 590) << QPointF(5.6, 600)
                                                << 62.5;
}

void TestRecipePreview::roundsRamps()
{
    QFETCH(double, startTime);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, rate);
    QFETCH(bool, fahrenheit);
    QFETCH(double, percent);
    QFETCH(int, bendPoints);
    QFETCH(QPointF, firstBendEnd);
    QFETCH(QPointF, secondBendStart);
    QFETCH(QPointF, end);
    QFETCH(double, firstBendMiddle);

    QVector<double> times{-1.0};
    QVector<double> temperatures{-1.0};
    appendRoundedRamp(&times, &temperatures, startTime, 20, from, to, rate, fahrenheit, percent);
    QCOMPARE(times.size(), temperatures.size());
    // What was there stays; the ramp starts level at its start.
    QCOMPARE(times.size(), 1 + 2 * bendPoints);
    QCOMPARE(times.first(), -1.0);
    QVERIFY2(near(times.at(1), startTime) && near(temperatures.at(1), from),
             qPrintable(point(times, temperatures, 1)));

    const int firstEnd = bendPoints;
    const int secondStart = bendPoints + 1;
    QVERIFY2(near(times.at(firstEnd), firstBendEnd.x())
                 && near(temperatures.at(firstEnd), firstBendEnd.y()),
             qPrintable(point(times, temperatures, firstEnd)));
    QVERIFY2(near(times.at(secondStart), secondBendStart.x())
                 && near(temperatures.at(secondStart), secondBendStart.y()),
             qPrintable(point(times, temperatures, secondStart)));
    QVERIFY2(near(times.last(), end.x()) && near(temperatures.last(), end.y()),
             qPrintable(point(times, temperatures, times.size() - 1)));
    const int middle = 1 + bendPoints / 2;
    QVERIFY2(near(temperatures.at(middle), firstBendMiddle),
             qPrintable(point(times, temperatures, middle)));
}

void TestRecipePreview::samplesBendsEveryStep()
{
    QVector<double> times;
    QVector<double> temperatures;
    appendRoundedRamp(&times, &temperatures, 0, 20, 60, 600, 100, false, 100);
    const double step = 20.0 / 3600.0;
    for (int i = 1; i < 37; ++i)
        QVERIFY2(near(times.at(i) - times.at(i - 1), step), qPrintable(QString::number(i)));
    // The bends leave and reach their levels smoothly: the first steps change little, the
    // steps next to the straight part follow its slope of 100/h.
    QVERIFY(temperatures.at(1) - temperatures.at(0) < 0.01);
    QVERIFY(std::abs((temperatures.at(36) - temperatures.at(35)) / step - 100.0) < 3.0);
    QVERIFY(temperatures.last() - temperatures.at(times.size() - 2) < 0.01);

    for (const double seconds : {0.0, -20.0}) {
        appendRoundedRamp(&times, &temperatures, 0, seconds, 60, 600, 100, false, 100);
        QCOMPARE(times.size(), 74);
    }
    appendRoundedRamp(&times, &temperatures, 0, 20, 60, 600, 0, false, 100);
    QCOMPARE(times.size(), 74);
}

void TestRecipePreview::runsAgainstItsDirection()
{
    // A negative rate towards a higher temperature uses the same formulas: the first bend
    // dips below the start and the second bend starts before the first one ends.
    QVector<double> times;
    QVector<double> temperatures;
    appendRoundedRamp(&times, &temperatures, 0, 20, 60, 600, -100, false, 100);
    QCOMPARE(times.size(), 74);
    QVERIFY(near(temperatures.at(36), 50));
    QVERIFY(near(times.at(36), 0.2));
    QVERIFY(near(times.at(37), -5.4));
    QVERIFY(near(temperatures.at(37), 610));
    QVERIFY(near(times.last(), -5.2));
    QVERIFY(near(temperatures.last(), 600));
}

void TestRecipePreview::buildsProfiles_data()
{
    QTest::addColumn<QList<RecipeStep>>("steps");
    QTest::addColumn<bool>("fahrenheit");
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("points");
    QTest::addColumn<QPointF>("last");

    const RecipeStep newStep;
    QTest::newRow("no steps") << QList<RecipeStep>{} << false << 100.0 << 1 << QPointF(0, 60);
    QTest::newRow("only new steps") << QList<RecipeStep>{newStep, newStep} << false << 100.0
                                    << 1 << QPointF(0, 60);
    QTest::newRow("ramp and soak")
        << QList<RecipeStep>{rateStep(100, 600), soakStep(0, 2, 30)} << false << 100.0
        << 1 + 74 + 1 << QPointF(8.1, 600);
    QTest::newRow("soak of days") << QList<RecipeStep>{soakStep(2, 1, 45)} << false << 0.0
                                  << 2 << QPointF(49.75, 60);
    // A soak of no length repeats the last time; the chart skips it.
    QTest::newRow("soak of nothing") << QList<RecipeStep>{soakStep(0, 0, 0)} << false << 0.0
                                     << 2 << QPointF(0, 60);
    // Rate 0 draws nothing but starts the next ramp at its end temperature.
    QTest::newRow("rate 0 moves the start")
        << QList<RecipeStep>{rateStep(0, 300), rateStep(100, 600)} << false << 100.0
        << 1 + 74 << QPointF(3.2, 600);
    // A positive rate towards a lower temperature cools: 400 down to 100 at -50/h.
    QTest::newRow("positive rate cooling in F")
        << QList<RecipeStep>{rateStep(100, 400), rateStep(50, 100)} << true << 100.0
        << 1 + 38 + 38 << QPointF(9.6, 100);
    QTest::newRow("new step between ramps")
        << QList<RecipeStep>{rateStep(100, 600), newStep, rateStep(100, 300)} << false << 0.0
        << 1 + 2 + 2 << QPointF(5.4 + 3.0, 300);
    QTest::newRow("negative rate towards higher")
        << QList<RecipeStep>{rateStep(-100, 600)} << false << 100.0 << 1 + 74
        << QPointF(-5.2, 600);
}

void TestRecipePreview::buildsProfiles()
{
    QFETCH(QList<RecipeStep>, steps);
    QFETCH(bool, fahrenheit);
    QFETCH(double, percent);
    QFETCH(int, points);
    QFETCH(QPointF, last);

    const RecipePreview preview = recipePreview(recipeOf(steps), fahrenheit, percent);
    QCOMPARE(preview.times.size(), preview.temperatures.size());
    QCOMPARE(preview.times.size(), points);
    QCOMPARE(preview.times.first(), 0.0);
    QCOMPARE(preview.temperatures.first(), 60.0);
    QVERIFY2(near(preview.times.last(), last.x()) && near(preview.temperatures.last(), last.y()),
             qPrintable(point(preview.times, preview.temperatures, points - 1)));
}

QTEST_GUILESS_MAIN(TestRecipePreview)
#include "tst_recipepreview.moc"
