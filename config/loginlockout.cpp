#include "config/loginlockout.h"

namespace {

const int ShortLockMs = 1000;
const int LongLockMs = 5000;
// Failures that cost only the short lock-out.
const int ShortLockFailures = 3;

} // namespace

LoginLockout &LoginLockout::instance()
{
    static LoginLockout lockout;
    return lockout;
}

int LoginLockout::recordFailure()
{
    ++m_failures;
    const int lockMs = m_failures > ShortLockFailures ? LongLockMs : ShortLockMs;
    m_lockedUntil.setRemainingTime(lockMs, Qt::PreciseTimer);
    return lockMs;
}

void LoginLockout::recordSuccess()
{
    m_failures = 0;
    m_lockedUntil = QDeadlineTimer();
}

int LoginLockout::remainingMs() const
{
    // A default deadline has already expired: remainingTime() gives 0.
    return int(qMax<qint64>(0, m_lockedUntil.remainingTime()));
}
