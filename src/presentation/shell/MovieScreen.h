// MovieScreen: the full-screen movie screen ("INTRO_MOVIE"): the start-up chain of the two
// logos and the intro that ends in the shell, the start screen's attract movie, the outro
// after the last mission and a mission's own movie, each with its skip rule and follow-up.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "presentation/movie/XMVPlayer.h"
#include "presentation/shell/VokSceneContainer.h"

class KQGameMessage;

class MovieScreen : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 38;
    static constexpr const char* kFirstLogo = "d:\\video\\logopellam.xmv";
    static constexpr const char* kSecondLogo = "d:\\video\\logonorvane.xmv";
    static constexpr const char* kIntro = "d:\\video\\intro.xmv";
    static constexpr const char* kAttract = "d:\\video\\attract.xmv";
    static constexpr const char* kOutro = "d:\\video\\outro.xmv";
    // The after-action screen's old name of the outro, played as kOutro.
    static constexpr const char* kOutroOldName = "d:\\video\\outro.wmv";
    // The outro takes no skip before it has played this long.
    static constexpr std::uint32_t kOutroSkipDelayMs = 1000;
    static constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
    static constexpr std::uint32_t kBlack = 0;

    MovieScreen();
    ~MovieScreen() override;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void RegisterHandlers() override;
    // Afterwards no handler of this screen is left on the bus.
    void UnregisterHandlers() override;
    // The base's, then "CHILD" becomes every controller's current component.
    void Finish() override;
    // Shown: plays the current movie with the pads' bindings cleared. Hidden: gives the menu
    // bindings back to every controller (not after a mission movie).
    void Show(bool visible) override;
    // While a movie plays: one decode and draw a frame; its end or a button ends it. Draws
    // nothing else, so the screen is black between and after the movies.
    void UpdateRenderNode() override;
    void ProcessMessage(KQGameMessage* msg) override;

    // What the next opening of the screen plays (the caller then opens "INTRO_MOVIE").
    void SetOutroMovie(const char* path);
    // Whether the game's files hold a movie of that file name, found as the screen finds
    // what it plays (any directory part is not looked at).
    static bool HasMovie(const KQString& name);
    void SetMissionMovie(const char* path);
    // The attract movie; exit action 1 to 3 closes the screen when it ends, 0 goes on as the
    // start-up chain does.
    void SetAttractMode(std::int32_t exitAction);
    // The start-up chain's next step: the second logo after the first, the intro after the
    // second, the shell after anything else.
    void SkipToMainMenu();

    const KQString& GetMovieName() const { return mMovieName; }
    bool IsFinished() const { return mFinished; }
    bool IsOutro() const { return mOutro; }
    bool IsMissionMovie() const { return mMissionMovie; }
    bool IsAttract() const { return mAttract; }
    std::int32_t GetAttractExitAction() const { return mAttractExitAction; }
    // The player the screen plays through: its own unless one is given (null restores it).
    void SetMoviePlayer(IVokShellMovie* player) { mMovie = player ? player : &mPlayer; }
    XMVPlayer& GetOwnPlayer() { return mPlayer; }

private:
    void PlayCurrent();
    void MovieFinished();
    void AfterMovie();
    void StopMovie();
    void OutroDone();
    void MissionMovieDone();
    void OnGamePadChange(KQGameMessage* msg);
    void OnGameStarting(KQGameMessage* msg);

    XMVPlayer mPlayer;
    IVokShellMovie* mMovie = &mPlayer;
    KQString mMovieName;
    std::uint32_t mStartTime = 0;
    bool mFinished = false;
    bool mOutro = false;
    bool mMissionMovie = false;
    bool mAttract = false;
    std::int32_t mAttractExitAction = 0;
    bool mHandlersRegistered = false;
};
