// VokNetworkMgr: the network manager: maps every game message id to the adapter class that
// carries it, sends the game messages of other systems through the network set of the
// current multiplayer mode and delivers what arrives. The game manager updates it twice a frame.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "core/version/KQGameVersion.h"
#include "frame/manager/KQManager.h"
#include "frame/system/KQSystemID.h"
#include "frame/system/IKQSystemDirectory.h"
#include "netgame/players/KQPlayer.h"
#include "state/IVokNetworkMgr.h"
#include "transport/address/KQAddress.h"

class KQAdapterMessage;
class KQGENetworkSet;
class KQLanGameInfoMgr;
class VokOnlineGameInfoMgr;
class KQInputFileHost;
class KQOutputFileHost;
class KQXboxQDPNetworkInfo;
class KQXbOnlineUserInfo;

inline constexpr std::uint16_t kClassID_VokNetworkMgr = 165;
inline constexpr std::int32_t kVokNetworkMgrMaxTransitionStates = 8;
// Entries of the players' table (a player's net manager index), and the ids a wire message
// may name as a player's system.
inline constexpr std::int32_t kVokNetworkMgrMaxPlayers = 64;
inline constexpr KQSystemIDValue kVokLastWireSystem = 17;
inline constexpr std::uint8_t kInvalidPlayerIndex = 255;
// Types of physical systems: a client console, the host's, a journal's pseudo system.
inline constexpr std::int16_t kPhysicalSystem_Client = 0;
inline constexpr std::int16_t kPhysicalSystem_Host = 1;
inline constexpr std::int16_t kPhysicalSystem_Journal = 2;
// Reasons of kMsgID_RemovePlayer and kMsgID_RemovePhysicalSystem.
inline constexpr std::int16_t kRemoveReason_SystemGone = 1;
inline constexpr std::int16_t kRemoveReason_Kicked = 6;
inline constexpr std::int16_t kRemoveReason_NoSynchReply = 11;
inline constexpr std::int16_t kRemoveReason_HostEnded = 14;
inline constexpr std::int16_t kRemoveReason_PlayerLeft = 15;
// The texts of a player's arrival and departure (table 14, entries 412 and 413).
inline constexpr std::int32_t kStringID_PlayerJoined = 0xE0019C;
inline constexpr std::int32_t kStringID_PlayerLeft = 0xE0019D;

// One channel's master synchronisation: the systems that have not answered yet and when
// the wait ends.
struct VokSynchRecord {
    std::uint32_t mSerial = 0;
    KQSystemIDSet mPending = kSystemIDSet_Empty;
    float mDeadline = 0.0f;
    bool mIsActive = false;
};

// A game version as the network compares it.
class KQGEGameVersion : public KQGameVersion {
public:
    KQGEGameVersion() = default;
    // major bits 24-31, minor 16-23, revision letter 'A' plus bits 8-15 (a signed byte).
    static KQGEGameVersion FromPacked(std::uint32_t packed);
    ~KQGEGameVersion() override = default;

private:
    using KQGameVersion::KQGameVersion;
};

class VokNetworkMgr : public IVokNetworkMgr, public KQManager {
public:
    // Makes a network set for a multiplayer mode (its argument is always 0).
    using SetCreator = KQGENetworkSet* (*)(std::int32_t);

    // Starts the network library, then makes the manager (or answers the existing one) and
    // installs it behind IVokNetworkMgr::Get.
    static VokNetworkMgr* Create();
    static VokNetworkMgr* Get() { return IVokNetworkMgr::InstalledAs<VokNetworkMgr>(); }
    ~VokNetworkMgr() override;

