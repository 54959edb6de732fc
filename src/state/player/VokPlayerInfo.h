// VokPlayerInfo: one player's lobby and network record: name, system and controller, squad,
// votes, voice state and the online-service record. The state manager keeps one per local
// controller, the network one per connected player; records travel as streamed objects.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/object/KQObject.h"
#include "core/text/KQString.h"
#include "frame/system/KQPlayerID.h"
#include "frame/system/KQPlayerIDSet.h"
#include "frame/system/KQSystemID.h"
#include "state/player/KQXbOnlineUserInfo.h"

inline constexpr std::uint16_t kClassID_VokPlayerInfo = 130;
// The longest user name read from a stream.
inline constexpr std::uint32_t kPlayerInfoMaxNameLength = 64;

// Bits of the record's flags.
inline constexpr std::uint16_t kPlayerFlag_VoiceDevice = 1u << 0;
inline constexpr std::uint16_t kPlayerFlag_VoiceThroughSpeakers = 1u << 1;
inline constexpr std::uint16_t kPlayerFlag_VoiceBanned = 1u << 2;
inline constexpr std::uint16_t kPlayerFlag_Private = 1u << 3;   // joined into a private slot
inline constexpr std::uint16_t kPlayerFlag_Assigned = 1u << 4;  // set exactly when the squad is not 2
inline constexpr std::uint16_t kPlayerFlag_StartedAsObserver = 1u << 5;
inline constexpr std::uint16_t kPlayerFlag_Ready = 1u << 6;
inline constexpr std::uint16_t kPlayerFlag_EligibleToVote = 1u << 7;
inline constexpr std::uint16_t kPlayerFlag_Kept = 1u << 8;
inline constexpr std::uint16_t kPlayerFlag_LoggedInToLive = 1u << 9;
// What ResetForNewGame keeps.
inline constexpr std::uint16_t kPlayerFlags_KeptForNewGame = kPlayerFlag_VoiceDevice | kPlayerFlag_VoiceThroughSpeakers |
                                                              kPlayerFlag_VoiceBanned | kPlayerFlag_Kept |
                                                              kPlayerFlag_LoggedInToLive;

// Votes and squads of a player.
inline constexpr std::int32_t kPlayerVote_Yes = 0;
inline constexpr std::int32_t kPlayerVote_No = 1;
inline constexpr std::int32_t kPlayerVote_Abstain = 2;
inline constexpr std::int32_t kPlayerSquad_Blue = 0;
inline constexpr std::int32_t kPlayerSquad_Gold = 1;
inline constexpr std::int32_t kPlayerSquad_None = 2;

class VokPlayerInfo : public KQObject {
public:
    // A record as after Reset, with the launch-line player name when one was given.
    VokPlayerInfo();
    ~VokPlayerInfo() override = default;
    // Copies are made through Copy; the reference count is never copied.
    VokPlayerInfo(const VokPlayerInfo& other) : KQObject() { Copy(&other); }
    VokPlayerInfo& operator=(const VokPlayerInfo& other) {
        Copy(&other);
        mUniqueName = other.mUniqueName;
        return *this;
    }

    static VokPlayerInfo* Create() { return new VokPlayerInfo; }
    static VokPlayerInfo* CreateFromStream(std::istream& in);

    std::uint16_t GetClassID() const override { return kClassID_VokPlayerInfo; }
    std::uint16_t GetTypeID() const { return kClassID_VokPlayerInfo; }

    // Stream form; a read that does not fit the bytes left changes nothing and answers
    // false (ReadChecked). The muted list keeps only systems below 18.
    void Write(std::ostream& out) const override;
    // A refused record fails the stream, so that whoever reads the object in a larger
    // record (a message, a saved game) drops the whole of it.
    void Read(std::istream& in) override {
        if (!ReadChecked(in)) in.setstate(std::ios::failbit);
    }
    bool ReadChecked(std::istream& in);
    void Print(std::ostream& out) const override;

    void Reset();
    // Keeps the voice, ban, kept and signed-in bits; the system becomes the simulation
    // master's, the squad none, speakers from the controller's options.
    void ResetForNewGame();
    // Back to a single-player game on this console: keeps the controller, the voice and
    // signed-in flags; the system becomes the local one and the name the given one.
    void ResetForSinglePlayer(KQSystemIDValue localSystemID, const KQString& name);
    // Copies every field but the unique name. Null is refused with an assertion.
    void Copy(const VokPlayerInfo* rec);

    // The player id: 255 while the system id is undefined.
    std::uint8_t GetPlayerID() const {
        return mSystemID == kSystemID_Undefined ? kPlayerID_Undefined
                                                : KQPlayerID::Make(static_cast<std::uint8_t>(mSystemID), mController)
                                                      .GetByte();
    }
    KQSystemIDValue GetSystemID() const { return mSystemID; }
    void SetSystemID(KQSystemIDValue id) { mSystemID = id; }
    std::uint8_t GetControllerIdx() const { return mController; }
    void SetControllerIdx(std::uint8_t controller) { mController = controller & 0x3; }

