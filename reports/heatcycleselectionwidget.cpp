/*
 * Turns the user's pick of one cycle or a range of cycles into a pair of times. setHeatCycles
 * keeps the groups in m_groups and numbers their cycles from 0 across all groups; the combo rows
 * carry that number as item data. onApplyButton reads the numbers back and cycleAt finds the
 * cycles in m_groups, so the rows and the groups have to be replaced together. Controller and
 * channel picks are only passed on as signals; the cycle lists stay as they are until
 * setHeatCycles is called again.
 */
#include "reports/heatcycleselectionwidget.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/helpers/helpers.h"

namespace {

const int MaximumPointsToIgnore = 1000;

QComboBox *cycleCombo(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

QSpinBox *pointsBox(QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setRange(0, MaximumPointsToIgnore);
    box->setValue(0);
    return box;
}

// The widget wins when there is one; without it the layout has to be non-null. The returned row
// has no parent until the caller adds it to a layout.
QHBoxLayout *indented(QWidget *widget, QLayout *layout = nullptr)
{
    auto *row = new QHBoxLayout;
    row->addSpacing(10);
    if (widget)
        row->addWidget(widget, 1);
    else
        row->addLayout(layout, 1);
    return row;
}

} // namespace

HeatCycleSelectionWidget::HeatCycleSelectionWidget(QWidget *parent)
    : QGroupBox(tr("Heat cycle"), parent),
      m_oneCycleButton(new QRadioButton(tr("One cycle"), this)),
      m_multipleButton(new QRadioButton(tr("Multiple cycles"), this)),
      m_apply(new QPushButton(tr("Apply"), this)),
      m_controller(cycleCombo(this)),
      m_channel(cycleCombo(this)),
      m_oneCycle(cycleCombo(this)),
      m_from(cycleCombo(this)),
      m_to(cycleCombo(this)),
      m_ignoreBegin(pointsBox(this)),
      m_ignoreEnd(pointsBox(this)),
      m_setpointOff(new QRadioButton(tr("Off"), this)),
      m_setpointOn(new QRadioButton(tr("On"), this)),
      m_toleranceOff(new QRadioButton(tr("Off"), this)),
      m_toleranceOn(new QRadioButton(tr("On"), this))
{
    m_oneCycleButton->setToolTip(tr("One heat cycle from start to stop points"));
    m_multipleButton->setToolTip(tr("You can merge multiple heat cycles in one\n"
                                    "if they all have the same operation mode and parameters"));
    // A push button in a dialog is auto-default, so Enter in one of the fields could otherwise
    // trigger Apply.
    m_apply->setAutoDefault(false);
    m_setpointOff->setToolTip(tr("Toggle Setpoint Line Off"));
    m_setpointOn->setToolTip(tr("Toggle Setpoint Line On"));
    buildLayout();
    // Checked once each sits in its own group: radio buttons exclude their siblings.
    m_setpointOff->setChecked(true);
    m_toleranceOff->setChecked(true);

    connect(m_controller, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &HeatCycleSelectionWidget::onControllerCurrentIndexChanged);
    connect(m_channel, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &HeatCycleSelectionWidget::onChannelCurrentIndexChanged);
    connect(m_from, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &HeatCycleSelectionWidget::onMultiFromCurrentIndexChanged);
    connect(m_oneCycleButton, &QRadioButton::toggled, this,
            &HeatCycleSelectionWidget::onRadioButtonToggled);
    connect(m_multipleButton, &QRadioButton::toggled, this,
            &HeatCycleSelectionWidget::onRadioButtonToggled);
    connect(m_apply, &QPushButton::clicked, this, &HeatCycleSelectionWidget::onApplyButton);
    m_oneCycleButton->setChecked(true);
    onRadioButtonToggled();
    // There are no cycles to apply yet; setHeatCycles enables the button once it gets a group.
    m_apply->setEnabled(false);
}

void HeatCycleSelectionWidget::buildLayout()
{
    auto *source = new QFormLayout;
    source->addRow(tr("Controller:"), m_controller);
    source->addRow(tr("Channel:"), m_channel);
    auto *range = new QFormLayout;
    range->addRow(tr("From:"), m_from);
    range->addRow(tr("To:"), m_to);
    auto *ignore = new QFormLayout;
    ignore->addRow(tr("Num points to ignore chart begin:"), m_ignoreBegin);
    ignore->addRow(tr("Num points to ignore chart end:"), m_ignoreEnd);
    auto *applyRow = new QHBoxLayout;
    applyRow->addStretch();
    applyRow->addWidget(m_apply);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(source);
    layout->addWidget(m_oneCycleButton);
    layout->addLayout(indented(m_oneCycle));
    layout->addSpacing(5);
    layout->addWidget(m_multipleButton);
    layout->addLayout(indented(nullptr, range));
    layout->addSpacing(5);
    layout->addLayout(ignore);
    layout->addWidget(buildLineGroup(tr("Setpoint Line"), m_setpointOff, m_setpointOn));
    layout->addWidget(buildLineGroup(tr("Tolerance Lines"), m_toleranceOff, m_toleranceOn));
    layout->addSpacing(5);
    layout->addLayout(applyRow);
    layout->addStretch();
}

QGroupBox *HeatCycleSelectionWidget::buildLineGroup(const QString &title, QRadioButton *off,
                                                    QRadioButton *on)
{
    auto *group = new QGroupBox(title, this);
    auto *row = new QHBoxLayout(group);
    // Radio buttons exclude each other within one parent. Left under this widget, the line options
    // would also switch off the choice between one cycle and multiple cycles.
    off->setParent(group);
    on->setParent(group);
    row->addWidget(off);
    row->addWidget(on);
    return group;
}

void HeatCycleSelectionWidget::setControllers(const QStringList &addresses,
                                              const QString &current)
{
    // Clearing and filling the combo changes its current index, which would otherwise go out as
    // controllerIpSelected as if the user had picked a controller.
    const QSignalBlocker blocker(m_controller);
    m_controller->clear();
    m_controller->addItems(addresses);
    // When the address is not in the list, the first row stays current, because filling an empty
    // combo selects row 0.
    const int row = addresses.indexOf(current);
    if (row >= 0)
        m_controller->setCurrentIndex(row);
}

void HeatCycleSelectionWidget::setChannels(int count, int current)
{
    const QSignalBlocker blocker(m_channel);
    // Row n stands for channel n, which is why the row can later be emitted as the channel. The
    // rows are rebuilt only when their number changes.
    if (count != m_channel->count()) {
        m_channel->clear();
        for (int c = 0; c < count; ++c)
            m_channel->addItem(channelLabel(c));
    }
    m_channel->setCurrentIndex(current);
}

void HeatCycleSelectionWidget::setHeatCycles(const HeatCycleGroups &groups)
{
    // Has to come before the lists change: signals are not blocked here, so each change of the
    // current row in m_from runs onMultiFromCurrentIndexChanged at once, and that looks its cycles
    // up in m_groups.
    m_groups = groups;
    m_oneCycle->clear();
    m_from->clear();
    m_to->clear();
    m_apply->setEnabled(!m_groups.isEmpty());
    // The count runs on across groups: groups of 2 and 3 cycles get 0 to 4, and the second group
    // begins at 2.
    int index = 0;
    for (const HeatCycleGroup &group : m_groups) {
        for (const HeatCycle &cycle : group) {
            const QString span = formatCycleTime(cycle.start) + QStringLiteral(" \u2014 ")
                + formatCycleTime(cycle.end);
            m_oneCycle->addItem(cycle.name.isEmpty() ? span : cycle.name, index);
            m_from->addItem(formatCycleTime(cycle.start), index);
            ++index;
        }
    }
    // Selects the last cycle listed. For an empty list this is row -1, which means no selection.
    m_oneCycle->setCurrentIndex(m_oneCycle->count() - 1);
    m_from->setCurrentIndex(m_from->count() - 1);
    // intervalSelected goes out before this method returns, so directly connected slots run inside
    // the call. If there are groups but all are empty, onApplyButton finds no row and emits
    // nothing.
    if (m_apply->isEnabled())
        onApplyButton();
}

QString HeatCycleSelectionWidget::controllerIp() const
{
    return m_controller->currentText();
}

void HeatCycleSelectionWidget::pointsToIgnore(int *begin, int *end) const
{
    // Either pointer may be null when the caller wants one value only.
    if (begin)
        *begin = m_ignoreBegin->value();
    if (end)
        *end = m_ignoreEnd->value();
}

bool HeatCycleSelectionWidget::setpointLineOn() const
{
    return m_setpointOn->isChecked();
}

bool HeatCycleSelectionWidget::toleranceLinesOn() const
{
    return m_toleranceOn->isChecked();
}

// Walks the groups and takes off the size of each one passed. With groups of 2 and 3 cycles, index
// 3 becomes 1 in the second group. The pointer leads into m_groups, so it must not be kept past
// the next setHeatCycles.
const HeatCycle *HeatCycleSelectionWidget::cycleAt(int index) const
{
    if (index < 0)
        return nullptr;
    for (const HeatCycleGroup &group : m_groups) {
        if (index < group.size())
            return &group.at(index);
        index -= group.size();
    }
    return nullptr;
}

QDateTime HeatCycleSelectionWidget::cycleTime(int index, bool start) const
{
    const HeatCycle *cycle = cycleAt(index);
    if (!cycle)
        return QDateTime();
    return start ? cycle->start : cycle->end;
}

void HeatCycleSelectionWidget::onControllerCurrentIndexChanged(int)
{
    emit controllerIpSelected(m_controller->currentText());
}

void HeatCycleSelectionWidget::onChannelCurrentIndexChanged(int row)
{
    emit channelSelected(row);
}

// A range never crosses a group's end, and ends at the group's last cycle unless changed.
void HeatCycleSelectionWidget::onMultiFromCurrentIndexChanged(int row)
{
    m_to->clear();
    // Clearing m_from reports row -1, and the end list then stays empty.
    if (row < 0)
        return;
    const int first = m_from->itemData(row).toInt();
    int groupStart = 0;
    for (const HeatCycleGroup &group : m_groups) {
        const int groupEnd = groupStart + group.size();
        // With groups of 2 and 3 cycles and first 3, the range 0 to 1 is passed over and the range
        // 2 to 4 matches. The rows added are cycles 3 and 4, read from positions 1 and 2 of that
        // group.
        if (first >= groupStart && first < groupEnd) {
            for (int i = first; i < groupEnd; ++i)
                m_to->addItem(formatCycleTime(group.at(i - groupStart).end), i);
            break;
        }
        groupStart = groupEnd;
    }
    m_to->setCurrentIndex(m_to->count() - 1);
}

// Switching modes toggles both buttons and so runs this twice. Reading the state from
// m_oneCycleButton gives the same result each time.
void HeatCycleSelectionWidget::onRadioButtonToggled()
{
    const bool one = m_oneCycleButton->isChecked();
    m_oneCycle->setEnabled(one);
    m_from->setEnabled(!one);
    m_to->setEnabled(!one);
}

void HeatCycleSelectionWidget::onApplyButton()
{
    int first = -1;
    int last = -1;
    if (m_oneCycleButton->isChecked()) {
        if (m_oneCycle->currentIndex() < 0)
            return;
        first = last = m_oneCycle->currentData().toInt();
    } else {
        // Both lists need a selected row, or the missing index would be read as 0 and stand for
        // the first cycle.
        if (m_from->currentIndex() < 0 || m_to->currentIndex() < 0)
            return;
        first = m_from->currentData().toInt();
        last = m_to->currentData().toInt();
    }
    // The start of the first cycle and the end of the last, so gaps between the cycles of a range
    // are included. In one-cycle mode both come from the same cycle.
    emit intervalSelected(cycleTime(first, true), cycleTime(last, false));
}
