// Restores arbitrary bytes as a saved-game body, as a saved game or a replay journal
// from the disk might hold it: header, names, campaign state, the in-mission part and
// the game description. Nothing may crash or read past the bytes; a refused body leaves
// the state manager idle again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "core/streams/KQMemoryStream.h"
#include "data/campaign/CampaignStateFile.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "state/IVokDataMgr.h"
#include "state/IVokRulesMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

// The data manager's campaign state, in campaign mode.
class CampaignData : public IVokDataMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    bool InCampaignMode() const override { return true; }
    CampaignStateFile* GetCurrentCampaignState() override { return &mCampaign; }
    CampaignStateFile mCampaign;
};

// The managers' part: one word.
class GameMgr : public KQManager {
public:
    KQManager* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override { return 0; }
    std::uint16_t GetClassID() const override { return 0; }
    void Update() override {}
    void Read(std::istream& in) override {
        VokStreamReader reader(in, "GameMgr");
        mWord = reader.Get<std::uint32_t>();
        if (!reader.Ok()) in.setstate(std::ios::failbit);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static World world;
    KQMemoryStream in;
    in.Reset(data, size);
    world.state->LoadGameFromStream(in, (size & 1) != 0);
    world.messages->Update();
    if (world.state->IsLoadingGame() || world.state->IsSavingGame()) std::abort();
    return 0;
}