    // --- IVokNetworkMgr
    bool IsEthernetLinkActive() const override;
    XNKID GetHostSessionKeyID() const override;
    XNKID GetSelectedHostKeyID() const override { return mSelectedHostAddress.KeyId(); }
    void CreateHostSession(XNKEY* key, XNKID* keyId) override;
    void ReleaseHostSession() override;
    bool IsHostSessionRegistered() const override;
    void RegisterSessionKey(const XNKID& keyId, const XNKEY& key) override;
    bool IsGameLocal() const override { return mNetworkType == kNetworkType_Local; }
    bool IsSystemLinkGame() const override { return mNetworkType == kNetworkType_SystemLink; }
    bool IsOnlineGame() const override { return mNetworkType == kNetworkType_Online; }
    void SetSystemLinkGame() override { mNetworkType = kNetworkType_SystemLink; }
    void SetOnlineGame() override { mNetworkType = kNetworkType_Online; }
    void SetLocalGame() override { mNetworkType = kNetworkType_Local; }
    std::int32_t Initialize() override;
    VokNetworkMgr* GetManager() override { return this; }
    std::uint8_t GetVersionMajor() const override { return mGameVersion.GetMajorVersion(); }
    std::uint8_t GetVersionMinor() const override { return mGameVersion.GetMinorVersion(); }
    std::uint8_t GetVersionLetter() const override { return static_cast<std::uint8_t>(mGameVersion.GetPatchLevel()); }
    void Flush() override;
    void SendGameMessage(KQGameMessage* msg, bool flush) override;
    // Drops (with a line) a message that names this console as its sender.
    void ReceiveGameMessage(KQGameMessage* msg) override;
    // On the host: a client's message that names other consoles, sent on to those of them
    // in the game (never this console, the client itself or a journal's recorder) as
    // client-to-client copies that name the client.
    void RelayClientMessage(KQGameMessage* msg, KQSystemIDValue origin, KQPlayerIDSet to);
    void SetStoredFlag(bool flag) override { mStoredFlag = flag; }
    bool GetStoredFlag() const override { return mStoredFlag; }
    void EndSession() override;
    void LeaveSession() override { EndSession(); }
    bool IsJournalRecordActive() const override { return mJournalRecordActive; }
    bool IsJournalPlayActive() const override { return mJournalPlayActive; }
    std::uint8_t GetJournalPlaySystemID() const override { return mJournalPlaySystemID; }
    std::uint8_t GetJournalRecordSystemID() const override { return mJournalRecordSystemID; }
    bool WasLocalSystemRemoved() const override { return mLocalSystemRemoved; }
    std::int16_t GetLocalRemovalReason() const override { return mLocalRemovalReason; }
    void ClearLocalRemoval() override {
        mLocalSystemRemoved = false;
        mLocalRemovalReason = -1;
    }
    void EnableMessageDump() override;
    void WriteLocation(std::ostream& out, const KQVector3& location) const override;
    KQVector3 ReadLocation(VokStreamReader& in) const override;
    void WriteUnitVector(std::ostream& out, const KQVector3& unit) const override;
    KQVector3 ReadUnitVector(VokStreamReader& in) const override;
    std::uint32_t ReadPackedUInt32(VokStreamReader& in) const override;
    void ReadPackedUInt32(VokStreamReader& in, std::uint32_t& value) const override;
    void ReadPackedUInt32(VokStreamReader& in, std::int32_t& value) const override;
    bool ReadPackedUInt32(VokStreamReader& in, KQGameMessage* msg) const override;
    void WritePackedUInt32(std::ostream& out, std::uint32_t value) const override;
    void WritePackedUInt32(std::ostream& out, std::int32_t value) const override;
    void WritePackedUInt32(std::ostream& out, const KQGameMessage* msg, std::uint32_t index) const override;
    void WritePackedUInt32(std::ostream& out, const KQObject& value) const override;
    void ClearRejection() override {
        mRejectionPending = false;
        mRejectionReason = kNoRejection;
    }
    bool HasRejection() const override { return mRejectionPending; }
    std::uint16_t GetRejectionReason() const override { return mRejectionReason; }
    bool HasActiveConnection() const override;
    VokProtocolVersion GetProtocolVersion() const override;

