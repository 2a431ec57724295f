#pragma once

#include <QtGlobal>

class HistoryDatabase;

// Makes the writes to a history file while it lives one commit. Every commit of the file is
// synced to disk, so the rows of one sampling tick of all channels, or of one catch-up read
// from the controller's ring, belong in one transaction: one sync instead of one per row.
//
//     HistoryTransaction tick(db);
//     for (...) db.insertPoint(...);      // and the tolerances, names, mode points
//     if (!tick.commit()) ...             // false: nothing of the tick was stored
//
// Transactions nest. Inside another one this is a savepoint: its writes are all or nothing
// and join the enclosing transaction, and no second transaction is begun. HistoryDatabase
// uses them itself (the mode-point insert, the range deletion, the cleaning), so a mode
// point inserted inside a tick is still stored whole or not at all; its failure leaves the
// rest of the tick to commit.
//
// Destroyed without commit(), the writes are rolled back. Use on the database's own thread
// and in scope order: the innermost transaction ends first. Closing the database ends every
// transaction on it (rolled back); their objects then do nothing.
class HistoryTransaction
{
public:
    explicit HistoryTransaction(HistoryDatabase &db);
    ~HistoryTransaction();
    HistoryTransaction(const HistoryTransaction &) = delete;
    HistoryTransaction &operator=(const HistoryTransaction &) = delete;

    // Begun and not yet ended. False when it could not begin (closed or read-only database;
    // said on the debug output): the writes then go in one by one, or fail.
    bool isActive() const { return m_level > 0; }
    // True when the writes are stored (outermost) or kept for the enclosing transaction
    // (nested). False, with the reason on the debug output, when they are not: they are then
    // rolled back.
    bool commit();
    void rollback();

private:
    HistoryDatabase &m_db;
    quint64 m_connection;
    int m_level;
};
