// KQXboxOnlineTeams: the Live teams of the local players: a cached team for each port and one
// looked up by id, refreshed through a stack of get requests, and the team operations, each a
// Live task whose end is announced as a game message with a small result code.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "online/components/IKQXboxOnlineTeams.h"
#include "online/teams/KQXboxTeam.h"

// Keeps five cached teams, slots 0 to 3 for the local ports and slot 4 for the team looked up by
// id, and runs the Live operations that fill and change them. Fetching, creating and changing
// privileges each have a state record of their own, so the progress of one kind does not overwrite
// that of another. The public calls report by bool, and the private Complete methods receive the
// platform status of a task. Port fields start at 4, one past the last port, to mean that no port
// is set.
class KQGameMessage;
class KQRandom;

class KQXboxOnlineTeams : public IKQXboxOnlineTeams {
public:
    static constexpr std::uint8_t kMaxSplitScreenViews = 4;
    // The same number as the "no port" value. mTeams[4] is in range, so a port field that was
    // never set would silently select the looked-up team; check a port against
    // kMaxSplitScreenViews before using it as an index.
    static constexpr std::uint8_t kArbitraryTeamCacheIdx = 4;
    // Four ports plus the looked-up slot. The three constants are separate literals and have to
    // change together.
    static constexpr std::uint32_t kNumCachedTeams = 5;
    static constexpr float kContinuousUpdateSeconds = 60.0f;

    struct GetStateMachine {
        // Starts at 1, so the 0 a fresh Request holds is neither kind of fetch.
        enum Type : std::uint32_t { kTeamInfo = 1, kTeamMembers = 2 };
        enum State : std::uint32_t { kIdle = 0, kRunning = 1 };
        struct Request {
            std::uint32_t type = 0;
            std::uint8_t port = kMaxSplitScreenViews;
            // Kept apart from port because the asker and the slot to fill can differ: port 2 may
            // ask for a team that belongs in slot 4. The default 5 fails the range check of
            // IsTeamCacheValid.
            std::uint8_t cacheSlot = kNumCachedTeams;
            plat::XUID teamXUID{};
            // Carried by each request, so fetches of the same type can end in different messages.
            std::uint16_t completionMessage = 0;
        };
        // Being a stack, it serves the newest request first: push A, then B, and B runs before A.
        KQArray<Request> pendingRequests;
        // One state for the whole stack, not one for each request.
        State state = kIdle;
    };
    struct CreationStateMachine {
        enum State : std::uint32_t { kIdle = 0, kVerifyingTag = 1, kCreatingTeam = 2, kUpdatingMotto = 3 };
        std::uint8_t port = kMaxSplitScreenViews;
        // Separate from mTeams, so the data of a team still being created need not sit in a cached
        // slot.
        KQXboxTeam team;
        State state = kIdle;
    };
    struct ModificationStateMachine {
        enum State : std::uint32_t { kIdle = 0, kPromotingGeneral = 1, kDemotingFormerGeneral = 2, kSettingPrivileges = 3 };
        State state = kIdle;
        std::uint8_t port = kMaxSplitScreenViews;
        plat::XUID member{};
        // A change of General touches two members in two steps; the former one's id has to survive
        // until the second.
        plat::XUID formerGeneral{};
        std::uint32_t privileges = 0;
    };

    KQXboxOnlineTeams() = default;
    ~KQXboxOnlineTeams() override;
    // A copy would hold the same mRecruitMessage pointer and the same running states, leaving two
    // objects to answer for one task.
    KQXboxOnlineTeams(const KQXboxOnlineTeams&) = delete;
    KQXboxOnlineTeams& operator=(const KQXboxOnlineTeams&) = delete;

    std::int32_t Initialize() { return 0; }
    std::int32_t RegisterMessageHandlers();
    // Once a frame from the Live manager: the continuous update, then the next get request.
    void Update();
    void OnStatusUpdate(KQGameMessage* msg);

