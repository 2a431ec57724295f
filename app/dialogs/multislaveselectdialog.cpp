/*
 * Shows a check box for each channel on offer and mirrors the boxes into a selection list that the
 * caller owns. A change of a box runs storeSelection(), which copies the state of all offered
 * boxes. runMultiSlaveSelection() joins this dialog to a MultiSlaveAssignment, whose list the
 * dialog edits and whose apply() runs after OK.
 */
#include "app/dialogs/multislaveselectdialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/multislaveassignment.h"

MultiSlaveSelectDialog::MultiSlaveSelectDialog(int channelCount, int masterChannel,
                                               QList<bool> available, QList<bool> *selected,
                                               QWidget *parent)
    : QDialog(parent),
      m_channelCount(channelCount),
      m_masterChannel(masterChannel),
      m_okButton(new QPushButton(QStringLiteral("OK"), this)),
      m_cancelButton(new QPushButton(QStringLiteral("Cancel"), this)),
      m_toggleAllButton(new QPushButton(tr("Toggle All"), this)),
      m_available(available),
      m_selected(selected)
{
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint);
    auto *layout = new QVBoxLayout(this);
    for (int channel = 0; channel < m_channelCount; ++channel) {
        auto *box = new QCheckBox(QStringLiteral("Channel ") + QString::number(channel + 1), this);
        box->setCheckable(true);
        box->setChecked(m_selected != nullptr && m_selected->value(channel));
        // Connected after setChecked(), so that filling in the starting state does not write back
        // to the caller's list.
        connect(box, &QCheckBox::stateChanged, this, [this]() { storeSelection(); });
        if (m_available.value(channel) && channel != m_masterChannel) {
            // The two lists grow together, and storeSelection() relies on equal indexes. With four
            // channels, master 0 and channel 2 not on offer, m_boxChannels is {1, 3}, so the
            // second box writes entry 3.
            m_checkBoxes.append(box);
            m_boxChannels.append(channel);
            layout->addWidget(box);
        } else {
            // The box stays a hidden child and is in neither list, so toggleAll() and
            // storeSelection() do not reach it.
            box->setVisible(false);
        }
    }

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_toggleAllButton);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_okButton);
    row->addWidget(m_cancelButton);
    buttons->addLayout(row);
    layout->addLayout(buttons);

    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_toggleAllButton, &QPushButton::clicked, this, [this]() { toggleAll(); });
}

void MultiSlaveSelectDialog::toggleAll()
{
    if (m_checkBoxes.isEmpty())
        return;
    // The first box decides for all: if it is unchecked, every box becomes checked, whatever the
    // mix was before.
    const bool check = !m_checkBoxes.first()->isChecked();
    for (QCheckBox *box : qAsConst(m_checkBoxes))
        box->setChecked(check);
}

void MultiSlaveSelectDialog::storeSelection()
{
    if (m_selected == nullptr)
        return;
    for (int i = 0; i < m_checkBoxes.size(); ++i) {
        const int channel = m_boxChannels.at(i);
        if (channel < m_selected->size())
            (*m_selected)[channel] = m_checkBoxes.at(i)->isChecked();
    }
}

bool runMultiSlaveSelection(QWidget *parent, AdsController *controller, int master,
                            const QList<QPair<bool, int>> &slaveStates)
{
    // Declared before the dialog and so destroyed after it, because the dialog holds a pointer
    // into the assignment. On cancel the edited selection is dropped with it and nothing is
    // written to the controller.
    MultiSlaveAssignment assignment(master, slaveStates);
    MultiSlaveSelectDialog dialog(assignment.channelCount(), master, assignment.available(),
                                  assignment.selected(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    assignment.apply(controller);
    return true;
}
