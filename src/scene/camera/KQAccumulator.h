// KQAccumulator: the list of blended drawables a camera defers during a pass and draws
// farthest first when the pass ends. Every camera shares gDefaultAccumulator unless it is
// given another; the list keeps its storage between passes. Each entry keeps the room
// that was current and the node, room and pixel lights and the light effects that applied
// when it was deferred, and has them again while it is drawn. Entries hold pointers only:
// what they name must outlive the pass.
#pragma once

#include <cstdint>
#include <vector>

#include "core/math/KQBoundingSphere.h"
#include "core/math/KQMatrix.h"
#include "core/math/KQTransform.h"
#include "render/shader/KQShaderConstants.h"

class EffectsBase;
class IKQLight;
class KQCamera;
class Room;
struct KQAccumulatedObject;
struct KQMeshRecord;
struct KQStaticLighting;

// What a deferred drawable does when its turn comes.
class IKQAccumulatedDrawable {
public:
    virtual void DrawAccumulated(KQCamera* camera, const KQAccumulatedObject& entry) = 0;
    // Whether the draw reaches the device through the shaders' senders alone (see
    // KQDeviceShadow); the flush lets such draws skip values an earlier one sent.
    virtual bool DrawsThroughShadersOnly() const { return false; }

protected:
    ~IKQAccumulatedDrawable() = default;
};

// One deferred draw: the object and what it was to be drawn with.
struct KQAccumulatedObject {
    IKQAccumulatedDrawable* object = nullptr;
    KQMatrix worldMatrix;
    KQTransform transform;
    KQBoundingSphere sphere;
    std::uint32_t shaderMatrixCount = 0;
    const KQMatrix* shaderMatrices = nullptr;  // not owned: valid until the pass ends
    float sortKey = 0.0f;                      // squared distance to the camera, set at the draw
    // A deferred mesh of a converted model (object is then the mesh drawer).
    const KQMeshRecord* meshRecord = nullptr;
    const KQStaticLighting* meshLighting = nullptr;
    float pixelSize = 0.0f;
    // The object transform's registers as made when it was deferred, under the camera view
    // of this revision (0: none made): a draw under that view sends them as they are.
    std::uint64_t registersRevision = 0;
    KQObjectTransformRegisters objectRegisters{};
    // The room current for the shaders when it was deferred (null: none).
    Room* room = nullptr;
    // The lights captured with it: node, room and pixel counts from lightStart in the
    // accumulator's light list, and the light effects from effectStart in its effect list.
    std::uint32_t lightStart = 0;
    std::uint32_t lightCounts[3] = {0, 0, 0};
    std::uint32_t effectStart = 0;
    std::uint32_t effectCount = 0;
};

// The room whose lights the shaders take (its ambient light) while it draws: a room makes
// itself current for its render, and a deferred draw has the room it was deferred in.
Room* KQGetCurrentRoom();
void KQSetCurrentRoom(Room* room);

class KQAccumulator {
public:
    KQAccumulator() = default;
    KQAccumulator(const KQAccumulator&) = delete;
    KQAccumulator& operator=(const KQAccumulator&) = delete;

    // Empties the list; the storage stays for the next pass.
    void Clear() {
        mEntries.clear();
        mLights.clear();
        mEffects.clear();
    }
    // Appends the entry with the current room and the renderer's current node, room and
    // pixel lights and light effects.
    void Add(const KQAccumulatedObject& entry);
    // The same with the entry make answers, made straight into the list's storage (the
    // entry is large and a model defers one a mesh).
    template <typename Make>
    void AddMade(Make make) {
        struct Maker {
            Make& make;
            operator KQAccumulatedObject() const { return make(); }
        };
        mEntries.emplace_back(Maker{make});
        Note(mEntries.back());
    }
    std::size_t Size() const { return mEntries.size(); }
    const KQAccumulatedObject& Get(std::size_t index) const { return mEntries[index]; }

    // Sorts by squared distance from the camera to each sphere's centre, farthest first,
    // draws every entry with the camera in that order and empties the list. The draws
    // share one device shadow run and one shader batch run; a draw that does not go
    // through the shaders alone is drawn with the shadow paused and interrupts the batch run.
    void Draw(KQCamera* camera);

    // The lights of an entry (for its draw).
    IKQLight* const* GetLights(const KQAccumulatedObject& entry) const { return mLights.data() + entry.lightStart; }
    EffectsBase* const* GetEffects(const KQAccumulatedObject& entry) const {
        return mEffects.data() + entry.effectStart;
    }

private:
    // Gives the entry just appended the current room, lights and light effects.
    void Note(KQAccumulatedObject& added);
    // An entry's sort key and its place in mEntries.
    struct SortPlace {
        float key;
        std::uint32_t index;
    };

    std::vector<KQAccumulatedObject> mEntries;
    std::vector<SortPlace> mOrder;  // the drawing order; kept, like the entries' storage
    std::vector<IKQLight*> mLights;
    std::vector<EffectsBase*> mEffects;
};

// The accumulator every new camera points at.
extern KQAccumulator gDefaultAccumulator;
