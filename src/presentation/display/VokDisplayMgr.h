// VokDisplayMgr: the display manager: creates the renderer and the cameras and draws each
// player's view with its HUD. It makes the one renderer when it is initialised (in a window
// when a display exists and the run is not headless); the UI manager's frame begins and
// presents every frame through it. It also keeps the loading progress of every console of
// a game in step and the characters loaded for the mission.
#pragma once

#include "hud/ICommandMapView.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "frame/manager/KQManager.h"
#include "hud/IVokDisplayMgr.h"
#include "presentation/display/LoadCharacterManager.h"
#include "presentation/hud/HUDLayout.h"
#include "presentation/hud/ActionPanel.h"
#include "presentation/hud/ActionsMenus.h"
#include "presentation/hud/ChatDisplay.h"
#include "presentation/hud/CommandMap.h"
#include "presentation/hud/FriendlyMarkers.h"
#include "presentation/hud/ObjectiveIndicators.h"
#include "presentation/hud/ObjectiveMarkers.h"
#include "presentation/hud/ObserverBox.h"
#include "presentation/hud/RadarPanel.h"
#include "presentation/hud/ThreatDisplay.h"
#include "presentation/hud/ReticuleDisplay.h"
#include "presentation/hud/WeaponPanel.h"
#include "presentation/hud/ManipulationIcon.h"
#include "render/KQComPtr.h"
#include "render/texture/KQTextureSurface.h"
#include "scene/camera/KQCamera.h"

class KQCamera;
class KQRenderer;
class KQFont;
class KQFontMgr;
class KQComponent;
class SceneCamera;
class ISimHuman;

class KQGameMessage;
class IKQModel;
namespace plat {
class GfxDevice;
}

class VokDisplayMgr : public VokDisplayStandIn, public KQManager {
public:
    // The existing manager, or a new one (for the display argument) installed behind
    // IVokDisplayMgr::Get.
    static VokDisplayMgr* Create(std::uint32_t displayArgument);
    static VokDisplayMgr* Get() { return IVokDisplayMgr::InstalledAs<VokDisplayMgr>(); }
    ~VokDisplayMgr() override;

    // Runs the manager phases, reads the options, makes and starts the renderer, both
    // cameras and, while no map loader exists, the sample scene. forceFlagOff (the editor)
    // clears the display flag. -1 when the renderer cannot start.
    std::int32_t Initialize(bool forceFlagOff);
    std::int32_t Initialize() override { return Initialize(false); }
    std::int32_t InitializeDisplay(bool forceFlagOff) override { return Initialize(forceFlagOff); }
    KQManager* GetDisplayManager() override { return this; }
    // No work: the UI manager's frame draws through BeginScene, the views and EndScene.
    void Update() override;
    // Lets its handlers go; the renderer goes with the manager, after the managers that hold
    // its models.
    void Shutdown() override;
    // Begins the renderer's frame (the target cleared only without a sky scene) and presents
    // it with the screen camera.
    void BeginScene() override;
    void EndScene() override;
    // The render update's drawing of the players' views (the simulation's cameras hand them
    // over first): the scene for the first player's camera with the view's effects in their
    // order; and, outside a mission, the start map's view.
    void DrawViews() override;
    void DrawStartView() override;
    void DrawActionMenuItems() override { mActionsMenus.DrawMenuItems(); }
    // One player's view in its pane (VokDisplayViews.cpp): nothing in the Post-Action phase;
    // the view's reticule target, then (unless the run serves automatically) the 3D scene in
    // the pane's viewport and the 2D layer with the split-screen dividers.
    void DrawCamera(bool noSoldier, std::uint32_t playerNdx, std::uint32_t pane, std::uint32_t numCameras,
                    bool reticuleView, std::uint8_t overlayVariant, float reticuleSpread) override;
    std::uint32_t GetSplitScreenPane() const { return mSplitScreenPane; }
    std::uint32_t GetNumCameras() const { return mNumCameras; }
    VokDisplayMgr* GetManager() override { return this; }
    // The letter box's switch (VokDisplayLetterBox.cpp); Shutdown lets it go.
    std::int32_t RegisterMessageHandlers() override;
    const char* GetName() const override { return "Display"; }
    std::uint16_t GetClassID() const override { return 0; }

