// Reads arbitrary bytes as a team as the Live service sends it: the index of the local member,
// member records (at most the service's member limit) and a team record. The records go
// through the teams service's decoders into the team cache, and the roster screen shows the
// team as the player's own and as a message's team: each page stepped through, the function
// list and every function's candidate list, rows cut to their widths whatever the names hold.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "core/containers/KQArray.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "online/components/IKQXboxOnlineTeams.h"
#include "online/teams/KQXboxTeam.h"
#include "platform/online/LiveWire.h"
#include "screens/MPLiveTeamList.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/BarrelList.h"

namespace {

// The cached teams the screen reads; every request is refused, so no wait is ever open.
struct CachedTeams : IKQXboxOnlineTeams {
    bool QueryTeamMembershipStatus(const KQArray<std::uint8_t>&) override { return false; }
    bool CreateTeam(std::uint8_t, const KQUnicodeString&, const KQUnicodeString&, const KQUnicodeString&) override {
        return false;
    }
    bool DeleteTeam(std::uint8_t) override { return false; }
    bool RecruitMember(std::uint8_t, const plat::XUID&, const KQUnicodeString&, KQXboxMessage*) override { return false; }
    bool RecruitMemberByName(std::uint8_t, const KQUnicodeString&) override { return false; }
    bool AnswerRecruit(std::uint8_t, const plat::XUID&, std::uint32_t) override { return false; }
    bool RemoveMember(std::uint8_t, const plat::XUID&) override { return false; }
    bool StartContinuousUpdate(std::uint8_t) override { return false; }
    bool IsContinuousUpdateOn() const override { return false; }
    void StopContinuousUpdate() override {}
    bool UpdateMotto(std::uint8_t, const KQUnicodeString&) override { return false; }
    bool PromoteToCaptain(std::uint8_t, const plat::XUID&) override { return false; }
    bool DemoteCaptain(std::uint8_t, const plat::XUID&) override { return false; }
    bool PromoteToGeneral(std::uint8_t, const plat::XUID&) override { return false; }
    std::uint32_t GetPotentialFriends(std::uint8_t port, KQArray<KQXboxTeamMember>& out) override {
        return GetTeam(port).GetMembers(out, IKQXboxTeam::kGenerals | IKQXboxTeam::kCaptains | IKQXboxTeam::kFullMembers);
    }
    bool RequestArbitraryTeam(std::uint8_t, const plat::XUID&) override { return false; }
    const KQXboxTeam& GetArbitraryTeam() const override { return teams[4]; }
    bool IsATeamMember(std::uint8_t port) const override { return GetTeam(port).IsValid(); }
    bool LocalPlayerIsGeneral(std::uint8_t port) const override {
        return GetTeam(port).IsGeneral(GetTeam(port).GetLocalMemberXUID());
    }
    bool LocalPlayerIsCaptain(std::uint8_t port) const override {
        return GetTeam(port).IsCaptain(GetTeam(port).GetLocalMemberXUID());
    }
    bool LocalPlayerIsOfficer(std::uint8_t port) const override {
        return LocalPlayerIsGeneral(port) || LocalPlayerIsCaptain(port);
    }
    bool LocalPlayerIsNotOfficer(std::uint8_t port) const override { return !LocalPlayerIsOfficer(port); }
    const KQXboxTeam& GetTeam(std::uint8_t index) const override { return teams[index < 5 ? index : 4]; }
    KQXboxTeam& GetTeam(std::uint8_t index) override { return teams[index < 5 ? index : 4]; }
    const KQXboxTeam* FindLocalTeam() const override { return teams[0].IsValid() ? &teams[0] : nullptr; }
    bool IsTeamMember(std::uint32_t port, const plat::XUID& user) const override {
        return port < 4 && teams[port].FindMember(user);
    }
    bool GetTeamXUID(std::uint8_t port, plat::XUID& out) const override {
        out = GetTeam(port).GetTeamXUID();
        return GetTeam(port).IsValid();
    }
    KQXboxTeam teams[5];
};

struct Online : IKQXboxOnlineMgr {
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void MoveUserToDepartedOnUIXPlayerList(KQPlayersListItem*) override {}
    IKQXboxOnlineTeams* Teams() override { return &teams; }
    bool HasFriendsList() const override { return true; }
    bool FriendsListIsReady() const override { return true; }
    CachedTeams teams;
};

template <typename T>
T* Child(KQContainer* parent, const std::string& name) {
    auto* child = new T();
    child->SetName(KQString(name.c_str()));
    parent->AddChild(child);
    return child;
}

// The roster's tree as the layout has it: ten rows of each family in MEMBER_LIST.
void BuildLayout(MPLiveTeamList& screen) {
    Child<BarrelList>(&screen, "FUNCTION_LIST");
    auto* box = Child<KQContainer>(&screen, "MEMBER_LIST");
    for (const char* name : {"TITLES1", "TITLES2", "PREV", "NEXT"}) Child<KQComponent>(box, name);
    for (const char* part : {"PLAYER_ICON", "GEN_ICON", "CPT_ICON", "ROW"})
        for (int i = 0; i < 10; ++i) Child<KQComponent>(box, part + std::to_string(i));
    for (const char* part : {"PLAYER_NAME", "POSITION", "JOINED"})
        for (int i = 0; i < 10; ++i) Child<KQTextComponent>(box, part + std::to_string(i));
}

void Deliver(MPLiveTeamList& screen, std::uint16_t id, std::int32_t result) {
    KQGameMessage* msg = KQGameMessage::Create(id);
    msg->AddPayload(result);
    screen.HandleTeamFetched(msg);
    msg->Release();
    screen.Update();
}

void Navigate(MPLiveTeamList& screen, std::int32_t direction) {
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_UIMessage);
    msg->AddPayload(1);
    msg->AddPayload(direction);
    screen.ProcessMessage(msg);
    msg->Release();
}

