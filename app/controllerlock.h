#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The lock file that keeps two stations off one controller: "<address>-DB.lock" in the working
// directory, beside the controller's history database. At most one is held at a time.
class ControllerLock
{
public:
    ControllerLock();
    ~ControllerLock();
    ControllerLock(const ControllerLock &) = delete;
    ControllerLock &operator=(const ControllerLock &) = delete;

    // True for four dotted decimal numbers 0 to 255, the only form an address may take
    // before it becomes part of a file name.
    static bool isAddress(const QString &text);
    static QString fileName(const QString &address);

    // Takes the lock of the address. The lock already held for that address is kept (no
    // moment in which another station could take it); a lock held for another address is
    // given up once the new one is taken. False when another process holds it or the text is
    // not an address; the lock held before then stays held.
    bool lock(const QString &address);
    void release();
    bool isHeld() const { return m_lock != nullptr; }
    // The address whose lock is held; empty when none is.
    QString address() const { return m_address; }

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_address;
};