    // --- The players' table (indices 0 to 63; a player id's system in bits 0-5).
    std::int32_t GetLastPlayerIndex() const override;
    std::int32_t GetPlayerCount() const override;
    bool IsPlayerActiveAt(std::int32_t index) const override;
    VokPlayerInfo* GetPlayerInfoAt(std::int32_t index) const override;
    VokPlayerInfo* GetPlayerInfo(const KQPlayerID& player) const override;
    bool IsPlayerActive(KQPlayerID player) const { return IsPlayerActiveAt(GetPlayerIndex(player)); }
    // An active entry's record holds the online user id (compared whole).
    bool IsUserInSession(const KQXbOnlineUserInfo& user) const;
    // The first active entry whose user has the same 64-bit id and the same two low flag bits.
    std::uint8_t FindPlayerIDByUser(const KQXbOnlineUserInfo& user) const;
    VokPlayerInfo* FindPlayerInfoByUser(const KQXbOnlineUserInfo& user) const;
    // 255 outside 0 to 63 or for a free entry.
    std::uint8_t GetPlayerIDAt(std::int32_t index) const;
    KQString GetPlayerName(KQPlayerID player) const;
    KQString GetPlayerNameAt(std::int32_t index) const;
    // -1 for a player no active entry holds.
    std::int32_t GetPlayerState(KQPlayerID player) const;
    std::int32_t GetPlayerStateAt(std::int32_t index) const;
    KQPlayer* GetPlayer(KQPlayerID player);
    KQPlayer* GetPlayerAt(std::int32_t index);
    // The first active entry of the player, -1 for none or for the id 255.
    std::int32_t GetPlayerIndex(KQPlayerID player) const;
    // The player ids of the system's active entries in index order, at most 4.
    std::int32_t GetPlayerIDsOfSystem(KQSystemIDValue system, std::uint8_t ids[4]) const;
    // The same entries counted without a limit.
    std::int32_t CountPlayersOfSystem(KQSystemIDValue system) const;
    // kMsgID_AddLogicalSystem for the players' channel (state 0 and the records) and then the
    // chat channel, to every system of channel 0 from its master.
    void AddLocalLogicalSystem(KQSystemIDValue system, const KQArray<VokPlayerInfo*>& players);
    // kMsgID_RemovePhysicalSystem (id, its type, reason) to channel 0 for a known system.
    void RemovePhysicalSystemIfKnown(KQSystemIDValue system, std::int16_t reason);

    // --- The users' connections, through the network set (false, 0 and 0.0 without one);
    // id is the user's network id (on a client 255 for the server).
    bool IsConnected(std::uint8_t id) const;
    bool IsConnecting(std::uint8_t id) const;
    bool WasConnected(std::uint8_t id) const;
    float GetConnectionStateTime(std::uint8_t id) const;
    std::int16_t GetConnectionState(std::uint8_t id) const;
    void SetConnectionState(std::uint8_t id, std::int16_t state, const KQArray<KQObject*>& arguments);
    void Disconnect(std::uint8_t id, std::uint8_t reason);

    // --- The class table: the adapter class of each game message id.
    void RegisterSpecialMessageClasses();
    // 167 on a client for a message addressed beyond the host, else the table's entry; 0
    // (with a line) for an id outside 1 to GetMaxMessageID.
    std::uint16_t GetMessageClass(const KQGameMessage* msg) const;
    void SetMessageClass(std::uint16_t id, std::uint16_t classID);

    // --- The network set's creators per mode: an add for a mode already listed replaces its
    // creator; a ninth mode is refused (false).
    bool AddTransition(std::int8_t mode, SetCreator create);
    // The entry of the mode (searching from the last), -1 when none.
    std::int32_t FindTransition(std::int8_t mode) const;
    std::int32_t GetTransitionCount() const { return mTransitionCount; }
    KQGENetworkSet* GetNetworkSet() const { return mNetworkSet; }
    // The child session managers: system link (its discovery kept in step with the passes).
    KQLanGameInfoMgr* GetLanInfoMgr() const { return mInfoMgr; }
    // ... and online (updated in both passes).
    VokOnlineGameInfoMgr* GetOnlineInfoMgr() const { return mLiveGameInfoMgr; }
    bool IsNetworkSetReleasePending() const { return mNetworkSetReleasePending; }
    // Runs the set's Update once more and releases it at the next update.
    void RequestNetworkSetRelease();

