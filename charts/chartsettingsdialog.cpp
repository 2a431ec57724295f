/*
 * Edits one channel's chart options in widgets that work as copies of the caller's values. The
 * constructor fills the widgets from the flags, the interval record and the settings store, and
 * keeps the pointers for later. Ok runs the writes in a fixed sequence: the channel set goes to
 * the store, the flags and the record go out through the pointers, and the dialog is accepted
 * last. Cancel rejects without writing. The pointed-at values must therefore live as long as the
 * dialog can still be confirmed.
 */
#include "charts/chartsettingsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/helpers/helpers.h"
#include "storage/settingsstore.h"

namespace {

// Indexed by the combo's row. Both readers check the index against 0 to 2 first, as a combo
// without a selection reports -1.
const qint64 SecondsPerUnit[] = {3600, 60, 1};   // combo entries Hours, Minutes, Seconds

QSpinBox *spinBox(int minimum, int maximum, qint64 value)
{
    auto *box = new QSpinBox;
    box->setRange(minimum, maximum);
    // Clamped as a 64-bit number before it is narrowed to int, so a huge value lands on the
    // nearest limit instead of wrapping: with limits -30 and 2000, 5000000000 becomes 2000.
    box->setValue(int(qBound<qint64>(minimum, value, maximum)));
    return box;
}

// The label and the row have no parent yet; they get one when the row is added to a layout that is
// installed on a widget.
QHBoxLayout *labelledRow(const QString &label, QWidget *field)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(label));
    row->addWidget(field);
    return row;
}

} // namespace

