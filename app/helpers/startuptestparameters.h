#pragma once

// The controller's start-up test settings as it last reported them; all zero until then.
// The main window keeps one and the settings dialogs edit it through a pointer.
struct StartupTestParameters
{
    int holdSeconds = 0;                // contactor hold time before the test, seconds
    bool enabled = false;               // the start-up test runs at a channel's start
    double passTemperatureChange = 0.0; // temperature rise that passes the test
    int changeSeconds = 0;              // time after the contactor closes for that rise
};
