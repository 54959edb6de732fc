// The front-end screens' world for one test: the game root's fixture with stand-ins for the
// game, data, sound and Live managers (each records what the screens ask of it), a movie
// player that plays a set number of frames, the display's renderer over the recording
// device, and movie files on the disc drive that the content file system finds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files/KQModSystem.h"
#include "main/IVokGameMgr.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "presentation/display/VokDisplayMgr.h"
#include "presentation/root/RootFixture.h"
#include "presentation/shell/MovieScreen.h"
#include "presentation/shell/StartScreen.h"
#include "state/IVokDataMgr.h"
#include "state/IVokSoundMgr.h"
#include "support/TestDrives.h"

namespace presentation_test {

// Does real work only for suspending, resuming and returning to the main menu. Every setter
// ignores its argument and every pointer getter returns null, so a screen under test cannot reach
// another manager through the game and has to use that manager's own global access.
class GameStandIn : public IVokGameMgr {
public:
    bool IsSuspended() const override { return mSuspended; }
    void Suspend() override { mSuspended = true; }
    // Counts calls, not changes of state: a resume while the game is not suspended raises mResumes
    // as well, so a test can notice one resume too many.
    void Unsuspend() override {
        mSuspended = false;
        ++mResumes;
    }
    // Nothing is really entered; the count tells a test whether, and how often, a screen asked for
    // the shell.
    void ReturnToMainMenu() override { ++mShellEntries; }
    void ReportFrameTimes() override {}
    KQManager* GetManager() override { return nullptr; }
    void SetAIMgr(IVokAIMgr*) override {}
    void SetClassUtils(IKQClassUtils*) override {}
    void SetClockMgr(KQClockMgr*) override {}
    void SetDataMgr(IVokDataMgr*) override {}
    void SetDisplayMgr(IVokDisplayMgr*) override {}
    void SetEffectsMgr(IVokEffectsMgr*) override {}
    void SetObjectMgr(IVokObjectMgr*) override {}
    void SetInputMgr(IVokInputMgr*) override {}
    void SetMessageMgr(IKQGameMessageMgr*) override {}
    void SetNetworkMgr(IVokNetworkMgr*) override {}
    void SetRenderer(KQRenderer*) override {}
    void SetRulesMgr(IVokRulesMgr*) override {}
    void SetScriptMgr(IVokScriptMgr*) override {}
    void SetSimulationMgr(IVokSimulationMgr*) override {}
    void SetSoundMgr(IVokSoundMgr*) override {}
    void SetStateMgr(IVokStateMgr*) override {}
    void SetUIMgr(IVokUIMgr*) override {}
    void SetUIDataMgr(IVokUIDataMgr*) override {}
    void SetXboxOnlineMgr(IKQXboxOnlineMgr*) override {}
    IVokAIMgr* GetAIMgr() override { return nullptr; }
    IKQClassUtils* GetClassUtils() override { return nullptr; }
    KQClockMgr* GetClockMgr() override { return nullptr; }
    VokConstants* GetConstants() override { return nullptr; }
    IVokDataMgr* GetDataMgr() override { return nullptr; }
    IVokDisplayMgr* GetDisplayMgr() override { return nullptr; }
    IVokEffectsMgr* GetEffectsMgr() override { return nullptr; }
    IVokObjectMgr* GetObjectMgr() override { return nullptr; }
    IVokInputMgr* GetInputMgr() override { return nullptr; }
    IKQGameMessageMgr* GetMessageMgr() override { return nullptr; }
    IVokNetworkMgr* GetNetworkMgr() override { return nullptr; }
    KQRenderer* GetRenderer() override { return nullptr; }
    IVokRulesMgr* GetRulesMgr() override { return nullptr; }
    IVokScriptMgr* GetScriptMgr() override { return nullptr; }
    IVokSimulationMgr* GetSimulationMgr() override { return nullptr; }
    IVokSoundMgr* GetSoundMgr() override { return nullptr; }
    IVokStateMgr* GetStateMgr() override { return nullptr; }
    IVokUIMgr* GetUIMgr() override { return nullptr; }
    IVokUIDataMgr* GetUIDataMgr() override { return nullptr; }
    IKQXboxOnlineMgr* GetXboxOnlineMgr() override { return nullptr; }
    KQDebugger* GetDebugChannel() override { return nullptr; }
    KQModSystem* GetModSystem() override { return nullptr; }
    std::ostream* GetMemoryLog() override { return nullptr; }
    bool* GetMemoryLogSwitch() override { return nullptr; }
    KQStrMgr* GetStringTableMgr() override { return nullptr; }
    KQConsole* GetConsole() override { return nullptr; }
    void RegisterPendingConsoleEntries(KQConsole*) override {}
    std::uint32_t GetDemoTimeout() override { return 0; }
    void LaunchDemoLauncher() override {}
    void DumpMemoryStats() override {}

