// The lightning records of the sky: the sources placed in the sky model (helper points
// named "lightning…", their parameters in bracketed tokens of the name), the reusable
// flashes with their billboard and light, and the fade profiles of a flash. KQSky holds
// them and runs them (KQSky::TriggerLightning, KQSky::Update).
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "render/KQColor.h"
#include "scene/light/KQLight.h"

class KQModelNode;

struct KQLightningSource {
    KQVector3 position{1.0f, 0.0f, 0.0f};  // in the sky root's space
    KQColor color{1.0f, 1.0f, 1.0f, 1.0f};
    float weight = 1.0f;        // carried, not used
    float spread = 0.2617994f;  // radians (15 degrees) around the strike direction
    float scale = 8.0f;         // of the flash billboard
    bool flag = false;          // carried, not used
};

// Phases of a flash.
enum KQLightningPhase : std::int32_t {
    kLightningPhase_FadeIn = 0,
    kLightningPhase_Hold = 1,
    kLightningPhase_FadeOut = 2,
};

struct KQLightningFlash {
    bool active = false;
    KQModelNode* billboard = nullptr;  // a child of the sky's root node
    bool lightAdded = false;           // the light is in the rooms' dynamic lights
    KQLight light;
    KQColor baseColor{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 0.0f;  // 0 to 1
    std::int32_t phase = kLightningPhase_FadeIn;
    std::int32_t profile = 0;
    float startTime = 0.0f;  // seconds on the sky's lightning clock
};

// Seconds of each phase.
struct KQLightningProfile {
    float fadeIn;
    float hold;
    float fadeOut;
    float Total() const { return fadeIn + hold + fadeOut; }
};

inline constexpr KQLightningProfile kLightningFlashProfiles[2] = {
    {0.25f, 0.0f, 0.5f},
    {0.25f, 0.4f, 1.0f},
};

inline constexpr std::uint32_t kLightningFlashCount = 9;
// Flashes a multi-flash strike starts at most.
inline constexpr std::uint32_t kLightningStrikeFlashes = 3;
