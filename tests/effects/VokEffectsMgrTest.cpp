// The effects manager: the slots it fills as it is made and empties as it goes, and its
// record of the weapons' repeating muzzle flashes, one run a node.
#include <gtest/gtest.h>

#include "effects/VokEffectsMgr.h"
#include "scene/node/KQNode.h"

namespace {

TEST(VokEffectsMgr, KeepsOneRunOfMuzzleFlashesANode) {
    VokEffectsMgr* effects = VokEffectsMgr::Create();
    ASSERT_EQ(ISimMuzzleFlashes::Get(), effects);
    KQNode a, b;
    effects->StartMuzzleFlashes(a, nullptr, 1.0f, 0.1f, 10, KQVector3(1.0f, 0.0f, 0.0f), KQQuat());
    effects->StartMuzzleFlashes(b, nullptr, 1.0f, 0.1f, 10, KQVector3(1.0f, 0.0f, 0.0f), KQQuat());
    effects->StartMuzzleFlashes(a, nullptr, 2.0f, 0.08f, 5, KQVector3(2.0f, 0.0f, 0.0f), KQQuat());
    EXPECT_EQ(effects->GetNumMuzzleFlashes(), 2u);
    ASSERT_NE(effects->FindMuzzleFlashes(a), nullptr);
    EXPECT_FLOAT_EQ(effects->FindMuzzleFlashes(a)->mInterval, 0.08f) << "the later start replaces the earlier";
    EXPECT_EQ(effects->FindMuzzleFlashes(a)->mCount, 5u);
    effects->StopMuzzleFlashes(a);
    effects->StopMuzzleFlashes(a);
    EXPECT_EQ(effects->FindMuzzleFlashes(a), nullptr);
    EXPECT_NE(effects->FindMuzzleFlashes(b), nullptr);
    delete effects;
    EXPECT_EQ(ISimMuzzleFlashes::Get(), nullptr);
    EXPECT_EQ(IVokEffectsMgr::Get(), nullptr);
}

}  // namespace
