// IKQXboxOnlineMgr: the Live manager as the rest of the game reaches it: sign-in, presence, the
// hosted game's session, the Live pages, friends, the new-content check and the Live tasks.
// Get answers null until KQXboxOnlineMgr::Create has made it. An operation whose service is not
// there yet answers its idle value (false, null, 0).
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "frame/manager/KQServiceSlot.h"
#include "platform/kernel/KernelNetStack.h"
#include "platform/online/OnlineMatch.h"
#include "platform/online/OnlineService.h"

class KQManager;
class KQPlayersListItem;
class KQXbOnlineUserInfo;
class KQXboxMessage;

class IKQXboxOnlineTeams;
class IKQXboxMessageMgr;
class IKQXboxCompetitionMgr;
struct UserStatistic;
template <typename T>
class KQArray;

// The platform's friend record and accepted game invitation, handed through as bytes.
inline constexpr std::uint32_t kXbFriendRecordSize = 86;
inline constexpr std::uint32_t kXbGameInviteRecordSize = 156;

class IKQXboxOnlineMgr : public KQServiceSlot<IKQXboxOnlineMgr> {
public:
    virtual ~IKQXboxOnlineMgr() = default;

    // 0: the manager runs (with Live, or without it when the service cannot be reached).
    virtual std::int32_t Initialize() = 0;
    // The manager's runnable, as the game manager holds it.
    virtual KQManager* GetManager() = 0;
    // Logs every local user off.
    virtual void LogOff() {}
    virtual bool IsLogoffPending() const { return false; }
    // At least one local user is logged on.
    virtual bool IsOnline() const { return false; }
    // The mute list of a local controller: whether it mutes the user, and applying it to a
    // player who joined.
    virtual bool IsPlayerMuted(std::uint32_t controller, const plat::XUID& user) const {
        (void)controller, (void)user;
        return false;
    }
    virtual void UpdatePlayerMute(std::uint32_t controller, std::uint8_t playerID) { (void)controller, (void)playerID; }

    // --- The Live tasks: a task handed over is pumped every frame; each pump whose result is not
    // running sends kMsgID_XboxOnlineStatusUpdate (task id, status, handle) to this console, until
    // its owner removes or deactivates it. A task the manager closes on its own ends with
    // kMsgID_XboxOnlineTaskShutdown (task id).
    virtual void AddTask(plat::OnlineTaskHandle task, std::uint16_t taskID, bool persistent) {
        (void)taskID, (void)persistent;
        plat::OnlineTaskClose(task);
    }
    // Closes the task without a shutdown message.
    virtual void RemoveTask(plat::OnlineTaskHandle task) { plat::OnlineTaskClose(task); }
    // Keeps the task but pumps it no more.
    virtual void DeactivateTask(plat::OnlineTaskHandle task) { (void)task; }
    // The service entry a host probes its upstream against (service id 0); false without one.
    virtual bool GetServiceAddress(plat::Ipv4Address& address, std::uint32_t& serviceID) const {
        (void)address, (void)serviceID;
        return false;
    }

    // --- The Live pages (the engine and the voice engine are the platform's objects).
    virtual void SetUIX(void* engine) { (void)engine; }
    virtual void GiveVoiceEngineToUIX(void* voiceEngine) { (void)voiceEngine; }
    virtual void TakeVoiceEngineFromUIX() {}
    // A new player's entry of the recent-players list, and one who left.
    virtual void AddUserToUIXPlayerList(KQPlayersListItem* item) { (void)item; }
    virtual void MoveUserToDepartedOnUIXPlayerList(KQPlayersListItem* item) = 0;
    virtual void SetUIXFeatureToStart(std::uint32_t feature, std::uint8_t controller, std::uint32_t param) {
        (void)feature, (void)controller, (void)param;
    }
    virtual void ClearUIXFeatureToStart() {}
    // True when the requested feature started.
    virtual bool StartUIXFeature() { return false; }
    virtual std::uint32_t GetUIXFeatureToStart() const { return 4; }
    // The controller of the feature requested (4 without one).
    virtual std::uint8_t GetUIXController() const { return 4; }
    virtual std::uint32_t GetLogonFeatureParam() const { return 0; }
    virtual bool IsLogonInProgress() const { return false; }

