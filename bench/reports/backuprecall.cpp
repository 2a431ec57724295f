// Times the recall of a 10,000-point log file from plc-sim end to end, as the operator runs
// it: from "Upload file" in the recall dialog to the box that says the cycle is in the backup
// database, with the controller on its own thread. Prints the part the controller's transfer
// takes, the part the dialog's import into the backup database adds, and
// "ratio: X" = end to end / transfer. All ends share one CPU (--no-pin: not).

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

#include "app/helpers/messagebox.h"
#include "bench/support/benchrun.h"
#include "reports/devicebackuputil.h"
#include "storage/historydatabase.h"
#include "tests/support/livecontroller.h"

namespace {

constexpr int kPoints = 10000;
constexpr int kChannel = 0;
const QString kFile = QStringLiteral("bench.csv");

int storedPoints(const HistoryDatabase &db)
{
    QSqlQuery query(QSqlDatabase::database(db.connectionName()));
    if (!query.exec(QStringLiteral("SELECT count(*) FROM point WHERE is_running=1"))
        || !query.next())
        return -1;
    return query.value(0).toInt();
}

} // namespace

int main(int argc, char *argv[])
{
    // Before the simulator and the controller thread start: they inherit the pin.
    const auto pin = pinUnlessAsked(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    useBuiltSimulator();

    // The controller reads its settings file, the backup database lies in the working folder.
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());

    LiveController live({QStringLiteral("--channels"), QStringLiteral("1")}, 1, 1);
    QString why;
    if (!live.start(&why))
        return fail(qPrintable(why));
    if (!live.sim().command(
            QStringLiteral("addfile %1 1 %2 %3 0").arg(kChannel).arg(kFile).arg(kPoints)))
        return fail("plc-sim has no addfile command");
    AdsController *controller = live.controller();
    // Connected before the dialog is made, so it is told before the dialog's import runs.
    QElapsedTimer clock;
    qint64 transferredNs = -1;
    QObject::connect(controller, &AdsController::uploadFileFinished, &app,
                     [&] { transferredNs = clock.nsecsElapsed(); }, Qt::QueuedConnection);

    int status = 0;
    const QString base = live.sim().address() + QStringLiteral("_BKP");
    HistoryDatabase backup(base);
    if (!backup.openDatabase(base))
        status = fail("cannot open the backup database");

    qint64 toldNs = -1;
    QString told;
    setMessageBoxHook([&](const MessageBoxSpec &spec) {
        toldNs = clock.nsecsElapsed();
        told = spec.title;
        return QMessageBox::Ok;
    });
    if (status == 0) {
        DeviceBackupUtil dialog(&backup, controller, kChannel);
        dialog.show();
        if (!waitUntil([&] { return dialog.fileCombo()->findText(kFile) >= 0; }, 20000)) {
            status = fail("the file list did not come");
        } else {
            dialog.fileCombo()->setCurrentText(kFile);
            clock.start();
            dialog.uploadButton()->click();
            if (!waitUntil([&] { return toldNs >= 0; }, 15 * 60 * 1000))
                status = fail("the recall did not end");
            else if (told != QLatin1String("Upload Successful!") || transferredNs < 0)
                status = fail(qPrintable(QStringLiteral("the recall ended with: ") + told));
        }
    }
    setMessageBoxHook(nullptr);
    const int stored = status == 0 ? storedPoints(backup) : 0;

    live.stop();
    if (status != 0)
        return status;
    if (stored != 2 * kPoints)
        return fail("the backup database does not hold every recalled point");

    const double totalMs = toldNs / 1e6;
    const double transferMs = transferredNs / 1e6;
    std::printf("points recalled and stored: %d (and as many set points)\n", kPoints);
    std::printf("end to end, Upload file to the success box: %.0f ms (%.1f s)\n", totalMs,
                totalMs / 1000.0);
    std::printf("controller transfer: %.0f ms\n", transferMs);
    std::printf("import into the backup database and the box: %.0f ms\n", totalMs - transferMs);
    std::printf("ratio: %.3f\n", totalMs / transferMs);
    return 0;
}
