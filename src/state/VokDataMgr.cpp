/*
 * Runs the base manager's start-up, then loads the campaign file, turning a file exception into a
 * status code.
 */
#include "state/VokDataMgr.h"

#include "core/debug/KQDebugger.h"
#include "core/files/KQFileException.h"

VokDataMgr* VokDataMgr::Get() { return dynamic_cast<VokDataMgr*>(IVokDataMgr::Get()); }

VokDataMgr::~VokDataMgr() {
    // Only the installed manager clears the slot, so destroying another instance leaves the
    // installed one in place.
    if (IVokDataMgr::Get() == this) IVokDataMgr::Set(nullptr);
}

std::int32_t VokDataMgr::Initialize() {
    const std::int32_t status = KQManager::Initialize();
    if (status != 0) return status;
    try {
        LoadData();
    } catch (const KQFileException&) {
        KQWriteChannel0("VokDataMgr::Initialize: a required data file could not be loaded\n");
        mInitialized = false;
        return kDataMgr_RequiredFileFailed;
    }
    return 0;
}

void VokDataMgr::LoadData() {
    if (mCampaign.Load(KQString(kCampaignFileName))) mCampaign.SetFileName(KQString(kCampaignFileName));
}
