/*
 * Checks how a recipe is written to and read from its text file, and how its steps are worded for
 * display. The file holds the name, the number of steps, one line per step and the curve
 * percentage, in that order. The write tests compare exact bytes, and the read tests feed
 * hand-made files and compare whole recipes. Two promises run through the failure tests: a failed
 * read leaves the recipe as it was, and a failed write leaves the old file as it was. Each test
 * row works in a temporary directory of its own.
 */
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

#include "storage/recipe.h"
#include "storage/temperatureunit.h"
#include "tests/support/recipesteps.h"

// Lets Qt Test carry a RecipeStep in a data column, as stepTexts_data() does. The macro has to
// stand outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(RecipeStep)

namespace {

Recipe makeRecipe(const QString &name, const QList<RecipeStep> &steps, double curve)
{
    Recipe recipe;
    recipe.setName(name);
    recipe.steps() = steps;
    recipe.setCurvePercent(curve);
    return recipe;
}

// What a failed read must leave in place.
Recipe sentinel()
{
    // Name, step and curve all differ from what the read cases expect, so a value left over from
    // before the read shows up in the comparison.
    return makeRecipe(QStringLiteral("Earlier"), {soakStep(1, 2, 3)}, 7);
}

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// non-empty bytes fails in both cases.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Limits the size of files this process may write, as a full disk would.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // A write beyond the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write fails with an error that the code under test can handle.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Starting from the saved limits keeps the hard limit and lowers the soft one alone. A
        // process may raise its soft limit again up to the hard one without special rights, which
        // the destructor depends on.
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The limit is lifted before the signal handler returns, so there is no moment in which a
    // write could hit the limit with the default action in force.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // Lets the test make sure that the limit was really set; otherwise a write that succeeds would
    // say nothing about the failure path.
    bool active() const { return m_active; }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

} // namespace

class TestRecipe : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writesTheExampleFileByteForByte();
    void writeForms_data();
    void writeForms();
    void readCases_data();
    void readCases();
    void failedReadLeavesRecipeUntouched_data();
    void failedReadLeavesRecipeUntouched();
    void writeFailureKeepsTheOldFile();
    void stepTexts_data();
    void stepTexts();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void TestRecipe::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its directory and
    // files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// A step that has been added but not filled in is part of the recipe in memory and is left out of
// the file. The recipe has three steps, yet the count line says 2, and reading the file back gives
// two. The last line has no newline after it.
void TestRecipe::writesTheExampleFileByteForByte()
{
    RecipeStep fresh;
    const Recipe recipe = makeRecipe(QStringLiteral("Test"),
                                     {rateStep(100, 600), fresh, soakStep(0, 2, 30)}, 50);
    QCOMPARE(recipe.stepCount(), 3);
    QVERIFY(recipe.writeToFile(path("example.qmr")));
    QCOMPARE(readAll(path("example.qmr")), QByteArray("Test\n2\nrate,100,600\nhold,0,2,30\n50"));

    Recipe read;
    QVERIFY(read.readFromFile(path("example.qmr")));
    QCOMPARE(read, makeRecipe(QStringLiteral("Test"), {rateStep(100, 600), soakStep(0, 2, 30)},
                              50));
}

