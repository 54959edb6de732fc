// FriendlyMarkers: a marker over the head of each team mate a player's view sees, with the
// mate's name while he is near; one model of fixed slots shared by the split-screen views.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "render/model/KQScreenSpaceModel.h"

class KQCamera;

class FriendlyMarkers {
public:
    static constexpr std::uint32_t kMaxMarkers = 20;
    static constexpr std::uint32_t kQuads = 80;
    static constexpr float kNameRange = 40.0f;

    // A mate as the display finds him: the point over his body the marker stands on, and his
    // name (not owned; null or empty for none).
    struct Mate {
        KQVector3 marker;
        const KQUnicodeString* name = nullptr;
    };

    // The model on "hud 2.kqb" with the marker's picture in its first 20 quads.
    void Initialize();
    // The markers of one view (in the player's colour, 0-255 components) for the mates in
    // front of the camera, at most 20; the slots not used this frame are emptied.
    void Draw(const KQCamera& camera, const Mate* mates, std::uint32_t count, const std::int32_t colour[3],
              float screenWidth, float screenHeight);

    std::uint32_t GetPlaced() const { return mPlaced; }
    std::uint32_t GetNamed() const { return mNamed; }
    const KQScreenSpaceModel& GetModel() const { return mModel; }

private:
    KQScreenSpaceModel mModel;
    std::uint32_t mPlaced = 0;
    std::uint32_t mNamed = 0;
};
