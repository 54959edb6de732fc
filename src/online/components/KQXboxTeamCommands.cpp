// The Live console commands: the teams, the friends list and the answers to team recruitments
// and friend requests, for the player of controller 0 unless a port is given.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <strings.h>

#include "core/console/KQConsole.h"
#include "core/containers/KQArray.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "online/components/IKQXboxOnlineTeams.h"
#include "online/components/KQXboxConsoleText.h"
#include "online/teams/KQXboxTeam.h"
#include "platform/online/LiveWire.h"
#include "platform/online/OnlineMessages.h"
#include "platform/online/OnlineTeams.h"
#include "state/player/KQXbOnlineUserInfo.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

// Turns console words into calls on the online manager and its teams component. A handler looks up
// the component it needs, which may be absent, checks sign-in, membership or readiness of the
// friends list where that matters, reads its argument from argv[1], and then starts an operation
// or prints what is cached. Recruitments and friend requests are answered from the inbox: a
// matching summary is copied out and the id is decoded from its bytes. The global objects at the
// end tie the handlers to their command words.
constexpr std::uint8_t kPort = 0;
// A summary's message type (byte 12) of a team recruitment and of a friend request.
constexpr std::uint8_t kSummaryType_TeamRecruit = 4;
constexpr std::uint8_t kSummaryType_FriendRequest = 2;

KQUnicodeString Wide(const char* text) {
    KQUnicodeString out;
    out.Set(text);
    return out;
}

IKQXboxOnlineMgr* Live() { return IKQXboxOnlineMgr::Get(); }
// Null both without a manager and when the manager has no teams component, so callers need a
// single check.
IKQXboxOnlineTeams* Teams() {
    IKQXboxOnlineMgr* live = Live();
    return live ? live->Teams() : nullptr;
}

bool IsSignedIn(std::uint8_t port) {
    VokStateMgr* state = VokStateMgr::Get();
    // The port test has to come first: it keeps GetLocalPlayerInfo from being asked about a port
    // outside 0 to 3.
    return port < 4 && state && state->GetLocalPlayerInfo(port).IsLoggedInToLive();
}

// The teams component when the port's player is a member; otherwise says so. A port whose
// player is not signed in has no valid team, so it is no member either.
IKQXboxOnlineTeams* MemberTeams(std::uint8_t port) {
    IKQXboxOnlineTeams* teams = Teams();
    // Three causes share one message, so it also appears when the component is absent or the
    // player is signed out. A null result means the user has been told; callers just return.
    if (!teams || !IsSignedIn(port) || !teams->IsATeamMember(port)) {
        KQXboxConsolePrint("Not a team member!\n");
        return nullptr;
    }
    return teams;
}

// "yes" 1, "no" 0, "never" 2; -1 for anything else.
int AnswerOf(int argc, char** argv) {
    // argv[0] is the command word, so an argument exists only from argc 2 on. Case is ignored but
    // the whole word must match: "YES" is accepted, "y" gives -1.
    if (argc < 2) return -1;
    if (strcasecmp(argv[1], "yes") == 0) return static_cast<int>(plat::XONLINE_PEER_ANSWER_YES);
    if (strcasecmp(argv[1], "no") == 0) return static_cast<int>(plat::XONLINE_PEER_ANSWER_NO);
    if (strcasecmp(argv[1], "never") == 0) return static_cast<int>(plat::XONLINE_PEER_ANSWER_NEVER);
    return -1;
}

// 1 on, 0 off, -1 anything else.
int SwitchOf(int argc, char** argv) {
    if (argc < 2) return -1;
    if (strcasecmp(argv[1], "on") == 0) return 1;
    if (strcasecmp(argv[1], "off") == 0) return 0;
    return -1;
}

