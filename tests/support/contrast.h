#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

// The contrast of two colours as WCAG 2 reckons it, worked out here from its definition (relative
// luminance of the linearised sRGB channels), apart from the program's own.
inline double wcagContrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A hue within `spread` degrees of `hue` (0 red, 240 blue), on the circle.
inline bool hueNear(const QColor &c, int hue, int spread = 20)
{
    const int h = c.toHsl().hslHue();
    const int d = std::abs(h - hue) % 360;
    return h >= 0 && std::min(d, 360 - d) <= spread && c.toHsl().hslSaturation() > 128;
}
