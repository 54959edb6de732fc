// IPathFinder: the path finder of the individual AI as the AI manager holds it: made when the
// manager initialises (through the soldier AI's factory), its work buffers freed at each new
// mission, destroyed with the manager.
#pragma once

class IPathFinder {
public:
    virtual ~IPathFinder() = default;
    // Lets go of the search buffers of the last mission.
    virtual void FreeBuffers() = 0;
};
