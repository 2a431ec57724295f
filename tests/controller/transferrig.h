#pragma once

// A controller on its own thread, linked to a simulator of its own, as the station runs it,
// and a record of the transfer signals taken in the test thread.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

#include "controller/adscontroller.h"
#include "storage/recipe.h"
#include "tests/support/plcsim.h"

// One line per step, "rate 100 600" or "soak 0 2 30" or "new", joined by "; ".
inline QString describeSteps(const Recipe &recipe)
{
    QStringList parts;
    for (const RecipeStep &step : recipe.steps()) {
        if (step.type == RecipeStep::Rate)
            parts << QStringLiteral("rate %1 %2").arg(step.rate).arg(step.endTemperature);
        else if (step.type == RecipeStep::Soak)
            parts << QStringLiteral("soak %1 %2 %3")
                         .arg(step.holdDays)
                         .arg(step.holdHours)
                         .arg(step.holdMinutes);
        else
            parts << QStringLiteral("new");
    }
    return parts.join(QStringLiteral("; "));
}

inline QString describeRecipe(const Recipe &recipe)
{
    return QStringLiteral("%1 | %2 | %3")
        .arg(recipe.name())
        .arg(recipe.curvePercent())
        .arg(describeSteps(recipe));
}

// Everything the controller signals about transfers, received queued in the test thread.
struct TransferRecord
{
    QList<QPair<int, Recipe>> readFinished;
    QList<int> readFailed;
    QList<int> writeFinished;
    QList<int> writeFailed;
    QList<QPair<int, Recipe>> recipeChanged;
    QList<QList<double>> offsets;
    int disconnects = 0;
    int dataReady = 0;
    // Ring reads in order: "start c n", "data c count", "points c n", "done c".
    QStringList backupEvents;
    QList<QVector<double>> backupData; // temp, set point, upper, lower of each data event
    QList<QStringList> fileLists;
    QList<int> fileListChannels;
    QList<bool> uploadFailed;
    int uploadProgress = 0;
    int pointsUploaded = 0; // the largest count of points uploaded that progress reported
    struct Upload
    {
        int channel = -1;
        ChannelMode mode = Automatic;
        QDateTime start;
        int interval = 0;
        QString recipeName;
        int manualRate = 0;
        int manualHold = 0;
        int percentage = 0;
        QList<double> temperature;
        QList<double> setPoint;
        double kp = 0, tn = 0, tv = 0;
        QVector<int> slaves;
        bool lastSlave = false;
    };
    QList<Upload> uploads;

    void clear() { *this = TransferRecord(); }
};

class TransferRig
{
public:
    explicit TransferRig(const QStringList &simArgs = {QStringLiteral("--channels"),
                                                       QStringLiteral("2")})
        : sim(simArgs)
    {
    }

    ~TransferRig() { stop(); }

    static void registerTypes()
    {
        qRegisterMetaType<Recipe>("Recipe");
        qRegisterMetaType<ChannelMode>("ChannelMode");
        qRegisterMetaType<AdsController::Variable>("AdsController::Variable");
        qRegisterMetaType<AdsController::Type>("AdsController::Type");
        qRegisterMetaType<QList<double>>("QList<double>");
        qRegisterMetaType<QVector<double>>("QVector<double>");
        qRegisterMetaType<QVector<int>>("QVector<int>");
    }

    // Starts the simulator and a linked controller, and waits for its first complete cycle.
    bool start(QString *why)
    {
        if (!sim.start()) {
            *why = QStringLiteral("simulator: ") + sim.lastError();
            return false;
        }
        controller = new AdsController(2, 2);
        controller->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, controller, &QObject::deleteLater);
        watch();
        thread.start();
        controller->setNetId(sim.address());
        QMetaObject::invokeMethod(controller, "initialize", Qt::QueuedConnection);
        return reconnect(why);
    }

    // Opens the link again and waits for the next dataReady.
    bool reconnect(QString *why)
    {
        const int before = record.dataReady;
        QMetaObject::invokeMethod(controller, "openConnection", Qt::QueuedConnection);
        if (!waitFor([&] { return record.dataReady > before; })) {
            *why = QStringLiteral("no dataReady after openConnection");
            return false;
        }
        return true;
    }

    void stop()
    {
        if (!thread.isRunning())
            return;
        // A recall still running would hold the controller thread; it ends at the abort.
        controller->abortUpload();
        QMetaObject::invokeMethod(controller, "closeConnection", Qt::QueuedConnection);
        thread.quit();
        thread.wait();
        controller = nullptr;
    }

    // Waits, with the event loop running, until the condition holds; bounded.
    bool waitFor(const std::function<bool()> &condition, int milliseconds = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        const int limit = testTimeout(milliseconds);
        while (!condition()) {
            if (timer.elapsed() > limit)
                return false;
            QTest::qWait(5);
        }
        return true;
    }

    // Runs the function in the controller thread behind everything queued so far and
    // waits until it (and what it queued to this thread) has been delivered.
    bool run(const std::function<void()> &function, int milliseconds = 10000)
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        QMetaObject::invokeMethod(
            controller,
            [function, done]() {
                if (function)
                    function();
                *done = true;
            },
            Qt::QueuedConnection);
        const bool ok = waitFor([done] { return done->load(); }, milliseconds);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return ok;
    }

    // Lets every request queued from this thread run; what they signal is then recorded.
    bool settle() { return run(nullptr); }

    // The simulator's log lines that start with the verb and contain the text.
    QStringList logLines(const QString &verb, const QString &contains)
    {
        QStringList lines;
        for (const QString &line : sim.log()) {
            if (line.startsWith(verb + QLatin1Char(' ')) && line.contains(contains))
                lines << line;
        }
        return lines;
    }

    PlcSim sim;
    QThread thread;
    AdsController *controller = nullptr;
    TransferRecord record;
    QObject receiver; // lives in the test thread; every signal reaches it queued

