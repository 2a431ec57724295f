/*
 * Checks the files built into the application's resources: the pictures, the application icon and
 * the style sheet. Each picture is read back and held against a smallest and a largest size,
 * transparent corners and visible content; each layer of the icon must be square and show
 * something. The style sheet is parsed once in initTestCase() into m_rules and m_parseError, which
 * the selector and declaration tests share. Those two tests compare the parsed rules with
 * expectedRules(), so a wanted change of the style sheet has to be made in that table as well.
 */
#include <QImageReader>
#include <QRegularExpression>
#include <QResource>
#include <QTextCodec>
#include <QtTest>

namespace {

// One parsed rule: the selector with its blanks made single, and its declarations in source order,
// each in the "name: value" form of normalisedDeclaration().
struct StyleRule
{
    QString selector;
    QStringList declarations;
};

// The built-in rule set in file order: the state rules must follow their base rules, since
// of two rules of equal weight the later one wins.
const QVector<QPair<const char *, const char *>> &expectedRules()
{
    // Each pair is a selector and its declarations, written as the parser returns them: one blank
    // after the colon, "; " between declarations and no semicolon at the end.
    // styleSheetDeclarations_data() splits at exactly "; ", so another spacing here would make the
    // comparison fail.
    static const QVector<QPair<const char *, const char *>> rules = {
        {"ChannelWidget",
         "background: #ABC2D8; border: 1px solid gray; border-radius: 3px; "
         "qproperty-horizontalSpacing: 10; qproperty-verticalSpacing: 3; qproperty-margin: 3"},
        {"ChannelWidget[NO_TC=true]", "background: #010101; border: 1px solid gray"},
        {"ChannelWidget[running=true]", "background: #AAFFAA; border: 1px solid gray"},
        {"ChannelWidget[paused=true]", "background: #FFFFAA; border: 1px solid gray"},
        {"ChannelWidget[faulted=true]", "background: #DF573A; border: 1px solid gray"},
        {"ChannelWidget[starting=true]", "background: #FFAF5E; border: 1px solid gray"},
        {"ChannelSummaryWidget",
         "background: #ABC2D8; border: 1px solid gray; border-radius: 5px; "
         "qproperty-horizontalSpacing: 10; qproperty-verticalSpacing: 3; qproperty-margin: 3"},
        {"ChannelSummaryWidget[connected=false]", "background: #AFC2D8; border: 1px solid gray"},
        {"ChannelSummaryWidget[running=true]", "background: #AAFFAA; border: 1px solid gray"},
        {"ChannelSummaryWidget[paused=true]", "background: #FFFFAA; border: 1px solid gray"},
        {"ChannelSummaryWidget[faulted=true]", "background: #DF573A; border: 1px solid gray"},
        {"ChannelSummaryWidget > QLabel#channelName", "font-size: 9px; font-weight: bold"},
        {"ChannelSummaryWidget > QLabel#channel",
         "font-size: 9px; font-weight: bold; text-decoration: underline"},
        {"ChannelSummaryWidget > QLabel#status", "font-size: 8px; font-weight: bold"},
        {"ChannelSummaryWidget > QLabel#slave",
         "font-size: 10px; background: white; border: 1px solid black; border-radius: 2px"},
        {"ChannelSummaryWidget > QLabel#faults",
         "font-size: 10px; background: red; color: white; border: 1px solid black; "
         "border-radius: 2px"},
        {"ValueDisplayWidget", "background: #A3F2DD; border: 1px solid white; padding: 0 3 0 3"},
        {"ValueDisplayWidget > QLabel#title", "font-size: 12px; font-weight: bold; color: black"},
        {"ValueDisplayWidget > QLabel#value", "font-size: 20px; color: black"},
        {"ValueDisplayWidget#OPEN_TC_WIDGET",
         "background: #DC143C; border: 1px solid red; padding: 0 3 0 3"},
        {"ValueDisplayWidget#NORMAL_TC_WIDGET",
         "background: #A3F2DD; border: 1px solid white; padding: 0 3 0 3"},
        {"ValueDisplayWidget#SET_POINT_WIDGET",
         "background: #FCACC7; border: 1px solid white; padding: 0 3 0 3"},
        {"ValueDisplayWidget#SET_POINT_WIDGET > QLabel#title",
         "font-size: 12px; font-weight: bold; color: black"},
        {"ValueDisplayWidget#SET_POINT_WIDGET > QLabel#value", "font-size: 20px; color: black"},
        {"ValueDisplayWidget#CURRENT_WIDGET",
         "background: #FFD278; border: 1px solid white; padding: 0 3 0 3"},
        {"ValueDisplayWidget#CURRENT_WIDGET > QLabel#title",
         "font-size: 12px; font-weight: bold; color: black"},
        {"ValueDisplayWidget#CURRENT_WIDGET > QLabel#value", "font-size: 20px; color: black"},
        {"ValueDispThinWidget",
         "background: #A3F2DD; border: 1px solid white; padding: 0 0 0 0"},
        {"ValueDispThinWidget > QLabel#title",
         "font-size: 10px; font-weight: bold; color: black"},
        {"ValueDispThinWidget > QLabel#value",
         "font-size: 10px; font-weight: bold; color: black"},
        {"ValueDispThinWidget#SET_POINT_WIDGET",
         "background: #FCACC7; border: 1px solid white; padding: 0 0 0 0"},
        {"ValueDispThinWidget#CURRENT_WIDGET",
         "background: #FFD278; border: 1px solid white; padding: 0 0 0 0"},
        {"ChannelTitleWidget", "border: 1px solid gray; border-radius: 3px; padding: 0 3 0 3"},
        {"ChannelTitleWidget > QLabel#channelName", "font-size: 18px; font-weight: bold"},
        {"ChannelTitleWidget > QLabel#channel",
         "font-size: 12px; font-weight: bold; text-decoration: underline"},
        {"ChannelTitleWidget > QLabel#status", "font-size: 11px; font-weight: bold"},
        {"ChannelTitleWidget > QLabel#slave",
         "font-size: 12px; background: white; border: 1px solid black; border-radius: 2px"},
        {"ChannelTitleWidget > QLabel#faults",
         "font-size: 11px; background: red; color: white; border: 1px solid black; "
         "border-radius: 2px"},
    };
    return rules;
}

// "name: value" with the value's blanks made single; empty when the text is no declaration.
QString normalisedDeclaration(const QString &text)
{
    // The dot has to match line breaks too, so that a value may run over several lines;
    // simplified() then folds the breaks. "  border :  1px   solid gray" becomes "border: 1px
    // solid gray".
    static const QRegularExpression form(QStringLiteral("^\\s*([A-Za-z-]+)\\s*:(.+)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch() || match.captured(2).trimmed().isEmpty())
        return QString();
    return match.captured(1) + QStringLiteral(": ") + match.captured(2).simplified();
}

bool parseDeclarations(const QString &body, QStringList *declarations, QString *error)
{
    // Every declaration must be closed by a semicolon, so the part behind the last one has to be
    // blank. " a: 1; b: 2; " splits into " a: 1", " b: 2" and " "; without the last semicolon "b:
    // 2" would be left over and is refused. A blank body passes with no declarations.
    QStringList parts = body.split(QLatin1Char(';'));
    if (!parts.takeLast().trimmed().isEmpty()) {
        *error = QStringLiteral("a declaration does not end with ';'");
        return false;
    }
    for (const QString &part : parts) {
        const QString declaration = normalisedDeclaration(part);
        // A doubled semicolon leaves an empty part between the two, which is refused here like any
        // other text without a name and a value.
        if (declaration.isEmpty()) {
            *error = QStringLiteral("not a declaration: '%1'").arg(part.trimmed());
            return false;
        }
        declarations->append(declaration);
    }
    return true;
}

QString withoutComments(const QString &text, QString *error)
{
    QString result = text;
    result.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"),
                                     QRegularExpression::DotMatchesEverythingOption));
    // After the removal an opening mark still in the text has no closing mark to pair with.
    if (result.contains(QStringLiteral("/*")))
        *error = QStringLiteral("a comment is not closed");
    return result;
}

// Splits a style sheet into its rules; false with a reason for text that is not a plain
// sequence of "selector { declaration; ... }" rules.
bool parseStyleSheet(const QString &sheet, QVector<StyleRule> *rules, QString *error)
{
    // The error text must be empty on entry, because the next line takes any text in it as a
    // failure of withoutComments().
    const QString text = withoutComments(sheet, error);
    if (!error->isEmpty())
        return false;
    int position = 0;
    for (int open = text.indexOf(QLatin1Char('{')); open >= 0;
         open = text.indexOf(QLatin1Char('{'), position)) {
        // The selector is whatever stands between the end of the previous rule and this brace. In
        // "A { x: 1; } B { y: 2; }" the first rule has its braces at 2 and 10, position becomes
        // 11, and the next selector is read from " B ".
        StyleRule rule;
        rule.selector = text.mid(position, open - position).simplified();
        const int close = text.indexOf(QLatin1Char('}'), open);
        const QString body = text.mid(open + 1, close - open - 1);
        // A '}' in the selector is a stray closing brace, and a '{' in the body means that the
        // rule before it was not closed: in "A { x: 1; B { y: 2; }" the body of A would run on to
        // the only closing brace. Without any closing brace close is -1, which must be refused
        // before position is set from it.
        if (rule.selector.isEmpty() || rule.selector.contains(QLatin1Char('}')) || close < 0
            || body.contains(QLatin1Char('{'))) {
            *error = QStringLiteral("broken rule near '%1'").arg(rule.selector);
            return false;
        }
        if (!parseDeclarations(body, &rule.declarations, error))
            return false;
        rules->append(rule);
        position = close + 1;
    }
    // The loop ends when no opening brace is left, so loose text behind the last rule would go
    // unnoticed without this check.
    if (!text.mid(position).trimmed().isEmpty()) {
        *error = QStringLiteral("text after the last rule");
        return false;
    }
    return true;
}

bool isTransparent(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) == 0;
}

