#pragma once

#include <QDialog>
#include <QList>
#include <QVector>

#include "config/tcallocationmodel.h"

class AdsController;
class QSpinBox;

// "Thermocouple Setup": one tile per thermocouple input with the channel it feeds. The
// decisions live in TcAllocationModel.
class Thermocouple_Allocation : public QDialog
{
    Q_OBJECT
public:
    Thermocouple_Allocation(const QVector<int> &thermocouples, const QVector<int> &assignments,
                            AdsController *controller, QWidget *parent = nullptr);

    // The tiles' channel boxes, in thermocouple order.
    const QList<QSpinBox *> &channelBoxes() const { return m_channels; }

signals:
    // At least one thermocouple was assigned to another channel.
    void event_tc_alloc_changed();

public slots:
    void Accepted();

private:
    QWidget *buildTile(int thermocouple, int channel);

    TcAllocationModel m_model;
    QList<QSpinBox *> m_channels;
};