private:
    void watch()
    {
        auto *c = controller;
        auto *r = &receiver;
        auto *rec = &record;
        const auto q = Qt::QueuedConnection;
        QObject::connect(c, &AdsController::dataReady, r, [rec] { ++rec->dataReady; }, q);
        QObject::connect(c, &AdsController::disconnected, r, [rec] { ++rec->disconnects; }, q);
        QObject::connect(
            c, &AdsController::readRecipeFinished, r,
            [rec](int ch, Recipe recipe) { rec->readFinished.append({ch, recipe}); }, q);
        QObject::connect(
            c, &AdsController::readRecipeFailed, r, [rec](int ch) { rec->readFailed << ch; },
            q);
        QObject::connect(
            c, &AdsController::writeRecipeFinished, r,
            [rec](int ch) { rec->writeFinished << ch; }, q);
        QObject::connect(
            c, &AdsController::writeRecipeFailed, r, [rec](int ch) { rec->writeFailed << ch; },
            q);
        QObject::connect(
            c, &AdsController::recipeChanged, r,
            [rec](int ch, Recipe recipe) { rec->recipeChanged.append({ch, recipe}); }, q);
        QObject::connect(
            c, &AdsController::readCalibrationOffsetsFinished, r,
            [rec](QList<double> offsets) { rec->offsets << offsets; }, q);
        QObject::connect(
            c, &AdsController::event_starting_backup_read, r,
            [rec](int ch, int n) {
                rec->backupEvents << QStringLiteral("start %1 %2").arg(ch).arg(n);
            },
            q);
        QObject::connect(
            c, &AdsController::channelBackupDataRead, r,
            [rec](int ch, QVector<double> t, QVector<double> s, QVector<double> u,
                  QVector<double> l) {
                rec->backupEvents << QStringLiteral("data %1 %2").arg(ch).arg(t.size());
                rec->backupData << t << s << u << l;
            },
            q);
        QObject::connect(
            c, &AdsController::event_num_points_read, r,
            [rec](int ch, int n) {
                rec->backupEvents << QStringLiteral("points %1 %2").arg(ch).arg(n);
            },
            q);
        QObject::connect(
            c, &AdsController::event_done_reading_backup, r,
            [rec](int ch) { rec->backupEvents << QStringLiteral("done %1").arg(ch); }, q);
        QObject::connect(
            c, &AdsController::scanFilenamesFinished, r,
            [rec](int ch, QStringList names) {
                rec->fileListChannels << ch;
                rec->fileLists << names;
            },
            q);
        QObject::connect(
            c, &AdsController::uploadFileFailed, r,
            [rec](bool failed) { rec->uploadFailed << failed; }, q);
        QObject::connect(
            c, &AdsController::uploadFileProgress, r,
            [rec](int, int points, int) {
                ++rec->uploadProgress;
                rec->pointsUploaded = qMax(rec->pointsUploaded, points);
            },
            q);
        QObject::connect(
            c, &AdsController::uploadFileFinished, r,
            [rec](int channel, ChannelMode mode, QDateTime start, int interval,
                  QString recipeName, int manualRate, int manualHold, int percentage,
                  QList<double> temperature, QList<double> setPoint, double kp, double tn,
                  double tv, QVector<int> slaves, bool lastSlave) {
                TransferRecord::Upload u;
                u.channel = channel;
                u.mode = mode;
                u.start = start;
                u.interval = interval;
                u.recipeName = recipeName;
                u.manualRate = manualRate;
                u.manualHold = manualHold;
                u.percentage = percentage;
                u.temperature = temperature;
                u.setPoint = setPoint;
                u.kp = kp;
                u.tn = tn;
                u.tv = tv;
                u.slaves = slaves;
                u.lastSlave = lastSlave;
                rec->uploads << u;
            },
            q);
    }
};

// The controller reads its settings file from the working directory: keep it in a
// temporary directory of the test.
class WorkingDirectory
{
public:
    WorkingDirectory() { QDir::setCurrent(m_dir.path()); }

private:
    QTemporaryDir m_dir;
};
