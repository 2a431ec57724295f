#pragma once

#include "storage/user.h"

// What the application and advanced settings dialogs need of the window that opens them: the
// current login, the login change, and the chart style of every channel panel. The main window
// implements it; tests give a small one of their own.
class SettingsHost
{
public:
    virtual ~SettingsHost() = default;

    virtual User currentUser() const = 0;
    // Stores the login (an empty user logs out) and tells every screen that follows it.
    virtual void setUser(const User &user) = 0;

    virtual void setChartsColored() = 0;
    virtual void setChartsDark() = 0;
    virtual void setChartsPlain() = 0;
};