void CreateTeam(KQConsoleVariable*, std::int32_t argc, char** argv) {
    IKQXboxOnlineTeams* teams = Teams();
    if (!teams) return;
    // Membership is asked only for a signed-in player. A signed-out one falls through to the next
    // check and gets no message.
    if (IsSignedIn(kPort) && teams->IsATeamMember(kPort)) {
        KQXboxConsolePrint("Already a team member!\n");
        return;
    }
    if (!IsSignedIn(kPort)) return;
    // Only the name can come from the console; the tag and the motto are fixed.
    teams->CreateTeam(kPort, argc > 1 ? Wide(argv[1]) : KQUnicodeString(u"Flying foofoos"), KQUnicodeString(u"|R|B|"),
                      KQUnicodeString(u"WooWoo"));
}

void DeleteTeam(KQConsoleVariable*, std::int32_t, char**) {
    if (IKQXboxOnlineTeams* teams = MemberTeams(kPort)) teams->DeleteTeam(kPort);
}

void RecruitByName(KQConsoleVariable*, std::int32_t argc, char** argv) {
    IKQXboxOnlineTeams* teams = MemberTeams(kPort);
    if (!teams) return;
    // Tested after membership, so a player without a team hears about that first, even when the
    // name is missing too.
    if (argc < 2) {
        KQXboxConsolePrint("no name to recruit!\n");
        return;
    }
    teams->RecruitMemberByName(kPort, Wide(argv[1]));
}

void GetTeamMembers(KQConsoleVariable*, std::int32_t argc, char** argv) {
    IKQXboxOnlineTeams* teams = MemberTeams(kPort);
    if (!teams) return;
    const int on = SwitchOf(argc, argv);
    // Acts only on a change: "on" while the update is already running matches none of the branches
    // and does nothing, so it does not restart the update. The usage line is left for a missing or
    // unknown word.
    if (on == 1 && !teams->IsContinuousUpdateOn())
        teams->StartContinuousUpdate(kPort);
    else if (on == 0 && teams->IsContinuousUpdateOn())
        teams->StopContinuousUpdate();
    else if (on < 0)
        KQXboxConsolePrint("getTeamMembers <on|off>\n");
}

void FriendsListNoUI(KQConsoleVariable*, std::int32_t argc, char** argv) {
    IKQXboxOnlineMgr* live = Live();
    if (!live) return;
    const int on = SwitchOf(argc, argv);
    // Unlike getTeamMembers, this does not look at the current state: a second "on" calls
    // AcquireFriendsList again.
    if (on == 1)
        live->AcquireFriendsList(kPort);
    else if (on == 0)
        live->ReleaseFriendsList();
    else
        KQXboxConsolePrint("friendsListNoUI <on|off>\n");
}

void DumpFriends(KQConsoleVariable*, std::int32_t, char**) {
    IKQXboxOnlineMgr* live = Live();
    if (!live) return;
    if (!live->FriendsListIsReady()) {
        KQXboxConsolePrint("friends list not ready yet.\n");
        return;
    }
    for (std::uint32_t ii = 0; ii < live->FriendsListGetSize(); ++ii) {
        KQXbOnlineUserInfo user;
        // An entry that cannot be read is skipped but keeps its index, so the printed numbers may
        // have gaps. The narrowed string is a temporary that lives until the print call has
        // returned.
        if (live->FriendsListGetFriend(ii, user)) KQXboxConsolePrint("Friend %d: %s\n", static_cast<int>(ii), KQXboxConsoleNarrow(user.GetGamertag()).c_str());
    }
}

void UpdateMotto(KQConsoleVariable*, std::int32_t argc, char** argv) {
    IKQXboxOnlineTeams* teams = MemberTeams(kPort);
    if (!teams) return;
    if (argc < 2) {
        KQXboxConsolePrint("changeMotto <motto>\n");
        return;
    }
    teams->UpdateMotto(kPort, Wide(argv[1]));
}

