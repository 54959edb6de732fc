// The model registry: where a requested model comes from, sharing and releasing editable
// models, the converted models it never lists, snapshots and their diff, and the reports.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/files/KQModSystem.h"
#include "render/model/FakeModelOf.h"
#include "render/resources/KQModelManager.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::AssertRecorder;
using tavrin::test::ChannelCapture;

int gLiveModels = 0;

// The shared fake, counted while it lives; the registry reads its name, block, size,
// editable flag, references and id.
class FakeModel final : public tavrin::test::FakeRenderModel {
public:
    FakeModel(std::string name, std::uint32_t block, bool isEditable, std::uint32_t size = 100)
        : FakeRenderModel(std::move(name)) {
        // Starts with no references, so the counts read in the tests come from the registry or
        // from an explicit IncRefCount.
        refs = 0;
        memoryBlock = block;
        editable = isEditable;
        memorySize = size;
        ++gLiveModels;
    }
    ~FakeModel() override { --gLiveModels; }
};

// Text files load unless named "broken"; converted files come from a list the test fills.
class FakeSources final : public IKQModelSources {
public:
    IKQModel* FindLoadedModel(const char* name) override {
        // Records the name and reports nothing loaded, so the registry has to go on to load the
        // model itself.
        lookups.push_back(name);
        return nullptr;
    }
    IKQModel* LoadXQOB(const char* fileName, std::istream&, std::uint32_t block) override {
        converted.push_back(fileName);
        auto* model = new FakeModel(fileName, block, false);
        // A converted model is handed over with one reference already taken, unlike an edit model,
        // which leaves here with none. The pointer is also kept in convertedModels because the
        // registry will not delete it.
        model->IncRefCount();
        convertedModels.push_back(model);
        return model;
    }
    IKQModel* CreateModelEdit(const char* name, std::uint32_t block) override {
        return new FakeModel(name, block, true);
    }
    bool LoadQOB(IKQModel* model, const char* fileName) override {
        textLoads.push_back(fileName);
        // The answer depends on the model's name, not on the file name or on any file contents.
        return std::string(model->GetName()).find("broken") == std::string::npos;
    }
    bool LoadQOBFromStream(IKQModel*, std::istream& stream) override {
        std::string text;
        // Only the first word counts: "qob" loads, anything else fails.
        stream >> text;
        return text == "qob";
    }
    std::vector<std::string> lookups, converted, textLoads;
    std::vector<FakeModel*> convertedModels;
};

class ModelRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The only converted file on the disc: a request for jeep finds it, while the other names
        // fall back to text. Its contents do not matter, as the fake never reads the stream.
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', "models/jeep.xqob", "converted"));
        mods.AddDiscMod();
        registry.SetSources(&sources);
    }
    void TearDown() override {
        // Runs before the members are destroyed. The registry does not list these models, so it is
        // left with no pointer to them.
        for (FakeModel* model : sources.convertedModels) delete model;
    }

    KQModSystem mods;
    FakeSources sources;
    KQModelManager registry;
};

TEST_F(ModelRegistryTest, TextModelsAreSharedByLowerCasedFileName) {
    const int live = gLiveModels;
    IKQModel* tank = registry.GetModel("Models\\Tank.QOB", 0);
    // The folder is dropped and the name lower-cased. No tank.xqob exists, so the text file is
    // loaded.
    ASSERT_NE(tank, nullptr);
    EXPECT_STREQ(tank->GetName(), "tank.qob");
    EXPECT_EQ(registry.GetModel("tank.qob", 0), tank);
    EXPECT_EQ(tank->GetRefCount(), 2);
    EXPECT_EQ(sources.textLoads, std::vector<std::string>{"tank.qob"});
    // A single entry after two requests: the second was answered from the registry before the
    // sources were asked.
    EXPECT_EQ(sources.lookups, std::vector<std::string>{"tank.xqob"});
    // Finding a model adds no reference, since the two releases below bring the count from 2
    // straight to 0.
    EXPECT_EQ(registry.FindModelByName("MODELS\\TANK.qob"), tank);
    EXPECT_EQ(registry.GetModel("broken.qob", 0), nullptr) << "a failed load registers nothing";
    EXPECT_EQ(gLiveModels, live + 1) << "the half-built model is deleted";

    // Returns the references left; at 0 the model is deleted and unlisted. The answer for null is
    // -1.
    EXPECT_EQ(registry.ReleaseModel(tank), 1);
    EXPECT_EQ(registry.ReleaseModel(tank), 0);
    EXPECT_EQ(gLiveModels, live);
    EXPECT_EQ(registry.GetCount(), 0u);
    EXPECT_EQ(registry.ReleaseModel(nullptr), -1);
}

