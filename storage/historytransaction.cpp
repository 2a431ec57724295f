/*
 * Pairs the level HistoryDatabase hands out with the connection's serial, and gives both back at
 * most once, to commit or to roll back.
 */
#include "storage/historytransaction.h"

#include "storage/historydatabase.h"

HistoryTransaction::HistoryTransaction(HistoryDatabase &db)
    : m_db(db), m_connection(db.m_connectionSerial), m_level(db.beginTransaction())
{
}

HistoryTransaction::~HistoryTransaction()
{
    rollback();
}

bool HistoryTransaction::commit()
{
    if (!isActive())
        return false;
    // Cleared before the call, so the destructor's rollback() finds nothing to end.
    const int level = m_level;
    m_level = 0;
    return m_db.commitTransaction(level, m_connection);
}

void HistoryTransaction::rollback()
{
    if (!isActive())
        return;
    const int level = m_level;
    m_level = 0;
    m_db.rollbackTransaction(level, m_connection);
}
