/*
 * Offers a text field for each chart line and, on OK, writes the names to the chart and the
 * history database. The constructor splits each chart name through displayName into plain text and
 * two flags, kept in parallel lists in which one index stands for one line. onSaveClicked builds
 * the chart's form again with seriesName and hands the plain text to storeName. Chart and database
 * may each be null, and their share of the work is then skipped.
 */
#include "reports/reportchannelnameeditor.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/helpers/messagebox.h"
#include "charts/chartwidget.h"
#include "storage/historydatabase.h"

namespace {

const QString BoldOpen = QStringLiteral("<b>");
const QString BoldClose = QStringLiteral("</b>");
const int LastNamedChannel = 23;

// The legend shows names as rich text; the fields and the database hold them as typed.
QString unescapedHtml(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // The ampersand comes last. A typed "&lt;" is held as "&amp;lt;" and has to come back as
    // "&lt;"; decoded first, it would go on to become "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

} // namespace

ReportChannelNameEditor::ReportChannelNameEditor(ChartWidget *chart, HistoryDatabase *database,
                                                 QDateTime from, QDateTime to, QWidget *parent)
    : QDialog(parent),
      m_chart(chart),
      m_database(database),
      m_scrollArea(new QScrollArea(this)),
      m_from(from),
      m_to(to),
      m_okButton(new QPushButton(tr("OK"), this)),
      m_cancelButton(new QPushButton(tr("Cancel"), this))
{
    auto *layout = new QVBoxLayout(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    auto *fields = new QWidget(m_scrollArea);
    auto *fieldLayout = new QVBoxLayout(fields);
    // Keeps the container at the size its fields need, so that a long list scrolls instead of
    // being squeezed.
    fieldLayout->setSizeConstraint(QLayout::SetFixedSize);

    QList<int> keys;
    QStringList names;
    if (m_chart)
        m_chart->seriesKeysAndNames(keys, names);
    for (int i = 0; i < keys.size(); ++i) {
        bool bold = false;
        bool star = false;
        const QString shown = displayName(names.at(i), &bold, &star);
        m_keys.append(keys.at(i));
        m_names.append(names.at(i));
        m_bold.append(bold);
        m_star.append(star);
        m_displayNames.append(shown);
        auto *edit = new QLineEdit(shown, fields);
        fieldLayout->addWidget(edit);
        m_lineEdits.append(edit);
    }
    m_scrollArea->setWidget(fields);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    m_okButton->setDefault(true);
    layout->addWidget(m_scrollArea);
    layout->addLayout(buttons);

    connect(m_okButton, &QPushButton::clicked, this, &ReportChannelNameEditor::onSaveClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QString ReportChannelNameEditor::displayName(const QString &seriesName, bool *bold, bool *star)
{
    QString name = seriesName;
    *bold = name.contains(BoldOpen);
    // Cuts by length: "<b>Ch 1</b>" has 11 characters and the tags take 7, so 4 are kept from
    // position 3.
    if (*bold)
        name = name.mid(BoldOpen.size(), name.size() - BoldOpen.size() - BoldClose.size());
    const int firstStar = name.indexOf(QLatin1Char('*'));
    *star = firstStar == 0 || firstStar == 1;
    if (*star)
        name.remove(0, 1);
    return unescapedHtml(name);
}

QString ReportChannelNameEditor::seriesName(const QString &text, bool bold, bool star)
{
    // Escaped before the tags are added, so that a typed "<" shows as text while the bold tags
    // still work.
    QString name = text.toHtmlEscaped();
    if (bold)
        name = BoldOpen + name + BoldClose;
    if (star)
        name.prepend(QLatin1Char('*'));
    return name;
}

void ReportChannelNameEditor::onSaveClicked()
{
    bool stored = true;
    for (int i = 0; i < m_lineEdits.size(); ++i) {
        const QString text = m_lineEdits.at(i)->text();
        const int key = m_keys.at(i);
        // An emptied field gives the line its default name and leaves the stored names be.
        if (text.isEmpty()) {
            if (m_chart)
                m_chart->setSeriesName(key, QString());
            continue;
        }
        if (m_chart)
            m_chart->setSeriesName(key, seriesName(text, m_bold.at(i), m_star.at(i)));
        // storeName stands left of the && so that it still runs for the remaining lines after one
        // has failed.
        stored = storeName(key, text) && stored;
    }
    // A failed store only brings a warning; the dialog closes as accepted either way, since the
    // chart has its new names already.
    if (!stored)
        showWarning(this, tr("Change Channel Name"),
                    tr("The chart shows the new names, but the history file did not take "
                       "them all; the next report shows the names stored before."));
    accept();
}

// A line is found by its key, which is its channel: a name is never matched by its text, so
// that renaming "Ch 1" cannot touch the row of "Ch 12". The set-point and tolerance lines
// (negative keys) have no stored name.
bool ReportChannelNameEditor::storeName(int key, const QString &name)
{
    // Having nothing to store counts as success: keys such as -1 or 24 return true, and only a
    // refused update gives false.
    if (!m_database || key < 0 || key > LastNamedChannel)
        return true;
    bool isOutput = true;
    qint64 id = -1;
    m_database->channelNameAt(key, m_from, m_to, &isOutput, &id);
    // The id was set to -1 before the lookup; still negative, it means there is no row to rename,
    // and none is added.
    if (id < 0)
        return true;
    return m_database->updateChannelName(key, m_to, name, isOutput, id);
}
