// ReticuleDisplay: the aiming reticule of the local player whose view is drawn: a centre
// picture and four pips that move apart as the weapon's spread grows, the AT4's overlay and
// the marker over a friend or a lazed target; one shared by all split-screen views.
#pragma once

#include <cstdint>

#include "presentation/hud/ReticuleMovementFilter.h"
#include "render/IKQSurface.h"
#include "render/KQColor.h"
#include "render/KQComPtr.h"
#include "render/model/KQScreenSpaceModel.h"

class GunFile;
class ISimHuman;

// The player's reticule colours (0-255 components) and the view's place on the screen.
struct ReticuleLook {
    std::int32_t mColor[3] = {204, 235, 186};
    std::int32_t mFriendlyColor[3] = {0, 255, 0};
    // The pane as fractions of the screen: left, top, width, height.
    float mPane[4] = {0.0f, 0.0f, 1.0f, 1.0f};
};

class ReticuleDisplay : public KQScreenSpaceModel {
public:
    // 0 sniper rifle, 1 other firearms (and hand-held type 3), 2 thrown, 3 placing, 4 to 6
    // hand-held types 2 to 0, 7 a manned gun, 8 none.
    static constexpr std::int32_t kTypeNone = 8;

    // The console's settings, shared by every reticule: centred (on), the movement filter
    // (on) and its window in seconds (0.2).
    static bool sCentered;
    static bool sFilterEnabled;
    static float sFilterTime;

    ReticuleDisplay();
    // The models and their textures (the renderer's surfaces when one exists).
    void Initialize();

    // The type the human's state and current item give, the first of these that holds: no
    // human; a manned gun; placing an item from slot 2; no item; a firearm (a sniper rifle
    // or another); a thrown item; not a hand-held item; a hand-held type 0 to 3; another.
    static std::int32_t GetTypeForHuman(const ISimHuman* human);
    // The gun data a firearm-like type draws from: the manned gun's, else the held firearm's.
    static const GunFile* GetGunForHuman(const ISimHuman* human);

    // Once per view before it draws: a rebuild for another object (always with several
    // views, which share the reticule) or another inventory slot, or a friend coming under
    // the reticule or leaving it; the centre from the aim point (aiming: the point as a
    // fraction of the screen, hasPoint false when nothing is under the aim), filtered over
    // the last window, or the screen centre while centred is on.
    void UpdatePosition(std::uint32_t numViews, std::int32_t objectID, const ISimHuman* human, bool friendUnderReticule,
                        bool aiming, bool hasPoint, float pointX, float pointY, float now);
    // The model's own draw of its quads, beside the reticule's.
    using KQScreenSpaceModel::Draw;
    // Draws the reticule for the spread s (the pips stand (pi / 2) / fov x s x the gun's
    // pixels per unit of spread from their rest, halved in split screen).
    void Draw(float spread, std::uint8_t overlayVariant, float fieldOfView, const ISimHuman* human, std::uint32_t pane,
              std::uint32_t numViews, bool white, const ReticuleLook& look);

    std::int32_t GetType() const { return mType; }
    float GetCentreX() const { return mCentreX; }
    float GetCentreY() const { return mCentreY; }
    const KQScreenSpaceModel& GetMarker() const { return mMarker; }
    const KQScreenSpaceModel& GetOverlay() const { return mOverlay; }
    bool IsMarkerShown() const { return mMarkerShown; }
    // The vertex of pip quad 1 to 4 (left, top, right, bottom).
    static constexpr std::uint32_t kLeftPip = 4, kTopPip = 8, kRightPip = 12, kBottomPip = 16;

private:
    enum : std::uint8_t {
        kFlagPicture = 1u << 0,
        kFlagRebuild = 1u << 1,
        kFlagOverlayVariant = 1u << 2,
        kFlagFriend = 1u << 4,
        kFlagFriendBefore = 1u << 5,
        kFlagStateBefore = 1u << 6,
        kFlagPositioned = 1u << 7,
    };
    void SetType(std::int32_t type, const ISimHuman* human);
    void BuildOverlay();
    // A surface by name, held in the cache while a slot is free.
    KQComPtr<IKQSurface> LoadSurface(const char* name);
    KQScreenRectF ToScreen(const KQScreenRectF& rect) const;
    void SetQuad(std::uint32_t firstVertex, const KQScreenRectF& paneRect);

    KQScreenSpaceModel mOverlay;
    KQScreenSpaceModel mMarker;
    static constexpr std::uint32_t kCacheSize = 6;
    KQComPtr<IKQSurface> mSurfaceCache[kCacheSize];
    float mPipMaxOffset = 0.0f;
    std::int32_t mLastObjectID = -1;
    std::int32_t mLastSlot = -1;
    std::int32_t mType = -1;
    std::uint8_t mFlags = kFlagPicture;
    // Rest rectangles of the top, left, bottom and right pips, in reference fractions.
    KQScreenRectF mPipRects[4];
    float mCentreX = 0.5f;
    float mCentreY = 0.5f;
    ReticuleMovementFilter mFilterX;
    ReticuleMovementFilter mFilterY;
    float mTextureWidth = 1.0f, mTextureHeight = 1.0f;
    float mPane[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    bool mMarkerShown = false;
};
