/*
 * Lets tests run user interface code unattended and judge what it draws. MessageBoxScript installs
 * a hook that answers message boxes from a queue of expectations and records what did not fit. The
 * image functions save pictures and measure their pixels. whenModal() sets up a timer that acts on
 * a dialog once it is up, and whenFileDialog() builds on it, so both must be called before the
 * code that blocks in the dialog.
 */
#include "tests/support/screentest.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "tests/support/plcsim.h"

MessageBoxScript::MessageBoxScript()
{
    // The hook holds a pointer to this object, so the destructor has to remove it. It sets null
    // and does not put back an earlier hook, so scripts should not be nested.
    setMessageBoxHook([this](const MessageBoxSpec &spec) { return answer(spec); });
}

MessageBoxScript::~MessageBoxScript()
{
    setMessageBoxHook(nullptr);
}

MessageBoxScript &MessageBoxScript::expect(const QString &titleOrText,
                                           QMessageBox::StandardButton answer)
{
    m_expected.append({titleOrText, answer});
    return *this;
}

QString MessageBoxScript::problems() const
{
    QStringList problems;
    for (const QString &box : m_unexpected)
        problems << QStringLiteral("unexpected box \"%1\"").arg(box);
    for (const Expectation &e : m_expected)
        problems << QStringLiteral("expected box \"%1\" never came").arg(e.match);
    return problems.join(QStringLiteral("; "));
}

// Only the first expectation is compared. With "Save" then "Delete" queued, a "Delete" box coming
// first is unexpected and both stay pending.
QMessageBox::StandardButton MessageBoxScript::answer(const MessageBoxSpec &spec)
{
    m_shown.append(spec);
    if (!m_expected.isEmpty()) {
        // A copy, because removeFirst() destroys the entry before its answer is returned.
        const Expectation next = m_expected.first();
        if (spec.title.contains(next.match) || spec.text.contains(next.match)) {
            m_expected.removeFirst();
            return next.answer;
        }
    }
    m_unexpected << spec.title + QStringLiteral(": ") + spec.text;
    for (QMessageBox::StandardButton escape :
         {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok}) {
        if (spec.buttons.testFlag(escape))
            return escape;
    }
    return QMessageBox::NoButton;
}

QImage grabScreenshot(QWidget *widget, const QString &name)
{
    const QImage image = widget->grab().toImage();
    saveArtifact(image, name);
    return image;
}

void saveArtifact(const QImage &image, const QString &name)
{
    // An unset or empty variable selects a folder under the system's temporary directory. A later
    // picture of the same name replaces the earlier one.
    QString folder = qEnvironmentVariable("STATION_ARTIFACTS");
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QStringLiteral("station-test-artifacts"));
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

double colourShare(const QImage &image, const QColor &colour, int tolerance)
{
    if (image.isNull())
        return 0.0;
    // This format stores each pixel as one QRgb, which the cast of the scan line below relies on.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qint64 matching = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (qAbs(qRed(line[x]) - colour.red()) <= tolerance
                && qAbs(qGreen(line[x]) - colour.green()) <= tolerance
                && qAbs(qBlue(line[x]) - colour.blue()) <= tolerance)
                ++matching;
        }
    }
    // 25 matches in a 10 by 10 image give 0.25. The null check above keeps the divisor from being
    // zero.
    return double(matching) / (qint64(rgb.width()) * rgb.height());
}

bool isBlank(const QImage &image)
{
    // A null image counts as blank, and has no first pixel to compare with.
    if (image.isNull())
        return true;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb first = rgb.pixel(0, 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (line[x] != first)
                return false;
        }
    }
    return true;
}

void whenModal(const std::function<void(QWidget *)> &f, int timeoutMs)
{
    // Shared with the lambda, which runs after this function has returned.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    const int limit = testTimeout(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, f, limit]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal) {
            // Stopped before f runs, since f may spin the event loop and a further tick would call
            // it again.
            timer->stop();
            timer->deleteLater();
            f(modal);
        } else if (clock->elapsed() > limit) {
            timer->stop();
            timer->deleteLater();
            qWarning("whenModal: no modal widget came up");
        }
    });
    timer->start();
}

void whenFileDialog(const QString &path)
{
    whenModal([path](QWidget *modal) {
        auto *files = qobject_cast<QFileDialog *>(modal);
        if (files == nullptr || path.isEmpty()) {
            modal->close();
            return;
        }
        // selectFile would leave the field alone while it has the focus.
        if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(path);
        // accept() is protected in QFileDialog but public in QDialog; being virtual, the call
        // still reaches the file dialog's own version.
        static_cast<QDialog *>(files)->accept();
    });
}
