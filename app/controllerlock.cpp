/*
 * Guards a controller address with a QLockFile whose name is built from that address. lock()
 * checks the text before it becomes a file name, tries the new lock without waiting, and only then
 * gives up the old one. m_lock and m_address are set and cleared together.
 */
#include "app/controllerlock.h"

#include <QLockFile>
#include <QRegularExpression>
#include <QStringList>

ControllerLock::ControllerLock() = default;

ControllerLock::~ControllerLock()
{
    release();
}

bool ControllerLock::isAddress(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    if (!form.match(text).hasMatch())
        return false;
    const QStringList parts = text.split(QLatin1Char('.'));
    for (const QString &part : parts) {
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

QString ControllerLock::fileName(const QString &address)
{
    return address + QStringLiteral("-DB.lock");
}

bool ControllerLock::lock(const QString &address)
{
    if (m_lock != nullptr && address == m_address)
        return true;
    if (!isAddress(address))
        return false;
    auto candidate = std::make_unique<QLockFile>(fileName(address));
    // A lock is never taken over by age: a station may run for months.
    candidate->setStaleLockTime(0);
    if (!candidate->tryLock(0))
        return false;
    // release() also clears m_address, so it has to run before the new values are stored.
    release();
    m_lock = std::move(candidate);
    m_address = address;
    return true;
}

void ControllerLock::release()
{
    if (m_lock != nullptr)
        m_lock->unlock();
    m_lock.reset();
    m_address.clear();
}