// The first summary of the type in port 0's inbox; false (after saying so when the inbox is not
// fetched yet) without one.
bool FindSummary(std::uint8_t type, std::uint8_t found[plat::kOnlineMessageSummarySize]) {
    // Static, which keeps a full inbox off the stack. Bytes of an earlier call remain in it, so
    // only the first count entries mean anything.
    static std::uint8_t summaries[plat::kOnlineMaxMessageSummaries * plat::kOnlineMessageSummarySize];
    std::uint32_t count = 0;
    const std::int32_t result = plat::OnlineMessageEnumerate(kPort, summaries, plat::kOnlineMaxMessageSummaries, &count);
    // Matched by its exact value before the sign test, which could not tell it from other results
    // and would lose the advice to try again.
    if (result == XONLINE_S_MESSAGE_INBOX_NOT_READY) {
        KQXboxConsolePrint("Messages not pulled down from Live yet.  Try again.\n");
        return false;
    }
    if (result < 0) return false;
    // The second bound keeps the walk inside the buffer even if count comes back larger than the
    // room given.
    for (std::uint32_t ii = 0; ii < count && ii < plat::kOnlineMaxMessageSummaries; ++ii) {
        const std::uint8_t* summary = summaries + ii * plat::kOnlineMessageSummarySize;
        if (summary[12] != type) continue;
        // Copied out because the next call overwrites the static buffer. On every false return
        // found is left unwritten, so callers must not read it then.
        for (std::uint32_t b = 0; b < plat::kOnlineMessageSummarySize; ++b) found[b] = summary[b];
        return true;
    }
    return false;
}

std::uint64_t ReadLE(const std::uint8_t* at, std::size_t n) {
    std::uint64_t value = 0;
    // Lowest byte first: 34 12 (hex) with n = 2 gives 0x34 | 0x12 << 8 = 0x1234. The cast precedes
    // the shift because a byte promotes to int, too narrow for the shifts of the upper bytes. n
    // may be at most 8. Reading bytewise also needs no alignment.
    for (std::size_t i = 0; i < n; ++i) value |= static_cast<std::uint64_t>(at[i]) << (8 * i);
    return value;
}

void AnswerRecruit(KQConsoleVariable*, std::int32_t argc, char** argv) {
    const int answer = AnswerOf(argc, argv);
    // Checked before anything else, so the usage line appears even when signed out. It also makes
    // the later cast to unsigned sound, as -1 never gets that far.
    if (answer < 0) {
        KQXboxConsolePrint("answerRecruit <yes|no|never>\n");
        return;
    }
    IKQXboxOnlineTeams* teams = Teams();
    std::uint8_t summary[plat::kOnlineMessageSummarySize];
    // Evaluated left to right: the inbox is read only for a signed-in player with a teams
    // component. Having no recruitment in the inbox ends the command without a message.
    if (!teams || !IsSignedIn(kPort) || !FindSummary(kSummaryType_TeamRecruit, summary)) return;
    // The team id is the eight bytes 16 to 23 of the summary; the second XUID field is set to 0
    // rather than read.
    teams->AnswerRecruit(kPort, plat::XUID{ReadLE(summary + 16, 8), 0}, static_cast<std::uint32_t>(answer));
}

void AnswerFriend(KQConsoleVariable*, std::int32_t argc, char** argv) {
    const int answer = AnswerOf(argc, argv);
    if (answer < 0) {
        KQXboxConsolePrint("answerFriend <yes|no|never>\n");
        return;
    }
    IKQXboxOnlineMgr* live = Live();
    std::uint8_t summary[plat::kOnlineMessageSummarySize];
    if (!live || !IsSignedIn(kPort) || !FindSummary(kSummaryType_FriendRequest, summary)) return;
    // The sender stands at the front of the summary: bytes 0 to 7 are the first field, 8 to 11 the
    // second, just before the type at byte 12.
    const plat::XUID sender{ReadLE(summary, 8), static_cast<std::uint32_t>(ReadLE(summary + 8, 4))};
    live->AnswerFriendRequest(kPort, sender, static_cast<std::uint32_t>(answer));
}

