// VokSceneContainer: the base of every front-end screen: the pad's buttons as hooks a screen
// overrides, the PDA centre button's quit, the shared shell background (three looping
// movies and the transition box between them) and the small operations screens share.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "presentation/movie/IVokShellMovie.h"
#include "ui/component/KQContainer.h"

class UIHuman;

class VokSceneContainer : public KQContainer {
public:
    static constexpr std::uint32_t kMovies = 3;
    static constexpr const char* kMovieNames[kMovies] = {"shellmovie.xmv", "shellmovie_sp.xmv", "shellmovie_mp.xmv"};
    // Decodes a preload tries before it gives up on a movie that shows no frame.
    static constexpr std::uint32_t kMaxPreloadDecodes = 64;
    static constexpr std::uint32_t kUISoldiers = 4;

    VokSceneContainer() = default;
    ~VokSceneContainer() override = default;

    void Finish() override;
    void ReleaseRenderNode() override;
    void CreateRenderNode() override;
    void Update() override;
    void UpdateRenderNode() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void Show(bool visible) override;

    virtual void OnAccept() {}
    virtual void OnBack();
    virtual void OnDelete() {}
    virtual void OnXButton() {}
    virtual void OnSpare(std::uint32_t value) { (void)value; }
    virtual void SetButtonLegend() {}
    // The movie screen says that the end movie this screen started is over.
    virtual void OnEndMovieFinished() {}

    void SetShowsSoldiers(bool on) { mShowsSoldiers = on; }
    bool ShowsSoldiers() const { return mShowsSoldiers; }
    // The menu soldier of a player index, found or made when a screen makes its render nodes
    // (one set for every screen).
    static UIHuman* GetUISoldier(std::uint32_t playerIndex);
    // "UI_Soldier_" and the player index's digit.
    static KQString UISoldierName(std::uint32_t playerIndex);
    void SetTitleText(const KQUnicodeString& text);
    void SetTitleTextID(std::uint32_t stringID);
    void ShowLiveIcon(bool show);

    static void SelectMainMovie() { SelectMovie(0); }
    static void SelectSinglePlayerMovie() { SelectMovie(1); }
    static void SelectMultiplayerMovie() { SelectMovie(2); }
    static void PreloadShellMovies();
    static void RequestShellRelease();
    static bool IsReleaseRequested();
    // The requested mission starts as the shell phase begins (after a mission's end, the
    // retry or the next campaign mission): the root takes the flag and leaves the shell.
    static void SetLaunchPending(bool pending);
    static bool IsLaunchPending();
    static bool IsGameSaveSpaceShort();
    static bool IsDataSaveSpaceShort();
    static std::int32_t GetSaveBlocksNeeded();
    static void RequestMissionLock(const char* mission, const char* extra, bool throughMaster);
    // The movie players (null: a closed player that never plays).
    static void SetShellMovie(std::uint32_t index, IVokShellMovie* movie);
    static bool IsMovieEnabled(std::uint32_t index);
    static std::uint32_t GetCurrentMovie();
    static bool IsTransitionRunning();
    // One step of the transition at the real-clock time; the transition component's
    // rectangle and colour entry 1 follow it.
    static void UpdateTransition(std::uint32_t nowMs);
    // The two console variables.
    static float& TransitionTime();
    static bool& ShowTransition();
    // Forgets the class-wide state (a new interface tree).
    static void ResetShared();

protected:
    // A screen's fellow screen by name: among the children of its owner, or of its parent
    // while it has no owner; null when there is none.
    KQComponent* FindOwnersChild(const char* name) const;
    // A kMsgID_UIMessage of sub-type 1: the sticks' or the pad's navigation request.
    static bool IsNavigationRequest(const KQGameMessage* msg);

private:
    static void SelectMovie(std::uint32_t index);
    void UpdateMovie(std::uint32_t index);
    void OpenShellMovie(std::uint32_t index);
    bool NameIs(std::initializer_list<const char*> names) const;
    // The UI camera's soldiers drawn, the viewport given back, then each soldier animated.
    void DrawSoldiers();

    bool mShowsSoldiers = false;
};
