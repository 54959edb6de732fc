// SplitScreenViewports: where each local player's view lies on the screen with one to four
// views, and the black lines that divide them.
#pragma once

#include <cstdint>

#include "scene/camera/KQCamera.h"

// The rectangle of pane (0 to numViews - 1) on a screen of width x height pixels: one view
// fills it; two lie one above the other; three put two side by side above and the third
// across the bottom; four tile it in reading order. False, out untouched, for a pane outside
// those rows.
bool SplitScreenViewport(std::uint32_t numViews, std::uint32_t pane, std::int32_t width, std::int32_t height,
                         KQViewportRect& out);

// A divider in 640 x 480 screen pixels.
struct SplitScreenDivider {
    float x, y, width, height;
};
// The dividers of numViews views (none for one): the horizontal line across the middle and,
// with more views, the vertical one, which stops at the middle with three. Answers their
// count (0 to 2) written to out.
std::uint32_t SplitScreenDividers(std::uint32_t numViews, SplitScreenDivider (&out)[2]);
