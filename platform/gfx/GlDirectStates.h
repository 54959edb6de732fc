// The draw states a material sets (blend, alpha reference, depth, one texture's filters
// and addressing) issued straight as GL calls on a headless context: the yardstick the
// renderer's state records are measured against.
#pragma once

#include <cstdint>

namespace plat {

class GlDirectStates {
public:
    // A headless context with one bound texture; null without GL.
    static GlDirectStates* Create();
    virtual ~GlDirectStates() = default;
    // Sets one material's states; variant picks one of two materials, so that calls change
    // state as a stream of draws does.
    virtual void SetDrawStates(std::uint32_t variant) = 0;
};

}  // namespace plat