void TestRecipe::writeForms_data()
{
    QTest::addColumn<Recipe>("recipe");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("no steps") << makeRecipe("Empty", {}, 0) << QByteArray("Empty\n0\n0");
    QTest::newRow("null name") << Recipe() << QByteArray("\n0\n0");
    QTest::newRow("fractional curve") << makeRecipe("F", {}, 12.5) << QByteArray("F\n0\n12.5");
    // Pins the precision of the curve: 100 / 3 is written as 33.3333.
    QTest::newRow("six significant digits")
        << makeRecipe("F", {}, 100.0 / 3) << QByteArray("F\n0\n33.3333");
    QTest::newRow("negative numbers")
        << makeRecipe("N", {rateStep(-50, -10), soakStep(-1, 0, -5)}, -3)
        << QByteArray("N\n2\nrate,-50,-10\nhold,-1,0,-5\n-3");
    // The count covers the steps actually written, so a recipe of unfilled steps gives 0 and not
    // 2.
    QTest::newRow("only new steps") << makeRecipe("New", {RecipeStep(), RecipeStep()}, 5)
                                    << QByteArray("New\n0\n5");
    // Names are stored as UTF-8. A hex escape runs on as long as hex digits follow; here the h
    // after \xbc and the newline after \xb1 end it, but a letter from a to f would be swallowed.
    QTest::newRow("non-ASCII name") << makeRecipe(QStringLiteral("Gl\u00fchen \u03b1"), {}, 1)
                                    << QByteArray("Gl\xc3\xbchen \xce\xb1\n0\n1");
}

void TestRecipe::writeForms()
{
    QFETCH(Recipe, recipe);
    QFETCH(QByteArray, bytes);
    QVERIFY(recipe.writeToFile(path("r.qmr")));
    QCOMPARE(readAll(path("r.qmr")), bytes);

    // Overwriting a longer file leaves nothing of it behind.
    const Recipe longer = makeRecipe(QStringLiteral("Longer name"),
                                     {rateStep(1, 2), rateStep(3, 4), soakStep(5, 6, 7)}, 99);
    QVERIFY(longer.writeToFile(path("over.qmr")));
    QVERIFY(recipe.writeToFile(path("over.qmr")));
    QCOMPARE(readAll(path("over.qmr")), bytes);
}

void TestRecipe::readCases_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Recipe>("expected");

    // The two steps that the example and its variants with other white space or line ends must all
    // produce.
    const QList<RecipeStep> two{rateStep(100, 600), soakStep(0, 2, 30)};
    QTest::newRow("example") << QByteArray("Test\n2\nrate,100,600\nhold,0,2,30\n50")
                             << makeRecipe("Test", two, 50);
    QTest::newRow("no steps") << QByteArray("Empty\n0\n12") << makeRecipe("Empty", {}, 12);
    QTest::newRow("blanks around lines")
        << QByteArray("  Test \t\n 2 \n\trate,100,600  \n hold,0,2,30\n  50  ")
        << makeRecipe("Test", two, 50);
    QTest::newRow("CR LF line ends")
        << QByteArray("Test\r\n2\r\nrate,100,600\r\nhold,0,2,30\r\n50\r\n")
                                     << makeRecipe("Test", two, 50);
    // Empty fields between commas are skipped, so "rate,,100,600," still has a keyword and two
    // numbers.
    QTest::newRow("doubled comma") << QByteArray("T\n1\nrate,,100,600,\n5")
                                   << makeRecipe("T", {rateStep(100, 600)}, 5);
    // Exactly as many step lines are read as the count states. The third step line is therefore
    // taken as the curve, is no number and gives 0, and the 50 after it is ignored.
    QTest::newRow("step after count 2 is taken as curve")
        << QByteArray("Test\n2\nrate,100,600\nhold,0,2,30\nrate,1,2\n50")
        << makeRecipe("Test", two, 0);
    // Reading keeps the whole part of the curve, 33 for 33.9 and -3 for -3.5, although writing
    // puts out fractions such as 12.5.
    QTest::newRow("curve cut toward zero") << QByteArray("C\n0\n33.9") << makeRecipe("C", {}, 33);
    QTest::newRow("negative curve cut toward zero")
        << QByteArray("C\n0\n-3.5") << makeRecipe("C", {}, -3);
    QTest::newRow("curve not limited") << QByteArray("C\n0\n250") << makeRecipe("C", {}, 250);
    // The curve is the one lenient line: missing, not numeric or not finite, it becomes 0 and the
    // read still succeeds, while a wrong count or step makes the read fail.
    QTest::newRow("curve line missing") << QByteArray("C\n0") << makeRecipe("C", {}, 0);
    QTest::newRow("curve no number") << QByteArray("C\n0\nabc") << makeRecipe("C", {}, 0);
    QTest::newRow("curve not finite") << QByteArray("C\n0\ninf") << makeRecipe("C", {}, 0);
    QTest::newRow("further lines ignored") << QByteArray("C\n0\n4\nrubbish\n")
                                           << makeRecipe("C", {}, 4);
    QTest::newRow("UTF-8 name") << QByteArray("Gl\xc3\xbchen \xce\xb1\n0\n1")
                                << makeRecipe(QStringLiteral("Gl\u00fchen \u03b1"), {}, 1);
}