    // The renderer's memory statistics on channel 0; nothing while no renderer exists.
    void DumpMemoryStats();
    // Draws "d:\shell\art\splash.kqb" once on a 640 x 480 device of its own, before the
    // managers exist, and writes the harness's start-up screenshot (frame 0) of it; a
    // missing picture or device is skipped with a line.
    static void ShowSplash();
    // The splash's frame on a device: cleared to black, the image (when it has pixels) as
    // one textured quad at SplashRect.
    static void DrawSplash(plat::GfxDevice& device, const IKQSurface* image);
    // Where an image of width x height stands: clamped to 640 x 480 and centred, with the
    // half-pixel offset.
    static void SplashRect(std::uint32_t width, std::uint32_t height, float& left, float& top, float& right,
                           float& bottom);

    // Aims the camera at a player's view over a screen of width x height pixels; its near
    // and far planes stay as they are (the console's "nearClip" and "farClip" set them).
    static void AimPlayerCamera(KQCamera& camera, const VokPlayerView& view, float width, float height);
    static void AimPlayerCamera(KQCamera& camera, const VokPlayerView& view, const KQViewportRect& viewport);

    // The view being drawn: its camera (null between views) and its player (one view: 0).
    KQCamera* GetCurrentCamera() const override { return mCurrentCamera; }
    std::int32_t GetCurrentPlayerIndex() const override { return mInView ? static_cast<std::int32_t>(mCurrentPlayerNdx) : 0; }
    std::uint32_t GetCurrentPlayerNdx() const override;
    void FindManipulationIcon() override;
    KQComponent* GetManipulationIcon() const { return mManipIcon; }
    const ManipulationIcon& GetManipulationIconState() const { return mManipulationIcon; }
    // The name the last view wrote over its reticule target; null when none.
    const char16_t* GetIdentifiedName() const { return mIdentifiedName; }

    // The impact class of a surface property id (metal 3, foliage 2, rock 5, wood 4 ...);
    // 0 for an id outside 0 to 107.
    std::int32_t GetSurfacePropertyValue(std::uint32_t surfaceID) const override;

    // The display argument the game manager was started with.
    std::uint32_t GetDisplayArgument() const { return mDisplayArgument; }

    // The renderer's creation flags: always 8, 0x10 with the "+stencil" launch option, 0x01
    // with the display flag, then 0x20 for an interlaced display and 0x40 for any other.
    static std::uint32_t RendererFlags(bool stencil, bool displayFlag, bool interlaced) {
        return 8u | (stencil ? 0x10u : 0u) | (displayFlag ? 0x01u : 0u) | (interlaced ? 0x20u : 0x40u);
    }
    bool GetDisplayFlag() const { return mDisplayFlag; }

    // The cameras: the scene's (null before Initialize) and the screen's.
    SceneCamera* GetCamera() const { return mSceneCamera; }
    KQCamera* GetSceneCamera() const override;
    KQCamera* GetScreenCamera() const { return mScreenCamera; }
    void SetAspectRatio(float aspect) override;
    void SetCameraView(const KQVector3& position, const KQVector3& target, const KQVector3& up) override;
    void SetCameraMode(std::int32_t mode) override;
    void AttachCameraToScene() override;
    void UpdateSceneCamera(bool resetViewport) override;
    void ResetCamera() override;
    void AdvanceSceneFrame() override;
    void PrepareCamera() override;
    // A field of view other than the camera's, with its zoom factor beside the default pi/2.
    void SetFieldOfView(float fieldOfView) override;
    // The fog of the 3D scene: its colour (0-255) and range go to the shaders at once; the
    // switch takes effect round each view's scene (kMsgID_SetFog, ApplyEnvironment).
    void SetFog(bool enabled, std::int32_t red, std::int32_t green, std::int32_t blue, float start, float end);
    bool IsFogEnabled() const { return mFogEnabled; }
    // The portal renderer's current environment: its fog (on) and the scene camera's planes.
    void ApplyEnvironment() override;
    void ResetDebugLines() override { mDrawnDebugLines = 0; }
    // A line of the HUD's debug text at (370, 70 + 15 x the lines drawn since the reset).
    void DrawDebugLine(const char* text) override;
    std::uint32_t GetDrawnDebugLines() const { return mDrawnDebugLines; }
    // The letter box of a cut scene with the proportion of its band.
    void SetLetterBox(bool on, std::int32_t aspectWidth, std::int32_t aspectHeight);