TEST_F(ModelRegistryTest, ConvertedModelsLoadEachTimeAndAreNeverListed) {
    ChannelCapture log(0);
    IKQModel* first = registry.GetModel("jeep.qob", 3);
    // Both spellings, with and without an extension, lead to jeep.xqob, yet each call loads a new
    // object.
    IKQModel* second = registry.GetModel("Jeep", 3);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(sources.converted, (std::vector<std::string>{"jeep.xqob", "jeep.xqob"}));
    EXPECT_FALSE(first->IsEditable());
    EXPECT_EQ(registry.GetCount(), 0u);
    registry.DisplayLoadedModels("DisplayLoadedModels");
    EXPECT_EQ(log.Text(), "KQModelManager: DisplayLoadedModels (Title) DisplayLoadedModels\n"
                          "KQModelManager::DisplayLoadedModels() Number Loadded: 0\n");
    // The -1 says that the model is not listed, but its reference is still taken away. The object
    // stays, so its count can be read on the next line.
    EXPECT_EQ(registry.ReleaseModel(first), -1);
    EXPECT_EQ(first->GetRefCount(), 0) << "it goes back to its block itself";
}

TEST_F(ModelRegistryTest, StreamsEditsAndReleasingAtZero) {
    AssertRecorder asserts;
    std::istringstream good("qob"), bad("junk"), converted("bytes");
    IKQModel* fromStream = registry.LoadModelFromStream(good, "Crate.qob", 1);
    ASSERT_NE(fromStream, nullptr);
    // GetModel would have made this "crate.qob"; loading from a stream keeps the case.
    EXPECT_STREQ(fromStream->GetName(), "Crate.qob") << "the name as passed";
    EXPECT_EQ(registry.LoadModelFromStream(bad, "bad.qob", 1), nullptr);
    IKQModel* xqob = registry.LoadModelFromStream(converted, "maps\\bridge.xqob", 1);
    ASSERT_NE(xqob, nullptr);
    // The look-up for a loaded model gets the whole path, the loader only the file name.
    EXPECT_EQ(sources.lookups.back(), "maps\\bridge.xqob");
    EXPECT_EQ(sources.converted.back(), "bridge.xqob");
    IKQModel* edit = registry.CreateModelEdit("sky", 7);
    EXPECT_EQ(edit->GetRefCount(), 1);
    // Crate.qob and sky. The failed stream was never registered and the converted bridge is not
    // listed.
    EXPECT_EQ(registry.GetCount(), 2u);

    std::array<std::uint8_t, 16> id{};
    id[3] = 9;
    // The cast holds because the fake sources create each edit model as a FakeModel.
    static_cast<FakeModel*>(edit)->id = id;
    EXPECT_EQ(registry.FindModelByID(id), edit);
    id[3] = 8;
    EXPECT_EQ(registry.FindModelByID(id), nullptr);

    KQMapMemoryStats entries[kMapMemoryEntries];
    registry.AddMapMemory(entries);
    // Crate.qob alone gives 100. The converted bridge is also in block 1 and would make it 200 if
    // it were counted. Block 7, the sky, adds into entry 5.
    EXPECT_EQ(entries[1].OtherSize, 100u);
    EXPECT_EQ(entries[5].OtherSize, 100u);

    EXPECT_EQ(registry.ReleaseModel(edit), 0);
    EXPECT_TRUE(asserts.None());
    // A converted model released once too often.
    registry.ReleaseModel(xqob);
    registry.ReleaseModel(xqob);
    EXPECT_TRUE(asserts.Fired("!\"Model Release() was called when model already has a zero refcount!\""));
    registry.ReleaseAllModels();
    EXPECT_EQ(registry.GetCount(), 0u);
}

