// VokUIMgr: the user-interface manager: starts and owns the display, sound, UI data and
// effects managers, loads the string tables, the fonts and the UI resource into the root
// container, and draws every frame: the players' views, the open screens, the queued texts
// and debug shapes. It keeps the text chat, turns the avatar's stick messages into the
// soldier's analogue commands (VokAvatarSticks.h) while mouse look is on, and runs console
// lines sent to this console.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "frame/manager/KQManager.h"
#include "presentation/movie/XMVPlayer.h"
#include "presentation/uimgr/UIXAudioPluginStub.h"
#include "presentation/uimgr/UIXBackBuffer.h"
#include "presentation/uimgr/UIXFontRendererStub.h"
#include "render/KQColor.h"
#include "ui/IVokUIMgr.h"

class IVokDisplayMgr;
class IVokEffectsMgr;
class IVokSoundMgr;
class IVokUIDataMgr;
class ILiveEngine;
namespace plat {
class LiveUIPlugin;
}

class VokUIMgr : public VokUIStandIn, public KQManager {
public:
    static constexpr std::uint16_t kClassID = 152;
    static constexpr std::uint32_t kTextChatBufferSize = 20;
    static constexpr std::uint32_t kDebugDataSize = 128;

    // The existing manager, or a new one installed behind IVokUIMgr::Get.
    static VokUIMgr* Create();
    static VokUIMgr* Get() { return IVokUIMgr::InstalledAs<VokUIMgr>(); }
    // Deletes the managers it owns: the string tables, the root container, the effects, the
    // fonts, the display, the sound and the UI data.
    ~VokUIMgr() override;

    // The start-up: the string tables, the manager phases, then the display (given the
    // editor flag), the fonts, the sound and the UI data managers as its children, the effects
    // manager as the fourth, the fonts' file and the root container with "game_x.res" (the
    // tables without the tree for the editor). A child's failure is named on channel 0 and
    // its code returned; a missing string, font or UI file is a fatal file error.
    std::int32_t Initialize(const char* title, void* instance, void* previousInstance, std::int32_t showMode,
                            bool editor);
    VokUIMgr* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override;
    void Shutdown() override;
    // Reads "strings_x.res" and then "strings_x.txt", found through the mod file system, into
    // the string-table manager; a missing or damaged resource is a fatal file error.
    static void LoadStrings();
    // The content packages' string files "strings_<n>_en.res" and ".txt" (n 0 to 63); missing
    // ones are skipped.
    static void LoadPackageStrings();
    // Makes the font manager (512 glyphs a page) and loads "font_x.res" and its overrides; a
    // missing file is a fatal file error.
    static void LoadFonts();
    // Makes the root container and reads "game_x.res", found through the mod file system,
    // into it (the tables without the tree for the editor); a missing file is a file error.
    static void LoadRootContainer(bool editor);
    // Takes the background movies from the screen base and gives back their textures.
    void ReleaseShellMovies();
    const char* GetName() const override { return "UI"; }
    // One frame (DoUpdate); a display presenting in fields would take a second pass with the
    // game manager and the clock suspended.
    void Update() override;
    // The frame: the display's BeginScene, the children, the views in the Action phase (or
    // black while the simulation does not run), the root container with the screen camera's
    // viewport, the texts, the debug shapes, EndScene. Nothing while the display-game flag is
    // off; without a running renderer only the root's update (its presses and slides).
    void DoUpdate();
    // The second pass of a field-presented frame.
    void DoFieldPass(KQRunnable* gameManager, KQRunnable* clock);
    void DrawScreens() override {}
    std::uint16_t GetClassID() const override { return kClassID; }

    bool IsDisplayGameOn() const { return mDisplayGame; }
    bool IsMouseLookOn() const { return mMouseLook; }
    // The intro movie plays while the game manager is suspended (its children with it, this
    // manager among them) and the root container's "INTRO_MOVIE" shows.
    bool IsIntroMoviePlaying() const;
    // The root container's "INTRO_MOVIE" shows (outside a mission the start map is not drawn
    // behind it).
    static bool IsMovieScreenVisible();

    // Debug shapes drawn at the end of the frame with the scene camera.
    void AddDebugSphere(const KQVector3& centre, std::uint32_t color, float radius);
    void AddDebugLine(const KQVector3& from, const KQVector3& to, std::uint32_t color);
    void AddDebugCylinder(const KQVector3& base, float radius, float height, std::uint32_t color);
    std::uint32_t GetQueuedDebugShapes() const { return mDebugSpheres.Size() + mDebugLines.Size() + mDebugCylinders.Size(); }

