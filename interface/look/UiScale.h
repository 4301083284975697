#pragma once

#include "device/Constants.h"

namespace NsVexlo
{
// Pixels per unit of the 1069-unit design canvas. Only the main view's layout
// writes it; every control scales its design sizes by it when it draws.
extern float gUiScale;

inline const auto roundScaled = [](double v, float s) {
    return roundToNearest(static_cast<float>(v * static_cast<double>(s)));
};

// A design size n at the current scale.
inline int scaledSize(double n) { return roundScaled(n, gUiScale); }

} // namespace NsVexlo
