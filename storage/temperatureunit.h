#pragma once

#include <QString>

// "°F" or "°C", the suffix that follows every temperature shown to the user.
QString temperatureUnitSuffix(bool fahrenheit);
