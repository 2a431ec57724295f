#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include "storage/recipestep.h"

// The heating programme of a channel in post-weld mode: a name, its steps and the curve
// (corner-rounding) percentage. A plain value type.
class Recipe
{
public:
    Recipe() = default;

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    double curvePercent() const { return m_curvePercent; }
    void setCurvePercent(double percent) { m_curvePercent = percent; }
    int stepCount() const { return m_steps.size(); }

    QList<RecipeStep> &steps() { return m_steps; }
    const QList<RecipeStep> &steps() const { return m_steps; }

    // Writes the ".qmr" text file; false when it cannot be written completely.
    bool writeToFile(const QString &fileName) const;
    // Replaces name, steps and curve percentage when the whole file is valid; otherwise
    // returns false and leaves the recipe as it was.
    bool readFromFile(const QString &fileName);

    bool operator==(const Recipe &other) const;
    bool operator!=(const Recipe &other) const { return !(*this == other); }

private:
    QList<RecipeStep> m_steps;
    QString m_name;
    double m_curvePercent = 0.0;
};

Q_DECLARE_METATYPE(Recipe)
