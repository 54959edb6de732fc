// The effects manager: its slots, the muzzle-flash record, the state requests that reset
// it, the messages it takes and their senders, the node trees and the lighting of a node.
#include <gtest/gtest.h>

#include <sstream>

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
    ASSERT_EQ(effects->Initialize(), 0);
    KQNode a, b;
    effects->AddMuzzleFlash(&a, nullptr, 1.0f, 0.05f, 10, KQVector3(1.0f, 0.0f, 0.0f), KQQuat());
    effects->AddMuzzleFlash(&b, nullptr, 1.0f, 0.05f, 10, KQVector3(1.0f, 0.0f, 0.0f), KQQuat());
    effects->AddMuzzleFlash(&a, nullptr, 2.0f, 0.04f, 5, KQVector3(2.0f, 0.0f, 0.0f), KQQuat());
    const MuzzleFlashEffect& flashes = effects->GetMuzzleFlashes();
    EXPECT_EQ(flashes.GetNumActive(), 2u);
    ASSERT_NE(flashes.Find(a), nullptr);
    EXPECT_FLOAT_EQ(flashes.Find(a)->mPeriod, 0.08f) << "the later start replaces the earlier";
    effects->RemoveMuzzleFlashes(&a);
    EXPECT_EQ(flashes.Find(a), nullptr);
    EXPECT_NE(flashes.Find(b), nullptr);
    effects->ResetEffects(false);
    EXPECT_EQ(flashes.GetNumActive(), 0u);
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

// Its part of a saved game: the next node id, read whole into a copy that only ApplySaved
// takes, so the game manager's stream reads on from where this part ends.
TEST(VokEffectsMgr, ItsSavedPartReadsWhatItWroteAndTakesItOnlyWhenApplied) {
    VokEffectsMgr* effects = VokEffectsMgr::Create();
    KQNode root;
    root.AddChild(new KQNode());
    effects->AssignEffectNodeIds(&root);
    std::stringstream saved;
    effects->Write(saved);
    saved.put('x');
    effects->ResetEffects(false);
    ASSERT_TRUE(effects->ReadSaved(saved));
    EXPECT_EQ(saved.get(), 'x') << "no byte more or less than written";
    EXPECT_EQ(effects->GetNextEffectNodeID(), 0u);
    effects->ApplySaved();
    EXPECT_EQ(effects->GetNextEffectNodeID(), 2u);
    std::stringstream cut(std::string("\x05\x00", 2));
    EXPECT_FALSE(effects->ReadSaved(cut));
    effects->ApplySaved();
    EXPECT_EQ(effects->GetNextEffectNodeID(), 2u) << "a part cut short changes nothing";
    delete effects;
}

}  // namespace
