// IVokStateMgr: what the frame asks of the game-state manager: the packed game state, the
// launch options and the local players. Get never answers null; player indices outside
// 0-3 get the answers of an absent player.
#pragma once

#include <cstdint>

#include "core/debug/KQDebugger.h"
#include "frame/system/KQPlayerID.h"

// The game state word: phase in bits 24-31, mode in 16-23, screen in 8-15, status in 0-7.
inline constexpr std::uint8_t kGameStatePhase_Action = 6;
inline constexpr std::uint8_t kGameStateMode_SinglePlayer = 1;
inline constexpr std::uint8_t kGameStateMode_MultiplayerServer = 2;
inline constexpr std::uint8_t kGameStateMode_MultiplayerClient = 3;

// Bits of the launch-option word, set by the launch-line parser.
enum VokLaunchFlag : std::uint32_t {
    kLaunchFlag_Mission = 0x1,
    kLaunchFlag_Toe = 0x2,
    kLaunchFlag_Stencil = 0x10,
    kLaunchFlag_AutoServe = 0x20,
    kLaunchFlag_ModSet = 0x40,
    kLaunchFlag_Server = 0x80,
    kLaunchFlag_Client = 0x100,
    kLaunchFlag_BuildBinary = 0x800,
    kLaunchFlag_ServerScript = 0x1000,
    kLaunchFlag_SplitScreen = 0x2000,
};

// A game-object id that names nothing.
inline constexpr std::uint32_t kInvalidGameObjectID = 0xFFFFFFFFu;

class IVokStateMgr {
public:
    virtual ~IVokStateMgr() = default;

    virtual std::uint32_t GetGameState() const = 0;
    // True when any bit of the mask is set in the launch-option word.
    virtual bool TestLaunchFlags(std::uint32_t mask) const = 0;
    // Local players (0-3).
    virtual bool IsLocalPlayerActive(std::uint32_t player) const = 0;
    virtual bool IsObserver(std::uint32_t player) const = 0;
    // The player joined the game as an observer (bit 5 of its player info's flags).
    virtual bool StartedAsObserver(std::uint32_t player) const = 0;
    // The soldier the player controls, or the object an observer watches.
    virtual std::uint32_t GetAvatarID(std::uint32_t player) const = 0;
    virtual std::uint32_t GetObservedID(std::uint32_t player) const = 0;
    // 0-3; 0 when none is set.
    virtual std::uint8_t GetPrimaryLocalPlayerIndex() const = 0;
    // From the player's profile: which of the four in-game button layouts (0-3) the
    // player chose, and the voice flag.
    virtual std::uint8_t GetControlLayout(std::uint32_t player) const = 0;
    virtual bool GetVoiceFlag(std::uint32_t player) const = 0;

    static std::uint8_t GetGameStatePhase(std::uint32_t state) { return static_cast<std::uint8_t>(state >> 24); }
    static std::uint8_t GetGameStateMode(std::uint32_t state) { return static_cast<std::uint8_t>(state >> 16); }
    static bool IsMultiplayerModeValue(std::uint8_t mode) {
        return mode == kGameStateMode_MultiplayerServer || mode == kGameStateMode_MultiplayerClient;
    }
    // The state word with its phase, mode or screen byte replaced. Each writes that it is
    // deprecated on channel 0.
    static std::uint32_t ChangeGameStatePhase(std::uint32_t state, std::uint8_t phase) {
        WriteDeprecated("IVokStateMgr::ChangeGameStatePhase() deprecated\n");
        return (state & 0x00FFFFFFu) | (static_cast<std::uint32_t>(phase) << 24);
    }
    static std::uint32_t ChangeGameStateMode(std::uint32_t state, std::uint8_t mode) {
        WriteDeprecated("IVokStateMgr::ChangeGameStateMode() deprecated\n");
        return (state & 0xFF00FFFFu) | (static_cast<std::uint32_t>(mode) << 16);
    }
    static std::uint32_t ChangeGameStateScreen(std::uint32_t state, std::uint8_t screen) {
        WriteDeprecated("IVokStateMgr::ChangeGameStateScreen() deprecated\n");
        return (state & 0xFFFF00FFu) | (static_cast<std::uint32_t>(screen) << 8);
    }
    bool IsActionPhase() const { return GetGameStatePhase(GetGameState()) == kGameStatePhase_Action; }
    bool IsMultiplayerMode() const { return IsMultiplayerModeValue(GetGameStateMode(GetGameState())); }

