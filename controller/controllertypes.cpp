/*
 * Makes the value types that cross threads in the controller's signals known to Qt's meta-type
 * system, so that a queued call can copy its arguments.
 */
#include "controller/controllertypes.h"

#include <QList>
#include <QMetaType>
#include <QVector>

#include "controller/adscontroller.h"
#include "storage/channelmode.h"
#include "storage/recipe.h"

void registerControllerTypes()
{
    qRegisterMetaType<AdsController::Variable>();
    qRegisterMetaType<AdsController::Type>();
    qRegisterMetaType<ChannelMode>();
    qRegisterMetaType<Recipe>();
    qRegisterMetaType<QList<double>>();
    qRegisterMetaType<QVector<double>>();
    qRegisterMetaType<QVector<int>>();
}