    // --- New content.
    virtual void CheckForNewContent() {}
    virtual bool IsNewContentAvailable() const { return false; }
    virtual void ClearNewContentAvailable() {}
    virtual void LaunchDownloader(std::uint8_t controller) { (void)controller; }

    // --- The game to join after logon: a friend's (86-byte record) or an accepted invitation
    // (156 bytes).
    virtual const std::uint8_t* GetJoinTarget() const { return nullptr; }
    virtual void SetFriendToJoin(const std::uint8_t* record) { (void)record; }
    virtual bool IsAutoJoinGame() const { return false; }
    virtual bool IsJoinTargetInThisTitle() const { return false; }
    virtual void SetGameInviteToJoin(const std::uint8_t* record) { (void)record; }
    // The latest game invitation accepted in another title, whose record begins with the
    // inviting user's friend record (86 bytes); false, the record untouched, when there is
    // none. Our online service keeps no invitation across titles, so the manager has none.
    virtual bool GetAcceptedGameInvite(std::uint8_t record[kXbGameInviteRecordSize]) const {
        (void)record;
        return false;
    }
    virtual bool HasGameInviteToJoin() const { return false; }
    virtual void ClearJoinTarget() {}
    virtual void SetSilentLogon(bool silent) { (void)silent; }

    // --- Friends, friend requests and string verification.
    virtual bool AcquireFriendsList(std::uint32_t controller) {
        (void)controller;
        return false;
    }
    virtual void ReleaseFriendsList() {}
    virtual bool HasFriendsList() const { return false; }
    virtual bool FriendsListIsReady() const { return false; }
    virtual std::uint32_t FriendsListGetSize() const { return 0; }
    virtual bool FriendsListGetFriend(std::uint32_t index, KQXbOnlineUserInfo& user) const {
        (void)index, (void)user;
        return false;
    }
    virtual bool IsFriend(const KQXbOnlineUserInfo& user) const {
        (void)user;
        return false;
    }
    // The friends who are not members of the controller's team, into users; their number.
    virtual std::uint32_t GetPotentialRecruits(std::uint32_t controller, KQArray<KQXbOnlineUserInfo>& users) const {
        (void)controller, (void)users;
        return 0;
    }
    virtual bool SendFriendRequest(std::uint32_t controller, const plat::XUID& user, KQXboxMessage* message) {
        (void)controller, (void)user, (void)message;
        return false;
    }
    virtual bool AnswerFriendRequest(std::uint32_t controller, const plat::XUID& user, std::uint32_t answer) {
        (void)controller, (void)user, (void)answer;
        return false;
    }
    virtual bool VerifyStrings(const KQArray<KQUnicodeString>& strings) {
        (void)strings;
        return false;
    }
    virtual bool VerifyString(const KQUnicodeString& text) {
        (void)text;
        return false;
    }

    // --- Statistics and the components.
    virtual const KQArray<UserStatistic>* GetLeaderBoardEntries() const { return nullptr; }
    virtual bool IsStatDownloadInProgress() const { return false; }
    virtual IKQXboxOnlineTeams* Teams() { return nullptr; }
    virtual IKQXboxMessageMgr* Messages() { return nullptr; }
    virtual IKQXboxCompetitionMgr* Competitions() { return nullptr; }

    // The signed-in player's team id; false without a team.
    virtual bool GetCurrentTeamID(std::uint8_t teamID[8]) const {
        (void)teamID;
        return false;
    }
    // The data of a friend's invitation (its bytes 10 to 17 the session id); null without one.
    virtual const std::uint8_t* GetFriendJoinData(std::uint32_t& size) const {
        size = 0;
        return nullptr;
    }
};