void DumpPotentialRecruits(KQConsoleVariable*, std::int32_t, char**) {
    IKQXboxOnlineMgr* live = Live();
    if (!live) return;
    if (!live->FriendsListIsReady()) {
        KQXboxConsolePrint("Friends List not ready yet.  Try again.\n");
        return;
    }
    // Only a test here, as the list itself comes from the manager.
    if (!MemberTeams(kPort)) return;
    KQArray<KQXbOnlineUserInfo> users;
    live->GetPotentialRecruits(kPort, users);
    KQXboxConsolePrint("Potentials:\n");
    for (std::uint32_t ii = 0; ii < users.Size(); ++ii)
        KQXboxConsolePrint("\tPotential %d: %s\n", static_cast<int>(ii), KQXboxConsoleNarrow(users[ii].GetGamertag()).c_str());
}

void DumpPotentialFriends(KQConsoleVariable*, std::int32_t, char**) {
    IKQXboxOnlineMgr* live = Live();
    if (!live) return;
    if (!live->FriendsListIsReady()) {
        KQXboxConsolePrint("Friends List not ready yet.  Try again.\n");
        return;
    }
    IKQXboxOnlineTeams* teams = MemberTeams(kPort);
    if (!teams) return;
    KQArray<KQXboxTeamMember> members;
    // The returned count is not used; the loop goes by the size of the array.
    teams->GetPotentialFriends(kPort, members);
    KQXboxConsolePrint("Potentials:\n");
    for (std::uint32_t ii = 0; ii < members.Size(); ++ii)
        KQXboxConsolePrint("\tPotential %d: %s\n", static_cast<int>(ii), KQXboxConsoleNarrow(members[ii].GetGamertag()).c_str());
}

void GetMembers(KQConsoleVariable*, std::int32_t argc, char** argv) {
    IKQXboxOnlineTeams* teams = Teams();
    if (!teams) return;
    // Read as C reads a number: a word that is none, or a negative one, is port 0.
    long value = argc > 1 ? std::atol(argv[1]) : 0;
    // Compared while still a long: narrowed first, 256 would become 0 and pass as a port.
    if (value > 4) {
        KQXboxConsolePrint("Invalid port!\n");
        return;
    }
    if (value < 0) value = 0;
    const auto port = static_cast<std::uint8_t>(value);
    // Slot 4 holds the looked-up team and belongs to no player, so there is no membership to
    // check. For 0 to 3 the port's own player must be a member.
    if (port != 4 && !MemberTeams(port)) return;
    const KQXboxTeam& team = teams->GetTeam(port);
    struct Listing {
        std::int32_t mask;
        const char* format;
    };
    // The masks are bits that add up: 1 General, 2 Captain, 4 full member, 8 recruit. So 3 is 1 +
    // 2 and 10 is 8 + 2. Each format must take a %d and then a %s, because the loop below passes
    // the same two arguments to all of them.
    static const Listing kListings[] = {
        {1, "General %d: %s\n"},      {2, "Captain %d: %s\n"},  {3, "Officers %d: %s\n"},
        {4, "Full Members %d: %s\n"}, {8, "Recruits %d: %s\n"}, {10, "Recruits and Captains %d: %s\n"},
    };
    KQArray<KQXboxTeamMember> members;
    team.GetMembers(members, IKQXboxTeam::kEveryone);
    for (std::uint32_t ii = 0; ii < members.Size(); ++ii) {
        const KQXboxTeamMember& member = members[ii];
        // A full member has none of the three ranks and gets an empty mark.
        const char* mark = member.IsGeneral() ? "(G)" : member.IsCaptain() ? "(C)" : member.IsRecruit() ? "(R)" : "";
        KQXboxConsolePrint("Everyone %d: %s %s\n", static_cast<int>(ii), KQXboxConsoleNarrow(member.GetGamertag()).c_str(), mark);
    }
    for (const Listing& listing : kListings) {
        // The one array serves every listing, so this counts on GetMembers replacing the contents
        // and not appending to them.
        team.GetMembers(members, listing.mask);
        for (std::uint32_t ii = 0; ii < members.Size(); ++ii)
            KQXboxConsolePrint(listing.format, static_cast<int>(ii), KQXboxConsoleNarrow(members[ii].GetGamertag()).c_str());
    }
}

