// Feeds arbitrary bytes to the Live service as one console's stream, after a sign-in of the
// fixture's two users, so that the mailbox's, the friends', the verification's, the
// statistics', the mute lists' (fetch and change), the teams' and the competitions' requests the
// wire table lets through reach their handlers (a team of Kessa2's with Kessa1 a recruit, and a
// competition of that team's, are there to act on);
// the service answers or closes the connection, and never reads past the values it was given.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/KernelSockets.h"
#include "platform/online/LiveWire.h"
#include "services/live/LiveService.h"
#include "services/live/LiveStore.h"

namespace {

struct World {
    World() {
        std::string error;
        const std::string path = "/tmp/tavrin-fuzz-service-" + std::to_string(getpid()) + ".db";
        unlink(path.c_str());
        if (!store.Open(path, error) || !store.AddAccount("Kessa1", one, error) || !store.AddAccount("Kessa2", two, error))
            std::abort();
        LiveMessageRow row;
        row.recipient = one.userID;
        row.senderID = two.userID;
        row.senderGamertag = "Kessa2";
        row.type = 3;
        row.voice.assign(100, 1);
        store.AddMessage(row);
        // Ratings and a game record to read and page through, and a mute list.
        for (std::uint16_t id : {std::uint16_t{0xFFFE}, std::uint16_t{3}}) {
            LiveStatRow stat;
            stat.userID = two.userID;
            stat.leaderboardID = id == 3 ? 2 : 1;
            stat.statID = id;
            stat.type = 2;
            stat.value = 550000;
            store.SetStat(stat);
        }
        store.SetMute(one.userID, two.userID, true);
        LiveTeamRow team;
        team.name = u"Ravens";
        LiveTeamMemberRow general;
        general.userID = two.userID;
        general.gamertag = "Kessa2";
        general.privileges = kLiveTeamGeneral;
        bool taken = false;
        store.AddTeam(team, general, taken);
        LiveTeamMemberRow recruit;
        recruit.teamID = team.teamID;
        recruit.userID = one.userID;
        recruit.gamertag = "Kessa1";
        recruit.flags = kLiveTeamMemberFlag_Recruit;
        store.SetTeamMember(recruit);
        LiveCompetitionRow competition;
        competition.ownerTeamID = team.teamID;
        competition.creatorID = two.userID;
        competition.record.assign(72, 0);
        competition.record[20] = 0xFF;
        competition.attributes.push_back({0x8011000E, 0, u"RidgeCup", {}});
        competition.attributes.push_back({0x00210007, 0, u"", std::vector<std::uint8_t>(64, 7)});
        store.AddCompetition(competition);
        log = std::fopen("/dev/null", "w");
        service = new LiveService(store, log);
        service->SetBlockedWords({u"badword"});
        if (!service->Listen(plat::kLoopbackAddress, 0)) std::abort();
    }
    LiveStore store;
    LiveAccount one, two;
    std::FILE* log = nullptr;
    LiveService* service = nullptr;
};

World& TheWorld() {
    static World* world = new World;
    return *world;
}

// Reads the hello and signs both users in on ports 0 and 1.
bool SignIn(World& world, plat::SocketHandle socket) {
    plat::LiveFrameBuffer in;
    plat::LiveFrame hello;
    for (int i = 0; i < 50 && hello.kind != plat::kLiveNotice_Hello; ++i) {
        world.service->Poll(1);
        std::uint8_t buffer[512];
        const int got = plat::SocketReceive(socket, buffer, sizeof buffer, 1);
        if (got < 0) return false;
        in.Append(buffer, static_cast<std::size_t>(got));
        const std::uint8_t* body = nullptr;
        std::size_t size = 0;
        bool bad = false;
        if (in.Next(body, size, bad)) plat::ReadLiveFrame(body, size, plat::LiveWireSide::kConsole, hello);
    }
    if (hello.kind != plat::kLiveNotice_Hello || hello.values.size() != 2) return false;
    plat::LiveFrame logon;
    logon.kind = plat::kLiveKind_Logon;
    logon.callID = 1;
    logon.AddInteger(2);
    const LiveAccount* accounts[2] = {&world.one, &world.two};
    for (std::uint8_t port = 0; port < 2; ++port) {
        std::uint8_t proof[plat::kLiveProofSize];
        plat::MakeLiveLogonProof(accounts[port]->key, sizeof accounts[port]->key, hello.values[1].bytes.data(),
                                 accounts[port]->userID, port, proof);
        logon.AddInteger(port);
        logon.AddInteger(accounts[port]->userID);
        logon.AddBytes(proof, sizeof proof);
    }
    std::vector<std::uint8_t> bytes;
    return plat::WriteLiveFrame(logon, bytes) && plat::SocketSendAll(socket, bytes.data(), bytes.size(), 1000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& world = TheWorld();
    const plat::SocketHandle socket = plat::ConnectLoopback(world.service->Port(), 1000);
    if (socket == plat::kInvalidSocket) return 0;
    if (SignIn(world, socket)) {
        plat::SocketSendAll(socket, data, size, 1000);
        for (int i = 0; i < 8; ++i) world.service->Poll(0);
    }
    plat::CloseSocket(socket);
    for (int i = 0; i < 4; ++i) world.service->Poll(0);
    return 0;
}
