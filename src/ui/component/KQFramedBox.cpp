/*
 * Lays out the five screen rectangles of a framed box from the component's absolute position and
 * size, scaled by the UI factors, and writes each to the component's quads with its colour.
 */
#include "ui/component/KQFramedBox.h"

#include "render/model/KQScreenSpaceModel.h"
#include "ui/component/KQComponent.h"

void KQSetFramedBoxQuads(KQComponent& box, std::int32_t edge, const KQColor& edgeColor, const KQColor& insideColor) {
    const std::int32_t x = box.GetAbsoluteX(), y = box.GetAbsoluteY(), w = box.GetWidth(), h = box.GetHeight();
    const float fx = KQComponent::GetUIFactorX(), fy = KQComponent::GetUIFactorY();
    const auto rect = [&](std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
        return KQScreenRectF{l * fx, t * fy, r * fx, b * fy};
    };
    box.SetQuadRect(rect(x, y, x + w, y + edge), 0, edgeColor);
    box.SetQuadRect(rect(x, y + h - edge, x + w, y + h), 4, edgeColor);
    // The side edges stop short of the top and bottom ones, so no corner is covered twice: with
    // height 40 and edge 2 they run from y + 2 to y + 38.
    box.SetQuadRect(rect(x, y + edge, x + edge, y + h - edge), 8, edgeColor);
    box.SetQuadRect(rect(x + w - edge, y + edge, x + w, y + h - edge), 12, edgeColor);
    box.SetQuadRect(rect(x + edge, y + edge, x + w - edge, y + h - edge), 16, insideColor);
}
