// The effects manager: its slots, the muzzle-flash record, the state requests that reset
// it, the messages it takes and their senders, the node trees and the lighting of a node.
#include <gtest/gtest.h>

#include "effects/VokEffectsMgr.h"
#include "scene/node/KQNode.h"

namespace {

TEST(VokEffectsMgr, FillsItsSlotsAndKeepsOneRunOfMuzzleFlashesANode) {
    VokEffectsMgr* effects = VokEffectsMgr::Create();
    ASSERT_EQ(IVokEffectsMgr::Get(), effects);
    EXPECT_EQ(IVokViewEffects::Get(), effects);
    EXPECT_EQ(ISimTracers::Get(), effects);
    EXPECT_EQ(ISimImpactEffects::Get(), effects);
    EXPECT_STREQ(effects->GetName(), "Effects");
    EXPECT_EQ(effects->GetClassID(), 147u);
    KQNode a, b;
    effects->AddMuzzleFlash(&a, nullptr, 1.0f, 0.05f, 10, KQVector3(1.0f, 0.0f, 0.0f), KQQuat());
    effects->AddMuzzleFlash(&b, nullptr, 1.0f, 0.05f, 10, KQVector3(1.0f, 0.0f, 0.0f), KQQuat());
    effects->AddMuzzleFlash(&a, nullptr, 2.0f, 0.04f, 5, KQVector3(2.0f, 0.0f, 0.0f), KQQuat());
    EXPECT_EQ(effects->GetNumMuzzleFlashes(), 2u);
    ASSERT_NE(effects->FindMuzzleFlashes(a), nullptr);
    EXPECT_FLOAT_EQ(effects->FindMuzzleFlashes(a)->mHalfPeriod, 0.04f) << "the later start replaces the earlier";
    effects->RemoveMuzzleFlashes(&a);
    EXPECT_EQ(effects->FindMuzzleFlashes(a), nullptr);
    EXPECT_NE(effects->FindMuzzleFlashes(b), nullptr);
    delete effects;
    EXPECT_EQ(IVokEffectsMgr::Get(), nullptr);
    EXPECT_EQ(IVokViewEffects::Get(), nullptr);
}

TEST(VokEffectsMgr, EffectNodeIdsAreHandedOutOnceAndRestartAfterAReset) {
    VokEffectsMgr* effects = VokEffectsMgr::Create();
    KQNode root;
    auto* child = new KQNode();
    root.AddChild(child);
    effects->AssignEffectNodeIds(&root);
    effects->AssignEffectNodeIds(&root);
    EXPECT_EQ(root.GetEffectNodeID(), 0);
    EXPECT_EQ(child->GetEffectNodeID(), 1);
    EXPECT_EQ(effects->GetNextEffectNodeID(), 2u);
    effects->TagEffectNodes(&root);
    EXPECT_EQ(effects->GetEffectManager().FindTaggedNode(1), child);
    effects->UntagEffectNodes(&root);
    EXPECT_EQ(effects->GetEffectManager().GetNumTaggedNodes(), 0u);
    effects->ResetEffects(false);
    EXPECT_EQ(effects->GetNextEffectNodeID(), 0u);
    KQNode other;
    effects->AssignEffectNodeIds(&other);
    EXPECT_EQ(other.GetEffectNodeID(), 0);
    delete effects;
}

}  // namespace
