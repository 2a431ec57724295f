#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <QVector>

#include <memory>

#include "storage/settingsstore.h"

class CertificatePrinter;
class QCloseEvent;
class QLineEdit;
class QPlainTextEdit;
class QFormLayout;

// The calibration certificate: a form for the calibrator, device and calibration data (kept
// in settings between uses) and the certificate printed from it to a PDF file.
//
// The results come in per channel and per point of one calibration procedure, together with
// that procedure's nominal temperatures; deviations and nominals are in the controller's
// unit. The certificate number is "yyMMdd-NNN", counted per day; a number is used up only by
// a certificate that was written.
class CalibrationReportDialog : public QDialog
{
public:
    CalibrationReportDialog(bool fahrenheit, const QString &serialNumber,
                            const QList<double> &offsets, const QList<QList<double>> &deviations,
                            const QList<QList<bool>> &done, const QList<double> &nominals,
                            QWidget *parent = nullptr);
    ~CalibrationReportDialog() override;

    QString calibrationNumber() const;
    QString buildCertificateHtml(int logoWidth) const;

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    using Getter = QString (SettingsStore::*)() const;
    using Setter = void (SettingsStore::*)(const QString &);
    // A row of the form that is kept in settings; its line edit is named after the key.
    struct Field
    {
        const char *key;
        Getter get;
        Setter set;
        QLineEdit *edit;
    };

    void buildForm();
    void addField(QFormLayout *form, const QString &label, const char *key, Getter get,
                  Setter set);
    void addLine(QFormLayout *form);
    void loadReportSettings();
    void saveReportSettings();
    void onPrintClicked();
    // The field's trimmed text, escaped for the certificate.
    QString fieldHtml(const char *key) const;

    bool m_fahrenheit;
    QString m_serialNumber;
    QList<double> m_offsets;
    QList<QList<double>> m_deviations;
    QList<QList<bool>> m_done;
    QList<double> m_nominals;
    QDate m_date;
    int m_sequence = 1;
    bool m_numberStored = false;
    QVector<Field> m_fields;
    QLineEdit *m_serialEdit = nullptr;
    QLineEdit *m_numberEdit = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    std::unique_ptr<CertificatePrinter> m_printer;
};
