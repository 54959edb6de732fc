// The barrages' world for one test: a fake ground, soldiers and enemies, a small mission
// setup read from its "BarrageList" text, the game's random generator seeded, and the
// launch and impact messages recorded.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "core/math/KQRandom.h"
#include "data/equipment/ExplosionData.h"
#include "data/mission/SetupFileData.h"
#include "frame/messages/KQMessageIDs.h"
#include "simulation/CombatFixture.h"
#include "simulation/barrage/IBarrageWorld.h"

namespace barrage_test {

// Stands in for the game's world. Its answers come from the public fields, which a test may change
// between frames, and it keeps the blasts and a count of ground rays for checking.
class FakeWorld : public IBarrageWorld {
public:
    struct Soldier {
        KQVector3 mPosition;
        bool mAlive = true;
    };

    // The same explosion whatever file is asked for. The pointer leads into this object, so the
    // world must outlive its use.
    const ExplosionData* FindProjectileExplosion(const char*) override { return &mExplosion; }
    bool CastGroundRay(const KQVector3& from, float length, float& height, std::int32_t& property) override {
        ++mRays;
        // The ground is flat, so just the start's height matters: from 10 m up over ground at 3 m,
        // a ray needs a length of 7 to hit. On a miss the outputs are left as they were.
        if (!mGround || from.z - mGroundHeight > length) return false;
        height = mGroundHeight;
        property = mProperty;
        return true;
    }
    bool PlaceOnGround(KQVector3& point) override {
        // The height is written even when mGround is false; callers have to go by the result.
        point.z = mGroundHeight;
        return mGround;
    }
    bool FindSoldier(std::int32_t id, KQVector3& position, bool& alive) override {
        const auto found = mSoldiers.find(id);
        // For an unknown soldier, position and alive keep the caller's values.
        if (found == mSoldiers.end()) return false;
        position = found->second.mPosition;
        alive = found->second.mAlive;
        return true;
    }
    bool FindLocalPlayerSoldier(KQVector3& position) override {
        bool alive = false;
        // Finds the local player dead or alive; with mLocalPlayer at -1 there is normally none.
        return FindSoldier(mLocalPlayer, position, alive);
    }
    bool IsTeamGameMode() override { return false; }
    bool HasDetectableEnemy() override { return mEnemy; }
    float GetTime() override { return mNow; }
    std::uint16_t GetImpactRoom(const KQVector3&) override { return 0; }
    void ApplyExplosionAt(const ExplosionData&, const KQVector3& point, std::uint16_t) override {
        mBlasts.push_back(point);
    }

    ExplosionData mExplosion;
    bool mGround = true;
    float mGroundHeight = 0.0f;
    std::int32_t mProperty = 0;
    std::map<std::int32_t, Soldier> mSoldiers;
    std::int32_t mLocalPlayer = -1;
    bool mEnemy = false;
    float mNow = 0.0f;
    int mRays = 0;
    std::vector<KQVector3> mBlasts;
};

// A mission setup of the zones and barrages in the text ("<ZoneList>…</ZoneList><BarrageList>…").
inline bool ReadSetup(SetupFileData& setup, const std::string& sections) {
    KQXMLFile document;
    // XML allows a single root element, so the sections are wrapped in one. They are read in the
    // order of the text, and a refused section stops the reading with the earlier ones already in
    // the setup.
    std::istringstream in("<Engine>" + sections + "</Engine>");
    if (!document.Parse(in)) return false;
    const KQXMLTag* root = document.GetRootTag("Engine");
    if (!root) return false;
    for (const KQXMLTag* tag = root->GetFirstChild(); tag; tag = tag->GetNext())
        if (!setup.ReadEngineSection(*tag)) return false;
    return true;
}

class BarrageTest : public bus_test::BusTest {
protected:
    static constexpr float kStep = 1.0f / 60.0f;

    void SetUp() override {
        bus_test::BusTest::SetUp();
        PlayThreeSystems(0, true);
        // A fixed seed makes the random draws repeat from run to run.
        gRandom.Seed(24301);
        world.mExplosion.SetBlastRadius(5.0f);
        // Other messages aren't recorded, so a new test that counts them has to add them here.
        recorder.Listen({kMsgID_LaunchBarrageShell, kMsgID_DisplaySceneExplosionEffect});
    }
    void TearDown() override {
        recorder.Stop();
        bus_test::BusTest::TearDown();
    }

    FakeWorld world;
    simulation_test::MessageRecorder recorder;
};

}  // namespace barrage_test