// The three flags, the interval record and both times are read here whatever showLineOptions and
// showTimeRange say, so none of those pointers may be null.
ChartSettingsDialog::ChartSettingsDialog(int channel, bool *hideToleranceLines,
                                         bool *hideSetpointLine, bool *hideSlaveLines,
                                         bool showLineOptions, bool showTimeRange,
                                         ChartForcedInterval *interval, QDateTime *from,
                                         QDateTime *to, QWidget *parent)
    : QDialog(parent, Qt::WindowCloseButtonHint),
      m_channel(channel),
      m_hideToleranceLines(hideToleranceLines),
      m_hideSetpointLine(hideSetpointLine),
      m_hideSlaveLines(hideSlaveLines),
      m_showLineOptions(showLineOptions),
      m_showTimeRange(showTimeRange),
      m_interval(interval),
      m_from(from),
      m_to(to)
{
    setWindowTitle(tr("%1 Chart Setting").arg(channelLabel(channel)));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(tr("Ok"));
    auto *cancel = new QPushButton(tr("Cancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, [this]() { onOkClicked(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_hideTolerance = new QCheckBox(tr("Hide tolerance lines"));
    m_hideSetpoint = new QCheckBox(tr("Hide setpoint line"));
    m_hideSlaves = new QCheckBox(tr("Hide slave channels"));
    m_hideTolerance->setChecked(*m_hideToleranceLines);
    m_hideSetpoint->setChecked(*m_hideSetpointLine);
    m_hideSlaves->setChecked(*m_hideSlaveLines);
    // The boxes are hidden rather than left out because Ok reads all three back regardless; a
    // hidden box returns the flag it was given.
    for (QCheckBox *box : {m_hideTolerance, m_hideSetpoint, m_hideSlaves})
        box->setVisible(m_showLineOptions);

    QGroupBox *group = buildIntervalGroup();
    // Even when hidden, the group's widgets are what storeInterval() reads on Ok.
    group->setVisible(m_showTimeRange);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Select additional channels to draw on chart")));
    layout->addWidget(buildChannelList(), 1);
    layout->addSpacing(2);
    layout->addWidget(m_hideTolerance);
    layout->addWidget(m_hideSetpoint);
    layout->addWidget(m_hideSlaves);
    layout->addSpacing(3);
    layout->addWidget(group);
    layout->addSpacing(10);
    layout->addLayout(buttons);
}

QWidget *ChartSettingsDialog::buildChannelList()
{
    m_channels = new QListWidget;
    const ChannelsSet chosen = SettingsStore::instance().chartAdditionalChannels().value(
        m_channel);
    const int count = SettingsStore::instance().channelsNumber();
    for (int c = 0; c < count; ++c) {
        // The chart's own channel is not offered as an additional one.
        if (c == m_channel)
            continue;
        auto *item = new QListWidgetItem(channelLabel(c), m_channels);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(chosen.contains(c) ? Qt::Checked : Qt::Unchecked);
        // Skipping the own channel makes rows and channel numbers differ, so each item carries its
        // number: for channel 2, row 2 holds channel 3.
        item->setData(Qt::UserRole, c);
    }
    return m_channels;
}

QGroupBox *ChartSettingsDialog::buildIntervalGroup()
{
    auto *group = new QGroupBox;
    auto *layout = new QVBoxLayout(group);
    m_forced = new QCheckBox(tr("Force interval values..."));
    m_forced->setChecked(m_interval->isForced);
    layout->addWidget(m_forced);

    m_unit = new QComboBox;
    m_unit->addItems({tr("Hours"), tr("Minutes"), tr("Seconds")});
    m_unit->setCurrentIndex(m_interval->comboIndex);
    m_timeStep = new QSpinBox;
    m_timeStep->setRange(1, 1000);
    // With an index outside the three units the step stays at 1, the lower limit just set.
    if (m_interval->comboIndex >= 0 && m_interval->comboIndex <= 2) {
        // The stored interval is in seconds: 7200 with Minutes selected shows as 7200 / 60 = 120.
        // Results below 1 or above 1000 are pulled to the limit.
        const qint64 shown = m_interval->interval / SecondsPerUnit[m_interval->comboIndex];
        m_timeStep->setValue(int(qBound<qint64>(1, shown, 1000)));
    }
    auto *timeRow = new QHBoxLayout;
    timeRow->addWidget(m_unit);
    timeRow->addWidget(m_timeStep);
    layout->addLayout(timeRow);

    m_temperatureStep = spinBox(1, 1500, m_interval->temperature_interval);
    m_temperatureMin = spinBox(-30, 2000, m_interval->temperature_min);
    m_temperatureMax = spinBox(-30, 3650, m_interval->temperature_max);
    layout->addLayout(labelledRow(tr("Temperature interval: "), m_temperatureStep));
    layout->addLayout(labelledRow(tr("Minimum temperature: "), m_temperatureMin));
    layout->addLayout(labelledRow(tr("Maximum temperature: "), m_temperatureMax));

    m_fromEdit = new QDateTimeEdit;
    m_toEdit = new QDateTimeEdit;
    // Needs both edits to exist already, since it sets limits and values on each.
    fillTimeRange();
    // The time range rows are kept for the record's time range but never shown.
    auto *fromLabel = new QLabel(tr("From: "));
    auto *toLabel = new QLabel(tr("To: "));
    for (QWidget *hidden : std::initializer_list<QWidget *>{fromLabel, m_fromEdit, toLabel,
                                                            m_toEdit})
        hidden->setVisible(false);
    auto *fromRow = new QHBoxLayout;
    fromRow->addWidget(fromLabel);
    fromRow->addWidget(m_fromEdit);
    auto *toRow = new QHBoxLayout;
    toRow->addWidget(toLabel);
    toRow->addWidget(m_toEdit);
    layout->addLayout(fromRow);
    layout->addLayout(toRow);
    return group;
}

// Puts the record's time range into the edits, held within the chart's. For a chart from 10:00:00
// to 12:00:00 the start can be 10:00:00 to 11:59:59 and the end 10:00:01 to 12:00:00. Limits are
// set before values, because an edit fits a new value to the limits in force.
void ChartSettingsDialog::fillTimeRange()
{
    const QDateTime from = shownTime(*m_from);
    const QDateTime to = shownTime(*m_to);
    const QDateTime recordFrom = shownTime(m_interval->from);
    const QDateTime recordTo = shownTime(m_interval->to);
    m_fromEdit->setDateTimeRange(from, to.addSecs(-1));
    // A record start that is invalid or not later than the chart's start gives way to the chart's
    // start.
    m_fromEdit->setDateTime(recordFrom.isValid() && recordFrom > from ? recordFrom : from);
    m_toEdit->setDateTimeRange(from.addSecs(1), to);
    // A record end that is null or beyond the chart's end gives way to the chart's end.
    m_toEdit->setDateTime(recordTo.isNull() || recordTo > to ? to : recordTo);
}

void ChartSettingsDialog::onOkClicked()
{
    storeAdditionalChannels();
    *m_hideToleranceLines = m_hideTolerance->isChecked();
    *m_hideSetpointLine = m_hideSetpoint->isChecked();
    *m_hideSlaveLines = m_hideSlaves->isChecked();
    storeInterval();
    // Last, because accept() emits signals and ends a modal run, after which the caller may read
    // the values written above.
    accept();
}

void ChartSettingsDialog::storeAdditionalChannels()
{
    ChannelsSet chosen;
    for (int row = 0; row < m_channels->count(); ++row) {
        const QListWidgetItem *item = m_channels->item(row);
        if (item->checkState() == Qt::Checked)
            chosen.insert(item->data(Qt::UserRole).toInt());
    }
    // The map is read afresh so that only this channel's entry is replaced and the others go back
    // as they are stored now. With nothing ticked an empty set is stored; the entry is not
    // removed.
    ChannelsMap map = SettingsStore::instance().chartAdditionalChannels();
    map.insert(m_channel, chosen);
    SettingsStore::instance().setChartAdditionalChannels(map);
}

void ChartSettingsDialog::storeInterval()
{
    const int unit = m_unit->currentIndex();
    m_interval->isForced = m_forced->isChecked();
    // Converts back to seconds: 3 with Minutes gives 180. Without a selected unit the interval is
    // 0.
    m_interval->interval = unit >= 0 && unit <= 2 ? m_timeStep->value() * SecondsPerUnit[unit]
                                                  : 0;
    m_interval->comboIndex = unit;
    m_interval->temperature_interval = m_temperatureStep->value();
    // The two limits are taken only as a pair in ascending order. Entering 300 and 100, or 200
    // twice, leaves both old limits in the record while the other values are still stored.
    if (m_temperatureMin->value() < m_temperatureMax->value()) {
        m_interval->temperature_min = m_temperatureMin->value();
        m_interval->temperature_max = m_temperatureMax->value();
    }
    const QDateTime from = shownTime(*m_from);
    const QDateTime to = shownTime(*m_to);
    // The edited times are cut to the chart's current range once more; where a chart limit is
    // invalid there is nothing to cut to and the edit's value is taken as it is.
    m_interval->from = from.isValid() ? qMax(m_fromEdit->dateTime(), from)
                                      : m_fromEdit->dateTime();
    m_interval->to = to.isValid() ? qMin(m_toEdit->dateTime(), to) : m_toEdit->dateTime();
}
