#pragma once

#include <QtGlobal>

#include <array>

// An AMS address: the six-byte NetId and the AMS port.
struct AmsAddress
{
    std::array<quint8, 6> netId{};
    quint16 port = 0;
};
