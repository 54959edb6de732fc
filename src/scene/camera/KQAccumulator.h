// KQAccumulator: the list of blended drawables a camera defers during a pass and draws
// farthest first when the pass ends. Every camera shares gDefaultAccumulator unless it is
// given another; the list keeps its storage between passes.
#pragma once

#include <cstdint>
#include <vector>

#include "core/math/KQBoundingSphere.h"
#include "core/math/KQMatrix.h"
#include "core/math/KQTransform.h"

class KQCamera;
struct KQAccumulatedObject;

// What a deferred drawable does when its turn comes.
class IKQAccumulatedDrawable {
public:
    virtual void DrawAccumulated(KQCamera* camera, const KQAccumulatedObject& entry) = 0;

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
};

class KQAccumulator {
public:
    KQAccumulator() = default;
    KQAccumulator(const KQAccumulator&) = delete;
    KQAccumulator& operator=(const KQAccumulator&) = delete;

    // Empties the list; the storage stays for the next pass.
    void Clear() { mEntries.clear(); }
    void Add(const KQAccumulatedObject& entry) { mEntries.push_back(entry); }
    std::size_t Size() const { return mEntries.size(); }
    const KQAccumulatedObject& Get(std::size_t index) const { return mEntries[index]; }

    // Sorts by squared distance from the camera to each sphere's centre, farthest first,
    // draws every entry with the camera in that order and empties the list.
    void Draw(KQCamera* camera);

private:
    std::vector<KQAccumulatedObject> mEntries;
};

// The accumulator every new camera points at.
extern KQAccumulator gDefaultAccumulator;
