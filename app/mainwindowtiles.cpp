// MainWindow: the summary tiles, one per panel, in two columns of twelve.

#include <QGridLayout>

#include "app/mainwindow.h"
#include "channels/channelsummarywidget.h"
#include "channels/channelwidget.h"

namespace {

// Each tile is made along with its panel and dropped before it, since it holds a pointer to that
// panel; m_tiles keeps them in channel order.
constexpr int kTilesPerColumn = 12;

} // namespace

void MainWindow::addSummaryTile(int channel, ChannelWidget *panel)
{
    auto *tile = new ChannelSummaryWidget(channel, m_fahrenheit, panel, controller(), this);
    m_tiles.append(tile);
    // Channel 13 gives row 1 and column 2. Columns count from 1, so column 0 gets no tile.
    const int row = channel % kTilesPerColumn;
    const int column = 1 + channel / kTilesPerColumn;
    m_summaryGrid->addWidget(tile, row, column);
    // A tile beyond the configured channels is still built, but stays hidden.
    tile->setVisible(channel < m_channelCount);
}

void MainWindow::discardSummaryTiles(bool now)
{
    for (ChannelSummaryWidget *tile : qAsConst(m_tiles)) {
        tile->hide();
        m_summaryGrid->removeWidget(tile);
        // Same choice as for the panels: at once, or when the event loop is reached again.
        if (now)
            delete tile;
        else
            tile->deleteLater();
    }
    m_tiles.clear();
}

void MainWindow::tellTilesCycleName(int channel, const QString &name)
{
    for (ChannelSummaryWidget *tile : qAsConst(m_tiles))
        tile->onNewHeatCycleName(channel, name);
}

void MainWindow::connectTileLogin(ChannelSummaryWidget *tile)
{
    connect(this, &MainWindow::service_loging_changed, tile,
            &ChannelSummaryWidget::onLoginLevelChange, Qt::UniqueConnection);
}
