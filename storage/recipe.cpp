#include "storage/recipe.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cmath>

namespace {

// Reads the next line, trimmed; false at the end of the file.
bool nextLine(QFile &file, QString *line)
{
    if (file.atEnd())
        return false;
    *line = QString::fromUtf8(file.readLine().trimmed());
    return true;
}

bool parseInt(const QString &text, int *value)
{
    bool ok = false;
    *value = text.toInt(&ok, 10);
    return ok;
}

bool parseStep(const QString &line, RecipeStep *step)
{
    const QStringList parts = line.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    RecipeStep parsed;
    if (parts.at(0) == QLatin1String("rate")) {
        if (parts.size() != 3)
            return false;
        parsed.type = RecipeStep::Rate;
        if (!parseInt(parts.at(1), &parsed.rate) || !parseInt(parts.at(2), &parsed.endTemperature))
            return false;
    } else if (parts.at(0) == QLatin1String("hold")) {
        if (parts.size() != 4)
            return false;
        parsed.type = RecipeStep::Soak;
        if (!parseInt(parts.at(1), &parsed.holdDays) || !parseInt(parts.at(2), &parsed.holdHours)
            || !parseInt(parts.at(3), &parsed.holdMinutes))
            return false;
    } else {
        return false;
    }
    *step = parsed;
    return true;
}

} // namespace

bool Recipe::writeToFile(const QString &fileName) const
{
    QByteArray text = m_name.toUtf8() + '\n';
    QByteArray steps;
    int kept = 0;
    for (const RecipeStep &step : m_steps) {
        if (step.type == RecipeStep::Rate) {
            steps += QStringLiteral("rate,%1,%2\n")
                         .arg(step.rate)
                         .arg(step.endTemperature)
                         .toUtf8();
        } else if (step.type == RecipeStep::Soak) {
            steps += QStringLiteral("hold,%1,%2,%3\n")
                         .arg(step.holdDays)
                         .arg(step.holdHours)
                         .arg(step.holdMinutes)
                         .toUtf8();
        } else {
            continue;
        }
        ++kept;
    }
    text += QByteArray::number(kept) + '\n';
    text += steps;
    text += QString::number(m_curvePercent, 'g', 6).toUtf8();

    // Written beside the old file and renamed over it only when complete, so a full disk or
    // a lost share neither reports success nor leaves a cut-off recipe behind.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // commit() loses an error of the final flush (a short write is not reported), so the
    // buffer is flushed and checked first.
    if (file.write(text) != text.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool Recipe::readFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;

    QString name;
    if (!nextLine(file, &name))
        return false;
    QString line;
    if (!nextLine(file, &line))
        return false;
    int count = 0;
    // A negative count can never be satisfied: the step lines run out first.
    if (!parseInt(line, &count) || count < 0)
        return false;

    QList<RecipeStep> steps;
    for (int i = 0; i < count; ++i) {
        RecipeStep step;
        if (!nextLine(file, &line) || !parseStep(line, &step))
            return false;
        steps.append(step);
    }

    double curve = 0.0;
    if (nextLine(file, &line)) {
        bool ok = false;
        const double value = line.toDouble(&ok);
        if (ok && std::isfinite(value))
            curve = std::trunc(value);
    }

    m_name = name;
    m_steps = steps;
    m_curvePercent = curve;
    return true;
}

bool Recipe::operator==(const Recipe &other) const
{
    return m_steps == other.m_steps && m_name == other.m_name
        && m_curvePercent == other.m_curvePercent;
}
