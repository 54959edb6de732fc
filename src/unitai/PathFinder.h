// PathFinder: the individual AI's path search over the navigation mesh, as far as the AI
// manager holds it: made when the manager initialises, its search buffers let go at each new
// mission, destroyed with the manager. The searches come with the soldiers' movement.
#pragma once

#include <cstdint>

#include "ai/IPathFinder.h"
#include "core/containers/KQArray.h"

class PathFinder : public IPathFinder {
public:
    void FreeBuffers() override;

private:
    KQArray<std::uint16_t> mOpen{64};
    KQArray<std::uint16_t> mPath{64};
};