    const KQString& GetName() const { return mUserName; }
    void SetUserName(const KQString& name) { mUserName = name; }
    void SetName(const char* name) { mUserName = name ? name : ""; }
    void SetName(const char16_t* name);
    // The longest name a player may give itself in a name update; a longer one is refused
    // by the host and by every console.
    static constexpr std::uint32_t kMaxUpdatedNameLength = 15;
    static bool IsAcceptableName(const char16_t* name);
    const KQString& GetUniqueName() const { return mUniqueName; }
    // Online: the decorated gamertag or the gamertag; otherwise the unique name when it is
    // not empty, else the user name.
    KQString GetDisplayName() const;
    // The unique name becomes the user name, "(", 'A' plus the system id, the count, ")":
    // Sam on system 2 with count 1 is "Sam(C1)". Online, the gamertag is decorated the same way.
    void MakeUniqueName(std::uint32_t count);
    // Empties the unique name, the gamertag and its decorated form.
    void ClearNames();

    std::uint16_t GetFlags() const { return mFlags; }
    bool IsFlagSet(std::uint16_t flag) const { return (mFlags & flag) != 0; }
    void SetFlag(std::uint16_t flag, bool on) {
        mFlags = static_cast<std::uint16_t>(on ? (mFlags | flag) : (mFlags & ~flag));
    }
    bool HasVoiceDevice() const { return IsFlagSet(kPlayerFlag_VoiceDevice); }
    void SetVoiceDevicePresent(bool on) { SetFlag(kPlayerFlag_VoiceDevice, on); }
    bool IsVoiceThroughSpeakers() const { return IsFlagSet(kPlayerFlag_VoiceThroughSpeakers); }
    void SetVoiceThroughSpeakers(bool on) { SetFlag(kPlayerFlag_VoiceThroughSpeakers, on); }
    bool IsVoiceBanned() const { return IsFlagSet(kPlayerFlag_VoiceBanned); }
    void SetVoiceBanned(bool on) { SetFlag(kPlayerFlag_VoiceBanned, on); }
    bool StartedAsObserver() const { return IsFlagSet(kPlayerFlag_StartedAsObserver); }
    void SetStartedAsObserver(bool on) { SetFlag(kPlayerFlag_StartedAsObserver, on); }
    bool IsReady() const { return IsFlagSet(kPlayerFlag_Ready); }
    void SetReady(bool on) { SetFlag(kPlayerFlag_Ready, on); }
    bool IsLoggedInToLive() const { return IsFlagSet(kPlayerFlag_LoggedInToLive); }
    void SetLoggedInToLive(bool on) { SetFlag(kPlayerFlag_LoggedInToLive, on); }
    // Clears the online record and the signed-in bit.
    void LogOffLive();

    std::int32_t GetSquad() const { return mSquad; }
    // Also sets the assigned bit exactly when the squad is not 2 (none).
    void SetSquad(std::int32_t squad);
    std::uint8_t GetPlatoonLeaderVote() const { return mPlatoonLeaderVote; }
    void SetPlatoonLeaderVote(KQPlayerID player) { mPlatoonLeaderVote = player.GetByte(); }
    std::int32_t GetVote() const { return mVote; }
    void SetVote(std::int32_t vote) { mVote = vote; }
    std::int32_t GetVoiceController() const { return mVoiceController; }
    void SetVoiceController(std::int32_t controller) { mVoiceController = controller; }
    std::uint8_t GetNetManagerIndex() const { return mNetManagerIndex; }
    void SetNetManagerIndex(std::uint8_t index) { mNetManagerIndex = index; }
    std::int32_t GetSelectedBodyModelIdx() const { return mSelectedBodyModelIdx; }
    void SetSelectedBodyModelIdx(std::int32_t index) { mSelectedBodyModelIdx = index; }

    // The players this player has muted.
    const KQPlayerIDSet& GetMutedList() const { return mMutedList; }
    KQPlayerIDSet& GetMutedList() { return mMutedList; }
    bool HasMuted(KQPlayerID player) const { return mMutedList.IncludesPlayer(player); }

    KQXbOnlineUserInfo& GetOnlineUserInfo() { return mUserInfo; }
    const KQXbOnlineUserInfo& GetOnlineUserInfo() const { return mUserInfo; }

private:
    KQSystemIDValue mSystemID = kSystemID_Undefined;
    KQString mUserName{"defPlayr"};
    KQString mUniqueName;
    std::uint8_t mController = 255;
    KQPlayerIDSet mMutedList;
    KQXbOnlineUserInfo mUserInfo;
    std::uint8_t mPlatoonLeaderVote = kPlayerID_Undefined;
    std::int32_t mVoiceController = -1;
    std::int32_t mVote = kPlayerVote_Abstain;
    std::uint16_t mFlags = 0;
    std::int32_t mSquad = kPlayerSquad_None;
    std::uint8_t mNetManagerIndex = 255;
    std::int32_t mSelectedBodyModelIdx = 0;
};
