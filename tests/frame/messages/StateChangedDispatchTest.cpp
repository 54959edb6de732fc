#include <cstdint>
#include <vector>

#include "frame/messages/BusFixture.h"
#include "frame/messages/KQMessageIDs.h"

namespace bus_test {
namespace {

// The message manager with its own state-change processor overridden: it records the
// state word of every change that reaches it.
class RecordingMessageMgr : public KQGameMessageMgr {
public:
    static RecordingMessageMgr* Create() {
        auto* mgr = new RecordingMessageMgr;
        Set(mgr);
        return mgr;
    }
    void OnGameStateChanged(KQGameMessage* msg) override { mStates.push_back(msg->GetPayloadUInt(0)); }

    std::vector<std::uint32_t> mStates;
};

// The manager binds its processor through its own class to the manager base's virtual;
// the change must reach the override, once, with its payload intact.
TEST_F(BusTest, StateChangedReachesTheManagersOwnProcessor) {
    delete mgr_;
    RecordingMessageMgr* recording = RecordingMessageMgr::Create();
    mgr_ = recording;
    ASSERT_EQ(mgr_->Initialize(), 0);

    KQGameMessage* msg = KQGameMessage::Create(kMsgID_GameStateChanged);
    msg->AddPayload(static_cast<std::uint32_t>(0x01020304));
    IKQGameMessageMgr::SendLocal(msg);
    msg->Release();
    EXPECT_EQ(recording->mStates, std::vector<std::uint32_t>{0x01020304u});
    EXPECT_TRUE(fatal_.None());
}

}  // namespace
}  // namespace bus_test
