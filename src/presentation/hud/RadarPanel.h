// RadarPanel: the circular, heading-up radar of each player's view: the player's own marker,
// his platoon's arrows, the objectives (clamped to the rim) and the contacts his side sees.
// One panel is shared by the split-screen views; it lays itself out again for each.
#pragma once

#include <cstdint>
#include <vector>

#include "core/math/KQVector.h"

class KQComponent;
class KQContainer;
class KQGameMessage;

// What one view's radar shows, as the display gathers it from the game each frame (the
// vectors keep their room from frame to frame).
struct RadarScene {
    struct Objective {
        KQVector3 position;
        std::int32_t kind = 0;
    };
    struct Mate {
        KQVector3 position;
        float facing = 0.0f;
        bool dead = false;
        bool incapacitated = false;
    };
    struct Contact {
        KQVector3 position;
        bool ownSide = false;
        bool vehicle = false;
    };
    KQVector3 playerPosition;
    float playerFacing = 0.0f;
    bool playerDead = false;
    // 0 full radar, 1 no contacts (2, no radar, is never drawn).
    std::int32_t setting = 0;
    std::vector<Objective> objectives;
    std::vector<Mate> mates;
    std::vector<Contact> contacts;

    void Clear() {
        objectives.clear();
        mates.clear();
        contacts.clear();
    }
};

class RadarPanel {
public:
    static constexpr std::int32_t kRadius = 49;
    static constexpr std::int32_t kInnerRadius = 44;
    static constexpr float kRange = 40.0f;
    static constexpr float kStaticFrameSeconds = 0.1666f;
    static constexpr float kPulseSeconds = 1.5f;
    static constexpr std::int32_t kObjectiveColors[3] = {33, 35, 92};
    static constexpr std::int32_t kOwnColor = 25, kOwnDeadColor = 89;
    static constexpr std::int32_t kMateColor = 84, kMateDeadColor = 87;
    static constexpr std::int32_t kEnemyColor = 93, kOwnSideColor = 99;
    static constexpr std::uint32_t kMaxViews = 4;

    // The console's "radarPulse": the next contact pass plays one pulse and clears it.
    static bool sPulseRequested;

    RadarPanel() = default;
    ~RadarPanel();
    RadarPanel(const RadarPanel&) = delete;
    RadarPanel& operator=(const RadarPanel&) = delete;

    // Binds "RADAR" under the root and its children, once; a missing one draws nothing of it.
    // The panel listens to kMsgID_ControllerFiredWeapon, to no effect.
    void Initialize(KQContainer* root);
    bool IsInitialized() const { return mInitialized; }
    // The timers and contact flags cleared and the layout of one view.
    void Reset();
    // The top left of the pane the next split-screen layouts place the radar in, in pixels
    // of the whole screen: the layout's positions are the pane's own (the screen-space
    // models draw in whole-screen pixels).
    void SetPaneOrigin(std::int32_t x, std::int32_t y) {
        mPaneX = x;
        mPaneY = y;
    }
    // Places and scales the radar for view viewIndex of viewCount in a viewport of that size.
    void SetLayout(std::uint32_t viewIndex, std::uint32_t viewCount, float viewportWidth, float viewportHeight);
    // Draws the view's radar at game time now (seconds).
    void Draw(const RadarScene& scene, std::uint32_t viewIndex, std::uint32_t viewCount, float viewportWidth,
              float viewportHeight, float now);

    // The pixel offset from the centre of a world point, before the heading-up turn.
    void MapToRadar(const KQVector3& player, const KQVector3& target, float& dx, float& dy) const;
    // An objective's offset pulled onto the rim (radius - 2) when it lies out of range.
    void ClampToRim(const KQVector3& player, const KQVector3& target, float& dx, float& dy) const;
    // Whether an offset lies inside the range where blips are drawn.
    bool IsInRange(const KQVector3& player, const KQVector3& target, float dx, float dy) const;

    std::int32_t GetRadius() const { return mRadius; }
    std::int32_t GetInnerRadius() const { return mInnerRadius; }
    std::int32_t GetCentreX() const { return mCentreX; }
    std::int32_t GetCentreY() const { return mCentreY; }
    std::int32_t GetLeft() const { return mLeft; }
    std::int32_t GetTop() const { return mTop; }
    float GetScale() const { return mScale; }
    float GetPulseEnd(std::uint32_t view) const { return view < kMaxViews ? mPulseEnd[view] : 0.0f; }
    // What the last Draw drew: objectives, mates, contacts (both kinds), medic marks.
    struct Drawn {
        std::uint32_t objectives = 0, mates = 0, contacts = 0, medics = 0;
        bool pulseCentre = false, ripple = false;
    };
    const Drawn& GetDrawn() const { return mDrawn; }
    KQComponent* Find(const char* name) const;

private:
    enum Child : std::uint32_t {
        kCircle0, kCircle1, kStatic0, kStatic1, kStatic2, kNorth, kPulseCentre, kRipple, kMed, kObj, kAva, kTeam,
        kEnemy, kVeh, kChildCount
    };
    static const char* const kChildNames[kChildCount];

    void Rotate(float x, float y, float& outX, float& outY) const;
    // The four vertices of the component's quad, from interface pixels.
    void WriteQuad(KQComponent& c, const float (&xs)[4], const float (&ys)[4]) const;
    void PlaceCentred(KQComponent* c, float x, float y) const;
    void SetColorID(KQComponent* c, std::int32_t id) const;
    void DrawObjectives(const RadarScene& scene);
    void DrawContacts(const RadarScene& scene, std::uint32_t view, float now);
    void DrawPulse(std::uint32_t view, float viewportWidth, float viewportHeight, float now);
    void DrawPlatoon(const RadarScene& scene);
    void OnControllerFiredWeapon(KQGameMessage* msg);

    KQContainer* mRadar = nullptr;
    KQComponent* mChildren[kChildCount] = {};
    float mScale = 1.0f;
    std::int32_t mRadius = kRadius;
    std::int32_t mInnerRadius = kInnerRadius;
    std::int32_t mInnerRadiusSquared = kInnerRadius * kInnerRadius;
    std::int32_t mLeft = 488, mTop = 58;
    std::int32_t mPaneX = 0, mPaneY = 0;
    std::int32_t mCentreX = 537, mCentreY = 107;
    float mCos = 1.0f, mSin = 0.0f;
    float mFactorX = 1.0f / 640.0f, mFactorY = 1.0f / 480.0f, mOffsetX = 0.0f, mOffsetY = 0.0f;
    float mNextStatic[kMaxViews] = {};
    float mPulseEnd[kMaxViews] = {};
    bool mContact[kMaxViews] = {};
    bool mInitialized = false;
    bool mRegistered = false;
    Drawn mDrawn;
};
