// KQFramedBox: the five quads of a framed box, the plain frame of our boxes and dialogs:
// four edges of one colour about an inside of another, over the component's rectangle.
#pragma once

#include <cstdint>

class KQComponent;
class KQColor;

// Quads 0-3 (vertices 0-15) the top, bottom, left and right edges, each edge pixels wide,
// and quad 4 (vertices 16-19) the inside, at the component's absolute rectangle.
void KQSetFramedBoxQuads(KQComponent& box, std::int32_t edge, const KQColor& edgeColor, const KQColor& insideColor);
