#pragma once

#include <QVector>

class AdsController;

// The decisions of the thermocouple allocation, without widgets: which thermocouples get a
// tile and what Ok writes and stores. A thermocouple is assigned to a 0-based channel; the
// tiles show it from 1.
class TcAllocationModel
{
public:
    enum Outcome { Unchanged, Changed, NotConnected };
    // The controller publishes an assignment for thermocouples 0 to 23.
    static constexpr int MaxThermocouples = 24;
    static constexpr int MaxChannel = 24;

    TcAllocationModel(AdsController *controller, const QVector<int> &thermocouples,
                      const QVector<int> &assignments);

    // The thermocouples that get a tile: none unless both lists have one entry per
    // thermocouple.
    QVector<int> shownThermocouples() const;
    // The channel, from 1 to 24, that thermocouple number `position` of the tiles starts with.
    int shownChannel(int position) const;

    // Ok: `channels` holds the tiles' channels, from 1, in tile order. Writes and stores the
    // assignment of every thermocouple whose channel changed, in thermocouple order; nothing
    // while the controller is not connected.
    Outcome apply(const QVector<int> &channels);

private:
    AdsController *m_controller;
    QVector<int> m_thermocouples;
    QVector<int> m_assignments;
};
