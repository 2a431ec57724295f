#include "config/recipepreview.h"

#include <QtGlobal>

#include <cmath>

#include "storage/recipe.h"

namespace {

const double StartTemperature = 60.0;
// Seconds between two points of a bend.
const double BendStepSeconds = 20.0;
// Bend sampling tolerates the error that adding up many steps of a bend leaves behind, so
// that a bend whose length is a whole number of steps keeps its last point.
const double SamplingSlack = 1e-9;

// Appends the points x0, x0 + s, ... up to x1 of the quadratic Bezier curve through the
// temperatures p0, p1 (control) and p2.
void appendBend(QVector<double> *times, QVector<double> *temperatures, double x0, double x1,
                double s, double p0, double p1, double p2)
{
    const double span = x1 - x0;
    if (!std::isfinite(span) || span < 0.0)
        return;
    const int count = int(std::floor(span / s + SamplingSlack));
    for (int k = 0; k <= count; ++k) {
        const double x = x0 + k * s;
        const double v = span > 0.0 ? qMin(1.0, (x - x0) / span) : 0.0;
        times->append(x);
        temperatures->append((1 - v) * (1 - v) * p0 + 2 * v * (1 - v) * p1 + v * v * p2);
    }
}

} // namespace

void appendRoundedRamp(QVector<double> *times, QVector<double> *temperatures, double startTime,
                       double stepSeconds, double startTemperature, double endTemperature,
                       double rate, bool fahrenheit, double percent)
{
    if (rate == 0.0 || !(stepSeconds > 0.0) || !std::isfinite(rate))
        return;
    // The editors offer 0 to 100; beyond that the bends would grow without bound.
    percent = qBound(0.0, percent, 100.0);
    const double scale = fahrenheit ? 600.0 : 300.0;
    const double width = percent / 100.0 * 30.0 * rate / scale; // degrees, sign of the rate
    const double halfBend = percent * 30.0 / (100.0 * scale);  // hours, = width / rate

    const double mid = (startTemperature + endTemperature) / 2.0;
    double firstBendEnd = startTemperature + width;
    bool capped = false;
    if (endTemperature >= startTemperature ? firstBendEnd > mid : firstBendEnd < mid) {
        firstBendEnd = mid;
        capped = true;
    }
    const double s = stepSeconds / 3600.0;

    const double xb = startTime + 2.0 * halfBend;
    appendBend(times, temperatures, startTime, xb, s, startTemperature, startTemperature,
               firstBendEnd);

    const double secondBendStart = capped ? mid : endTemperature - width;
    const double xs = xb + (secondBendStart - firstBendEnd) / rate;
    const double xe = xs + 2.0 * halfBend;
    appendBend(times, temperatures, xs, xe, s, secondBendStart, endTemperature,
               endTemperature);
}

RecipePreview recipePreview(const Recipe &recipe, bool fahrenheit, double percent)
{
    RecipePreview preview;
    preview.times.append(0.0);
    preview.temperatures.append(StartTemperature);
    double previousEndTemperature = StartTemperature;
    for (const RecipeStep &step : recipe.steps()) {
        if (step.type == RecipeStep::Rate) {
            double rate = step.rate;
            if (rate > 0.0 && previousEndTemperature > step.endTemperature)
                rate = -rate;
            appendRoundedRamp(&preview.times, &preview.temperatures, preview.times.last(),
                              BendStepSeconds, previousEndTemperature, step.endTemperature,
                              rate, fahrenheit, percent);
            previousEndTemperature = step.endTemperature;
        } else if (step.type == RecipeStep::Soak) {
            const double hours =
                step.holdDays * 24.0 + step.holdHours + step.holdMinutes / 60.0;
            preview.times.append(preview.times.last() + hours);
            preview.temperatures.append(preview.temperatures.last());
        }
    }
    return preview;
}
