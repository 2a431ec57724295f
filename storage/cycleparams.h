#pragma once

#include <QList>
#include <QString>

// The parameters stored with a heat cycle.
struct CycleParams
{
    QList<int> slaves;     // slave channel numbers
    QString serial;        // controller serial number
    QString code_version;  // controller code version
    double kp = 0.0;
    double tn = 0.0;
    double tv = 0.0;
    double ct_load = 0.0;  // current-transformer load value; stored as 0.0
};
