#pragma once

#include <cmath>
#include <limits>

// Nearest integer with halves upward. Values come from the controller, so NaN and values
// beyond int must not reach the conversion (undefined behaviour).
inline int roundHalfUp(double value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = std::floor(value + 0.5);
    if (rounded >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(rounded);
}