void TestRecipe::readCases()
{
    QFETCH(QByteArray, text);
    QFETCH(Recipe, expected);
    QVERIFY(writeAll(path("in.qmr"), text));
    // Reading must replace everything the recipe held, so it starts from one with other contents.
    Recipe recipe = sentinel();
    QVERIFY(recipe.readFromFile(path("in.qmr")));
    QCOMPARE(recipe, expected);
    // Whatever the file holds, the recipe round-trips through its own file unchanged.
    QVERIFY(recipe.writeToFile(path("again.qmr")));
    Recipe again;
    QVERIFY(again.readFromFile(path("again.qmr")));
    QCOMPARE(again, recipe);
}

void TestRecipe::failedReadLeavesRecipeUntouched_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("name only") << QByteArray("Test\n");
    QTest::newRow("count no number") << QByteArray("Test\nx\n50");
    QTest::newRow("count empty") << QByteArray("Test\n\n50");
    // The lines after the count are well formed, so the negative count itself must cause the
    // refusal.
    QTest::newRow("negative count") << QByteArray("Test\n-1\nrate,1,2\nhold,0,0,1\n50");
    QTest::newRow("rate with one number") << QByteArray("Test\n1\nrate,100\n50");
    QTest::newRow("rate with three numbers") << QByteArray("Test\n1\nrate,100,600,7\n50");
    QTest::newRow("hold with two numbers") << QByteArray("Test\n1\nhold,0,2\n50");
    // Keywords are matched with their case; "Rate" is not "rate".
    QTest::newRow("Rate in other case") << QByteArray("Test\n1\nRate,100,600\n50");
    QTest::newRow("unknown step") << QByteArray("Test\n1\nramp,100,600\n50");
    QTest::newRow("number that does not convert") << QByteArray("Test\n1\nrate,1x,600\n50");
    // Too large for a 32-bit integer; the step must be refused and not stored with a wrapped
    // value.
    QTest::newRow("number out of range") << QByteArray("Test\n1\nrate,99999999999,600\n50");
    QTest::newRow("decimal number") << QByteArray("Test\n1\nhold,0,1.5,0\n50");
    QTest::newRow("count 3, two steps") << QByteArray("Test\n3\nrate,100,600\nhold,0,2,30\n50");
    QTest::newRow("steps run out") << QByteArray("Test\n2\nrate,100,600\n");
    QTest::newRow("absurd count") << QByteArray("Test\n2147483647\nrate,100,600\n50");
    // A blank line is not skipped but taken as the step, which has no keyword. Commas alone come
    // to the same, since their empty fields are dropped.
    QTest::newRow("empty step line") << QByteArray("Test\n1\n\n50");
    QTest::newRow("commas only") << QByteArray("Test\n1\n,,,\n50");
}

void TestRecipe::failedReadLeavesRecipeUntouched()
{
    QFETCH(QByteArray, text);
    QVERIFY(writeAll(path("bad.qmr"), text));
    Recipe recipe = sentinel();
    QVERIFY(!recipe.readFromFile(path("bad.qmr")));
    QCOMPARE(recipe, sentinel());
    // A file that does not exist must leave the recipe alone just as a malformed one does.
    QVERIFY(!recipe.readFromFile(path("missing.qmr")));
    QCOMPARE(recipe, sentinel());
}