// Some pixel is visible and differs from the first one: the picture shows something.
bool hasVisibleContent(const QImage &image)
{
    // The image must not be null, since pixel (0, 0) is read at once; the callers check that
    // first. An image of a single colour and a fully transparent one both count as showing
    // nothing.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The alpha test comes in because transparent pixels may differ in colour without
            // anyone seeing it.
            if (qAlpha(pixel) > 0 && pixel != first)
                return true;
        }
    }
    return false;
}

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void images_data();
    void images();
    void applicationIconCarriesWindowsSizes();
    void styleSheetIsCompressedUtf8Text();
    void styleSheetSelectorsInOrder();
    void styleSheetDeclarations_data();
    void styleSheetDeclarations();

private:
    // Filled once by initTestCase(). After a parse error it holds the rules read up to that point,
    // so the tests look at m_parseError first.
    QVector<StyleRule> m_rules;
    // Empty when the style sheet parsed completely; each way parseStyleSheet() can fail sets a
    // reason.
    QString m_parseError;
};

void TestResources::initTestCase()
{
    QFile file(QStringLiteral(":/styles/stylesheet.txt"));
    QVERIFY2(file.open(QIODevice::ReadOnly), "the built-in style sheet is not in the resources");
    // The result is not checked here: a failure in initTestCase() would make Qt Test skip the
    // image tests too. The reason is kept in m_parseError, and the two tests that need the rules
    // report it.
    parseStyleSheet(QString::fromUtf8(file.readAll()), &m_rules, &m_parseError);
}

