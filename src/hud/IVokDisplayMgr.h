// IVokDisplayMgr: what the frame asks of the display manager: its window value and the
// screen size in pixels. Get never answers null: before a display exists, the console's
// 640 x 480 stands in.
#pragma once

#include <cstdint>
#include <istream>

#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "frame/manager/KQServiceSlot.h"

class IMotionManager;
class KQCamera;
class KQColor;
class KQManager;
class MotionManager;
class IVokSimController;
class Room;

// One player's view as the simulation's camera hands it over: from, looking at, up, and the
// horizontal field of view in radians.
struct VokPlayerView {
    KQVector3 mFrom{0.0f, 0.0f, 0.0f};
    KQVector3 mTo{1.0f, 0.0f, 0.0f};
    KQVector3 mUp{0.0f, 0.0f, 1.0f};
    float mFieldOfView = 1.5707964f;
    // Through the sight: a first-person view of a soldier zoomed in.
    bool mSightView = false;
};

// What the HUD of one view shows, as its camera hands it over once a frame.
struct VokViewHUD {
    bool mLeaderMissing = true;
    std::uint8_t mPlayer = 0;
    std::uint8_t mView = 0;
    std::uint8_t mActiveLocalPlayers = 1;
    bool mReticuleShown = false;
    bool mReticuleSteady = false;
    float mAccuracy = 0.0f;
};

// What lies under a player's reticule, as the simulation finds it for the display once a
// frame: the object met within identification range (its game-object id, the invalid id for
// none) and whether it is of the player's team, the distance to the point the aim meets (-1
// when it meets nothing) and that point (the end of the aim's reach when it meets nothing).
struct VokReticuleTarget {
    std::uint32_t mObjectID = 0xFFFFFFFFu;
    bool mFriendly = false;
    float mRange = -1.0f;
    KQVector3 mHitPoint{0.0f, 0.0f, 0.0f};
    std::int32_t mSurface = 0;
    // The kinds of collision the hit surface stops: bit 0 gunshots, 1 grenades, 2 the line of
    // sight, 3 foliage, 4 water, 5 forest (0: solid to all); and the hit part of the object.
    static constexpr std::uint32_t kHitKindMask = 0x3F;
    std::uint32_t mHitFlags = 0;
    std::int32_t mHitPart = 0;
};

// The render update of the players' views (the simulation's cameras), which the display
// runs once a frame after the frame has begun; and their after-draw step, which it runs
// once the scene has been drawn through the views (what a camera hid while its view drew
// is shown again, and its debug marks go over the scene).
class IVokViewDrawer {
public:
    virtual void DrawViews() = 0;
    virtual void AfterViewsDrawn() = 0;
    // The object under the reticule of the local player's soldier (false, target untouched,
    // when he has none), and an object of the game by its id (null when it is gone).
    virtual bool PickReticuleTarget(std::uint32_t player, VokReticuleTarget& target) {
        (void)player;
        (void)target;
        return false;
    }
    virtual IVokSimController* FindViewObject(std::uint32_t id) const {
        (void)id;
        return nullptr;
    }

protected:
    ~IVokViewDrawer() = default;
};

class IVokDisplayMgr : public KQServiceSlot<IVokDisplayMgr> {
public:
    virtual ~IVokDisplayMgr() = default;

    // Handed to the input manager's Initialize; no device of this machine reads it.
    virtual std::uint32_t GetWindow() const = 0;
    virtual std::int32_t GetScreenWidth() const = 0;
    virtual std::int32_t GetScreenHeight() const = 0;
    // The display manager as the UI manager starts and drives it: its manager part (its
    // initialisation with the editor's flag, which turns the display flag off), the frame's
    // begin and present, the render update that draws the players' views, the start map's
    // view outside a mission, the scene camera, and the HUD's debug lines, gamma and frame
    // counter.
    virtual KQManager* GetDisplayManager() { return nullptr; }
    virtual std::int32_t InitializeDisplay(bool forceFlagOff) {
        (void)forceFlagOff;
        return 0;
    }
    virtual void BeginScene() {}
    virtual void EndScene() {}
    virtual void DrawViews() {}
    virtual void DrawStartView() {}
    // The HUD's action-menu item models, drawn over the interface once the root is drawn.
    virtual void DrawActionMenuItems() {}
    virtual KQCamera* GetSceneCamera() const { return nullptr; }
    virtual void DrawDebugLine(const char* text) { (void)text; }
    virtual void SetGamma(float gamma) { (void)gamma; }
    virtual void SetShowFrameCounter(bool show) { (void)show; }
    virtual void ToggleFrameRateDisplay() {}
    // The HUD's manipulation icon ("MANIP_ICON"), looked up once the root container is loaded.
    virtual void FindManipulationIcon() {}