    bool QueryTeamMembershipStatus(const KQArray<std::uint8_t>& ports) override;
    bool CreateTeam(std::uint8_t port, const KQUnicodeString& name, const KQUnicodeString& tag,
                    const KQUnicodeString& motto) override;
    bool DeleteTeam(std::uint8_t port) override;
    bool RecruitMember(std::uint8_t port, const plat::XUID& user, const KQUnicodeString& name,
                       KQXboxMessage* message) override;
    bool RecruitMemberByName(std::uint8_t port, const KQUnicodeString& gamertag) override;
    bool AnswerRecruit(std::uint8_t port, const plat::XUID& team, std::uint32_t answer) override;
    bool RemoveMember(std::uint8_t port, const plat::XUID& member) override;
    bool StartContinuousUpdate(std::uint8_t port) override;
    bool IsContinuousUpdateOn() const override { return mContinuousUpdate; }
    void StopContinuousUpdate() override;
    bool UpdateMotto(std::uint8_t port, const KQUnicodeString& motto) override;
    bool PromoteToCaptain(std::uint8_t port, const plat::XUID& member) override;
    bool DemoteCaptain(std::uint8_t port, const plat::XUID& member) override;
    bool PromoteToGeneral(std::uint8_t port, const plat::XUID& member) override;
    std::uint32_t GetPotentialFriends(std::uint8_t port, KQArray<KQXboxTeamMember>& out) override;
    bool RequestArbitraryTeam(std::uint8_t port, const plat::XUID& team) override;
    const KQXboxTeam& GetArbitraryTeam() const override;
    bool IsATeamMember(std::uint8_t port) const override;
    bool LocalPlayerIsGeneral(std::uint8_t port) const override;
    bool LocalPlayerIsCaptain(std::uint8_t port) const override;
    bool LocalPlayerIsOfficer(std::uint8_t port) const override;
    // A plain negation: it is true whenever LocalPlayerIsOfficer is false, whatever the reason, so
    // it does not prove that the player is on a team.
    bool LocalPlayerIsNotOfficer(std::uint8_t port) const override { return !LocalPlayerIsOfficer(port); }
    const KQXboxTeam& GetTeam(std::uint8_t index) const override;
    KQXboxTeam& GetTeam(std::uint8_t index) override;
    const KQXboxTeam* FindLocalTeam() const override;
    bool IsTeamMember(std::uint32_t port, const plat::XUID& user) const override;
    bool GetTeamXUID(std::uint8_t port, plat::XUID& out) const override;

    // The range test comes first and guards the array access: 4 is looked up, 5 returns false.
    bool IsTeamCacheValid(std::uint8_t index) const { return index < kNumCachedTeams && mTeams[index].IsValid(); }
    // The test team of the console command: `count` members drawn from `random` against the
    // recruit threshold, in the cache of port 0; then kMsgID_GetTeamMembersComplete with 0.
    void GenerateFakeTeam(std::uint32_t count, float threshold, KQRandom& random);
    // A platform result as a completion message carries it: 0, or -1 to -7.
    static std::int32_t ResultCode(std::int32_t result);

    // For the tests: the state machines as they stand.
    const GetStateMachine& GetRequests() const { return mGetStateMachine; }
    CreationStateMachine::State GetCreationState() const { return mCreationStateMachine.state; }
    ModificationStateMachine::State GetModificationState() const { return mModificationStateMachine.state; }

private:
    void PushRequest(std::uint32_t type, std::uint8_t port, std::uint8_t cacheSlot, const plat::XUID& team,
                     std::uint16_t completion);
    bool StartTeamInfo();
    bool StartTeamMembers();
    void TeamInfoComplete(plat::OnlineTaskHandle task, std::int32_t status);
    void TeamMemberEnumerationComplete(plat::OnlineTaskHandle task, std::int32_t status);
    void TagVerifyComplete(plat::OnlineTaskHandle task, std::int32_t status);
    void CreateComplete(plat::OnlineTaskHandle task, std::int32_t status);
    // From here down the handlers get a status and no task handle, so anything else they need,
    // such as the port, has to be in the members already.
    void MottoComplete(std::int32_t status);
    void DeleteComplete(std::int32_t status);
    void RecruitComplete(std::int32_t status);
    void AnswerComplete(std::int32_t status);
    void RemoveComplete(std::int32_t status);
    void ModifyMemberPrivilegesComplete(std::int32_t status);
    bool ModifyMemberPrivileges(std::uint8_t port, const plat::XUID& member, std::uint32_t privileges);
    void SendMottoToTeam(std::uint8_t port);
    void ResetCreation();
    void ResetModification();
    void ResetRecruit();
    bool IsSignedIn(std::uint8_t port) const;
    plat::XUID UserXUID(std::uint8_t port) const;

    GetStateMachine mGetStateMachine;
    bool mContinuousUpdate = false;
    std::uint8_t mContinuousUpdatePort = kMaxSplitScreenViews;
    float mNextContinuousUpdate = 0.0f;
    CreationStateMachine mCreationStateMachine;
    std::uint8_t mPendingTeamPort = kMaxSplitScreenViews;
    ModificationStateMachine mModificationStateMachine;
    std::uint8_t mRecruitPort = kMaxSplitScreenViews;
    plat::XUID mRecruitXUID{};
    // Null while no message is held; RecruitMemberByName takes none at all.
    KQXboxMessage* mRecruitMessage = nullptr;
    KQUnicodeString mRecruitName;
    // Held by value: a reference to an element lives as long as this object, but a refresh can
    // change what it shows.
    KQXboxTeam mTeams[kNumCachedTeams];
    bool mHandlersRegistered = false;
};