    // Loading progress (kMsgID_UpdateProgressSync, kMsgID_ResetProgressSync).
    static constexpr std::uint32_t kMaxProgress = 17;
    void UpdateProgressSync() override;
    void ResetProgressSync() override;
    std::uint32_t GetProgress() const override { return mProgress; }
    void SetProgress(std::uint32_t progress) { mProgress = progress; }
    // Tells the loading screen to redraw (kMsgID_UpdateProgress, kMsgID_UpdateRenderer).
    void UpdateProgress(std::uint32_t step);

    // The surface of a dashboard image: 0 the dossier, 1 quick mission, 2 campaign, any other
    // the logo; null without a renderer or for a missing image.
    static const char* DashboardImageName(std::int32_t kind);
    KQComPtr<IKQSurface> GetDashboardImage(std::int32_t kind);

    const KQScreenSpaceModel* GetLetterBoxBars() const { return mLetterBoxBars; }
    const RadarPanel& GetRadar() const { return mRadar; }
    const ThreatDisplay& GetThreatDisplay() const { return mThreat; }
    const ActionPanel& GetActionPanel() const { return mActionPanel; }
    const ObserverBox& GetObserverBox() const { return mObserverBox; }
    const WeaponPanel& GetWeaponPanel() const { return mWeaponPanel; }
    const FriendlyMarkers& GetFriendlyMarkers() const { return mFriendlyMarkers; }
    const ObjectiveMarkers& GetObjectiveMarkers() const { return mObjectiveMarkers; }
    const ObjectiveIndicators& GetObjectiveIndicators() const { return mObjectiveIndicators; }
    // The soldiers' timed actions on the action panel (VokDisplayHUD.cpp): a progress entry
    // for the players following the soldier and its token, shown or hidden by the token; the
    // supply point's form, which shows the entry at once and hides it by the soldier.
    std::int32_t UpdateActionPanel2(float fraction, std::int32_t kind, std::uint32_t objectID) override;
    void UpdateActionPanel(bool show, std::int32_t entry) override;
    void UpdateActionPanel(std::uint32_t kind, float progress, std::uint32_t soldierID) override;
    void HideActionPanel(std::uint32_t soldierID) override;
    // The chat box (made by Initialize): a message in its colour, a game line in the box's
    // own, and how long a line shows (seconds). Every line goes on channel 0.
    void AddChatMessage(const KQUnicodeString& text, const KQColor& color) override;
    void AddChatLine(const KQUnicodeString& text) override;
    void SetChatLineDuration(float seconds) override;
    const ChatDisplay* GetChatDisplay() const { return mChat; }
    const ActionsMenus& GetActionsMenus() const { return mActionsMenus; }
    CommandMap* GetCommandMap() const { return mCommandMap; }
    // The saved game's part of the display: the command map's lists and clock; reading it
    // is one loading step.
    void Write(std::ostream& out) const override;
    bool ReadSaved(std::istream& in) override;
    void ApplySaved() override;
    void DropSaved() override { mHasSavedCommandMap = false; }
    // The shared reticule, made anew (RecreateReticuleDisplay) when the display starts.
    void RecreateReticuleDisplay();
    const ReticuleDisplay* GetReticuleDisplay() const { return mReticuleDisplay; }
    // The fill mode (2 solid, 1 wireframe, 0 points), the action interface, the gamma.
    std::int32_t GetFillMode() const { return mFillMode; }
    bool IsActionInterfaceOn() const { return mActionInterfaceOn; }
    // The menus shown over action play hide the action interface while they show.
    void SetActionInterfaceVisible(bool on) { mActionInterfaceOn = on; }
    std::int32_t GetHUDWidth() const { return HUDGetScreenWidth(); }
    std::int32_t GetHUDHeight() const { return HUDGetScreenHeight(); }
    void SetGamma(float gamma) override;
    void ToggleFrameRateDisplay() override { mShowFrameCounter = !mShowFrameCounter; }

