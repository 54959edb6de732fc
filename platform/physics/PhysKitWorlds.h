// Bare kit worlds for measuring the layer's overhead (the benchmarks' counterparts): a row of
// boxes tied in a chain by the kit's point-to-point joints, added at once and stepped, as a
// broken object's pieces are; and boxes resting on a ground box, stepped. The kit's defaults
// throughout, no filter, no listeners, no counts.
#pragma once

#include <cstdint>

namespace plat::phys {

class KitPieceWorld {
public:
    // count boxes of 0.5 m along x on a fixed ground box, each joined to the next.
    explicit KitPieceWorld(std::int32_t count);
    ~KitPieceWorld();
    KitPieceWorld(const KitPieceWorld&) = delete;
    KitPieceWorld& operator=(const KitPieceWorld&) = delete;
    // Puts every box back where it rests, then adds them and their joints to the world.
    void AddAll();
    void RemoveAll();
    void Step(float dt);
    std::int32_t GetNumObjects() const;

private:
    struct Impl;
    Impl* mImpl;
};

class KitRestingWorld {
public:
    // count boxes of 0.5 m on a grid on a fixed ground box, settled before the first step.
    explicit KitRestingWorld(std::int32_t count);
    ~KitRestingWorld();
    KitRestingWorld(const KitRestingWorld&) = delete;
    KitRestingWorld& operator=(const KitRestingWorld&) = delete;
    void Step(float dt);
    std::int32_t GetNumActive() const;

private:
    struct Impl;
    Impl* mImpl;
};

}  // namespace plat::phys
