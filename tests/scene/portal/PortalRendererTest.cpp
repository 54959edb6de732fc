#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/KQModSystem.h"
#include "scene/env/SceneEnvFile.h"
#include "scene/light/KQLight.h"
#include "scene/portal/Actor.h"
#include "scene/portal/PortalRenderer.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

// What the stand-in loaders saw.
struct LoaderLog {
    std::vector<std::string> textLoads;       // paths the text loader was asked for
    std::vector<std::string> convertedLoads;  // full paths of converted loads
    int made = 0;
    bool fail = false;
    // First byte of the next text map identifier. A successful text load takes two: 1 and 2 for
    // the first map, 3 and 4 for the second. A failed load takes none.
    std::uint8_t nextGuid = 1;
};
LoaderLog gLog;

// The nonzero last byte keeps every identifier made here, even Guid(0), different from the
// all-zero one the renderer returns for an index out of range.
KQMapGuid Guid(std::uint8_t first) {
    KQMapGuid guid;
    guid.bytes[0] = first;
    guid.bytes[15] = 0xEE;
    return guid;
}

// Builds the scene the way the map loaders do: one room with two actors, sun (1, 0, 0).
void FillScene() {
    Scene* scene = Scene::Create();
    Room* room = new Room();
    // Unlike the renderer's default, whose z is -1, so a test can tell the room's sun from the
    // fallback.
    room->GetSunLight()->SetDirection(KQVector3(1.0f, 0.0f, 0.0f));
    scene->AddRoom(room);
    // The numbers 11 and 12 come back as the second argument of the actor callback, which shows
    // the order of the calls.
    scene->CreateActor(11)->SetRoom(room);
    scene->CreateActor(12)->SetRoom(room);
}

// A successful load fills the scene and replaces the file list with two new identifiers; a failed
// one destroys the scene and leaves the list alone. One collision instance is reported whether or
// not a map was loaded.
class StandInTextLoader final : public IKQTextMapLoader {
public:
    bool Load(const KQString& path, std::int32_t) override {
        gLog.textLoads.push_back(path.CStr());
        if (gLog.fail) {
            Scene::Destroy();
            return false;
        }
        FillScene();
        // A loader used for a second map must list only that map's files: 3 and 4, not 1 to 4.
        mFiles.clear();
        mFiles.push_back(Guid(gLog.nextGuid++));
        mFiles.push_back(Guid(gLog.nextGuid++));
        return true;
    }
    bool LoadFromStream(std::istream&, const KQString& path, std::int32_t argument) override {
        return Load(path, argument);
    }
    std::uint32_t GetFileCount() const override { return static_cast<std::uint32_t>(mFiles.size()); }
    const KQString& GetFileName(std::uint32_t) const override { return mName; }
    // Unchecked: the index must be below GetFileCount(), so the renderer has to turn away the
    // test's index 9 itself.
    const KQMapGuid& GetFileGuid(std::uint32_t index) const override { return mFiles[index]; }
    std::uint32_t GetCollisionInstanceCount() const override { return 1; }
    KQCollisionHandle GetCollisionInstance(std::uint32_t) const override { return this; }
    const KQTransform& GetCollisionInstanceTransform(std::uint32_t) const override { return mPlacement; }

    // An x of 5 cannot be taken for the identity, which the renderer returns when it has no text
    // loader.
    KQTransform mPlacement = [] {
        KQTransform t;
        t.SetTranslation(KQVector3(5.0f, 0.0f, 0.0f));
        return t;
    }();

private:
    std::vector<KQMapGuid> mFiles;
    KQString mName{"part.map"};
};

// No pointer to the new loader is kept here, so releasing it is up to the renderer.
IKQTextMapLoader* MakeTextLoader() {
    ++gLog.made;
    return new StandInTextLoader();
}

// Returns its identifiers through guids instead of keeping them. The array is emptied first, so
// 0x80 stands alone, far from the text maps' small numbers. The path is noted before a failure can
// return, and a failure leaves guids and the scene untouched.
bool LoadConverted(const KQString& fullPath, std::istream&, KQArray<KQMapGuid>& guids) {
    gLog.convertedLoads.push_back(fullPath.CStr());
    if (gLog.fail) return false;
    FillScene();
    guids.RemoveAll();
    guids.Add(Guid(0x80));
    return true;
}

// Global because the callback that fills it is a lambda without captures.
std::vector<std::pair<Actor*, std::int32_t>> gActorCalls;