    bool mSuspended = false;
    int mResumes = 0;
    int mShellEntries = 0;
};

// Answers the questions about save space and the intro straight from its public fields, so a test
// sets the situation by writing a field before the screen asks.
class SaveSpaceData : public IVokDataMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    std::uint32_t GetFreeBlocks() const override { return mFree; }
    // The flag picks the figure: true gives mProfile, 1 by default, and false gives mSave, 17.
    // Both fit easily into the default 100000 free blocks, so a test for a full disk has to lower
    // mFree.
    std::uint32_t GetSaveBlocksNeeded(bool data) const override { return data ? mProfile : mSave; }
    // The device is its drive letter as a number, 69 for 'E'. The step through an unsigned byte
    // keeps a signed char from being sign-extended.
    std::uint32_t GetStorageDevice() const override { return static_cast<std::uint8_t>('E'); }
    void SetIntroDone(bool done) override { mIntroDone = done; }
    bool IsIntroDone() const override { return mIntroDone; }

    std::uint32_t mFree = 100000;
    std::uint32_t mProfile = 1;
    std::uint32_t mSave = 17;
    bool mIntroDone = false;
};

// Plays nothing and only counts. The counts never go back, so a test that cares about one step
// notes the value before it and compares afterwards.
class MenuSound : public IVokSoundMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void Update() override {}
    void SetupSelectiveSounds(SelectiveOption&) override {}
    void StartMenuStream() override { ++mMenuStarts; }
    void StopStreams() override { ++mStops; }
    void ApplySoundSettings() override {}
    void ServiceAudio() override { ++mServices; }

    int mMenuStarts = 0;
    int mStops = 0;
    int mServices = 0;
};

// A Live manager without a service: the logon feature answers mStartResult; an invitation is
// handed over when mInvite holds one.
class LogonLive : public IKQXboxOnlineMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void MoveUserToDepartedOnUIXPlayerList(KQPlayersListItem*) override {}
    void SetSilentLogon(bool silent) override { mCalls.push_back(silent ? "silent on" : "silent off"); }
    void SetUIXFeatureToStart(std::uint32_t feature, std::uint8_t controller, std::uint32_t param) override {
        // The three numbers are joined by spaces: feature 3 for controller 1 with parameter 0
        // becomes "feature 3 1 0". The 8-bit controller is promoted to int by std::to_string and
        // so appears as a number, not as a character.
        mCalls.push_back("feature " + std::to_string(feature) + " " + std::to_string(controller) + " " +
                         std::to_string(param));
    }
    bool StartUIXFeature() override {
        // Logged before the answer is given, so a start that fails leaves its entry too.
        mCalls.push_back("start");
        return mStartResult;
    }
    // Without an invitation the caller's buffer stays untouched. With one, exactly
    // kXbGameInviteRecordSize bytes are written; the array parameter is really a pointer, so the
    // caller has to provide that much room.
    bool GetAcceptedGameInvite(std::uint8_t record[kXbGameInviteRecordSize]) const override {
        if (!mHasInvite) return false;
        std::memcpy(record, mInvite, kXbGameInviteRecordSize);
        return true;
    }
    void SetGameInviteToJoin(const std::uint8_t* record) override {
        mCalls.push_back("invite");
        // The record is copied, so a test can still compare it with mInvite after the caller's
        // buffer is gone.
        std::memcpy(mJoined, record, kXbGameInviteRecordSize);
    }

    // One list for all calls, so a test can check their order across the different methods as well
    // as their number.
    std::vector<std::string> mCalls;
    bool mStartResult = false;
    bool mHasInvite = false;
    std::uint8_t mInvite[kXbGameInviteRecordSize] = {};
    std::uint8_t mJoined[kXbGameInviteRecordSize] = {};
};

