#pragma once

namespace Gui
{
/** The vertical scale of the meters and the histogram: -60 dB at bottom, +1 dB at top. The
    height of a level in dB on it, in the same units as top and bottom. */
inline float heightOf (float db, float top, float bottom)
{
    return (db + 60.0f) * (top - bottom) / 61.0f + bottom;
}
} // namespace Gui