    // The characters of the mission's character glob (read against the UI data manager's
    // bone list) and their end with the mission.
    bool LoadCharacter(std::istream& in, const KQString& name) override;
    void ClearLoadedCharacters() override { mLoadCharacterManager.Clear(); }
    MotionManager* CreateMotionManager() override;
    bool LoadDynamicModel(IMotionManager& model, const KQString& name) override;
    // The glob's models, read into the renderer under their names (a name the renderer holds
    // already is logged and left), their references there and their release.
    bool PreloadQOBFromGlob(std::istream& in, const KQString& name) override;
    std::int32_t GetPreloadedModelReferences(const KQString& name) const override;
    void ReleasePreloadedModel(const KQString& name) override;
    const LoadCharacterManager& GetLoadedCharacters() const { return mLoadCharacterManager; }

    // The names overlay and its range (stored squared), the corpses it lists, the range display.
    void SetNamesOverlay(bool on) { mShowNames = on; }
    bool IsNamesOverlayOn() const { return mShowNames; }
    void SetNamesRange(float metres) { mNamesRangeSquared = metres * metres; }
    float GetNamesRangeSquared() const { return mNamesRangeSquared; }
    // The auto-aim pair the console's "autoaim" stores, and whether it was ever set. Nothing
    // aims by it: the pair is kept as the console left it.
    float mAutoAim[2] = {1.0f, 1.0f};
    bool mAutoAimSet = false;
    // The console's switches of the debug overlays.
    bool mShowNames = false;
    bool mHideCorpses = false;
    bool mShowRange = false;
    bool mShowVisibility = false;
    bool mShowCameraDebugModel = false;
    bool mShowCollisionData = false;
    // The "ShowCameraDebugModel" sphere while it is held (null before its first draw).
    const IKQModel* GetCameraDebugModel() const { return mCameraDebugModel; }

    // A line of debug text (the soldiers' and vehicles' debug displays): kept for the frame
    // being made and drawn at its end, each line below the frame's earlier ones; lines past
    // the screen's room are dropped.
    void ShowDebugText(const char* text) override;
    std::uint32_t GetDebugLineCount() const { return mDebugLineCount; }

    // The frame counter and statistics ("ShowFrameCounter", "HideFrameCounter").
    void SetShowFrameCounter(bool show) override { mShowFrameCounter = show; }
    bool GetShowFrameCounter() const { return mShowFrameCounter; }

    // The character glob's textures (VokDisplayGlobTextures.cpp): read into the renderer's
    // surfaces, where the characters' materials find them by name, and held until the glob's
    // load ends; false, with a log line, without a renderer or for one that does not load.
    bool LoadGlobTexture(std::istream& in, const KQString& name) override;
    void ReleaseGlobTextures() override { mGlobTextures.clear(); }
    std::size_t GetGlobTextureCount() const { return mGlobTextures.size(); }

    // A headless run never opens a window.
    static void SetHeadless(bool headless) { sHeadless = headless; }
    static bool IsHeadless() { return sHeadless; }
    // A screenshot the run was asked for: the file plat::OpenPngFile opened at hostPath at
    // the start. It is of the game's frame of that number and of its picture of that number
    // (1 the first): the renderer is handed it as that picture begins (it writes and closes
    // it), and a request never reached closes and removes its file.
    static void AddScreenshot(std::uint32_t frame, std::uint32_t picture, std::FILE* file, const char* hostPath);
    // The game's frame that runs now (1 the first): the loading screen also draws pictures
    // within one frame, so the renderer's own count of pictures runs ahead of it.
    static void BeginGameFrame(std::uint32_t frame) {
        sGameFrame = frame;
        sFramePictures = 0;
    }

private:
    // Makes the surface-property table the display's readers ask through it.
    explicit VokDisplayMgr(std::uint32_t displayArgument);

