// Times a report of one channel's 7-day heat cycle at 10 s with 4 additional channels
// (60,480 points in each of the 5 series), from creating and showing the report dialog to
// the PDF written, beside the bare database reads of the same rows in the same run. Prints
// both, the parts of the report, the peak memory and "ratio: X" = report / reads.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/support/benchrun.h"
#include "charts/chartwidget.h"
#include "reports/pdfviewer.h"
#include "reports/reportdialog.h"
#include "storage/historydatabase.h"
#include "storage/settingsstore.h"
#include "storage/settingstypes.h"

namespace {

const int Channel = 0;
const QList<int> Additional{1, 2, 3, 4};
const qint64 SampleSeconds = 10;
const qint64 Samples = 7 * 24 * 3600 / SampleSeconds;
const int Rounds = 5;
const QString Base = QStringLiteral("10.0.0.5");

qint64 startMsecs()
{
    static const qint64 start =
        QDateTime::currentDateTime().addSecs(-(Samples + 10) * SampleSeconds).toMSecsSinceEpoch();
    return start;
}

// A week of a heat treatment on the report's channel and its neighbours, in one commit:
// one stopped point, the cycle, and the stop that ends it.
bool writeWeek(HistoryDatabase &db)
{
    QSqlDatabase connection = QSqlDatabase::database(db.connectionName());
    if (!connection.transaction())
        return false;
    QSqlQuery insert(connection);
    insert.prepare(QStringLiteral(
        "INSERT INTO point (channel, type, value, time, is_running, has_monitorTC, "
        "monitor_TC_ch, monitor_TC_vl) VALUES (?,?,?,?,?,?,?,?)"));
    QList<int> channels{Channel};
    channels += Additional;
    for (int channel : channels) {
        for (qint64 i = 0; i <= Samples + 1; ++i) {
            const double phase = double(i % 8640) / 8640.0;
            insert.addBindValue(channel);
            insert.addBindValue(0);
            insert.addBindValue(20 + 600 * phase + channel * 3 + (i * 7919 % 13) / 2.0);
            insert.addBindValue(startMsecs() + i * SampleSeconds * 1000);
            insert.addBindValue(i == 0 || i == Samples + 1 ? 0 : 1);
            insert.addBindValue(0);
            insert.addBindValue(99);
            insert.addBindValue(0.0);
            if (!insert.exec())
                return false;
        }
    }
    Mode mode;
    mode.mode = Manual;
    mode.manualRateValue = 100;
    mode.manualRateTemperature = 620;
    return connection.commit()
        && db.insertModePoint(Channel, QDateTime::fromMSecsSinceEpoch(startMsecs() + 10000),
                              mode);
}

// What the report reads of the points: every series it draws over the cycle.
double readAll(HistoryDatabase &db, qint64 *rows)
{
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(startMsecs() + 10000);
    const QDateTime to =
        QDateTime::fromMSecsSinceEpoch(startMsecs() + (Samples + 1) * SampleSeconds * 1000);
    QElapsedTimer timer;
    timer.start();
    *rows = db.readSeries(Channel, 0, from, to).size();
    for (int channel : Additional)
        *rows += db.readSeries(channel, 0, from, to).size();
    return timer.nsecsElapsed() / 1e6;
}

struct ReportTimes
{
    double opened = 0;   // the dialog made and shown: cycles found, chart filled and painted
    double written = 0;  // the PDF pages drawn and written
    qint64 pdfBytes = 0;
    int series = 0;
};

bool makeReport(const QString &pdf, ReportTimes *times)
{
    QElapsedTimer timer;
    timer.start();
    auto dialog = std::make_unique<ReportDialog>(nullptr, nullptr, Channel, true, false);
    dialog->resize(1280, 900);
    dialog->show();
    if (!waitUntil([&]() { return dialog->isVisible(); }, 10000))
        return false;
    QApplication::processEvents();
    times->opened = timer.nsecsElapsed() / 1e6;
    QString why;
    if (!dialog->writeReport(pdf, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return false;
    }
    times->written = timer.nsecsElapsed() / 1e6 - times->opened;
    times->pdfBytes = QFileInfo(pdf).size();
    times->series = dialog->chart() ? dialog->chart()->seriesKeys().size() : 0;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return fail("no temporary folder");
    registerSettingsTypes();
    SettingsStore::instance().reopen();
    ChannelsMap additional;
    additional.insert(Channel, ChannelsSet(Additional.begin(), Additional.end()));
    SettingsStore::instance().setChartAdditionalChannels(additional);
    setPdfViewerHook([](const QString &) { return true; });

    qint64 rows = 0;
    {
        HistoryDatabase db(QStringLiteral("bench"));
        if (!db.openDatabase(Base))
            return fail("cannot create the history file");
        QElapsedTimer timer;
        timer.start();
        if (!writeWeek(db))
            return fail("cannot write the history");
        std::printf("history: 5 channels x 7 days at %lld s: %lld points per series, "
                    "file %.0f MB, written in %.1f s\n",
                    SampleSeconds, Samples, QFileInfo(Base + "-DB.db").size() / 1e6,
                    timer.elapsed() / 1000.0);
    }

    HistoryDatabase reads(QStringLiteral("reads"));
    if (!reads.openDatabase(Base))
        return fail("cannot open the history file");
    readAll(reads, &rows);   // the page cache warm, as on a station that has been running
    std::vector<double> readTimes;
    std::vector<double> reports;
    std::vector<double> opened;
    std::vector<double> written;
    ReportTimes last;
    for (int round = 0; round < Rounds; ++round) {
        readTimes.push_back(readAll(reads, &rows));
        const QString pdf = QStringLiteral("report-%1.pdf").arg(round);
        if (!makeReport(pdf, &last))
            return fail("the report was not made");
        opened.push_back(last.opened);
        written.push_back(last.written);
        reports.push_back(last.opened + last.written);
    }
    const double read = median(readTimes);
    const double report = median(reports);
    std::printf("rows read per report: %lld (%d series drawn)\n", rows, last.series);
    std::printf("median of %d rounds, ms:\n", Rounds);
    std::printf("  database reads alone             %8.1f\n", read);
    std::printf("  dialog opened and shown          %8.1f\n", median(opened));
    std::printf("  pages drawn and PDF written      %8.1f\n", median(written));
    std::printf("  report, dialog to PDF            %8.1f\n", report);
    std::printf("PDF: %.0f kB, 1 page\n", last.pdfBytes / 1e3);
    std::printf("peak memory: %.0f MB\n", peakMegabytes());
    std::printf("ratio: %.2f\n", report / read);
    return 0;
}
