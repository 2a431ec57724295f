#pragma once

#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>

#include "reports/reportpage.h"
#include "reports/reporttexts.h"
#include "storage/cycleparams.h"
#include "storage/historyrecords.h"
#include "storage/settingstypes.h"

class AdsController;
class ChartWidget;
class HeatCycleSelectionWidget;
class HistoryDatabase;
class NotesListWidget;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QTableWidget;
class QTextEdit;
struct ReportChannels;

// The heat-treatment report of one channel: the operator picks a history file, a channel and
// one cycle or a run of cycles; the chart, its notes and the mode box show the interval;
// the job data, additional rows and logo go on the page; "Make Report" writes the PDF.
//
// Everything shown is read from the chosen controller's history file through the dialog's
// own connection "report"; the caller's main database is shown only when the working folder
// holds no history file. Notes and breaks of a cycle are written to the file shown.
class ReportDialog : public QDialog
{
    Q_OBJECT
public:
    // main: the caller's open main connection; nothing passed in is owned. The controller
    // is only asked for its present slave lists.
    ReportDialog(HistoryDatabase *main, AdsController *controller, int channel,
                 bool fahrenheit, bool serviceUser, QWidget *parent = nullptr);
    ~ReportDialog() override;

    void loadReportFields();
    void saveReportFields();
    InfoRecords collectInfoRecords() const;
    void updateWindowTitle();
    // Chooses the database of the address (empty: the one chosen in the selection) and
    // lists the channel's heat cycles; the newest is loaded at once.
    void loadHeatCycles(const QString &address);
    void reportTitle();
    QString parametersText() const;
    QString footerText() const;
    // The report's pages at the printer's pixel size. The first page lays the chart out at
    // its size on the page.
    QImage renderFirstPage(int width, int height);
    QImage renderInfoPage(int width, int height) const;
    // Writes the PDF; false, with the reason, when the file cannot be written.
    bool writeReport(const QString &fileName, QString *why);

    // What the report shows, for the panel's callers and the tests.
    HistoryDatabase *currentDatabase() const { return m_currentDatabase; }
    int channel() const { return m_channel; }
    QDateTime from() const { return m_from; }
    QDateTime to() const { return m_to; }
    const QList<ModePoint> &modePoints() const { return m_modePoints; }
    const CycleParams &cycleParams() const { return m_cycleParams; }
    const ChannelsSet &slaveChannels() const { return m_slaveChannels; }
    HeatCycleSelectionWidget *cycleSelection() const { return m_cycleSelection; }
    ChartWidget *chart() const { return m_chart; }
    NotesListWidget *notesList() const { return m_notesList; }
    QTextEdit *modeBox() const { return m_modeBox; }
    QTableWidget *infoTable() const { return m_infoTable; }
    QLabel *logoLabel() const { return m_logoLabel; }
    QLineEdit *projectTitleEdit() const { return m_projectTitle; }
    QLineEdit *chartTitleEdit() const { return m_chartTitle; }
    QLineEdit *locationEdit() const { return m_location; }
    QLineEdit *jobNumberEdit() const { return m_jobNumber; }
    QLineEdit *poNumberEdit() const { return m_poNumber; }
    QPushButton *breakCycleButton() const { return m_breakCycleButton; }
    QPushButton *changeNameButton() const { return m_changeNameButton; }
    QPushButton *reportButton() const { return m_reportButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *addRowButton() const { return m_addRowButton; }
    QPushButton *deleteRowButton() const { return m_deleteRowButton; }

public slots:
    void onLogoFileNameClear();
    void onLogoFileName();
    void onTurnBreakCycleOff();
    void onTimeSelected(QDateTime time, double value, QDateTime series_from,
                        QDateTime series_to);
    void onBreakCycleClicked();
    void onReportButtonClicked();
    void onAddTableRowClicked();
    void onDeleteTableRowClicked();
    void onControllerIpSelected(QString ip);
    void onChannelSelected(int channel);
    void onIntervalSelected(QDateTime from, QDateTime to);
    void onDialogClosed();
    void onChartSettingsClicked();
    void onChangeSeriesName();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    QLayout *buildJobFields();
    QLayout *buildInfoBlock();
    QLayout *buildModeAndLogo();
    QLayout *buildButtonRow();
    void connectSignals();
    void createNotesList();
    void useDatabase(const QString &address);
    void showNoCycle();
    void drawInterval(const ReportChannels &channels);
    QList<InfoTableRow> infoTableRows() const;
    ReportPageFrame pageFrame() const;
    ReportPage firstPage(const QSize &size);
    ReportPage infoPage(const QSize &size) const;
    QImage chartImage(const QSize &size);
    void setUpPdfPrinter(const QString &fileName);
    bool confirmBreak(const QDateTime &time);

    HistoryDatabase *m_currentDatabase;
    HistoryDatabase *m_mainDatabase;
    std::unique_ptr<HistoryDatabase> m_reportDatabase;
    AdsController *m_controller;
    int m_channel;
    bool m_fahrenheit;
    bool m_firstShow = true;
    std::unique_ptr<QPrinter> m_printer;
    QDateTime m_from;
    QDateTime m_to;
    QList<ModePoint> m_modePoints;
    CycleParams m_cycleParams;
    ChannelsSet m_slaveChannels;
    ChartForcedInterval m_forcedInterval;
    bool m_serviceUser;

    HeatCycleSelectionWidget *m_cycleSelection = nullptr;
    QLineEdit *m_projectTitle = nullptr;
    QLineEdit *m_chartTitle = nullptr;
    QLineEdit *m_location = nullptr;
    QLineEdit *m_jobNumber = nullptr;
    QLineEdit *m_poNumber = nullptr;
    QTableWidget *m_infoTable = nullptr;
    QPushButton *m_addRowButton = nullptr;
    QPushButton *m_deleteRowButton = nullptr;
    QTextEdit *m_modeBox = nullptr;
    QLabel *m_logoLabel = nullptr;
    QPushButton *m_loadLogoButton = nullptr;
    QPushButton *m_clearLogoButton = nullptr;
    ChartWidget *m_chart = nullptr;
    NotesListWidget *m_notesList = nullptr;
    int m_notesChannel = -1;
    QGridLayout *m_grid = nullptr;
    QPushButton *m_breakCycleButton = nullptr;
    QPushButton *m_changeNameButton = nullptr;
    QPushButton *m_reportButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