void TestResources::images_data()
{
    // Both sizes are inclusive limits, and images() checks width and height separately, so a
    // picture may have any proportions between them.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("smallest");
    QTest::addColumn<QSize>("largest");

    // Toolbar actions show 48 x 48 icons; a smaller source would be blown up blurred.
    const QSize icon(48, 48);
    const QSize largeIcon(256, 256);
    for (const char *name : {"plug.png", "settings.png", "recipe.png", "database.png",
                             "network.png", "arrow-left.png", "arrow-right.png", "error.png",
                             "Summary.png", "Expand.png", "reload.png", "chart-settings.png"}) {
        QTest::newRow(name) << QStringLiteral(":/images/") + QLatin1String(name) << icon
                            << largeIcon;
    }
    // The LED is a small mark beside a value display's title, in no layout.
    QTest::newRow("led-on.png") << ":/images/led-on.png" << QSize(12, 12) << QSize(32, 32);
    QTest::newRow("led-off.png") << ":/images/led-off.png" << QSize(12, 12) << QSize(32, 32);
    // The report swaps in the built-in logo for one narrower than 33 pixels; the toolbar
    // must not grow taller than its icons for it.
    QTest::newRow("logo.png") << ":/images/logo.png" << QSize(33, 16) << QSize(400, 60);
    QTest::newRow("logo-hires.png") << ":/images/logo-hires.png" << QSize(400, 100)
                                    << QSize(2000, 800);
    QTest::newRow("norvane-controls.png")
        << ":/images/norvane-controls.png" << QSize(64, 32) << QSize(600, 200);
    // Allocation tiles are drawn at 200 x 100.
    QTest::newRow("Thermocouple Closed.PNG")
        << ":/images/Thermocouple Closed.PNG" << QSize(200, 100) << QSize(400, 200);
    QTest::newRow("Thermocouple Open.PNG")
        << ":/images/Thermocouple Open.PNG" << QSize(200, 100) << QSize(400, 200);
}

