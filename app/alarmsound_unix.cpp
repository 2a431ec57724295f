// The alarm through Qt Multimedia's GStreamer backend. A machine without the backend (or
// without the plugins that decode mp3) gets a silent alarm, said once.

#include "app/alarmsound.h"

#include <QDebug>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

std::unique_ptr<QMediaPlayer> AlarmSound::createPlayer(const QString &fileName)
{
    auto player = std::make_unique<QMediaPlayer>();
    if (!player->isAvailable()) {
        qDebug() << "No media backend: the alarm stays silent."
                 << "Install the Qt Multimedia and GStreamer plugins for sound.";
        return nullptr;
    }
    player->setMedia(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
    QObject::connect(player.get(),
                     QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), player.get(),
                     [p = player.get()](QMediaPlayer::Error) {
                         static bool said = false;
                         if (!said)
                             qDebug() << "The alarm cannot be played:" << p->errorString();
                         said = true;
                     });
    return player;
}
