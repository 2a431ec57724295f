#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

class AdsController;
class QCheckBox;
class QPushButton;

// The choice of the channels that are to be slaves of one master: a check box "Channel N"
// for every channel on offer (never the master itself), "Toggle All", "OK" and "Cancel".
// Every change of a box is written to the caller's selection at once; the caller acts on it
// only when the dialog is accepted. Channels not on offer keep the selection they came with.
class MultiSlaveSelectDialog : public QDialog
{
public:
    // available and *selected: per channel (index = channel). selected is not owned and must
    // outlive the dialog.
    MultiSlaveSelectDialog(int channelCount, int masterChannel, QList<bool> available,
                           QList<bool> *selected, QWidget *parent = nullptr);

    // The boxes on offer, in channel order.
    const QList<QCheckBox *> &checkBoxes() const { return m_checkBoxes; }

private:
    void toggleAll();
    void storeSelection();

    QList<QCheckBox *> m_checkBoxes;
    // The channel of each box on offer.
    QList<int> m_boxChannels;
    int m_channelCount;
    int m_masterChannel;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
    QPushButton *m_toggleAllButton;
    QList<bool> m_available;
    QList<bool> *m_selected;
};

// Runs the selection for the master over the panels' slave states and, when it is accepted,
// writes the outcome to the controller (MultiSlaveAssignment::apply). True when accepted.
bool runMultiSlaveSelection(QWidget *parent, AdsController *controller, int master,
                            const QList<QPair<bool, int>> &slaveStates);
