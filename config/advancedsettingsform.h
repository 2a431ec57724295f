#pragma once

#include <QString>
#include <QVector>

// What the advanced settings dialog's Save reads from its pages, as the person left them.
struct AdvancedSettingsForm
{
    // Machine: the PID fields and the ratio cells of channels 0 to 23, as typed.
    QString kp;
    QString tn;
    QString tv;
    QVector<QString> upperRatios = QVector<QString>(24);
    QVector<QString> lowerRatios = QVector<QString>(24);
    // Dev Setup.
    int channelCount = 1;
    int tcCount = 1;
    bool redundantController = false;
    int discrepancyAllowance = 0;
    bool startupEnabled = false;
    int startupHoldSeconds = 0;
    int startupChangeSeconds = 0;
    double startupPassTemperatureChange = 0.0;
    // Users.
    QString lockCode;
};