    // --- The local network settings, for the game port (the host option --net-port).
    bool ActivateNetworkInfo();
    KQXboxQDPNetworkInfo* GetLocalNetworkInfo() const { return mLocalNetworkInfo; }
    void SetGamePort(std::uint16_t port) { mGamePort = port; }
    std::uint16_t GetGamePort() const { return mGamePort; }
    const KQAddress& GetSelectedHostAddress() const { return mSelectedHostAddress; }
    const KQString& GetSelectedHostName() const { return mSelectedHostName; }
    void SetSelectedHost(const KQString& name, const XNKEY& key, const KQAddress& address);
    void RegisterSelectedHost(KQXboxQDPNetworkInfo* info);

    std::int32_t GetGameCode() const { return mGameCode; }
    const KQGEGameVersion& GetGameVersion() const { return mGameVersion; }
    const KQGEGameVersion& GetRequiredVersion() const { return mRequiredVersion; }
    std::uint8_t GetCurrentMode() const { return mCurrentMode; }
    bool GetUpdatePhase() const { return mUpdatePhase; }
    std::int16_t GetPhysicalSystemType(std::int32_t system) const {
        return system >= 0 && system < kSystemIDCount ? mPhysicalSystemTypes[system] : -1;
    }
    // Updates since creation (twice per frame of the game manager).
    std::uint32_t GetUpdateCount() const { return mUpdateCount; }
    bool IsMessageDumpEnabled() const;
    // The console command "nwMsgDump": toggles the library's dump flag and says so.
    void ToggleMessageDump();

    // --- KQManager
    void Update() override;
    void Reset() override;
    void Shutdown() override;
    const char* GetName() const override { return "Network"; }
    std::uint16_t GetClassID() const override { return kClassID_VokNetworkMgr; }
    std::int32_t RegisterMessageHandlers() override;
    std::int32_t RegisterMessageClasses() override;
    void OnGameStateRequest(KQGameMessage* msg) override;
    void OnGameStateChanged(KQGameMessage* msg) override;
    void OnReset(KQGameMessage* msg) override;
    // Handlers registered that do nothing (the log-off and the progress synchronisation).
    void IgnoreMessage(KQGameMessage* msg);

    // The master synchronisation: kMsgID_MasterSynchStart on the master, kMsgID_SynchRequest
    // on a slave, kMsgID_SynchReply on the master; the ends come from Update.
    virtual void HandleMasterSynch(KQGameMessage* msg);
    const VokSynchRecord& GetSynchRecord(std::uint8_t channel) const { return mSync[channel % kSystemChannelCount]; }
    bool IsSynchPending() const { return mSynchPending; }

    // --- The journal: recording as pseudo system 61, playback as 62.
    void HandleJournalRecordStart(KQGameMessage* msg);
    void HandleJournalRecordStop(KQGameMessage* msg);
    void HandleJournalPlayStart(KQGameMessage* msg);
    void HandleJournalPlayDone(KQGameMessage* msg);
    // Whether the message goes into a recording.
    static bool ShouldJournal(const KQGameMessage* msg);
    // The streams the journal uses instead of the state manager's (null: the state manager's).
    void SetJournalStreams(std::istream* in, std::ostream* out) {
        mJournalInput = in;
        mJournalOutput = out;
    }

    // --- Players, systems and the lobby.
    void HandleAddLogicalSystem(KQGameMessage* msg);
    void HandleRemoveLogicalSystem(KQGameMessage* msg);
    void HandleAddPhysicalSystem(KQGameMessage* msg);
    void HandleRemovePhysicalSystem(KQGameMessage* msg);
    void HandleAddPlayer(KQGameMessage* msg);
    void HandleRemovePlayer(KQGameMessage* msg);
    void HandleSetPlayerState(KQGameMessage* msg);
    void HandleLocalTextChat(KQGameMessage* msg);
    void HandleRawTextChat(KQGameMessage* msg);
    void HandleMPTeamAssignment(KQGameMessage* msg);
    void HandlePlatoonLeaderVoteAssignment(KQGameMessage* msg);
    void HandleObserverModeAssignment(KQGameMessage* msg);
    void HandlePlayerReadyAssign(KQGameMessage* msg);
    void HandlePlayerNameUpdate(KQGameMessage* msg);
    void HandlePlayerUsingVoiceThroughSpeakers(KQGameMessage* msg);
    void HandleKickPlayer(KQGameMessage* msg);
    void HandlePasswordReply(KQGameMessage* msg);

