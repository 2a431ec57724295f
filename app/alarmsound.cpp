/*
 * Calls createPlayer once, at the first sound, and keeps the outcome: null makes later sounds do
 * nothing, a player restarts from the beginning.
 */
#include "app/alarmsound.h"

#include <QMediaPlayer>

AlarmSound::AlarmSound(const QString &fileName) : m_fileName(fileName)
{
}

AlarmSound::~AlarmSound() = default;

void AlarmSound::play()
{
    if (!m_tried) {
        m_tried = true;
        m_player = createPlayer(m_fileName);
    }
    if (m_player == nullptr)
        return;
    m_player->stop();
    m_player->play();
}
