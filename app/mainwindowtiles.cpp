// MainWindow: the summary tiles. The tile comes with its own library change; until then the
// summary page stays empty.

#include <QGridLayout>

#include "app/mainwindow.h"
#include "channels/channelwidget.h"

void MainWindow::addSummaryTile(int, ChannelWidget *)
{
}

void MainWindow::discardSummaryTiles(bool)
{
    m_tiles.clear();
}

void MainWindow::tellTilesCycleName(int, const QString &)
{
}

void MainWindow::connectTileLogin(ChannelSummaryWidget *)
{
}