    // One loading step: the host tells every console of the game (kMsgID_UpdateProgressSync),
    // each of which counts it (at most 17) and redraws its loading screen; a multiplayer
    // client sends nothing. ResetProgressSync sets every console's count back to 0.
    virtual void UpdateProgressSync() {}
    virtual void ResetProgressSync() {}
    virtual std::uint32_t GetProgress() const { return 0; }

    // The scene camera as the simulation's split-screen cameras drive it each frame: its
    // aspect, its view (from, looking at, up), its mode word, its scene (the loaded one), its
    // matrices (and with resetViewport its viewport, the letter box's band while it shows),
    // its reset to the defaults, the scene's next frame and the camera's room and effects.
    virtual void SetAspectRatio(float aspect) { (void)aspect; }
    virtual void SetCameraView(const KQVector3& position, const KQVector3& target, const KQVector3& up) {
        (void)position, (void)target, (void)up;
    }
    virtual void SetCameraMode(std::int32_t mode) { (void)mode; }
    virtual void AttachCameraToScene() {}
    virtual void UpdateSceneCamera(bool resetViewport) { (void)resetViewport; }
    virtual void ResetCamera() {}
    virtual void AdvanceSceneFrame() {}
    virtual void PrepareCamera() {}
    // The scene camera's field of view (radians), as the camera of the view to be drawn has it.
    virtual void SetFieldOfView(float fieldOfView) { (void)fieldOfView; }
    // One local player's view, drawn by the simulation's render update for each split-screen
    // camera in turn after the camera has handed its view over: the player, the view's pane
    // (its place on the screen) of numCameras, whether it has a soldier of its own, whether
    // the camera aims with the reticule (camera modes 0 and 1) and the soldier's reticule
    // overlay variant and spread. A pane at or past numCameras, or more than four views,
    // draws nothing.
    virtual void DrawCamera(bool noSoldier, std::uint32_t playerNdx, std::uint32_t pane, std::uint32_t numCameras,
                            bool reticuleView, std::uint8_t overlayVariant, float reticuleSpread) {
        (void)noSoldier, (void)playerNdx, (void)pane, (void)numCameras;
        (void)reticuleView, (void)overlayVariant, (void)reticuleSpread;
    }
    virtual void ResetDebugLines() {}

    // Lines of the chat display: with a colour, with its own colour, and how long they show.
    virtual void AddChatMessage(const KQUnicodeString& text, const KQColor& color) { (void)text, (void)color; }
    virtual void AddChatLine(const KQUnicodeString& text) { (void)text; }
    virtual void SetChatLineDuration(float seconds) { (void)seconds; }

    // The distance to the point under the reticule (-1 when nothing was hit) and that point.
    virtual float GetTargetRange() const { return -1.0f; }
    virtual KQVector3 GetTargetHitPoint() const { return KQVector3(0.0f, 0.0f, 0.0f); }
    // A soldier's timed action on the action panel (its kind and progress 0-1) and its
    // hiding; a line of debug text for this frame.
    virtual void UpdateActionPanel(std::uint32_t kind, float progress, std::uint32_t soldierID) {
        (void)kind;
        (void)progress;
        (void)soldierID;
    }
    virtual void HideActionPanel(std::uint32_t soldierID) { (void)soldierID; }
    virtual void ShowDebugText(const char* text) { (void)text; }
    // The local controller whose view is being drawn (the first active player's outside a
    // draw).
    virtual std::uint32_t GetCurrentPlayerNdx() const { return 0; }
    // The first value of a surface's property record (surface ids 0 to 107); 0 for an
    // invalid id and until the surface property table is loaded.
    virtual std::int32_t GetSurfacePropertyValue(std::uint32_t surfaceID) const {
        (void)surfaceID;
        return 0;
    }