void TestRecipe::writeFailureKeepsTheOldFile()
{
    const Recipe recipe = makeRecipe(QStringLiteral("Big"), QList<RecipeStep>() << rateStep(1, 2)
                                     << rateStep(3, 4) << rateStep(5, 6), 50);
    // Writing does not create missing directories; it reports failure and leaves nothing behind.
    QVERIFY(!recipe.writeToFile(path("no/such/dir/r.qmr")));
    QVERIFY(!QFile::exists(path("no/such/dir/r.qmr")));

    const QByteArray old("Old\n0\n1");
    QVERIFY(writeAll(path("keep.qmr"), old));
    {
        // The file opens, the bytes do not fit: that must not count as written.
        FileSizeLimit limit(16);
        QVERIFY(limit.active());
        // The recipe takes 35 bytes, more than the 16 allowed, so the write breaks off part way.
        // The block around it ends the limit before the checks that follow.
        QVERIFY(!recipe.writeToFile(path("keep.qmr")));
    }
    // The old 7 bytes must still be there, so the file cannot be emptied before the new contents
    // are complete. The directory listing then shows that no partial or temporary file stays
    // behind.
    QCOMPARE(readAll(path("keep.qmr")), old);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"keep.qmr"});
    // With the limit gone the same write succeeds, which shows that the limit was the cause of the
    // failure.
    QVERIFY(recipe.writeToFile(path("keep.qmr")));
}

void TestRecipe::stepTexts_data()
{
    QTest::addColumn<RecipeStep>("step");
    QTest::addColumn<bool>("fahrenheit");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("multiLine");

    const QString rateC = QStringLiteral("Rate 100\u00b0C/h to 600\u00b0C");
    QTest::newRow("rate, Celsius") << rateStep(100, 600) << false << rateC << rateC;
    // The flag selects the unit sign and converts nothing: -50 and 1112 appear as stored.
    const QString rateF = QStringLiteral("Rate -50\u00b0F/h to 1112\u00b0F");
    QTest::newRow("rate, Fahrenheit") << rateStep(-50, 1112) << true << rateF << rateF;
    // Leading units that are zero are left out, so 45 minutes stand without days or hours. The
    // multi-line form breaks after "for " and after each comma.
    QTest::newRow("soak minutes") << soakStep(0, 0, 45) << false << "Soak for 45 minutes"
                                  << "Soak for \n45 minutes";
    QTest::newRow("soak hours") << soakStep(0, 2, 30) << false << "Soak for 2 hours, 30 minutes"
                                << "Soak for \n2 hours,\n 30 minutes";
    // Once a larger unit is shown, the smaller ones follow even when they are zero. The word stays
    // "days" for a single day.
    QTest::newRow("soak a day") << soakStep(1, 0, 0) << true
                                << "Soak for 1 days, 0 hours, 0 minutes"
                                << "Soak for \n1 days,\n 0 hours,\n 0 minutes";
    QTest::newRow("negative days count as none")
        << soakStep(-1, 0, 5) << false << "Soak for 5 minutes" << "Soak for \n5 minutes";
    QTest::newRow("new step") << RecipeStep() << false << "New step" << "New step";
    // A type that is neither rate nor soak is worded like a new step, although its numbers are
    // set.
    RecipeStep unknown = rateStep(1, 2);
    unknown.type = 7;
    QTest::newRow("unknown type") << unknown << false << "New step" << "New step";
}

void TestRecipe::stepTexts()
{
    QFETCH(RecipeStep, step);
    QFETCH(bool, fahrenheit);
    QFETCH(QString, line);
    QFETCH(QString, multiLine);
    QCOMPARE(step.stepText(fahrenheit), line);
    QCOMPARE(step.stepTextMultiLine(fahrenheit), multiLine);
    QCOMPARE(temperatureUnitSuffix(fahrenheit),
             fahrenheit ? QStringLiteral("\u00b0F") : QStringLiteral("\u00b0C"));
}

QTEST_GUILESS_MAIN(TestRecipe)
#include "tst_recipe.moc"