// The rank changes: port 0's General applies the operation to the first member of the mask.
template <int kMask>
void ChangeRank(const char* notRanked, const char* noOne,
                bool (IKQXboxOnlineTeams::*operation)(std::uint8_t, const plat::XUID&)) {
    IKQXboxOnlineTeams* teams = MemberTeams(kPort);
    VokStateMgr* state = VokStateMgr::Get();
    if (!teams || !state) return;
    const KQXboxTeam& team = teams->GetTeam(kPort);
    // The local player's Live id is compared with the cached team, so the answer is as fresh as
    // the cache. The demotion passes through this check as well.
    if (!team.IsGeneral(state->GetLocalPlayerInfo(kPort).GetOnlineUserInfo().GetOnlineUserId())) {
        KQXboxConsolePrint("%s", notRanked);
        return;
    }
    KQArray<KQXboxTeamMember> members;
    // An empty result has to stop here, since members[0] is read next. The operation is a pointer
    // to a virtual member, so the call still reaches the concrete component.
    if (team.GetMembers(members, kMask) == 0) {
        KQXboxConsolePrint("%s", noOne);
        return;
    }
    (teams->*operation)(kPort, members[0].GetXUID());
}

void PromoteToGeneral(KQConsoleVariable*, std::int32_t, char**) {
    // 6 is 2 + 4: the candidates are Captains and full members, not recruits. The first one
    // GetMembers lists is taken; the user cannot choose.
    ChangeRank<6>("You are not a General!\n", "No one to promote!\n", &IKQXboxOnlineTeams::PromoteToGeneral);
}

void PromoteToCaptain(KQConsoleVariable*, std::int32_t, char**) {
    // 4 admits full members only, so neither a Captain nor a recruit is picked.
    ChangeRank<4>("You are not a General!\n", "No one to promote!\n", &IKQXboxOnlineTeams::PromoteToCaptain);
}

void DemoteToRegularMember(KQConsoleVariable*, std::int32_t, char**) {
    // 2 selects Captains, the only rank this command lowers.
    ChangeRank<2>("You are not an officer!\n", "No one to demote!\n", &IKQXboxOnlineTeams::DemoteCaptain);
}

// Nothing refers to these objects by name; their constructors do the work during static
// initialization. If this code is put in a static library, a linker may leave the whole object
// file out unless something else in it is needed.
KQConsoleFunction gCreateTeam("createTeam", CreateTeam, 0, false);
KQConsoleFunction gDeleteTeam("deleteTeam", DeleteTeam, 0, false);
KQConsoleFunction gRecruitByName("recruitByName", RecruitByName, 0, false);
KQConsoleFunction gGetTeamMembers("getTeamMembers", GetTeamMembers, 0, false);
KQConsoleFunction gFriendsListNoUI("friendsListNoUI", FriendsListNoUI, 0, false);
KQConsoleFunction gDumpFriends("dumpFriends", DumpFriends, 0, false);
KQConsoleFunction gUpdateMotto("updateMotto", UpdateMotto, 0, false);
KQConsoleFunction gAnswerRecruit("answerRecruit", AnswerRecruit, 0, false);
KQConsoleFunction gAnswerFriend("answerFriend", AnswerFriend, 0, false);
KQConsoleFunction gDumpPotentialRecruits("dumpPotentialRecruits", DumpPotentialRecruits, 0, false);
KQConsoleFunction gDumpPotentialFriends("dumpPotentialFriends", DumpPotentialFriends, 0, false);
// Easily confused with getTeamMembers: that one switches the continuous update, this one prints
// the cached team.
KQConsoleFunction gGetMembers("getMembers", GetMembers, 0, false);
KQConsoleFunction gPromoteToGeneral("promoteToGeneral", PromoteToGeneral, 0, false);
KQConsoleFunction gPromoteToCaptain("promoteToCaptain", PromoteToCaptain, 0, false);
KQConsoleFunction gDemoteToRegularMember("demoteToRegularMember", DemoteToRegularMember, 0, false);

}  // namespace
