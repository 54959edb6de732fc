// VokDataMgr: the data manager: loads and owns the game's static data tables. The game
// manager constructs it and installs it with SetDataMgr. So far it loads only the
// campaign file; the other tables are empty.
#pragma once

#include <cstdint>

#include "data/campaign/CampaignFile.h"
#include "frame/manager/KQManager.h"
#include "state/IVokDataMgr.h"

inline constexpr std::uint16_t kClassID_VokDataMgr = 150;
// What Initialize answers when a data file the game cannot go without failed to load.
inline constexpr std::int32_t kDataMgr_RequiredFileFailed = 1;

class VokDataMgr : public IVokDataMgr, public KQManager {
public:
    // The campaign's missions, loaded by Initialize.
    static constexpr const char* kCampaignFileName = "campaign.xml";

    VokDataMgr() = default;
    // The installed data manager when it is this class, else null.
    static VokDataMgr* Get();
    ~VokDataMgr() override;

    // The manager's phases, then the campaign file (a campaign that fails to load has
    // no missions). A required file that cannot be loaded is logged and answers
    // kDataMgr_RequiredFileFailed; it never leaves Initialize as an exception.
    std::int32_t Initialize() override;
    VokDataMgr* GetManager() override { return this; }
    void Reset() override { KQManager::Reset(); }
    std::int32_t RegisterMessageHandlers() override { return 0; }
    const char* GetName() const override { return "Data"; }
    std::uint16_t GetClassID() const override { return kClassID_VokDataMgr; }

    CampaignFile* GetCampaignFile() override { return &mCampaign; }

protected:
    // The loading steps of Initialize; a required file that fails throws KQFileException.
    virtual void LoadData();

private:
    CampaignFile mCampaign;
};
