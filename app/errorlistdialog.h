#pragma once

#include <QDialog>

class QPushButton;
class QTextEdit;

// The list of the present faults. Accepted means "Clear errors" (acknowledge them at the
// controller), rejected means "Ok" or closing.
class ErrorListDialog : public QDialog
{
public:
    explicit ErrorListDialog(QWidget *parent = nullptr);

    void setErrorText(const QString &text);
    QString errorText() const;
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *okButton() const { return m_ok; }

private:
    QTextEdit *m_text;
    QPushButton *m_clear;
    QPushButton *m_ok;
};