    // --- Voice: the chat master's routing of a talker's voice, and each player's voice
    // device, speakers and mute list kept in step across the consoles.
    virtual void HandleLocalVoiceChat(KQGameMessage* msg);
    void HandleVoiceDeviceAdded(KQGameMessage* msg);
    void HandleVoiceDeviceRemoved(KQGameMessage* msg);
    void HandleUpdatePlayerMute(KQGameMessage* msg);

    // Players, physical systems, journal and the selected host back to their empty state.
    void ClearState();

private:
    VokNetworkMgr();

    static constexpr std::uint16_t kNoRejection = 0xFFFF;
    static constexpr std::int32_t kNetworkType_Local = 0;
    static constexpr std::int32_t kNetworkType_SystemLink = 1;
    static constexpr std::int32_t kNetworkType_Online = 2;

    struct Transition {
        std::int8_t mMode = 0;
        SetCreator mCreate = nullptr;
    };

    // Completes a pending release: the set shut down and deleted.
    void CompleteNetworkSetRelease();
    void ReleaseLocalNetworkInfo();
    // The journal's hosts closed and deleted (the state manager's streams closed with them).
    void CloseJournalRecord();
    void CloseJournalPlay();
    // Delivers the journal's due records; the end of the stream ends playback.
    void UpdateJournalPlay();
    // The end check of the synchronisations, on both passes of a frame.
    void UpdateSynch();
    void ClearSynch();
    void ClearPlayers();
    // The entry of a player id an active entry holds, or null.
    VokPlayerInfo* FindPlayerInfo(std::uint8_t playerID) const;
    // The lobby handlers' check: the sender is the master of the simulation channel.
    bool FromLobbyMaster(const KQGameMessage* msg, const char* refusal) const;
    // The voice device and speaker flags of a player, relayed by the chat master.
    void SetVoiceDevice(KQGameMessage* msg, bool present, const char* who);
    // Sends the adapter of one copy to the set by the rules of this console's role.
    void SendCopy(KQAdapterMessage* adapter, KQSystemIDValue system, bool master, bool flush);

    std::uint16_t mRejectionReason = kNoRejection;
    bool mRejectionPending = false;
    std::int32_t mGameCode = -1;
    KQGEGameVersion mGameVersion;
    KQGEGameVersion mRequiredVersion;
    bool mStoredFlag = false;
    Transition mTransitions[kVokNetworkMgrMaxTransitionStates];
    std::int32_t mTransitionCount = 0;
    std::unique_ptr<std::uint16_t[]> mClassTable;
    std::uint32_t mClassTableSize = 0;
    VokOnlineGameInfoMgr* mLiveGameInfoMgr = nullptr;
    KQLanGameInfoMgr* mInfoMgr = nullptr;
    KQGENetworkSet* mNetworkSet = nullptr;
    KQXboxQDPNetworkInfo* mLocalNetworkInfo = nullptr;
    XNKID mSavedHostKeyID{};
    bool mUpdatePhase = false;
    std::int32_t mNetworkType = kNetworkType_Local;
    KQString mSelectedHostName;
    KQAddress mSelectedHostAddress;
    XNKEY mSelectedHostKey{};
    std::uint8_t mCurrentMode = 0;
    std::int16_t mPhysicalSystemTypes[kSystemIDCount];
    bool mJournalRecordActive = false;
    std::uint8_t mJournalRecordSystemID = 255;
    bool mJournalPlayActive = false;
    std::uint8_t mJournalPlaySystemID = 255;
    bool mNetworkSetReleasePending = false;
    std::int16_t mLocalRemovalReason = -1;
    bool mLocalSystemRemoved = false;
    std::uint16_t mGamePort = 1000;
    std::uint32_t mUpdateCount = 0;
    KQOutputFileHost* mJournalRecorder = nullptr;
    KQInputFileHost* mJournalPlayer = nullptr;
    std::istream* mJournalInput = nullptr;
    std::ostream* mJournalOutput = nullptr;
    KQPlayer mPlayers[kVokNetworkMgrMaxPlayers];
    VokSynchRecord mSync[kSystemChannelCount];
    bool mSynchPending = false;
};