    // The text chat, newest first.
    struct ChatEntry {
        std::uint8_t mSender = 255;
        std::uint8_t mSecond = 255;
        std::uint8_t mKind = 0;
        bool mHasText = false;
        KQUnicodeString mText;
        KQUnicodeString mSenderName;
        bool InUse() const { return mSender != 255 && mHasText; }
    };
    std::uint32_t CountChatEntries() const;
    // False for an index outside 0 to 19 or an entry not in use.
    bool GetChatEntry(std::int32_t index, KQUnicodeString& name, KQUnicodeString& text, std::uint8_t& second,
                      std::uint8_t& kind) const;
    void ResetChat();
    // The colour of a chat kind 0 to 3.
    const KQColor& GetChatColor(std::uint8_t kind) const { return mChatColors[kind & 3]; }

    // The handlers.
    void HandleTextChat(KQGameMessage* msg);
    void OnDisplayGame(KQGameMessage* msg);
    void OnMouseLook(KQGameMessage* msg);
    void OnSetDebugData(KQGameMessage* msg);
    void OnConsoleCommand(KQGameMessage* msg);
    void OnUpdateRenderer(KQGameMessage* msg);
    void OnAvatarStick(KQGameMessage* msg);
    void OnIgnored(KQGameMessage* msg) { (void)msg; }
    // 979: bit 0 of the flags asks for the Live pages to be drawn this frame.
    void OnUIXInput(KQGameMessage* msg);

    // The Live pages: started once, on the first frame (the back-buffer layer, "tavrin.uix"
    // and "chrswfte.ttf" through the mod file system, the font, the UI plug-in, the engine
    // with both plug-ins, handed to the input and Live managers); every failed step is
    // reported and the start goes on. Never run again.
    void StartLiveUI();
    bool IsLiveUIStarted() const { return mLiveUIStarted != 0; }
    bool IsLiveUIDrawRequested() const { return mLiveUIDrawRequest != 0; }
    ILiveEngine* GetLiveEngine() const { return mLiveEngine; }
    UIXFontRendererStub& GetFontRenderer() { return mFontRenderer; }
    // The frame's Live UI step: when asked for, the engine draws onto the back-buffer layer,
    // which goes over the frame; the request is then cleared. Nothing without an engine.
    void DrawLiveUI();
    // What makes the engine from the page file's host path and a language (tests give a
    // scripted one); null restores ours.
    using LiveEngineMaker = ILiveEngine* (*)(const char* pageFile, std::uint32_t language);
    static void SetLiveEngineMaker(LiveEngineMaker maker);
    void OnReset(KQGameMessage* msg) override;

private:
    VokUIMgr();
    using KQManager::Initialize;
    void UnregisterMessageHandlers();
    void DrawDebugShapes();
    // The display manager (the game manager makes it; this manager starts and deletes it).
    IVokDisplayMgr* Display() const;

    struct DebugSphere {
        KQVector3 mCentre;
        std::uint32_t mColor;
        float mRadius;
    };
    struct DebugLine {
        KQVector3 mFrom, mTo;
        std::uint32_t mColor;
    };
    struct DebugCylinder {
        KQVector3 mBase;
        float mRadius, mHeight;
        std::uint32_t mColor;
    };

    bool mHandlersRegistered = false;
    // The managers its start-up took on, which it deletes.
    IVokDisplayMgr* mDisplay = nullptr;
    IVokSoundMgr* mSound = nullptr;
    IVokUIDataMgr* mUIData = nullptr;
    IVokEffectsMgr* mEffects = nullptr;
    bool mDisplayGame = true;
    bool mMouseLook = true;  // off: the avatar's stick messages are ignored
    ChatEntry mTextChatBuffer[kTextChatBufferSize];
    float mLastChatTime = 0.0f;
    KQColor mChatColors[4];
    KQArray<DebugSphere> mDebugSpheres{1};
    KQArray<DebugLine> mDebugLines{1};
    KQArray<DebugCylinder> mDebugCylinders{1};
    UIXFontRendererStub mFontRenderer;
    UIXAudioPluginStub mAudioPlugin;
    UIXBackBuffer mLiveUIBackBuffer;
    // The shell's three background movies, which the screen base plays.
    XMVPlayer mShellMovies[3];
    plat::LiveUIPlugin* mLiveUIPlugin = nullptr;
    ILiveEngine* mLiveEngine = nullptr;
    std::uint8_t mLiveUIDrawRequest = 0;
    std::uint8_t mLiveUIStarted = 0;
};
