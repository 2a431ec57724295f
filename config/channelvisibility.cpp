#include "config/channelvisibility.h"

#include "storage/user.h"

namespace {

bool loggedIn(const User &user)
{
    return user.is_service_ || !user.name.isEmpty();
}

bool serviceOrSuper(const User &user)
{
    return user.is_service_ || user.is_super_user_;
}

} // namespace

ChannelVisibility ChannelVisibility::of(bool outputChannel, bool slave, const User &user,
                                        bool safeSystem)
{
    ChannelVisibility shown;
    shown.commands = !slave;
    // A slave takes its mode and programme from its master; a monitoring channel has none.
    shown.runMode = outputChannel && !slave;
    shown.slaveSettings = outputChannel;
    // On a safe system a slave's tolerances come from its master, and only a login changes
    // them.
    shown.tolerances = outputChannel && (!safeSystem || (!slave && loggedIn(user)));
    shown.ctRatios = outputChannel && user.is_service_;
    shown.maxTemperature = !slave && loggedIn(user);
    shown.outputTest = outputChannel && user.is_service_;
    shown.outputAndMachine = serviceOrSuper(user);
    shown.safeSystem = user.is_super_user_ && safeSystem;
    shown.slaveNote = slave;
    return shown;
}