void TestResources::images()
{
    QFETCH(QString, path);
    QFETCH(QSize, smallest);
    QFETCH(QSize, largest);

    QImageReader reader(path);
    // A failed read gives a null image and the conversion leaves it null, so the check below
    // covers unreadable files. ARGB32 gives the pixel checks a real alpha value whatever format
    // the file has.
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!image.isNull(), qPrintable(path + QStringLiteral(": ") + reader.errorString()));
    const QString size = sizeText(image.size());
    QVERIFY2(image.width() >= smallest.width() && image.height() >= smallest.height(),
             qPrintable(path + QStringLiteral(" is only ") + size));
    QVERIFY2(image.width() <= largest.width() && image.height() <= largest.height(),
             qPrintable(path + QStringLiteral(" is as large as ") + size));
    // The pictures sit on toolbars, coloured displays and dialogs: none brings a background
    // of its own into the corners.
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    // Four corners stand for the whole border; (right, bottom) is the last pixel, one less than
    // width and height.
    QVERIFY2(isTransparent(image, 0, 0) && isTransparent(image, right, 0)
                 && isTransparent(image, 0, bottom) && isTransparent(image, right, bottom),
             qPrintable(path + QStringLiteral(" has opaque corners")));
    QVERIFY2(hasVisibleContent(image), qPrintable(path + QStringLiteral(" shows nothing")));
}

void TestResources::applicationIconCarriesWindowsSizes()
{
    QImageReader reader(QStringLiteral(":/images/App.ico"));
    QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
    // The format is asked from the file's contents by the reader, so another picture type renamed
    // to .ico would not pass.
    QCOMPARE(reader.format(), QByteArray("ico"));

    QList<int> sizes;
    for (int index = 0; index < reader.imageCount(); ++index) {
        // An icon file holds several images. Each has to be selected before read(), or the sizes
        // below would be collected from the wrong layers.
        QVERIFY(reader.jumpToImage(index));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.width(), image.height());
        QVERIFY2(hasVisibleContent(image.convertToFormat(QImage::Format_ARGB32)),
                 qPrintable(QStringLiteral("layer %1 shows nothing").arg(image.width())));
        // The loop has already made sure that width and height agree, so the width alone names the
        // layer. Layers beyond the four sizes asked for below are allowed.
        sizes << image.width();
    }
    // Title bar, task bar, desktop and the large views of the file browser.
    for (int size : {16, 32, 48, 256})
        QVERIFY2(sizes.contains(size), qPrintable(QStringLiteral("no %1 px layer").arg(size)));
}

void TestResources::styleSheetIsCompressedUtf8Text()
{
    const QString path = QStringLiteral(":/styles/stylesheet.txt");
    QResource resource(path);
    QVERIFY(resource.isValid());
    // QFile unpacks a compressed resource while reading, so only QResource can tell whether the
    // entry was stored compressed.
    QVERIFY(resource.compressionAlgorithm() != QResource::NoCompression);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.isEmpty());
    // The main window takes the text up to the first zero byte only.
    QVERIFY(!bytes.contains('\0'));
    QTextCodec::ConverterState state;
    // The converter state counts what plain decoding would hide: invalidChars the byte sequences
    // that are not UTF-8, remainingChars the bytes of a character cut off at the end.
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    QCOMPARE(state.invalidChars, 0);
    QCOMPARE(state.remainingChars, 0);
}

void TestResources::styleSheetSelectorsInOrder()
{
    QVERIFY2(m_parseError.isEmpty(), qPrintable(m_parseError));
    // The lists are compared whole, so a missing, an additional or a moved rule fails here. The
    // declaration test goes by index and relies on the same order.
    QStringList selectors;
    for (const StyleRule &rule : qAsConst(m_rules))
        selectors << rule.selector;
    QStringList expected;
    for (const auto &rule : expectedRules())
        expected << QLatin1String(rule.first);
    QCOMPARE(selectors, expected);
}

void TestResources::styleSheetDeclarations_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("declarations");

    const auto &rules = expectedRules();
    for (int index = 0; index < rules.size(); ++index) {
        // The selector names the row in the test output, while the index finds the rule in
        // m_rules.
        QTest::newRow(rules.at(index).first)
            << index << QString::fromLatin1(rules.at(index).second).split(QStringLiteral("; "));
    }
}

void TestResources::styleSheetDeclarations()
{
    QFETCH(int, index);
    QFETCH(QStringList, declarations);

    QVERIFY2(m_parseError.isEmpty(), qPrintable(m_parseError));
    // A shorter style sheet must fail with this message before at() is called with an index past
    // the end.
    QVERIFY2(index < m_rules.size(), "the style sheet has fewer rules");
    QCOMPARE(m_rules.at(index).declarations, declarations);
}

// Reading images and text needs no window system, so a QCoreApplication is enough and the test
// runs without a display.
QTEST_GUILESS_MAIN(TestResources)
#include "tst_resources.moc"
