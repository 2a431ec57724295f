/*
 * Collects the operator's entries for a calibration certificate and prints it to a PDF file. The
 * form is driven by a list: addField ties a key, a settings getter and setter and a line edit
 * together, and loading, saving and the certificate's text all go through that list. Printing
 * combines these entries with the results given to the constructor and a certificate number that
 * counts within the day. The number is stored only after the certificate has been written, whereas
 * the entries are also saved when the dialog is cancelled or closed.
 */
#include "reports/calibrationreportdialog.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/helpers/messagebox.h"
#include "reports/calibrationcertificate.h"
#include "reports/certificateprinter.h"

namespace {

// Follows the date format of the system's locale, so the same certificate can show its dates
// differently on another machine.
QString shortDate(const QDate &date)
{
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

} // namespace

// The date is taken once, so the certificate number, the printed dates and the stored date agree
// even if the dialog stays open past midnight. buildForm must run before loadReportSettings, which
// fills the line edits it creates.
CalibrationReportDialog::CalibrationReportDialog(bool fahrenheit, const QString &serialNumber,
                                                 const QList<double> &offsets,
                                                 const QList<QList<double>> &deviations,
                                                 const QList<QList<bool>> &done,
                                                 const QList<double> &nominals, QWidget *parent)
    : QDialog(parent), m_fahrenheit(fahrenheit), m_serialNumber(serialNumber),
      m_offsets(offsets), m_deviations(deviations), m_done(done), m_nominals(nominals),
      m_date(QDate::currentDate())
{
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    buildForm();
    loadReportSettings();
    m_printer = std::make_unique<CertificatePrinter>();
}

CalibrationReportDialog::~CalibrationReportDialog() = default;

void CalibrationReportDialog::buildForm()
{
    setWindowTitle(tr("Calibration Report"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *form = new QFormLayout;
    column->addLayout(form);
    // Makes a display field that is not put into m_fields, so loading and saving the settings pass
    // it by. loadReportSettings sets the text of both such fields.
    const auto plain = [this](QFormLayout *f, const QString &label) {
        auto *edit = new QLineEdit;
        edit->setEnabled(false);
        f->addRow(label, edit);
        return edit;
    };
    using S = SettingsStore;
    // The key must be spelled as in buildCertificateHtml. A key that is not found there yields an
    // empty text, and htmlTable then leaves the row out without any message.
    addField(form, tr("Calibrator Model"), "calibrator_model", &S::calibratorModel,
             &S::setCalibratorModel);
    addField(form, tr("Calibrator Manufactured By"), "calibrator_manufactured_by",
             &S::calibratorManufacturedBy, &S::setCalibratorManufacturedBy);
    addField(form, tr("Calibrator's Calibration Method"), "calibrator_method",
             &S::calibratorMethod, &S::setCalibratorMethod);
    addField(form, tr("Calibrator Calibration Certificate Number"), "calibrator_certificate",
             &S::calibratorCertificate, &S::setCalibratorCertificate);
    addField(form, tr("Calibrator Calibrated By"), "calibrator_calibrated_by",
             &S::calibratorCalibratedBy, &S::setCalibratorCalibratedBy);
    addField(form, tr("Calibrator's Calibration Date"), "calibrator_calibration_date",
             &S::calibratorCalibrationDate, &S::setCalibratorCalibrationDate);
    addLine(form);
    addField(form, tr("Device Type"), "calibration_device_type", &S::calibrationDeviceType,
             &S::setCalibrationDeviceType);
    m_serialEdit = plain(form, tr("Serial Number"));
    addField(form, tr("Specification Limits"), "calibration_specification_limits",
             &S::calibrationSpecificationLimits, &S::setCalibrationSpecificationLimits);
    addLine(form);
    m_numberEdit = plain(form, tr("Calibration Number"));
    addField(form, tr("Calibration Site/Location"), "calibration_site", &S::calibrationSite,
             &S::setCalibrationSite);
    addField(form, tr("Environment Temperature"), "calibration_temperature",
             &S::calibrationTemperature, &S::setCalibrationTemperature);
    addField(form, tr("Relative Humidity"), "calibration_humidity", &S::calibrationHumidity,
             &S::setCalibrationHumidity);
    addField(form, tr("Calibrated By"), "calibration_calibrated_by",
             &S::calibrationCalibratedBy, &S::setCalibrationCalibratedBy);
    addField(form, tr("Supervisor"), "calibration_supervisor", &S::calibrationSupervisor,
             &S::setCalibrationSupervisor);
    addField(form, tr("Contact Info"), "calibration_contact_info", &S::calibrationContactInfo,
             &S::setCalibrationContactInfo);
    addLine(form);
    column->addWidget(new QLabel(tr("Notes:")));
    // The notes are not one of the fields, so they are not kept in the settings and start empty in
    // a new dialog.
    m_notes = new QPlainTextEdit;
    column->addWidget(m_notes);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);

    auto *print = new QPushButton(tr("Print Report"));
    // Pressing Enter in one of the line edits therefore starts printing.
    print->setDefault(true);
    auto *cancel = new QPushButton(tr("Cancel"));
    connect(print, &QPushButton::clicked, this, [this]() { onPrintClicked(); });
    connect(cancel, &QPushButton::clicked, this, [this]() { reject(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addLayout(buttons);
    resize(500, 600);
}

// The key also becomes the edit's object name, so it should be unique within the form: fieldHtml
// returns the first match.
void CalibrationReportDialog::addField(QFormLayout *form, const QString &label, const char *key,
                                       Getter get, Setter set)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(key));
    form->addRow(label, edit);
    m_fields.append(Field{key, get, set, edit});
}

void CalibrationReportDialog::addLine(QFormLayout *form)
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    form->addRow(line);
}

void CalibrationReportDialog::loadReportSettings()
{
    SettingsStore &store = SettingsStore::instance();
    // Calls the getter through its member pointer, so a field added in buildForm needs no further
    // code here or in saveReportSettings.
    for (const Field &field : qAsConst(m_fields))
        field.edit->setText((store.*field.get)());
    m_serialEdit->setText(m_serialNumber);
    // If the last certificate was stored today with number 4, this one gets 5; with any other
    // stored date the count starts again at 1. The number is merely proposed here and is stored
    // after a successful print.
    m_sequence = store.calibrationLastDate() == m_date ? store.calibrationLastNumber() + 1 : 1;
    m_numberEdit->setText(calibrationNumber());
}

void CalibrationReportDialog::saveReportSettings()
{
    SettingsStore &store = SettingsStore::instance();
    for (const Field &field : qAsConst(m_fields))
        (store.*field.set)(field.edit->text().trimmed());
}

// The date followed by the number, padded to at least three digits: 7 ends in "-007", while 1000
// is not cut and ends in "-1000".
QString CalibrationReportDialog::calibrationNumber() const
{
    return m_date.toString(QStringLiteral("yyMMdd"))
           + QStringLiteral("-%1").arg(m_sequence, 3, 10, QLatin1Char('0'));
}

// Reads the edit as it stands now, not the stored setting. The text is escaped because htmlTable
// expects HTML, so an entry such as "<5" would otherwise be read as markup.
QString CalibrationReportDialog::fieldHtml(const char *key) const
{
    for (const Field &field : m_fields) {
        if (qstrcmp(field.key, key) == 0)
            return field.edit->text().trimmed().toHtmlEscaped();
    }
    return QString();
}

// Does not change the dialog or the settings, so it can be repeated after a failed print. The logo
// width comes from the printer's page, because the title bar sizes its image from it.
QString CalibrationReportDialog::buildCertificateHtml(int logoWidth) const
{
    const QString date = shortDate(m_date);
    // Adding a year to 29 February gives 28 February.
    const QString nextDate = shortDate(m_date.addYears(1));
    QString html = htmlStyleBlock();
    html += htmlTitleBar(QStringLiteral("CALIBRATION CERTIFICATE"),
                         QStringLiteral(":/images/logo-hires.png"), logoWidth);
    html += htmlTable(QStringLiteral("CALIBRATOR INFORMATION"),
                      {{tr("Calibrator Model"), fieldHtml("calibrator_model")},
                       {tr("Calibrator Manufactured By"), fieldHtml("calibrator_manufactured_by")},
                       {tr("Calibrator Calibration Method"), fieldHtml("calibrator_method")},
                       {tr("Calibrator Calibration Certificate Number"),
                        fieldHtml("calibrator_certificate")},
                       {tr("Calibrator Calibrated By"), fieldHtml("calibrator_calibrated_by")},
                       {tr("Calibrator's Calibration Date"),
                        fieldHtml("calibrator_calibration_date")}});
    // The serial number does not pass through fieldHtml, so it is trimmed and escaped here. The
    // number of nominal temperatures is the number of points read per channel, so each channel's
    // deviations and done flags must have at least that many entries.
    html += htmlTable(
        QStringLiteral("CALIBRATED DEVICE INFORMATION"),
        {{tr("Device Type"), fieldHtml("calibration_device_type")},
         {tr("Serial Number"), m_serialNumber.trimmed().toHtmlEscaped()},
         {tr("Deviation (Average)"),
          deviationStatistics(m_deviations, m_done, m_fahrenheit, m_nominals.size())},
         {tr("Specification Limits"), fieldHtml("calibration_specification_limits")},
         {tr("Calibration Date"), date},
         {tr("Next Calibration"), nextDate}});
    html += htmlTable(QStringLiteral("CALIBRATION INFORMATION"),
                      {{tr("Calibration Number"), calibrationNumber()},
                       {tr("Calibration Site/Location"), fieldHtml("calibration_site")},
                       {tr("Calibrated By"), fieldHtml("calibration_calibrated_by")},
                       {tr("Supervisor"), fieldHtml("calibration_supervisor")},
                       {tr("Environment Temperature"), fieldHtml("calibration_temperature")},
                       {tr("Relative Humidity"), fieldHtml("calibration_humidity")},
                       {tr("Calibration Date"), date}});
    html += buildResultsTableHtml(m_offsets, m_deviations, m_done, m_fahrenheit, m_nominals);
    const QString notes = m_notes->toPlainText();
    // Passed on unescaped, because htmlNotesTable does the escaping; doing it here as well would
    // print "&lt;" for "<".
    if (!notes.isEmpty())
        html += htmlNotesTable(notes);
    // The second text is a heading of its own, not a value: the row offers one cell for the
    // signature and one for the date, with a line break after each. As it is not empty, the table
    // appears even without contact info.
    QList<HtmlRow> acceptance{{tr("Signature<br>"), tr("Date<br>")}};
    acceptance.append({tr("Contact Info"), fieldHtml("calibration_contact_info")});
    html += htmlTable(QStringLiteral("OPERATOR ACCEPTANCE"), acceptance);
    return html;
}

void CalibrationReportDialog::onPrintClicked()
{
    const QString fileName = QFileDialog::getSaveFileName(
        this, tr("Save report as PDF file"), QString(), tr("PDF files (*.pdf);;All files (*.*)"));
    // An empty name means that the file choice was cancelled; the dialog stays open with its
    // entries.
    if (fileName.isEmpty())
        return;
    QString error;
    if (!m_printer->print(buildCertificateHtml(m_printer->pageWidth()), fileName, &error)) {
        // The number stays free for the certificate that does get written.
        showWarning(this, tr("Calibration Report"),
                    tr("The certificate could not be written to %1:\n%2").arg(fileName, error));
        // The dialog stays open, so the operator can try again with another file name and the same
        // number.
        return;
    }
    // Number and date are stored together, since loadReportSettings needs both to continue the
    // day's count. The flag keeps this to once per dialog object, whose m_sequence does not move
    // on after a print.
    if (!m_numberStored) {
        SettingsStore &store = SettingsStore::instance();
        store.setCalibrationLastNumber(m_sequence);
        store.setCalibrationLastDate(m_date);
        m_numberStored = true;
    }
    saveReportSettings();
    accept();
}

// Reached by the Cancel button and the Escape key. Cancelling gives up the certificate but not the
// entries, which are there again next time.
void CalibrationReportDialog::reject()
{
    saveReportSettings();
    QDialog::reject();
}

// Closing by the window's button has the same effect as Cancel: the entries are saved and the
// result is Rejected.
void CalibrationReportDialog::closeEvent(QCloseEvent *event)
{
    saveReportSettings();
    // The base class would reject, and with it save once more.
    QDialog::done(QDialog::Rejected);
    event->accept();
}
