#pragma once

#include <QDeadlineTimer>

// How long the login input stays locked after failed logins. One object for the program's
// run, so that closing and reopening the login dialog neither resets the count nor ends a
// lock-out early. GUI thread only.
class LoginLockout
{
public:
    static LoginLockout &instance();

    LoginLockout(const LoginLockout &) = delete;
    LoginLockout &operator=(const LoginLockout &) = delete;

    // Counts a failed login and returns how long the input is now locked, in milliseconds:
    // 1000 for the first three failures, 5000 from the fourth on.
    int recordFailure();
    // A successful login starts the count again.
    void recordSuccess();

    int failures() const { return m_failures; }
    // Milliseconds until the running lock-out ends; 0 when the input is free.
    int remainingMs() const;

private:
    LoginLockout() = default;

    int m_failures = 0;
    QDeadlineTimer m_lockedUntil;
};
