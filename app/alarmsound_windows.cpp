// The alarm through Qt Multimedia's DirectShow / Media Foundation backend.

#include "app/alarmsound.h"

#include <QDebug>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

std::unique_ptr<QMediaPlayer> AlarmSound::createPlayer(const QString &fileName)
{
    auto player = std::make_unique<QMediaPlayer>();
    if (!player->isAvailable()) {
        qDebug() << "No media backend: the alarm stays silent.";
        return nullptr;
    }
    // A relative file name is resolved here against the working directory at the first sound,
    // since the media source needs a full path for its local file URL.
    player->setMedia(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
    return player;
}
