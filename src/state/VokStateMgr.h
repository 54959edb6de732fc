// VokStateMgr: the game-state manager: the packed game state word and its stack of
// previous states, the launch options parsed from the launch line, the local players and
// the description of the game being set up. For now a state change request is applied
// as it comes and written on channel 0; there are no local players yet.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "frame/manager/KQManager.h"
#include "state/IVokStateMgr.h"
#include "state/VokGameInfo.h"

inline constexpr std::uint16_t kClassID_VokStateMgr = 163;

// One local player's profile record.
struct VokPlayerProfile {
    KQString mName;
    KQString mMOTD;                // the text a hosted game takes as its message of the day
    std::uint8_t mFlags = 0;       // a hosted game takes its HostFlag from it
    std::uint8_t mControlLayout = 0;  // which of the four in-game button layouts (0-3)
    std::uint8_t mVoice = 0;
};

// The platform options of this console.
struct VokPlatformOptions {
    bool mFrameStatistics = false;     // the game manager times every frame and reports it
    std::uint8_t mRotatingCounter = 0; // advanced at every shutdown: 0 to 4, then 0 again

    void AdvanceRotatingCounter() { mRotatingCounter = mRotatingCounter >= 4 ? 0 : mRotatingCounter + 1; }
};

class VokStateMgr : public IVokStateMgr, public KQManager {
public:
    static constexpr std::uint32_t kLaunchLineSize = 255;  // 254 characters and the terminator

    // The existing manager, or a new one installed behind IVokStateMgr::Get.
    static VokStateMgr* Create();
    static VokStateMgr* Get() { return sInstance; }
    ~VokStateMgr() override;

    // Runs the manager phases, then parses the launch options of the command line.
    std::int32_t Initialize(const char* title, const char* commandLine);
    VokStateMgr* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override;
    void Shutdown() override;
    const char* GetName() const override { return "Game State"; }
    std::uint16_t GetClassID() const override { return kClassID_VokStateMgr; }

    // IVokStateMgr.
    std::uint32_t GetGameState() const override { return mGameState; }
    bool TestLaunchFlags(std::uint32_t mask) const override { return (mLaunchFlags & mask) != 0; }
    bool IsLocalPlayerActive(std::uint32_t player) const override;
    bool IsObserver(std::uint32_t player) const override;
    bool StartedAsObserver(std::uint32_t player) const override;
    std::uint32_t GetAvatarID(std::uint32_t player) const override;
    std::uint32_t GetObservedID(std::uint32_t player) const override;
    std::uint8_t GetPrimaryLocalPlayerIndex() const override;
    std::uint8_t GetControlLayout(std::uint32_t player) const override;
    bool GetVoiceFlag(std::uint32_t player) const override;

    // On the master of the channel: sends kMsgID_SyncState with the state word and the
    // four take-field flags at once to the channel's scope-3 set. Elsewhere nothing.
    void RequestStateSync(std::uint8_t channel, bool phase, bool mode, bool screen, bool status);
    void PushGameState();
    std::uint32_t GetPushedStateCount() const { return mStateStack.Size(); }

    // Asserts "playerNdx < kMaxSplitScreenViews"; other indices reach player 0.
    VokPlayerProfile& GetLocalPlayer(std::uint32_t playerNdx);
    VokGameInfo& GetLocalGameInfo() { return *mLocalGameInfo; }
    VokPlatformOptions& GetPlatformOptions() { return mPlatformOptions; }

    // The launch options (flags of IVokStateMgr.h) and their arguments.
    std::uint32_t GetLaunchFlags() const { return mLaunchFlags; }
    const KQString& GetMissionFileName() const { return mMissionFileName; }
    const KQString& GetTOEFileName() const { return mTOEFileName; }
    const KQString& GetServerAddress() const { return mServerAddress; }
    const KQString& GetModSetFileName() const { return mModSetFileName; }
    const KQString& GetServerScriptFileName() const { return mServerScriptFileName; }
    const KQString& GetLaunchPlayerName() const { return mLaunchPlayerName; }
    // Parses a launch line once (a later call does nothing).
    void ParseLaunchOptions(const char* launchLine);

    void OnChangeGameStates(KQGameMessage* msg);

private:
    VokStateMgr();
    using KQManager::Initialize;

    std::uint32_t mGameState = 0;
    KQArray<std::uint32_t> mStateStack{8};
    std::uint32_t mLaunchFlags = 0;
    bool mLaunchLineParsed = false;
    KQString mMissionFileName;
    KQString mTOEFileName;
    KQString mServerAddress;
    KQString mModSetFileName;
    KQString mServerScriptFileName;
    KQString mLaunchPlayerName;
    VokPlayerProfile mLocalPlayers[kMaxSplitScreenViews];
    VokGameInfo* mLocalGameInfo;
    VokPlatformOptions mPlatformOptions;
    bool mHandlersRegistered = false;

    static VokStateMgr* sInstance;
};
