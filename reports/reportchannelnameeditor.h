#pragma once

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class ChartWidget;
class HistoryDatabase;
class QLineEdit;
class QPushButton;
class QScrollArea;

// Renames the lines of the report's chart for the report: one field per line, shown without
// the bold tags and the "*" the chart puts around some names. Each new name goes to its own
// line and to the name row stored for that line's channel within the report's interval.
class ReportChannelNameEditor : public QDialog
{
    Q_OBJECT
public:
    // Neither the chart nor the database is owned.
    ReportChannelNameEditor(ChartWidget *chart, HistoryDatabase *database, QDateTime from,
                            QDateTime to, QWidget *parent = nullptr);

    const QVector<QLineEdit *> &lineEdits() const { return m_lineEdits; }
    const QVector<int> &seriesKeys() const { return m_keys; }

    // A chart line's name as the field shows it; *bold and *star say what was taken off.
    static QString displayName(const QString &seriesName, bool *bold, bool *star);
    // The chart line's name for a field's text, with what displayName took off put back.
    static QString seriesName(const QString &text, bool bold, bool star);

public slots:
    void onSaveClicked();

private:
    // False when the database did not take the name.
    bool storeName(int key, const QString &name);

    ChartWidget *m_chart;
    HistoryDatabase *m_database;
    QScrollArea *m_scrollArea;
    QVector<QLineEdit *> m_lineEdits;
    QVector<bool> m_bold;
    QVector<bool> m_star;
    QVector<int> m_keys;
    QVector<QString> m_names;
    QVector<QString> m_displayNames;
    QDateTime m_from;
    QDateTime m_to;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
};
