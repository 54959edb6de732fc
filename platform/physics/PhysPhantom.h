// Shape phantoms of the physics layer: a shape placed in the world with a filter word that
// reports the bodies it overlaps and pushes nothing. Shared through reference counts, like
// shapes: the last reference takes the phantom out of its world and deletes it.
#pragma once

#include <cstdint>
#include <vector>

namespace plat::phys {

class RigidBody;
class Shape;
class World;
struct PhantomImpl;

struct PhantomDesc {
    Shape* shape = nullptr;  // referenced by the phantom
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // x, y, z, w
    std::uint32_t filterWord = 0;
};

class Phantom {
public:
    // One reference, the caller's.
    explicit Phantom(const PhantomDesc& desc);
    Phantom(const Phantom&) = delete;
    Phantom& operator=(const Phantom&) = delete;

    void AddReference() { ++mReferences; }
    void RemoveReference();
    int GetReferenceCount() const { return mReferences; }

    Shape* GetShape() const { return mShape; }
    std::uint32_t GetFilterWord() const { return mFilterWord; }
    void SetFilterWord(std::uint32_t word) { mFilterWord = word; }
    void SetOwner(void* owner) { mOwner = owner; }
    void* GetOwner() const { return mOwner; }
    void GetPosition(float out[3]) const;
    void SetPosition(const float position[3]);
    // x, y, z, w.
    void GetRotation(float out[4]) const;
    void SetRotation(const float rotation[4]);

    // The bodies whose shapes the phantom's shape touches now (as of the last step or
    // placement), each once, in no set order; the filter decides which pairs are looked at.
    void GetOverlappingBodies(std::vector<RigidBody*>& out) const;

    World* GetWorld() const { return mWorld; }
    void SetWorld(World* world) { mWorld = world; }
    PhantomImpl* GetImpl() const { return mImpl; }

private:
    ~Phantom();

    PhantomImpl* mImpl;
    Shape* mShape;
    std::uint32_t mFilterWord;
    void* mOwner = nullptr;
    World* mWorld = nullptr;
    int mReferences = 1;
};

}  // namespace plat::phys