// A component of that name chosen, as a box's button or the function list's item reports it.
void Select(MPLiveTeamList& screen, const char* name) {
    static KQComponent button;
    button.SetName(KQString(name));
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_ComponentSelected);
    msg->AddPayload(static_cast<KQObject*>(&button));
    screen.ProcessMessage(msg);
    msg->Release();
}

// Every row the screen shows is cut to the widths of a line.
void CheckRows(const MPLiveTeamList& screen) {
    for (std::uint32_t i = 0; i < MPLiveTeamList::kRows; ++i) {
        const MPLiveTeamList::Row& row = screen.GetRow(i);
        if (row.name && row.name->GetText().Length() > MPLiveTeamList::kNameWidth) __builtin_trap();
        const std::int32_t member = screen.GetRowMember(i);
        if (member >= 0 && static_cast<std::uint32_t>(member) >= screen.GetMembers().Size()) __builtin_trap();
    }
}

// Pages down past the end and back up, each page checked.
void StepThrough(MPLiveTeamList& screen) {
    for (std::uint32_t i = 0; i < plat::kLiveMaxTeamMembers / MPLiveTeamList::kRows + 2; ++i) {
        Navigate(screen, 3);
        CheckRows(screen);
    }
    for (std::uint32_t i = 0; i < plat::kLiveMaxTeamMembers / MPLiveTeamList::kRows + 2; ++i) Navigate(screen, 2);
    CheckRows(screen);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static Online online;
    static MPLiveTeamList* screen = [] {
        IKQXboxOnlineMgr::Set(&online);
        auto* made = new MPLiveTeamList();
        BuildLayout(*made);
        made->Finish();
        return made;
    }();

    // The local member's index and the number of member records lead, so that short inputs
    // reach the members; the rest is the team record's start.
    const std::uint8_t local = size > 0 ? data[0] : 0;
    const std::uint32_t count = size > 1 ? data[1] % (plat::kLiveMaxTeamMembers + 1) : 0;
    std::size_t at = size < 2 ? size : 2;
    KQArray<KQXboxTeamMember> members;
    plat::XUID localXUID{};
    for (std::uint32_t i = 0; i < count && at + sizeof(XOnlineTeamMember) <= size; ++i) {
        XOnlineTeamMember member{};
        std::memcpy(&member, data + at, sizeof member);
        at += sizeof member;
        members.Add(KQXboxTeamMember(member));
        if (i == local) localXUID = member.xuidTeamMember;
    }
    XOnlineTeam record{};
    std::memcpy(&record, data + at, size - at < sizeof record ? size - at : sizeof record);
    KQXboxTeam team(record);
    team.SetValid(true);
    team.SetLocalMemberXUID(localXUID);
    for (std::uint32_t i = 0; i < members.Size(); ++i) team.AddMember(members[i]);
    if (MPLiveTeamList::TeamTitle(team).Length() > 2 * 15 + 2 * 5) __builtin_trap();

    // The player's own team: the roster, the function list, each function's candidates.
    online.teams.teams[0] = team;
    screen->Show(true);
    Deliver(*screen, kMsgID_GetTeamMembersComplete, 0);
    StepThrough(*screen);
    screen->OnAccept();
    if (screen->GetMode() == MPLiveTeamList::kModeFunctions) {
        auto* list = dynamic_cast<BarrelList*>(screen->FindChild("FUNCTION_LIST"));
        for (std::uint32_t item = 0; list && item < screen->GetFunctionCount(); ++item) {
            list->SelectItem(static_cast<std::int32_t>(item));
            Select(*screen, "BTN_0");
            StepThrough(*screen);
            // The first candidate asked for and confirmed: the service refuses the request.
            screen->OnAccept();
            Select(*screen, "YES");
            CheckRows(*screen);
            screen->OnBack();
        }
    } else {
        StepThrough(*screen);
    }
    for (int i = 0; i < 3 && screen->GetMode() != MPLiveTeamList::kModeRoster; ++i) screen->OnBack();
    Deliver(*screen, kMsgID_GetTeamMembersComplete, -6);
    CheckRows(*screen);
    screen->Show(false);

    // The same team named by a message.
    KQGameMessage* view = KQGameMessage::Create(kMsgID_ViewArbitraryTeam);
    view->AddPayloadInt64(static_cast<std::int64_t>(record.xuidTeam.qwUserID));
    screen->HandleViewArbitraryTeam(view);
    view->Release();
    online.teams.teams[4] = team;
    screen->Show(true);
    Deliver(*screen, kMsgID_GetArbitraryTeamComplete, 0);
    StepThrough(*screen);
    screen->Show(false);
    online.teams.teams[0].Clear();
    online.teams.teams[4].Clear();
    return 0;
}