    // The loaded map environment's fog and clip planes on the scene camera (the map load,
    // after the sky).
    virtual void ApplyEnvironment() {}
    // What the primary player's aim rests on: the simulated object under his reticule within
    // identification range (null for none) and the point his aim meets.
    virtual IVokSimController* GetAimTarget() const { return nullptr; }
    virtual KQVector3 GetAimPoint() const { return KQVector3(0.0f, 0.0f, 0.0f); }
    // The letter box of a cut scene (kMsgID_SetLetterBoxMode): while it shows, soldiers keep
    // their weapons in their hands.
    virtual bool IsLetterBoxMode() const { return false; }
    // The HUD's action panel: a progress entry (fraction 0-1, panel kind, the soldier's
    // game-object id) made or refreshed, answering its handle (-1 without a panel), and an
    // entry shown or hidden (a handle of -1 changes nothing).
    virtual std::int32_t UpdateActionPanel2(float fraction, std::int32_t kind, std::uint32_t objectID) {
        (void)fraction;
        (void)kind;
        (void)objectID;
        return -1;
    }
    virtual void UpdateActionPanel(bool show, std::int32_t entry) {
        (void)show;
        (void)entry;
    }

    // A mission's character glob: its members by kind (each answers whether it was taken),
    // the references the renderer holds on a preloaded model (the preload's own among them;
    // 0 when there is none), and the release of what the glob brought once the load ends.
    virtual bool LoadGlobTexture(std::istream& in, const KQString& name) { return Untaken(in, name); }
    virtual bool PreloadQOBFromGlob(std::istream& in, const KQString& name) { return Untaken(in, name); }
    virtual bool LoadCharacter(std::istream& in, const KQString& name) { return Untaken(in, name); }
    virtual std::int32_t GetPreloadedModelReferences(const KQString& name) const {
        (void)name;
        return 0;
    }
    virtual void ReleasePreloadedModel(const KQString& name) { (void)name; }
    virtual void ReleaseGlobTextures() {}
    virtual void ClearLoadedCharacters() {}
    // A new motion manager on the UI data manager's motions (the caller owns it; null without
    // a display), and a character for one: the character of that name the glob brought, else
    // the file of that name read against the UI data manager's bone list. True when it has one.
    virtual MotionManager* CreateMotionManager() { return nullptr; }
    virtual bool LoadDynamicModel(IMotionManager& model, const KQString& name) {
        (void)model;
        (void)name;
        return false;
    }

    // The players' views: who draws them each frame (null: nobody), each view as its camera
    // hands it over, and their end with the mission.
    virtual void SetViewDrawer(IVokViewDrawer* drawer) { (void)drawer; }
    virtual void SetPlayerView(std::uint32_t view, const VokPlayerView& playerView) {
        (void)view;
        (void)playerView;
    }
    virtual void ClearPlayerViews() {}
    // A view's HUD values and the renderer room its camera is in, as the camera hands them
    // over (the room when a map has loaded).
    virtual void SetViewHUD(std::uint32_t view, const VokViewHUD& hud) {
        (void)view;
        (void)hud;
    }
    virtual void SetViewRoom(std::uint32_t view, const Room* room) {
        (void)view;
        (void)room;
    }

    // The camera and the player index of the view being drawn (null and 0 between views).
    virtual KQCamera* GetCurrentCamera() const { return nullptr; }
    virtual std::int32_t GetCurrentPlayerIndex() const { return 0; }

    static IVokDisplayMgr* Get();
    // The display manager once one is made; null before (no stand-in).
    static IVokDisplayMgr* Find() { return Installed(); }

private:
    static bool Untaken(std::istream& in, const KQString& name) {
        (void)in;
        (void)name;
        return false;
    }
};

// A display of a size set by hand.
class VokDisplayStandIn : public IVokDisplayMgr {
public:
    std::uint32_t GetWindow() const override { return mWindow; }
    std::int32_t GetScreenWidth() const override { return mWidth; }
    std::int32_t GetScreenHeight() const override { return mHeight; }

    // Sizes below one pixel are held at one, so that cursors always have a screen.
    void SetScreenSize(std::int32_t width, std::int32_t height) {
        mWidth = width > 0 ? width : 1;
        mHeight = height > 0 ? height : 1;
    }
    void SetWindow(std::uint32_t window) { mWindow = window; }