TEST_F(ModelRegistryTest, SnapshotsDiffAndReports) {
    ChannelCapture log(0);
    IKQModel* tank = registry.GetModel("tank.qob", 0);
    registry.SnapshotLoadedModels(0);
    IKQModel* apc = registry.GetModel("apc_with_a_long_name.qob", 8);
    // A second request for the same model, so the diff shows it with a count of 2.
    registry.GetModel("apc_with_a_long_name.qob", 8);
    IKQModel* hut = registry.GetModel("hut.qob", 4);
    registry.SnapshotLoadedModels(1);
    log.Clear();
    // Lists what the first snapshot has and the second lacks; tank is in both and is left out.
    // Names are padded to 20 characters, as with hut.qob, and longer ones are printed in full.
    registry.DiffLoadedModels(1, 0);
    EXPECT_EQ(log.Text(),
              "KQModelManager: DiffLoadedModels\n"
              "KQModelManager: DiffLoadedModels: apc_with_a_long_name.qob Reference Count:2\n"
              "KQModelManager: DiffLoadedModels: hut.qob              Reference Count:1\n"
              "KQModelManager: DiffLoadedModels\n");
    log.Clear();
    // Taken again, a snapshot holds the models of now only: with none loaded, nothing is new.
    registry.ReleaseAllModels();
    registry.SnapshotLoadedModels(1);
    log.Clear();
    registry.DiffLoadedModels(1, 0);
    EXPECT_EQ(log.Text(), "KQModelManager: DiffLoadedModels\nKQModelManager: DiffLoadedModels\n");
    tank = registry.GetModel("tank.qob", 0);
    apc = registry.GetModel("apc_with_a_long_name.qob", 8);
    hut = registry.GetModel("hut.qob", 4);
    log.Clear();
    {
        AssertRecorder asserts;
        // Index 2 is refused: one assert and no output, not even the heading.
        registry.DiffLoadedModels(2, 0);
        EXPECT_EQ(asserts.Count(), 1u);
        EXPECT_TRUE(log.Text().empty());
    }
    registry.DisplayMemoryStats();
    // The lines do not follow the block numbers: block 0 is counted as level and block 4 as
    // dynamic object, but block 8 as grass. Three models of 100 bytes make 300.
    EXPECT_EQ(log.Text(),
              " \n  -- Model Manager Memory Stats --\n  ( Not Including Geometry, Material, or PhysicsInfo )\n"
              "   1 level models at 100 total bytes\n   0 character models at 0 total bytes\n"
              "   0 vehicle models at 0 total bytes\n   0 inventory models at 0 total bytes\n"
              "   1 dynamic object models at 100 total bytes\n   0 tree models at 0 total bytes\n"
              "   1 grass models at 100 total bytes\n   0 effects models at 0 total bytes\n"
              "   0 interface models at 0 total bytes\n   0 unspecified models at 0 total bytes\n"
              " Total Model Memory: 3 models at 300 bytes\n  -- End Model Manager Memory Stats --\n");
    (void)tank;
    (void)apc;
    (void)hut;
}

TEST(ModelRegistryShutdownTest, TheShutdownListingNamesModelsThenDeletesThem) {
    ChannelCapture log(0);
    // Declared outside the block so that it outlives the registry that points to it.
    FakeSources sources;
    const int live = gLiveModels;
    {
        KQModelManager registry;
        registry.SetSources(&sources);
        registry.CreateModelEdit("crate", 0);
        IKQModel* door = registry.CreateModelEdit("door", 0);
        // A second reference that is never given back. The registry's destructor must delete the
        // model all the same, which the count of live fakes confirms at the end.
        door->IncRefCount();
        registry.DisplayMemoryStats();
        log.Clear();
    }
    EXPECT_EQ(log.Text(), "KQModelManager: DisplayLoadedModels (Title) Shutdown\n"
                          "KQModelManager: DisplayLoadedModels() : crate 1\n"
                          "KQModelManager: DisplayLoadedModels() : door 2\n"
                          "KQModelManager::DisplayLoadedModels() Number Loadded: 2\n");
    EXPECT_EQ(gLiveModels, live);
}

}  // namespace
