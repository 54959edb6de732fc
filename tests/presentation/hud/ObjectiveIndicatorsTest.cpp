// The objective cylinders: one model a kind through the model source, eight nodes at most,
// placed at the zones' centres and raised near the player; a kind whose model is missing
// skips its objective, and without the first model nothing is placed. Every reference taken
// goes back.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "assets/model/KQModelEdit.h"
#include "presentation/hud/ObjectiveIndicators.h"
#include "render/IKQModel.h"

namespace {

// Editable models by name for those it holds; the references come back through it.
class Models final : public IKQModelSource {
public:
    // Each model starts unreferenced, so a count read later is exactly what the indicators hold.
    // The source is installed last, once its models can be found.
    explicit Models(std::set<std::string> names) {
        for (const std::string& name : names) mModels[name] = std::make_unique<KQModelEdit>(name.c_str(), 0);
        mPrevious = IKQModelSource::Set(this);
    }
    // Puts the former source back so that no pointer to a dead object stays installed. The models
    // die with the map right after, which is why the tests declare their indicators later than the
    // source: those are destroyed first and can still hand back their references.
    ~Models() { IKQModelSource::Set(mPrevious); }
    IKQModel* GetModel(const char* name, std::uint32_t) override {
        auto found = mModels.find(name);
        if (found == mModels.end()) return nullptr;
        found->second->IncRefCount();
        return found->second.get();
    }
    // The tests read the count again once it has reached 0, so a model has to outlive its last
    // reference; the map owns it.
    std::int32_t ReleaseModel(IKQModel* model) override {
        model->DecRefCount();
        return model->GetRefCount();
    }
    // Takes no reference, unlike GetModel, so looking at a count does not change it.
    KQModelEdit* Get(std::uint32_t kind) const {
        auto found = mModels.find(ObjectiveIndicators::kModelNames[kind]);
        return found == mModels.end() ? nullptr : found->second.get();
    }

private:
    std::map<std::string, std::unique_ptr<KQModelEdit>> mModels;
    IKQModelSource* mPrevious = nullptr;
};

const KQVector3 kPlayer(0.0f, 0.0f, 0.0f), kEast(1.0f, 0.0f, 0.0f);

TEST(ObjectiveIndicators, ZonesGetTheirKindsCylinderRaisedNearThePlayer) {
    Models models({ObjectiveIndicators::kModelNames[0], ObjectiveIndicators::kModelNames[1],
                   ObjectiveIndicators::kModelNames[2]});
    {
        ObjectiveIndicators indicators;
        indicators.Load();
        ASSERT_TRUE(indicators.HasNodes());
        EXPECT_EQ(models.Get(0)->GetRefCount(), 9) << "its own and one a node";
        // The expected heights lie on 9 x (1 - d / 30): 15 m gives 4.5 and 3 m gives 8.1, while 40
        // m would come out negative and stays at 0. The invalid kind is last, so node i still
        // belongs to zone i in the loop below.
        const ObjectiveIndicators::Objective zones[] = {
            {KQVector3(40.0f, 0.0f, 0.0f), 0},   // out of the rise
            {KQVector3(15.0f, 0.0f, 0.0f), 2},   // halfway: raised 4.5 m
            {KQVector3(-3.0f, 0.0f, 0.0f), 1},   // behind, 3 m: placed, raised 8.1 m
            {KQVector3(5.0f, 0.0f, 0.0f), 7},    // no such kind
        };
        indicators.Place(kPlayer, kEast, zones, 4);
        ASSERT_EQ(indicators.GetPlaced(), 3u);
        const float heights[] = {0.0f, 4.5f, 8.1f};
        for (std::uint32_t i = 0; i < 3; ++i) {
            const KQStaticNode& node = indicators.GetNode(i);
            EXPECT_EQ(node.GetModel(), models.Get(static_cast<std::uint32_t>(zones[i].kind))) << i;
            EXPECT_NEAR(node.GetTransform().GetPosition().z, heights[i], 1e-4f) << i;
            EXPECT_FLOAT_EQ(node.GetTransform().GetScale(), 4.0f);
            EXPECT_FLOAT_EQ(node.GetMatrix()(3, 0), zones[i].position.x) << "the matrix follows";
        }
        EXPECT_TRUE(indicators.IsInFront(0));
        EXPECT_FALSE(indicators.IsInFront(2));
        EXPECT_FLOAT_EQ(indicators.GetDistance(1), 15.0f);

        // Ten zones: eight cylinders, and a frame with fewer places fewer.
        ObjectiveIndicators::Objective many[10];
        // The kinds run 0, 1, 2, 0 and so on, so nodes change their model between calls, and the
        // counts checked after the block cover those exchanges too.
        for (int i = 0; i < 10; ++i) many[i] = {KQVector3(10.0f + static_cast<float>(i), 0.0f, 0.0f), i % 3};
        indicators.Place(kPlayer, kEast, many, 10);
        EXPECT_EQ(indicators.GetPlaced(), 8u);
        indicators.Place(kPlayer, kEast, many, 1);
        EXPECT_EQ(indicators.GetPlaced(), 1u);
    }
    // Release was not called, so it is the destructor that must have returned the nine references
    // of model 0 and those of the others.
    for (std::uint32_t kind = 0; kind < 3; ++kind) EXPECT_EQ(models.Get(kind)->GetRefCount(), 0) << kind;
}

TEST(ObjectiveIndicators, AMissingModelSkipsItsObjectivesAndWithoutTheFirstNothingStands) {
    // The kind left out of the first source comes first: a skipped objective must leave no gap, so
    // the second one lands in node 0.
    const ObjectiveIndicators::Objective zones[] = {{KQVector3(20.0f, 0.0f, 0.0f), 1}, {KQVector3(25.0f, 0.0f, 0.0f), 0}};
    {
        Models models({ObjectiveIndicators::kModelNames[0], ObjectiveIndicators::kModelNames[2]});
        ObjectiveIndicators indicators;
        indicators.Load();
        EXPECT_FALSE(indicators.HasModel(1));
        indicators.Place(kPlayer, kEast, zones, 2);
        ASSERT_EQ(indicators.GetPlaced(), 1u) << "the kind 1 objective has no cylinder";
        EXPECT_EQ(indicators.GetKind(0), 0);
        EXPECT_EQ(indicators.GetNode(0).GetModel(), models.Get(0));
        indicators.Release();
        EXPECT_EQ(models.Get(0)->GetRefCount(), 0);
        indicators.Place(kPlayer, kEast, zones, 2);
        EXPECT_EQ(indicators.GetPlaced(), 0u) << "nothing until the next Load";
    }
    {
        // Kinds 1 and 2 can be had here, yet the nodes depend on model 0 alone, so even the kind 1
        // zone gets nothing.
        Models models({ObjectiveIndicators::kModelNames[1], ObjectiveIndicators::kModelNames[2]});
        ObjectiveIndicators indicators;
        indicators.Load();
        EXPECT_FALSE(indicators.HasNodes());
        indicators.Place(kPlayer, kEast, zones, 2);
        EXPECT_EQ(indicators.GetPlaced(), 0u);
        indicators.Draw(nullptr);
    }
}

}  // namespace