class PortalRendererTest : public testing::Test {
protected:
    void SetUp() override {
        // Reset before CreateMapLoader(), so that the loader made there counts as the first.
        gLog = LoaderLog();
        gActorCalls.clear();
        PortalRenderer::SetMapLoaders(&MakeTextLoader, &LoadConverted);
        portal = PortalRenderer::Create();
        portal->CreateMapLoader();
        Mount();
    }
    void TearDown() override {
        Scene::Destroy();
        PortalRenderer::Destroy();
        PortalRenderer::SetMapLoaders(nullptr, nullptr);
    }
    void Mount() {
        // Destroys the old mod system before the new one is constructed; a plain assignment would
        // have both alive for a moment.
        mods.reset();
        mods = std::make_unique<KQModSystem>();
        mods->AddDiscMod();
    }
    // A failed ASSERT_TRUE returns from this helper only: the mount is skipped and the calling
    // test runs on.
    void Write(const std::string& path, const std::string& text) {
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', path, text));
        Mount();
    }

    PortalRenderer* portal = nullptr;
    std::unique_ptr<KQModSystem> mods;
};

TEST_F(PortalRendererTest, TextMapsRecordTheirFilesAndRunTheCallbacks) {
    EXPECT_TRUE(portal->LoadMap(KQString("maps\\kessa.mis"), 0));
    // The mission path was turned into that of its text map: ".mis" became ".map".
    EXPECT_EQ(gLog.textLoads, (std::vector<std::string>{"maps\\kessa.map"}));
    EXPECT_TRUE(portal->HasMapGuid(Guid(1)));
    EXPECT_TRUE(portal->HasMapGuid(Guid(2)));
    EXPECT_EQ(portal->GetMapFileCount(), 2u);
    EXPECT_TRUE(portal->GetMapFileGuid(1) == Guid(2));
    EXPECT_TRUE(portal->GetMapFileGuid(9) == KQMapGuid()) << "out of range: sixteen zero bytes";
    EXPECT_EQ(portal->GetCollisionInstanceCount(), 1u);
    EXPECT_FLOAT_EQ(portal->GetCollisionInstanceTransform(0).GetPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(portal->GetSunDirection().x, 1.0f);

    // The second map's identifiers replace the first's; the callbacks run on room 0.
    portal->SetRoomCallback([](Room*) { return std::int32_t{77}; });
    portal->SetActorCallback([](Actor* actor, std::int32_t value) { gActorCalls.push_back({actor, value}); });
    Scene::Destroy();
    EXPECT_TRUE(portal->LoadMap(KQString("maps\\tarn.map"), 0));
    EXPECT_FALSE(portal->HasMapGuid(Guid(1)));
    EXPECT_TRUE(portal->HasMapGuid(Guid(3)));
    Room* room = Scene::Get()->GetRoom(0);
    EXPECT_EQ(room->GetUserValue(), 77);
    ASSERT_EQ(gActorCalls.size(), 2u);
    EXPECT_EQ(gActorCalls[0].second, 11);
    EXPECT_EQ(gActorCalls[1].second, 12);

    // A failed load keeps the last identifiers and calls nobody.
    gLog.fail = true;
    // The two calls from the tarn map are still recorded; without this the check for no calls
    // would fail.
    gActorCalls.clear();
    EXPECT_FALSE(portal->LoadMap(KQString("maps\\broken.map"), 0));
    EXPECT_TRUE(portal->HasMapGuid(Guid(3)));
    EXPECT_TRUE(gActorCalls.empty());
    EXPECT_EQ(Scene::Get(), nullptr);
}

TEST_F(PortalRendererTest, AConvertedTwinWinsAndATextMapAfterItGetsItsLoaderBack) {
    Write("maps/kessa.xmap", "converted");
    EXPECT_TRUE(portal->LoadMap(KQString("kessa.map"), 0));
    ASSERT_EQ(gLog.convertedLoads.size(), 1u);
    EXPECT_TRUE(gLog.textLoads.empty());
    EXPECT_FALSE(portal->HasMapLoader()) << "the text loader is not kept for converted maps";
    EXPECT_EQ(portal->GetMapFileCount(), 0u);
    EXPECT_EQ(portal->GetCollisionInstanceCount(), 0u);
    EXPECT_FLOAT_EQ(portal->GetCollisionInstanceTransform(0).GetPosition().x, 0.0f) << "the identity";
    EXPECT_EQ(portal->GetPlanningChunk(), nullptr);
    // The renderer holds the identifiers itself, so they can be asked for although the text loader
    // and its file list are gone.
    EXPECT_TRUE(portal->HasMapGuid(Guid(0x80)));

    // A path already ending in "xmap" is taken as it is.
    Scene::Destroy();
    EXPECT_TRUE(portal->LoadMap(KQString("kessa.xmap"), 0));
    EXPECT_EQ(gLog.convertedLoads.size(), 2u);

    // A text map afterwards makes its loader again instead of failing on a null one.
    Scene::Destroy();
    EXPECT_TRUE(portal->LoadMap(KQString("tarn.map"), 0));
    EXPECT_EQ(gLog.textLoads, (std::vector<std::string>{"tarn.map"}));
    EXPECT_TRUE(portal->HasMapLoader());
    // One loader from SetUp and one for tarn.map; the converted loads in between made none.
    EXPECT_EQ(gLog.made, 2);

    // From a stream the extension alone decides.
    Scene::Destroy();
    // No file is written under "glob": the bytes come from the stream, and the path reaches the
    // converted loader unchanged.
    std::istringstream in("bytes");
    EXPECT_TRUE(portal->LoadMapFromStream(KQString("glob\\kessa.xmap"), in, 0));
    EXPECT_EQ(gLog.convertedLoads.back(), "glob\\kessa.xmap");
}

TEST_F(PortalRendererTest, WithoutAMapTheQuestionsGetDefaults) {
    EXPECT_EQ(portal->CreateActor(), nullptr);
    EXPECT_EQ(portal->DestroyActor(nullptr), -1);
    KQVector3 sun = portal->GetSunDirection();
    EXPECT_FLOAT_EQ(sun.z, -1.0f);
    // Must be harmless without a scene; further down the same call destroys an existing one.
    portal->UnloadMap();

    Scene::Create();  // a scene that has no rooms yet
    sun = portal->GetSunDirection();
    EXPECT_FLOAT_EQ(sun.z, -1.0f);
    Actor* actor = portal->CreateActor();
    ASSERT_NE(actor, nullptr);
    EXPECT_NE(portal->DestroyActor(actor), -1);
    portal->UnloadMap();
    EXPECT_EQ(Scene::Get(), nullptr);

    {
        // The scene is gone by now. Each of the three calls asserts once: the second Create(),
        // which still returns the first renderer, the sky and the near field.
        tavrin::test::AssertRecorder asserts;
        EXPECT_EQ(PortalRenderer::Create(), portal) << "a second renderer is refused";
        portal->CreateSky();
        portal->LoadNearFieldDefinitions();
        EXPECT_EQ(asserts.Count(), 3u);
    }
    // With no loader makers at all a map fails with a message, and nothing crashes.
    PortalRenderer::SetMapLoaders(nullptr, nullptr);
    // Clearing the makers is not enough, since the loader made in SetUp would still be there to
    // load the map.
    portal->DestroyMapLoader();
    EXPECT_FALSE(portal->LoadMap(KQString("tarn.map"), 0));
}

TEST_F(PortalRendererTest, TheEnvironmentIsReadOncePerPathAndTheGrassFileIsOptional) {
    Write("env/first.sen", "<SceneEnvFile><NearPlane>3</NearPlane></SceneEnvFile>");
    SceneEnvFile& env = portal->LoadEnvironment(KQString("first.sen"));
    EXPECT_FLOAT_EQ(env.GetNearPlane(), 3.0f);
    Write("env/first.sen", "<SceneEnvFile><NearPlane>4</NearPlane></SceneEnvFile>");
    EXPECT_FLOAT_EQ(portal->LoadEnvironment(KQString("first.sen")).GetNearPlane(), 3.0f) << "not read again";
    Write("env/second.sen", "<SceneEnvFile><NearPlane>5</NearPlane></SceneEnvFile>");
    EXPECT_FLOAT_EQ(portal->LoadEnvironment(KQString("second.sen")).GetNearPlane(), 5.0f);
    // Every path is read into one object, so the reference from the first call now shows
    // second.sen's near plane, 5, and no longer 3.
    EXPECT_EQ(&portal->GetEnvironmentFile(), &env);

    // No "NearFieldFileName": no grass nodes.
    FillScene();
    portal->LoadNearFieldDefinitions();
    EXPECT_EQ(Scene::Get()->GetRoom(0)->GetNearFieldNodeCount(), 0u);
    // A missing file or another root: none either.
    Write("env/grassy.sen", "<SceneEnvFile><NearFieldFileName>nograss.xml</NearFieldFileName></SceneEnvFile>");
    portal->LoadEnvironment(KQString("grassy.sen"));
    portal->LoadNearFieldDefinitions();
    // The environment already names this file, so it need not be loaded again. The NearField
    // element inside does not count under a root of another name.
    Write("env/nograss.xml", "<Other><NearField/></Other>");
    portal->LoadNearFieldDefinitions();
    EXPECT_EQ(Scene::Get()->GetRoom(0)->GetNearFieldNodeCount(), 0u);
    // The environment object outlives the fixture and TearDown does not reset it, so the test does
    // that itself.
    SceneEnvFile::Get().SetDefaults();
    SceneEnvFile::Get().SetFileName(KQString());
}

}  // namespace