    bool CreateRenderer();
    void CreateCameras();
    // The scene through a player's view (the start map's view without one) in the viewport,
    // with the view's effects in their order.
    void DrawScene(KQRenderer& renderer, const VokPlayerView* view, const KQViewportRect& viewport);
    // "ShowCameraDebugModel": a translucent blue sphere (the renderer's editable
    // "debug_camera", built on first use) at the player's camera; switched off, the model
    // goes back to the renderer.
    void DrawCameraDebugModel(SceneCamera& camera, const VokPlayerView* view);
    void ReleaseCameraDebugModel();
    void Draw2DScene(KQRenderer& renderer, bool noSoldier, std::uint32_t numCameras);
    // The HUD of the action phase over one view (VokDisplayHUD.cpp), its panels in their
    // order.
    void DrawActionInterface(KQRenderer& renderer, const ISimHuman* soldier);
    void DrawRadar(KQRenderer& renderer, const ISimHuman& soldier);
    // The brackets round the objectives with a target object, and the team mates' markers.
    void DrawObjectiveMarkers(KQRenderer& renderer, const ISimHuman& soldier);
    void DrawVisibleFriendlies(KQRenderer& renderer, const ISimHuman& soldier);
    // The name of the soldier under the reticule and the manipulation hint (VokDisplayIFF.cpp).
    void DrawFriendlyIFFInfo(KQRenderer& renderer, const ISimHuman& soldier);
    // The rows of "ShowCollisionData": the kinds of collision the surface under the reticule
    // stops, its name, the hit part's name and the range.
    void DrawCollisionData(KQFontMgr& fonts, const KQFont& font);
    // The console's names overlay: each living soldier in range before the scene camera named
    // 2 m over his feet, and with the corpse switch the dead and inactive as "<name>'s corpse";
    // with the visibility overlay the viewer's visibility and each soldier's sight ranges.
    void DrawNamesOverlay(const ISimHuman* viewer);
    // The cylinders of the objectives marked by a zone, placed for the player's soldier.
    void PlaceObjectiveIndicators(const ISimHuman& soldier);
    // What the view's radar shows: the objectives with a marker, the platoon's other members
    // and the contacts the player's side sees.
    void GatherRadarScene(const ISimHuman& player, std::int32_t setting, RadarScene& scene) const;
    // The HUD panels' start and end of play (entering and leaving the action phase).
    void PrepareHUDForPlay();
    void ResetHUD();
    // The player's soldier (his avatar) while he is in the game.
    const ISimHuman* FindPlayerSoldier(std::uint32_t playerNdx, std::uint32_t* id) const;
    // The soldier the player's view follows: an observer's, who controls none, as well.
    const ISimHuman* FindFollowedSoldier(std::uint32_t playerNdx) const;
    // The screen position (fractions, y down) of a world point seen by the scene camera; false
    // behind it or without one.
    bool WorldToScreen(const KQVector3& point, float& x, float& y) const;
    // The letter box's black bars above and below its band, placed for the screen and the
    // band's aspect (built on the first request).
    void PlaceLetterBoxBars();
    // The handlers (VokDisplayLetterBox.cpp).
    void OnGameStateRequest(KQGameMessage* msg) override;
    // The manager's own answer to kMsgID_GameStateChanged, reached through a method of this
    // class: a pointer to the base's method would call it on the manager base, which need not
    // lie at this class's alignment.
    void HandleGameStateChanged(KQGameMessage* msg) { OnGameStateChanged(msg); }
    void OnReset(KQGameMessage* msg) override;
    void OnToggleFillMode(KQGameMessage* msg);
    void OnToggleActionInterface(KQGameMessage* msg);
    void OnFocus(KQGameMessage* msg);
    void OnSetFog(KQGameMessage* msg);
    void OnUpdateProgressSync(KQGameMessage* msg);
    void OnResetProgressSync(KQGameMessage* msg);
    void OnDisplayMessage(KQGameMessage* msg);
    // kMsgID_SetLetterBoxMode: its bool payload shows or hides the letter box; a message
    // without one changes nothing.
    void OnSetLetterBoxMode(KQGameMessage* msg);
    // 633: the mission's command map (CommandMap::LoadMap).
    void OnLoadCommandMap(KQGameMessage* msg);
    // The command map's overlay for the player's view: his soldier, his platoon's others and
    // the objectives with a marker.
    void GatherCommandMapScene(const ISimHuman& player, CommandMapScene& scene) const;
    // The first three other members of the player's platoon for the map's teammate boxes.
    void GatherCommandMapTeam(const ISimHuman& player, CommandMapTeam& team) const;
    void UnregisterMessageHandlers();
    // Until a mission loads its own, the view shows the sample missions' map, through the
    // portal renderer (made here when none exists), with its sky and grass.
    void LoadStartMap();
    void UnloadStartMap();

