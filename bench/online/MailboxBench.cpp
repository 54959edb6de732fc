// The inbox of 125 summaries made into messages with both sender flags, the team looked up in
// a team of 100 members and the friends in a list of 100 (Mailbox/FillInbox), beside building
// the same 125 messages from the summaries alone (Mailbox/MessagesOnly); the lookups are
// linear, the ratio is to stay within 3. "heapBlocks" counts the heap blocks a pass leaves.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "BenchHeap.h"
#include "core/containers/KQArray.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "online/components/KQXboxOnlineTeams.h"
#include "online/components/KQXboxMessageMgr.h"
#include "online/messages/KQXboxMessage.h"
#include "online/teams/KQXboxTeam.h"
#include "platform/online/LiveWire.h"
#include "state/player/KQXbOnlineUserInfo.h"

namespace {

constexpr std::uint32_t kMessages = 125;
constexpr std::uint64_t kFriends = 100;

// The port's team: 100 members, none of them a sender.
class BenchTeams final : public KQXboxOnlineTeams {
public:
    BenchTeams() {
        for (std::uint64_t id = 0; id < 100; ++id) {
            KQXboxTeamMember member;
            member.SetXUID(plat::XUID{0x5000 + id, 0});
            mTeam.AddMember(member);
        }
        mTeam.SetValid(true);
    }
    bool IsTeamMember(std::uint32_t, const plat::XUID& user) const override { return mTeam.FindMember(user) != nullptr; }

private:
    KQXboxTeam mTeam;
};

// The Live manager as the mailbox reaches it: a ready list of 100 friends, looked up in order.
class BenchLive final : public IKQXboxOnlineMgr {
public:
    BenchLive() {
        for (std::uint64_t id = 0; id < kFriends; ++id) mFriends.push_back(plat::XUID{0x9000 + id, 0});
    }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void MoveUserToDepartedOnUIXPlayerList(KQPlayersListItem*) override {}
    bool FriendsListIsReady() const override { return true; }
    bool IsFriend(const KQXbOnlineUserInfo& user) const override {
        for (const plat::XUID& xuid : mFriends)
            if (user == xuid) return true;
        return false;
    }
    IKQXboxOnlineTeams* Teams() override { return &mTeams; }

private:
    std::vector<plat::XUID> mFriends;
    BenchTeams mTeams;
};

std::vector<XOnlineMessageSummary> Summaries() {
    std::vector<XOnlineMessageSummary> summaries(kMessages);
    for (std::uint32_t i = 0; i < kMessages; ++i) {
        XOnlineMessageSummary& s = summaries[i];
        s.xuidSender = plat::XUID{0x9000 + (i % 150), 0};  // two in three are friends
        s.bMsgType = 7;
        s.dwMessageID = i + 1;
        s.dwMessageFlags = 0x08;
        s.dwTitleID = plat::kLiveTitleID;
        std::memcpy(s.szSenderName, "Kessa2", 6);
    }
    return summaries;
}

void Mailbox_FillInbox(benchmark::State& state) {
    BenchLive live;
    IKQXboxOnlineMgr* previous = IKQXboxOnlineMgr::Set(&live);
    const std::vector<XOnlineMessageSummary> summaries = Summaries();
    KQXboxMessageMgr mailbox;
    KQArray<KQXboxMessage> out;
    mailbox.FillInbox(0, 0, summaries.data(), kMessages, out);
    const std::uint32_t before = LiveHeapBlocks();
    for (auto _ : state) {
        mailbox.FillInbox(0, 0, summaries.data(), kMessages, out);
        benchmark::DoNotOptimize(out.Size());
    }
    state.counters["heapBlocks"] = static_cast<double>(LiveHeapBlocks() - before);
    IKQXboxOnlineMgr::Set(previous);
}
BENCHMARK(Mailbox_FillInbox);

void Mailbox_MessagesOnly(benchmark::State& state) {
    BenchLive live;
    IKQXboxOnlineMgr* previous = IKQXboxOnlineMgr::Set(&live);
    const std::vector<XOnlineMessageSummary> summaries = Summaries();
    KQArray<KQXboxMessage> out;
    const std::uint32_t before = LiveHeapBlocks();
    for (auto _ : state) {
        out.Clear();
        out.SetCapacity(kMessages);
        for (const XOnlineMessageSummary& summary : summaries) {
            const std::uint32_t at = out.Add(KQXboxMessage());
            out[at] = KQXboxMessage(summary);
        }
        benchmark::DoNotOptimize(out.Size());
    }
    state.counters["heapBlocks"] = static_cast<double>(LiveHeapBlocks() - before);
    IKQXboxOnlineMgr::Set(previous);
}
BENCHMARK(Mailbox_MessagesOnly);

}  // namespace
