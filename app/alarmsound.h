#pragma once

#include <QString>

#include <memory>

#include "app/alarmsink.h"

class QMediaPlayer;

// The alarm sound file played through the platform's default audio output, one source per
// platform (alarmsound_unix.cpp, alarmsound_windows.cpp). The player is made at the first
// sound. Where the platform has no media backend the alarm stays silent and says so once on
// the debug output.
class AlarmSound : public AlarmSink
{
public:
    explicit AlarmSound(const QString &fileName);
    ~AlarmSound() override;

    void play() override;
    QString fileName() const { return m_fileName; }

private:
    // The platform's player for the file; null when the platform cannot play it.
    static std::unique_ptr<QMediaPlayer> createPlayer(const QString &fileName);

    QString m_fileName;
    std::unique_ptr<QMediaPlayer> m_player;
    bool m_tried = false;
};