    std::uint32_t mDisplayArgument;
    KQCamera* mCurrentCamera = nullptr;
    // The view being drawn: its player, its pane and the number of views; the views drawn
    // since the frame's DrawViews began.
    std::uint32_t mCurrentPlayerNdx = 0;
    std::uint32_t mSplitScreenPane = 0;
    std::uint32_t mNumCameras = 1;
    std::uint32_t mViewsDrawn = 0;
    bool mInView = false;
    bool mDisplayFlag = false;
    KQScreenSpaceModel* mLetterBoxBars = nullptr;
    // The reticule the views share and what the view being drawn hands it.
    ReticuleDisplay* mReticuleDisplay = nullptr;
    RadarPanel mRadar;
    RadarScene mRadarScene;
    ThreatDisplay mThreat;
    ActionPanel mActionPanel;
    ObserverBox mObserverBox;
    WeaponPanel mWeaponPanel;
    FriendlyMarkers mFriendlyMarkers;
    std::vector<FriendlyMarkers::Mate> mVisibleMates;
    ObjectiveMarkers mObjectiveMarkers;
    ActionsMenus mActionsMenus;
    ChatDisplay* mChat = nullptr;
    std::vector<ObjectiveMarkers::Objective> mTargetedObjectives;
    ObjectiveIndicators mObjectiveIndicators;
    std::vector<ObjectiveIndicators::Objective> mZoneObjectives;
    bool mReticuleView = false;
    std::uint8_t mOverlayVariant = 0;
    float mReticuleSpread = 0.0f;
    KQViewportRect mPaneViewport{0, 0, 640, 480};
    std::int32_t mLetterBoxAspectWidth = 16;
    std::int32_t mLetterBoxAspectHeight = 9;
    std::int32_t mFillMode = 2;
    std::uint32_t mProgress = 0;
    bool mActionInterfaceOn = true;
    bool mFogEnabled = false;
    IKQModel* mCameraDebugModel = nullptr;
    float mNamesRangeSquared = 250000.0f;
    KQCamera* mScreenCamera = nullptr;
    SceneCamera* mSceneCamera = nullptr;
    std::uint32_t mDrawnDebugLines = 0;
    LoadCharacterManager mLoadCharacterManager;
    KQComponent* mManipIcon = nullptr;
    ManipulationIcon mManipulationIcon;
    const char16_t* mIdentifiedName = nullptr;
    bool mShowFrameCounter = false;
    // This frame's debug text, drawn and cleared by Update.
    static constexpr std::uint32_t kMaxDebugLines = 22;
    static constexpr std::uint32_t kDebugLineLength = 128;
    char mDebugLines[kMaxDebugLines][kDebugLineLength] = {};
    std::uint32_t mDebugLineCount = 0;
    void DrawDebugText(KQRenderer& renderer);
    bool mOwnsPortalRenderer = false;
    bool mHandlersRegistered = false;
    CommandMap* mCommandMap = nullptr;
    CommandMapScene mCommandMapScene;
    CommandMapTeam mCommandMapTeam;
    CommandMap::Saved mSavedCommandMap;
    bool mHasSavedCommandMap = false;
    std::vector<KQComPtr<KQTextureSurface>> mGlobTextures;
    static bool sHeadless;
    struct PendingScreenshot {
        std::uint32_t frame;
        std::uint32_t picture;
        std::FILE* file;
        const char* path;
    };
    static constexpr std::uint32_t kMaxScreenshots = 16;
    static PendingScreenshot sScreenshots[kMaxScreenshots];
    static std::uint32_t sScreenshotCount;
    static std::uint32_t sGameFrame;
    static std::uint32_t sFramePictures;  // pictures begun in the game's frame so far
    // Hands the renderer the screenshots of the game's frame now, as the picture it begins.
    static void RequestDueScreenshots(KQRenderer& renderer);
    static void CloseScreenshotsNeverTaken();
};