// Plays mFrames frames from each Open, one a decode; Open fails for a path holding "broken".
struct FramesMovie : IVokShellMovie {
    bool Open(const char* path, bool) override {
        // The path is noted before the outcome is known, so failed attempts count in mOpened too.
        mOpened.push_back(path ? path : "");
        // mFrames is read only here: changing it affects the next Open, not the movie that is
        // playing. A value of 0 makes Open fail just as a broken path does.
        mLeft = std::string(path ? path : "").find("broken") == std::string::npos ? mFrames : 0;
        mOpen = mLeft > 0;
        return mOpen;
    }
    void Close() override { mOpen = false, mLeft = 0; }
    void ReleaseTextures() override { ++mReleases; }
    bool IsOpen() const override { return mOpen; }
    // The end of the frames does not close the movie. With mFrames at 3, the third decode brings
    // mLeft to 0: IsPlaying turns false while IsOpen stays true until the screen calls Close.
    bool IsPlaying() const override { return mOpen && mLeft > 0; }
    // Counts over all movies of the test: once anything was decoded this stays true, even right
    // after another Open.
    bool HasFrame() const override { return mDecodes > 0; }
    void DecodeFrame() override {
        ++mDecodes;
        if (mLeft > 0) --mLeft;
    }
    std::uint32_t GetFramesSinceDraw() const override { return 0; }
    void Draw() override { ++mDraws; }

    int mFrames = 3;
    int mLeft = 0;
    bool mOpen = false;
    int mDecodes = 0, mDraws = 0, mReleases = 0;
    std::vector<std::string> mOpened;
};

class ScreensTest : public RootTest {
protected:
    void SetUp() override {
        RootTest::SetUp();
        previousGame_ = IVokGameMgr::Set(&game_);
        previousData_ = IVokDataMgr::Set(&data_);
        previousSound_ = IVokSoundMgr::Set(&sound_);
        previousLive_ = IKQXboxOnlineMgr::Set(&live_);
        display_ = VokDisplayMgr::Create(0);
        // A fatal failure here leaves SetUp at once and the test body is not run, but TearDown
        // still is, so it must cope with a half-finished set-up.
        ASSERT_EQ(display_->Initialize(false), 0);
        movie_ = Screen(new MovieScreen(), "INTRO_MOVIE");
        Child<KQComponent>(movie_, "CHILD");
        // The player is a member of the fixture and only lent to the screen, which has it before
        // Finish and Initialize run.
        movie_->SetMoviePlayer(&player_);
        start_ = Screen(new StartScreen(), "STARTSCREEN");
        label_ = Child<KQTextComponent>(start_, "START");
        movie_->Finish();
        start_->Finish();
        movie_->Initialize();
        // Drops the input calls made during set-up, so a test can compare the whole list with what
        // its own steps caused.
        input_.mCalls.clear();
    }
    void TearDown() override {
        delete display_;
        IVokDisplayMgr::Set(nullptr);
        IKQXboxOnlineMgr::Set(previousLive_);
        IVokSoundMgr::Set(previousSound_);
        IVokDataMgr::Set(previousData_);
        IVokGameMgr::Set(previousGame_);
        RootTest::TearDown();
    }

    // The movies on the disc that the content file system finds (their bytes are not read).
    void WriteMovies(std::initializer_list<const char*> names) {
        // Clears what an earlier call or test left, so only the listed names exist and a movie
        // left out is really missing. A folder that does not exist is no error for remove_all.
        std::filesystem::remove_all(tavrin::test::HostDir('d') + "/video");
        // A failed ASSERT_TRUE returns from this helper only; the calling test goes on.
        for (const char* name : names) ASSERT_TRUE(tavrin::test::WriteHostFile('d', std::string("video/") + name, "movie"));
        mods_.AddDiscMod();
    }
    // The colour of the last clear of the colour buffer, or -1 without one.
    std::int64_t LastClearColor() const {
        const plat::RecordingGfxDevice* device = gfx_.GetLastDevice();
        if (!device) return -1;
        // The 64-bit type has room for -1 beside every unsigned 32-bit colour: 0xFFFFFFFF stays
        // 4294967295 and is not mistaken for "no clear".
        std::int64_t color = -1;
        for (const plat::GfxCall& call : device->GetCalls())
            if (call.op == plat::GfxOp::Clear && (call.a & plat::kClearTarget)) color = call.b;
        // The loop runs to the end without a break, so a later colour clear replaces an earlier
        // one.
        return color;
    }

    GameStandIn game_;
    SaveSpaceData data_;
    MenuSound sound_;
    LogonLive live_;
    FramesMovie player_;
    KQModSystem mods_;
    // The fixture owns the display and deletes it in TearDown; the screens below are plain
    // pointers that it does not delete.
    VokDisplayMgr* display_ = nullptr;
    MovieScreen* movie_ = nullptr;
    StartScreen* start_ = nullptr;
    KQTextComponent* label_ = nullptr;

private:
    IVokGameMgr* previousGame_ = nullptr;
    IVokDataMgr* previousData_ = nullptr;
    IVokSoundMgr* previousSound_ = nullptr;
    IKQXboxOnlineMgr* previousLive_ = nullptr;
};

}  // namespace presentation_test
