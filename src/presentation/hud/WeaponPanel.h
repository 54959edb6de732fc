// WeaponPanel: the box in the lower right corner of each player's view with the current
// item's rounds, spare rounds, fire-mode bullets and health light, which opens for a moment
// to show the new weapon's model when the weapon changes. One panel serves all views.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "presentation/hud/WeaponModelView.h"
#include "render/model/KQScreenSpaceModel.h"

class ISimHuman;
class KQGameMessage;

class WeaponPanel {
public:
    static constexpr std::uint32_t kViews = 4;
    static constexpr std::uint32_t kQuads = 17;
    static constexpr std::uint8_t kNoSlot = 255;
    // The panel's quads.
    static constexpr std::uint32_t kBase = 0, kSide = 1, kOpeningFiller = 2, kFace = 3, kOpeningSide = 4;
    static constexpr std::uint32_t kRoundsDigit = 5, kSpareDigit = 8, kBullet = 11, kHealthLight = 16;
    // How long the model shows after a weapon change and how long the box then takes to close.
    static constexpr float kFlashShowSeconds = 1.0f;
    static constexpr float kFlashCloseSeconds = 0.66f;

    // What the panel shows of a soldier's current item.
    struct Reading {
        bool hasItem = false;
        std::int32_t slot = -1;
        std::int32_t rounds = -1;
        std::int32_t spare = 0;
        std::int32_t level = 2;
        std::int32_t mode = 2;
        std::int32_t bullets = 0;
        std::int32_t health = 0;
        // The soldier's motion state byte (ISimHuman::GetMotionChannelState).
        std::uint8_t motion = 0;
        KQString model;
    };

    WeaponPanel() = default;
    ~WeaponPanel();
    WeaponPanel(const WeaponPanel&) = delete;
    WeaponPanel& operator=(const WeaponPanel&) = delete;

    // Registers its two messages, builds the 17 quads on "hud 2.kqb" in the full layout,
    // enabled, placed for one view.
    void Initialize();
    // Unregisters the messages and lets the weapon models go (before the renderer goes).
    void Shutdown();
    // The split-screen layout (numbers as text) or the full one (numbers as digit quads).
    void SetCompact(bool compact);
    bool IsCompact() const { return mCompact; }
    // Every view's values forgotten, its flash off and its model let go; placed for one view.
    void Reset();
    void SetEnabled(bool on) { mEnabled = on; }
    bool IsEnabled() const { return mEnabled; }
    bool IsDirty() const { return mDirty; }

    // One view's panel: its values read from the soldier (no item: the last ones again), the
    // opening and the model while the weapon flash runs, at the game clock's now. The
    // viewport is the view's, in the renderer's pixels (the compact text is placed in it). A
    // view without a soldier draws no panel.
    void Draw(const ISimHuman* soldier, std::uint32_t view, std::uint32_t viewCount, float now, std::int32_t viewportX,
              std::int32_t viewportY, std::int32_t viewportWidth, std::int32_t viewportHeight);
    // The same with the values already read (soldierKey tells the soldiers apart).
    void DrawReading(const Reading* reading, const void* soldierKey, std::uint32_t view, std::uint32_t viewCount,
                     float now, std::int32_t viewportX, std::int32_t viewportY, std::int32_t viewportWidth,
                     std::int32_t viewportHeight);
    static Reading Read(const ISimHuman& soldier);
    // The quads of view `view` of viewCount.
    void Place(std::uint32_t view, std::uint32_t viewCount);
    // The view's pane on the screen, in the renderer's pixels (an empty one: the whole
    // screen), which the quads' HUD-area fractions are drawn in.
    void SetPane(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

    // kMsgID_FollowHuman marks the panel dirty; kMsgID_ToggleWeaponsDisplay with a true bool
    // switches it on or off; any other id is ignored.
    void OnMessage(KQGameMessage* msg);
    void HandleMessageID(std::uint16_t id, bool toggle);

    // The per-view state the tests and the screenshots look at.
    std::int32_t GetRounds(std::uint32_t view) const { return mRounds[view % kViews]; }
    std::int32_t GetSpare(std::uint32_t view) const { return mSpare[view % kViews]; }
    std::int32_t GetLevel(std::uint32_t view) const { return mLevel[view % kViews]; }
    std::int32_t GetBullets(std::uint32_t view) const { return mBullets[view % kViews]; }
    bool IsFlashActive(std::uint32_t view) const { return mFlashActive[view % kViews]; }
    const WeaponModelView& GetModelView(std::uint32_t view) const { return mModelViews[view % kViews]; }
    const KQScreenSpaceModel& GetModel() const { return mModel; }
    // Whether the last Draw drew the panel, and the compact text it drew for that view.
    bool DrewPanel() const { return mDrewPanel; }
    const char16_t* GetRoundsText() const { return mRoundsText; }
    const char16_t* GetSpareText() const { return mSpareText; }

    // The glyphs of a count as the three digit cells show it (-1 blank, 10 the dash): the
    // rounds right-aligned; the spare by its mode (0 the count, 1 a dash, 2 nothing).
    static void RoundsCells(std::int32_t rounds, std::int32_t cells[3]);
    static void SpareCells(std::int32_t spare, std::int32_t mode, std::int32_t cells[3]);
    // The compact text's digits: three for the rounds, the last two for the spare (99 above).
    static void CompactRoundsText(std::int32_t rounds, char16_t out[4]);
    static void CompactSpareText(std::int32_t spare, std::int32_t mode, char16_t out[3]);
    // Where the compact rounds (or spare) text of a view begins, in pixels of a view of that
    // size.
    static void TextOrigin(bool spare, std::uint32_t view, std::uint32_t viewCount, std::int32_t viewWidth,
                           std::int32_t viewHeight, std::int32_t& x, std::int32_t& y);

private:
    void ApplyLayout();
    void WeaponModelStep(std::uint32_t view, std::uint32_t viewCount, float now);
    void DrawValuesAsQuads(std::uint32_t view);
    void DrawValuesAsText(std::uint32_t view, std::uint32_t viewCount, std::int32_t viewportX, std::int32_t viewportY,
                          std::int32_t viewportWidth, std::int32_t viewportHeight);
    void SetBullets(std::uint32_t view, std::int32_t count);
    // The rectangle in reference pixels set on a quad, anchored right and bottom.
    void SetQuadPixels(std::uint32_t quad, float left, float top, float right, float bottom);

    bool mFlashActive[kViews] = {};
    float mFlashStart[kViews] = {};
    const void* mLastSoldier[kViews] = {};
    WeaponModelView mModelViews[kViews];
    std::uint8_t mSlot[kViews] = {kNoSlot, kNoSlot, kNoSlot, kNoSlot};
    std::uint8_t mHealth[kViews] = {};
    std::uint8_t mMotion[kViews] = {};
    std::int32_t mMode[kViews] = {};
    std::int32_t mLevel[kViews] = {};
    KQScreenSpaceModel mModel;
    float mPane[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::int32_t mRounds[kViews] = {-1, -1, -1, -1};
    std::int32_t mSpare[kViews] = {-1, -1, -1, -1};
    std::int32_t mBullets[kViews] = {-1, -1, -1, -1};
    bool mDirty = false;
    bool mEnabled = false;
    bool mCompact = false;
    bool mInitialized = false;
    bool mRegistered = false;
    bool mDrewPanel = false;
    // The compact text drawn last, for the view drawn last.
    char16_t mRoundsText[4] = {};
    char16_t mSpareText[3] = {};
};