    // The installed state manager, or, before one is installed, a front end with no
    // local player (VokStateStandIn's defaults).
    static IVokStateMgr* Get();
    // Installs the state manager (null goes back to the stand-in); answers the previous one.
    static IVokStateMgr* Set(IVokStateMgr* state) {
        IVokStateMgr* previous = Slot();
        Slot() = state;
        return previous;
    }

private:
    static void WriteDeprecated(const char* text) { KQWriteChannel0(text); }

    static IVokStateMgr*& Slot() {
        static IVokStateMgr* slot = nullptr;
        return slot;
    }
};

// A state manager whose answers are set by hand: the game before the state manager
// exists, and the games that tests play.
class VokStateStandIn : public IVokStateMgr {
public:
    struct Player {
        bool mActive = false;
        bool mObserver = false;
        bool mStartedAsObserver = false;
        std::uint32_t mAvatarID = kInvalidGameObjectID;
        std::uint32_t mObservedID = kInvalidGameObjectID;
        std::uint8_t mControlLayout = 0;
        bool mVoiceFlag = false;
    };

    std::uint32_t GetGameState() const override { return mGameState; }
    bool TestLaunchFlags(std::uint32_t mask) const override { return (mLaunchFlags & mask) != 0; }
    bool IsLocalPlayerActive(std::uint32_t player) const override { return At(player).mActive; }
    bool IsObserver(std::uint32_t player) const override { return At(player).mActive && At(player).mObserver; }
    bool StartedAsObserver(std::uint32_t player) const override { return At(player).mStartedAsObserver; }
    std::uint32_t GetAvatarID(std::uint32_t player) const override { return At(player).mAvatarID; }
    std::uint32_t GetObservedID(std::uint32_t player) const override { return At(player).mObservedID; }
    std::uint8_t GetPrimaryLocalPlayerIndex() const override { return mPrimary < kMaxSplitScreenViews ? mPrimary : 0; }
    std::uint8_t GetControlLayout(std::uint32_t player) const override { return At(player).mControlLayout; }
    bool GetVoiceFlag(std::uint32_t player) const override { return At(player).mVoiceFlag; }

    // phase, mode, screen and status packed into the state word.
    void SetGameState(std::uint8_t phase, std::uint8_t mode, std::uint8_t screen = 0, std::uint8_t status = 0) {
        mGameState = (static_cast<std::uint32_t>(phase) << 24) | (static_cast<std::uint32_t>(mode) << 16) |
                     (static_cast<std::uint32_t>(screen) << 8) | status;
    }
    void SetGameStateWord(std::uint32_t state) { mGameState = state; }
    void SetLaunchFlags(std::uint32_t flags) { mLaunchFlags = flags; }
    void SetPrimaryLocalPlayerIndex(std::uint8_t index) { mPrimary = index; }
    // The player record to change; indices outside 0-3 reach a scratch record.
    Player& PlayerAt(std::uint32_t player) { return player < kMaxSplitScreenViews ? mPlayers[player] : mScratch; }

private:
    const Player& At(std::uint32_t player) const {
        static const Player absent;
        return player < kMaxSplitScreenViews ? mPlayers[player] : absent;
    }

    std::uint32_t mGameState = 0;
    std::uint32_t mLaunchFlags = 0;
    std::uint8_t mPrimary = kPlayerID_Undefined;
    Player mPlayers[kMaxSplitScreenViews];
    Player mScratch;
};

inline IVokStateMgr* IVokStateMgr::Get() {
    static VokStateStandIn frontEnd;
    IVokStateMgr* state = Slot();
    return state ? state : &frontEnd;
}
