#include "frame/messages/BusFixture.h"
#include "frame/messages/KQMessageIDs.h"

namespace bus_test {
namespace {

TEST_F(BusTest, StateChangedReachesTheManagersOwnProcessor) {
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_GameStateChanged);
    msg->AddPayload(static_cast<std::uint32_t>(0x01020304));
    IKQGameMessageMgr::SendLocal(msg);
    msg->Release();
    EXPECT_TRUE(fatal_.None());
}

}  // namespace
}  // namespace bus_test
