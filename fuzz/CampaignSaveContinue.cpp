// A campaign save's record, arbitrary bytes, continued as the new-campaign screen does: its
// header, then the names and the campaign state (its rosters of persistent actors) read
// into the current campaign state, and the next mission taken from the last one done. A
// record that does not read is refused; nothing may crash or read past the bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "data/campaign/CampaignStateFile.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "state/IVokDataMgr.h"
#include "state/IVokRulesMgr.h"
#include "state/statemgr/VokSaveGameHeader.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

class CampaignData : public IVokDataMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    bool InCampaignMode() const override { return true; }
    CampaignStateFile* GetCurrentCampaignState() override { return mCampaign.get(); }
    void StartNewCampaign(const char16_t* name, std::int32_t difficulty) override {
        mCampaign = std::make_unique<CampaignStateFile>();
        mCampaign->SetDifficulty(difficulty);
        mCampaign->SetSaveName(name);
    }
    std::unique_ptr<CampaignStateFile> mCampaign = std::make_unique<CampaignStateFile>();
};

struct World {
    VokRulesStandIn rules;
    CampaignData data;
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
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static World world;
    std::unique_ptr<std::uint8_t[]> record(size ? new std::uint8_t[size] : nullptr);
    if (size) std::memcpy(record.get(), bytes, size);
    world.state->TakePreloadedSaveGameData(std::move(record), static_cast<std::uint32_t>(size));
    VokSaveGameHeader header;
    if (world.state->GetPreloadedSaveGameHeader(header)) {
        world.data.StartNewCampaign(u"", static_cast<std::int32_t>(header.mDifficulty));
        // The screen then asks the campaign for mission last done + 1, which it bounds.
        if (world.state->PreloadCampaignState()) (void)world.data.GetCurrentCampaignState()->GetLastMissionCompleted();
    }
    world.state->FreePreloadedSaveGameData();
    world.messages->Update();
    return 0;
}
