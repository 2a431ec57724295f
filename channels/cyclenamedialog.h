#pragma once

#include <QDialog>

class QLineEdit;

// Asks the operator for the name of the heat cycle that runs on a channel.
class CycleNameDialog : public QDialog
{
    Q_OBJECT
public:
    // OK writes the entered name to *result; CANCEL leaves it alone.
    explicit CycleNameDialog(QString *result, QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_name; }

public slots:
    void onOkClicked();

private:
    QString *m_result;
    QLineEdit *m_name;
};
