// ObjectiveMarkers: the corner brackets round each objective with a target object that lies
// ahead of a player's view, sized by its distance; one model of fixed slots shared by the
// split-screen views.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "render/model/KQScreenSpaceModel.h"

class KQCamera;

class ObjectiveMarkers {
public:
    static constexpr std::uint32_t kMaxMarkers = 8;
    static constexpr std::uint32_t kQuads = 128;
    static constexpr float kNearest = 2.0f;

    struct Objective {
        KQVector3 position;
        std::int32_t kind = 0;
    };

    // The model on "hud 2.kqb" with the four brackets of each of the 8 markers.
    void Initialize();
    // The brackets of one view for the objectives ahead of the player (along his view
    // direction) and more than 2 m from him, at most 8, in the colour of their kind; the
    // slots not used this frame are emptied.
    void Draw(const KQCamera& camera, const KQVector3& player, const KQVector3& viewDirection, const Objective* objectives,
              std::uint32_t count, float screenWidth, float screenHeight);

    std::uint32_t GetPlaced() const { return mPlaced; }
    // The half size in screen fractions of the last marker placed.
    float GetHalfWidth() const { return mHalfWidth; }
    const KQScreenSpaceModel& GetModel() const { return mModel; }

private:
    KQScreenSpaceModel mModel;
    std::uint32_t mPlaced = 0;
    float mHalfWidth = 0.0f;
};
