// Writes, recipe transfers and the calibration offsets of AdsController.

#include "controller/adscontroller.h"

#include <QDebug>
#include <QMetaObject>
#include <QMutexLocker>
#include <QtEndian>


#include "controller/adsconnection.h"
#include "controller/roundhalfup.h"

namespace {

// The controller keeps at most this many steps per recipe.
constexpr int kMaxRecipeSteps = 30;
constexpr int kCalibrationChannels = 24;

QString recipePrefix(int channel)
{
    return QStringLiteral("GVL_Heating.Ch[%1].Recipe.").arg(channel);
}

QString stepPrefix(int channel, int step)
{
    return recipePrefix(channel) + QStringLiteral("Steps[%1].").arg(step);
}

} // namespace

bool AdsController::onWriteVariable(QString name, AdsController::Type type, QVariant value)
{
    if (m_connection == nullptr)
        return false;
    // A command written while the link is down (a Stop, say) must not vanish silently: it
    // shows on the communication fault list like any other failed access.
    if (!m_connection->isConnected()) {
        m_connection->recordFailedName(name);
        return false;
    }
    switch (type) {
    case Bool: {
        const quint8 byte = value.toBool() ? 1 : 0;
        return m_connection->write(name, &byte, sizeof byte);
    }
    case UInt16: {
        const quint16 word = qToLittleEndian(quint16(value.toUInt() & 0xFFFFu));
        return m_connection->write(name, &word, sizeof word);
    }
    case Int32: {
        const quint32 dword = qToLittleEndian(quint32(value.toUInt()));
        return m_connection->write(name, &dword, sizeof dword);
    }
    case Double: {
        const double real = qToLittleEndian(value.toDouble());
        return m_connection->write(name, &real, sizeof real);
    }
    case String:
        return m_connection->writeString(name, value.toString());
    }
    return false;
}

void AdsController::queueWrite(const QString &name, Type type, const QVariant &value)
{
    QMetaObject::invokeMethod(
        this, [this, name, type, value]() { onWriteVariable(name, type, value); },
        Qt::QueuedConnection);
}

void AdsController::setChannelVariable(int channel, Variable var, const QVariant &value)
{
    queueWrite(channelVariableName(var, channel), variableType(var), value);
}

void AdsController::setSystemVariable(Variable var, const QVariant &value)
{
    queueWrite(systemVariableName(var), variableType(var), value);
}

void AdsController::clearCalibration(int channel)
{
    queueWrite(channelVariableName(pb_Clear_Calib, channel), Bool, true);
}

void AdsController::runCalibration(int channel)
{
    queueWrite(channelVariableName(pb_Run_Calib, channel), Bool, true);
}

void AdsController::writeCalibrationDeviation(int channel, int index, double value)
{
    queueWrite(channelVariableName(Calib_deviation, channel) + QStringLiteral("[%1]").arg(index),
               Double, value);
}

void AdsController::writeCalibrationOffset(int channel, double offset)
{
    queueWrite(systemVariableName(lr_arr_Calibration_Offset_Ch)
                   + QStringLiteral("[%1]").arg(channel),
               Double, offset);
}

void AdsController::setShuntOn(int index, const QVariant &value)
{
    queueWrite(QStringLiteral("GVL_Heating.HMI_Shunt_On[%1]").arg(index), Bool, value);
}

bool AdsController::readCalibrationOffsets()
{
    return QMetaObject::invokeMethod(
        this, [this]() { readCalibrationOffsetsPrivate(); }, Qt::QueuedConnection);
}

void AdsController::setSystemValue(Variable var, double value)
{
    QMutexLocker locker(&m_mutex);
    m_systemValues[var] = QVariant(value);
}

Recipe AdsController::lastReadRecipe() const
{
    QMutexLocker locker(&m_mutex);
    return m_lastReadRecipe;
}

bool AdsController::readRecipeFromPlc(int channel, Recipe &recipe, bool *allStepsRead)
{
    const QString prefix = recipePrefix(channel);
    recipe.steps().clear();
    if (allStepsRead != nullptr)
        *allStepsRead = false;

    QVariant value;
    if (!readVariable(prefix + QStringLiteral("Recipe_Name"), String, value))
        return false;
    recipe.setName(value.toString());
    if (!readVariable(prefix + QStringLiteral("percent_curvature"), Double, value))
        return false;
    recipe.setCurvePercent(value.toDouble());
    if (!readVariable(prefix + QStringLiteral("Num_Steps"), UInt16, value))
        return false;
    const int stepCount = qMin(value.toInt(), kMaxRecipeSteps);

    // A failed step read gives false or 0 (readVariable's value on failure), so an entry the
    // controller cannot serve ends the recipe there; the symbol joins the failed set.
    bool stepsRead = true;
    const auto stepValue = [this, &stepsRead](const QString &symbol, Type type) {
        QVariant read;
        stepsRead = readVariable(symbol, type, read) && stepsRead;
        return read;
    };
    for (int i = 0; i < stepCount; ++i) {
        const QString step = stepPrefix(channel, i);
        RecipeStep entry;
        if (stepValue(step + QStringLiteral("is_Rate"), Bool).toBool()) {
            entry.type = RecipeStep::Rate;
            entry.rate = roundHalfUp(stepValue(step + QStringLiteral("Rate"), Double).toDouble());
            entry.endTemperature = roundHalfUp(
                stepValue(step + QStringLiteral("Rate_End_Temperature"), Double).toDouble());
        } else {
            if (!stepValue(step + QStringLiteral("is_Hold"), Bool).toBool())
                break;
            entry.type = RecipeStep::Soak;
            entry.holdDays = stepValue(step + QStringLiteral("Hold_Time_Days"), UInt16).toInt();
            entry.holdHours = stepValue(step + QStringLiteral("Hold_Time_Hours"), UInt16).toInt();
            entry.holdMinutes =
                stepValue(step + QStringLiteral("Hold_Time_Minutes"), UInt16).toInt();
        }
        recipe.steps().append(entry);
    }
    if (allStepsRead != nullptr)
        *allStepsRead = stepsRead;
    return true;
}

