#include "channels/samplingbatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <memory>

#include "channels/channelmodel.h"
#include "storage/historydatabase.h"
#include "storage/historytransaction.h"

namespace {

// The ticks waiting for the end of the event loop's pass; GUI thread only.
QList<QPointer<ChannelModel>> &pending()
{
    static QList<QPointer<ChannelModel>> models;
    return models;
}

void writePending()
{
    QList<ChannelModel *> models;
    for (const QPointer<ChannelModel> &model : qAsConst(pending())) {
        // A panel discarded meanwhile (a rebuild) samples nothing.
        if (model)
            models.append(model.data());
    }
    pending().clear();
    SamplingBatch::writeTogether(models);
}

} // namespace

void SamplingBatch::queue(ChannelModel *model)
{
    if (pending().isEmpty())
        QTimer::singleShot(0, QCoreApplication::instance(), writePending);
    if (!pending().contains(model))
        pending().append(model);
}

void SamplingBatch::writeTogether(const QList<ChannelModel *> &models)
{
    QList<ChannelModel *> left = models;
    while (!left.isEmpty()) {
        HistoryDatabase *database = left.first()->database();
        std::unique_ptr<HistoryTransaction> tick;
        if (database != nullptr && database->isOpen())
            tick = std::make_unique<HistoryTransaction>(*database);
        for (auto it = left.begin(); it != left.end();) {
            if ((*it)->database() != database) {
                ++it;
                continue;
            }
            (*it)->onSampleTemperature();
            it = left.erase(it);
        }
        // A refused commit is said by the history file itself; the panels carry on.
        if (tick)
            tick->commit();
    }
}
