#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

#include "app/helpers/messagebox.h"
#include "tests/support/workingfolder.h"

class QWidget;

// The message boxes a test expects, in order, each with the answer to give. While the script
// lives, no box is shown: a box that matches the next expectation (its title or its text
// contains the given piece) gets that answer; any other box is recorded as unexpected and
// answered with its escape button (Cancel, No or Ok).
class MessageBoxScript
{
public:
    MessageBoxScript();
    ~MessageBoxScript();
    MessageBoxScript(const MessageBoxScript &) = delete;
    MessageBoxScript &operator=(const MessageBoxScript &) = delete;

    MessageBoxScript &expect(const QString &titleOrText,
                             QMessageBox::StandardButton answer = QMessageBox::Ok);
    // Every box shown so far, expected or not.
    const QList<MessageBoxSpec> &shown() const { return m_shown; }
    // "title: text" of every box that matched no expectation.
    const QStringList &unexpected() const { return m_unexpected; }
    // Expectations not yet met.
    int pending() const { return m_expected.size(); }
    // Empty when every expectation was met and nothing unexpected came; else what went wrong.
    QString problems() const;

private:
    QMessageBox::StandardButton answer(const MessageBoxSpec &spec);

    struct Expectation
    {
        QString match;
        QMessageBox::StandardButton answer;
    };
    QList<Expectation> m_expected;
    QList<MessageBoxSpec> m_shown;
    QStringList m_unexpected;
};

// Renders the widget as a person would see it and keeps the picture as a test artifact
// (<build>/test-artifacts/<name>.png, or $STATION_ARTIFACTS).
QImage grabScreenshot(QWidget *widget, const QString &name);
// Keeps a picture the test made otherwise (a rendered page, say) beside the screenshots.
void saveArtifact(const QImage &image, const QString &name);
// The share (0..1) of pixels within `tolerance` of the colour on each channel.
double colourShare(const QImage &image, const QColor &colour, int tolerance = 12);
// True when every pixel has one colour: nothing was drawn.
bool isBlank(const QImage &image);

// Calls f with the active modal widget as soon as one is up (polled every 20 ms, given up
// after the test timeout): for driving a dialog that a call under test runs with exec().
void whenModal(const std::function<void(QWidget *)> &f, int timeoutMs = 10000);
// Answers the file dialog that comes up next with `path`, typed into its name field as a
// person would; an empty path, or another modal widget, is closed (cancelled).
void whenFileDialog(const QString &path);