void AdsController::readRecipe(int channel)
{
    // Read into a copy and store it afterwards: the mutex is never held across requests.
    Recipe recipe = lastReadRecipe();
    // This transfer is asked for the recipe as the controller holds it: a step that could
    // not be read would come back as a wrong step (a soak of 0 minutes, a recipe cut short),
    // so any failed read fails the transfer.
    bool stepsRead = false;
    const bool ok = readRecipeFromPlc(channel, recipe, &stepsRead) && stepsRead;
    {
        QMutexLocker locker(&m_mutex);
        m_lastReadRecipe = recipe;
    }
    if (ok)
        emit readRecipeFinished(channel, recipe);
    else
        emit readRecipeFailed(channel);
}

bool AdsController::writeStepEntry(int channel, int index, const RecipeStep &step)
{
    const QString prefix = stepPrefix(channel, index);
    bool ok = true;
    if (step.type == RecipeStep::Rate) {
        ok = onWriteVariable(prefix + QStringLiteral("Rate"), Double, double(step.rate))
             && onWriteVariable(prefix + QStringLiteral("Rate_End_Temperature"), Double,
                                double(step.endTemperature));
    } else if (step.type == RecipeStep::Soak) {
        ok = onWriteVariable(prefix + QStringLiteral("Hold_Time_Days"), UInt16, step.holdDays)
             && onWriteVariable(prefix + QStringLiteral("Hold_Time_Hours"), UInt16,
                                step.holdHours)
             && onWriteVariable(prefix + QStringLiteral("Hold_Time_Minutes"), UInt16,
                                step.holdMinutes);
    }
    return ok
           && onWriteVariable(prefix + QStringLiteral("is_Rate"), Bool,
                              step.type == RecipeStep::Rate)
           && onWriteVariable(prefix + QStringLiteral("is_Hold"), Bool,
                              step.type == RecipeStep::Soak);
}

bool AdsController::writeRecipeToPlc(int channel, Recipe &recipe)
{
    const QString prefix = recipePrefix(channel);
    // Num_Steps goes to 0 before the steps change and to the real count only after all of
    // them are written, so the controller never runs a half-written recipe. The first failed
    // write ends the transfer for the same reason: the count must not announce stale steps.
    if (!onWriteVariable(prefix + QStringLiteral("Recipe_Name"), String, recipe.name())
        || !onWriteVariable(prefix + QStringLiteral("Num_Steps"), UInt16, 0))
        return false;
    const double curve = recipe.curvePercent();
    if (!(curve >= 0.0 && curve <= 100.0))
        recipe.setCurvePercent(0.0);
    if (!onWriteVariable(prefix + QStringLiteral("percent_curvature"), Double,
                         recipe.curvePercent()))
        return false;

    // The controller reads Num_Steps consecutive entries from the first one, so the steps
    // are packed: a step not yet edited (type New) takes no entry.
    int written = 0;
    for (const RecipeStep &step : recipe.steps()) {
        if (step.type != RecipeStep::Rate && step.type != RecipeStep::Soak)
            continue;
        if (!writeStepEntry(channel, written, step))
            return false;
        ++written;
    }
    return onWriteVariable(prefix + QStringLiteral("Num_Steps"), UInt16, written);
}

void AdsController::writeRecipe(int channel, Recipe recipe)
{
    if (writeRecipeToPlc(channel, recipe)) {
        emit writeRecipeFinished(channel);
        emit recipeChanged(channel, recipe);
    } else {
        qDebug() << "Recipe write failed, channel" << channel;
        emit writeRecipeFailed(channel);
    }
}

void AdsController::writeRecipeStep(int channel, Recipe recipe, int step_num)
{
    if (step_num < 0 || step_num >= recipe.stepCount())
        return;
    // The same numbering as the whole write: steps not yet edited take no entry, so a step
    // behind one of them lives at the entry after the edited steps before it.
    int entry = 0;
    for (int i = 0; i < step_num; ++i) {
        const int type = recipe.steps().at(i).type;
        if (type == RecipeStep::Rate || type == RecipeStep::Soak)
            ++entry;
    }
    if (writeStepEntry(channel, entry, recipe.steps().at(step_num))) {
        emit writeRecipeFinished(channel);
    } else {
        qDebug() << "Recipe step write failed, channel" << channel << "step" << step_num;
        emit writeRecipeFailed(channel);
    }
}

void AdsController::writeRecipeCurve_percent(int channel, double val)
{
    if (channel < 0 || channel > 24)
        return;
    onWriteVariable(recipePrefix(channel) + QStringLiteral("percent_curvature"), Double, val);
}

void AdsController::readCalibrationOffsetsPrivate()
{
    const QString base = systemVariableName(lr_arr_Calibration_Offset_Ch);
    QList<double> offsets;
    bool allRead = true;
    for (int i = 0; i < kCalibrationChannels; ++i) {
        QVariant value;
        const bool ok = readVariable(base + QStringLiteral("[%1]").arg(i), Double, value);
        allRead = allRead && ok;
        offsets.append(ok ? value.toDouble() : 0.0);
    }
    if (allRead)
        emit readCalibrationOffsetsFinished(offsets);
}
