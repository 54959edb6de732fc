// The session managers' tests: the real network manager on the bus, a state manager whose
// game description the tests set (the description a host answers with), the description class
// in the registry, and helpers that make host addresses and descriptions.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "core/streams/KQCommBuffer.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/NetgameManagerFixture.h"
#include "netgame/info/KQGEGameInfoMessage.h"
#include "netgame/info/KQLanGameInfoMgr.h"
#include "state/IVokStateMgr.h"
#include "state/records/VokGameInfo.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace netgame_test {

class SessionsTest : public ManagerTest {
protected:
    void SetUp() override {
        description_ = VokGameInfo::CreateWithDefaults();
        description_->SetGameName("Kessa Hold");
        state_.mGameDescription = description_;
        previousState_ = IVokStateMgr::Set(&state_);
        ManagerTest::SetUp();
        IKQClassUtils::Get()->RegisterWireClass(kClassID_VokGameInfo,
                                                [] { return static_cast<KQStreamable*>(VokGameInfo::Create()); });
        lan_ = manager_->GetLanInfoMgr();
    }
    void TearDown() override {
        ManagerTest::TearDown();
        IVokStateMgr::Set(previousState_);
        description_->Release();
    }

    // A console address whose bytes all hold the value.
    static XNADDR Host(std::uint8_t value) {
        XNADDR address;
        std::memset(address.bytes, value, sizeof address.bytes);
        return address;
    }
    static VokGameInfo* Named(const char* name) {
        VokGameInfo* info = VokGameInfo::CreateWithDefaults();
        info->SetGameName(name);
        return info;
    }
    // The record list as "index:name" of the records in use.
    std::string Listed(const KQGameInfoMgr& records) const {
        std::string text;
        for (std::int32_t i = 0; i < records.GetNumGameInfos(); ++i) {
            const KQGameInfoMgr::InfoRec* record = records.GetRecord(i);
            if (record && record->InUse()) text += std::to_string(i) + ":" + record->mHost.mName.CStr() + " ";
        }
        return text;
    }

    VokStateStandIn state_;
    IVokStateMgr* previousState_ = nullptr;
    VokGameInfo* description_ = nullptr;
    KQLanGameInfoMgr* lan_ = nullptr;
};

}  // namespace netgame_test
