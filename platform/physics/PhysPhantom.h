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
    // A posed phantom is placed by its owner every frame (a living soldier's limb) and serves
    // rays and its owner's queries: it forms pairs only with bodies that move, never with a
    // fixed body or another phantom, whose pairs no one would hear.
    bool posed = false;
};

// Receives the pairs of a penetration query: the phantom's filter word, then each body the
// phantom's shape penetrates with the filter word of that body's root collidable.
class PenetrationCollector {
public:
    virtual ~PenetrationCollector() = default;
    virtual void AddPair(std::uint32_t phantomFilterWord, RigidBody* body, std::uint32_t bodyFilterWord) = 0;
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
    // A number the owner defines, as a body's (a soldier's bone).
    void SetNumber(std::uint32_t number) { mNumber = number; }
    std::uint32_t GetNumber() const { return mNumber; }
    // Ray casts meet only the phantoms marked for them (a soldier's limbs while he is animated);
    // the others are overlap queries alone.
    void SetRayTarget(bool on) { mRayTarget = on; }
    bool IsRayTarget() const { return mRayTarget; }
    bool IsPosed() const { return mPosed; }
    void GetPosition(float out[3]) const;
    void SetPosition(const float position[3]);
    // x, y, z, w.
    void GetRotation(float out[4]) const;
    void SetRotation(const float rotation[4]);

    // The bodies whose shapes the phantom's shape touches now (as of the last step or
    // placement), each once, in no set order; the filter decides which pairs are looked at.
    void GetOverlappingBodies(std::vector<RigidBody*>& out) const;

    // A new shape (referenced; the old one released) and a whole pose at once.
    void SetShape(Shape* shape);
    void SetPose(const float position[3], const float rotation[4]);
    // The penetration query at the phantom's pose now: each body whose bounds the broad phase
    // finds overlapping the phantom's, whose filter word (or the phantom's) has a bit of
    // interest, that the world's filter lets meet the phantom and whose shape the phantom's
    // touches or overlaps. Each body once; nothing is kept between queries.
    void CollectPenetrations(PenetrationCollector& collector, std::uint32_t interest = 0xFFFFFFFFu) const;

    World* GetWorld() const { return mWorld; }
    void SetWorld(World* world) { mWorld = world; }
    PhantomImpl* GetImpl() const { return mImpl; }

private:
    ~Phantom();

    PhantomImpl* mImpl;
    Shape* mShape;
    std::uint32_t mFilterWord;
    void* mOwner = nullptr;
    std::uint32_t mNumber = 0;
    bool mRayTarget = false;
    bool mPosed = false;
    World* mWorld = nullptr;
    int mReferences = 1;
};

}  // namespace plat::phys
