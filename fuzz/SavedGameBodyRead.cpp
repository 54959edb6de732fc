// Restores arbitrary bytes as a saved-game body, as a saved game or a replay journal
// from the disk might hold it: header, names, campaign state, the in-mission part and
// the game description. Nothing may crash or read past the bytes; a refused body leaves
// the state manager idle again. The seeds are this world's own bodies, a campaign's and a
// quick mission's, saved in a mission (TAVRIN_FUZZ_WRITE_SEED=dir writes them there at the start).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/math/KQRandomStreams.h"
#include "core/savegame/KQXSavedGame.h"
#include "core/streams/KQMemoryStream.h"
#include "data/campaign/CampaignStateFile.h"
#include "data/mission/MissionFile.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "frame/messages/KQMessageSend.h"
#include "state/IVokDataMgr.h"
#include "state/IVokRulesMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

// The data manager's campaign state, in campaign mode, and the sample mission.
class CampaignData : public IVokDataMgr {
public:
    CampaignData() {
        mMission.SetFileName(KQString("m01_kessa_pumphouse.mis"));
        mCampaign.SetSaveName(u"Kessa run");
    }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    MissionFile* GetMission() override { return &mMission; }
    bool InCampaignMode() const override { return mCampaignMode; }
    CampaignStateFile* GetCurrentCampaignState() override { return &mCampaign; }
    MissionFile mMission;
    CampaignStateFile mCampaign;
    bool mCampaignMode = true;
};

// The managers' part: one word.
class GameMgr : public KQManager {
public:
    KQManager* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override { return 0; }
    std::uint16_t GetClassID() const override { return 0; }
    void Update() override {}
    void Write(std::ostream& out) const override { VokPut<std::uint32_t>(out, mWord); }
    void Read(std::istream& in) override { ReadSaved(in); }
    bool ReadSaved(std::istream& in) override {
        VokStreamReader reader(in, "GameMgr");
        mWord = reader.Get<std::uint32_t>();
        if (!reader.Ok()) in.setstate(std::ios::failbit);
        return reader.Ok();
    }
    std::uint32_t mWord = 0;
};

struct World {
    VokRulesStandIn rules;
    CampaignData data;
    GameMgr game;
    VokStateMgr* state = nullptr;
    KQGameMessageMgr* messages = nullptr;

    World() {
        KQClassUtils::Create()->Initialize();
        KQClockMgr::Create();
        IVokRulesMgr::Set(&rules);
        IVokDataMgr::Set(&data);
        messages = KQGameMessageMgr::Create();
        messages->Initialize();
        state = VokStateMgr::Create();
        state->Initialize("", nullptr);
        state->ActivatePlayer(0);
        state->SetGameManager(&game);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// A body saved in a mission, with a soldier's and a team's stream; it must load back.
std::string MissionBody(World& world, bool campaign) {
    world.data.mCampaignMode = campaign;
    KQSendMessage(kMsgID_ChangeGameStates, KQMessageRoute::SendLocal(), [](KQGameMessage* msg) {
        msg->AddPayloadULong(IVokStateMgr::MakeGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer, 30, 0));
    });
    world.messages->Update();
    world.state->Update();
    world.messages->Update();
    world.game.mWord = 0xC0FFEE;
    KQRandomStreams::SetRunSeed(1);
    KQRandomStreams::ForOwner("soldierai", "Rifleman").Next();
    KQRandomStreams::ForOwner("team", "Alpha");
    std::ostringstream out;
    if (!world.state->SaveGameBody(out, kSavedGameType_QuickMission)) std::abort();
    std::istringstream back(out.str());
    if (!world.state->LoadGameFromStream(back, false)) std::abort();
    world.messages->Update();
    world.data.mCampaignMode = true;
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* seeds = std::getenv("TAVRIN_FUZZ_WRITE_SEED")) {
        World& world = TheWorld();
        const std::filesystem::path dir(seeds);
        const std::string mission = MissionBody(world, false);
        const std::string campaign = MissionBody(world, true);
        std::ofstream(dir / "mission", std::ios::binary) << mission;
        std::ofstream(dir / "campaign", std::ios::binary) << campaign;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    World& world = TheWorld();
    KQMemoryStream in;
    in.Reset(data, size);
    world.state->LoadGameFromStream(in, (size & 1) != 0);
    world.messages->Update();
    if (world.state->IsLoadingGame() || world.state->IsSavingGame()) std::abort();
    return 0;
}