    // The view drawer and the views handed over, by player (0 to kMaxViews - 1; others are
    // dropped); a player's view is null until his camera has handed one over.
    static constexpr std::uint32_t kMaxViews = 4;
    void SetViewDrawer(IVokViewDrawer* drawer) override {
        mViewDrawer = drawer;
        if (!drawer) mReticuleTarget = VokReticuleTarget();
    }
    IVokViewDrawer* GetViewDrawer() const { return mViewDrawer; }
    void SetPlayerView(std::uint32_t view, const VokPlayerView& playerView) override {
        if (view >= kMaxViews) return;
        mViewExtras[view].mPlayerView = playerView;
        mViewExtras[view].mHasPlayerView = true;
    }
    void ClearPlayerViews() override {
        for (ViewExtras& extras : mViewExtras) extras = ViewExtras();
        mReticuleTarget = VokReticuleTarget();
    }
    const VokPlayerView* GetPlayerView(std::uint32_t view = 0) const {
        return view < kMaxViews && mViewExtras[view].mHasPlayerView ? &mViewExtras[view].mPlayerView : nullptr;
    }
    // The views asked to be drawn (DrawCamera) since the count was last reset, and the last
    // of them; a display that draws overrides DrawCamera.
    struct DrawnCamera {
        bool mNoSoldier = true;
        std::uint32_t mPlayerNdx = 0, mPane = 0, mNumCameras = 0;
        bool mReticuleView = false;
        std::uint8_t mOverlayVariant = 0;
        float mReticuleSpread = 0.0f;
    };
    void DrawCamera(bool noSoldier, std::uint32_t playerNdx, std::uint32_t pane, std::uint32_t numCameras,
                    bool reticuleView, std::uint8_t overlayVariant, float reticuleSpread) override {
        mLastDrawnCamera = DrawnCamera{noSoldier, playerNdx, pane, numCameras, reticuleView, overlayVariant, reticuleSpread};
        ++mDrawnCameras;
    }
    std::uint32_t GetDrawnCameraCount() const { return mDrawnCameras; }
    const DrawnCamera& GetLastDrawnCamera() const { return mLastDrawnCamera; }
    void ResetDrawnCameras() { mDrawnCameras = 0; }
    // The HUD values and the room of the views 0 to kMaxViews - 1 (others are dropped); the
    // HUD is null until the view's camera has handed one over.
    void SetViewHUD(std::uint32_t view, const VokViewHUD& hud) override {
        if (view >= kMaxViews) return;
        mViewExtras[view].mHUD = hud;
        mViewExtras[view].mHasHUD = true;
    }
    const VokViewHUD* GetViewHUD(std::uint32_t view) const {
        return view < kMaxViews && mViewExtras[view].mHasHUD ? &mViewExtras[view].mHUD : nullptr;
    }
    void SetViewRoom(std::uint32_t view, const Room* room) override {
        if (view < kMaxViews) mViewExtras[view].mRoom = room;
    }
    const Room* GetViewRoom(std::uint32_t view) const { return view < kMaxViews ? mViewExtras[view].mRoom : nullptr; }
    bool IsLetterBoxMode() const override { return mLetterBox; }
    void SetLetterBoxMode(bool on) { mLetterBox = on; }

    // The player's reticule target, asked of the view drawer once a frame after the views have
    // updated; without a drawer or a soldier the target is none. The object is held by id and
    // looked up when asked for, so that one removed meanwhile is never answered.
    void UpdateReticuleTarget(std::uint32_t player) {
        VokReticuleTarget target;
        if (!mViewDrawer || !mViewDrawer->PickReticuleTarget(player, target)) target = VokReticuleTarget();
        mReticuleTarget = target;
    }
    const VokReticuleTarget& GetReticuleTarget() const { return mReticuleTarget; }
    IVokSimController* GetAimTarget() const override {
        const bool none = mReticuleTarget.mObjectID == VokReticuleTarget().mObjectID;
        return !none && mViewDrawer ? mViewDrawer->FindViewObject(mReticuleTarget.mObjectID) : nullptr;
    }
    KQVector3 GetAimPoint() const override { return mReticuleTarget.mHitPoint; }

private:
    struct ViewExtras {
        VokViewHUD mHUD;
        bool mHasHUD = false;
        const Room* mRoom = nullptr;
        VokPlayerView mPlayerView;
        bool mHasPlayerView = false;
    };
    IVokViewDrawer* mViewDrawer = nullptr;
    VokReticuleTarget mReticuleTarget;
    ViewExtras mViewExtras[kMaxViews];
    DrawnCamera mLastDrawnCamera;
    std::uint32_t mDrawnCameras = 0;
    bool mLetterBox = false;
    std::uint32_t mWindow = 0;
    std::int32_t mWidth = 640;
    std::int32_t mHeight = 480;
};

inline IVokDisplayMgr* IVokDisplayMgr::Get() {
    static VokDisplayStandIn console;
    IVokDisplayMgr* display = Installed();
    return display ? display : &console;
}
