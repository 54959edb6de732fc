// The simulation manager's small pieces: the room-and-property word of a world hit, the class
// creators' table, the respawn request's defaults, the sphere cast's collector and the
// collision scene's lifetime.
#include <gtest/gtest.h>

#include <set>

#include "core/object/KQObject.h"
#include "frame/classes/KQClassUtils.h"
#include "simulation/HumanRespawnInfo.h"
#include "simulation/PackRoomAndProperty.h"
#include "simulation/SimClassCreators.h"
#include "simulation/SphereCollisionPointCollector.h"
#include "support/AssertRecorder.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

// Checks five independent pieces, each test building what it needs without a shared fixture. The
// packing, the defaults and the collector work on local values, while the class table is run
// through a class registry and the scene test goes through SimScene's static instance, which it
// leaves empty at the end.
TEST(PackRoomAndProperty, PropertyInTheHighByteRoomInTheLowAndTheFlagInBit15) {
    const KQSimRoom room7(7, KQString("barn"), nullptr);
    struct Case {
        std::uint8_t property;
        bool flag;
        std::uint16_t word;
    };
    // The word is property * 256 plus the room id, with 0x8000 or-ed in for the flag. Properties
    // from 128 up already use that bit: 200 is 0xC8, and 72 (0x48) with the flag is 0xC8 too, so
    // the last two cases give the same word.
    for (const Case& c : {Case{3, false, 0x0307}, Case{3, true, 0x8307}, Case{200, false, 0xC807}, Case{72, true, 0xC807}}) {
        EXPECT_EQ(PackRoomAndProperty(c.property, &room7, c.flag), c.word) << int(c.property) << " " << c.flag;
    }
    // A room id past 8 bits never reaches the property's bits.
    tavrin::test::AssertRecorder asserts;
    const KQSimRoom room300(300, KQString("cellar"), nullptr);
    // 300 is 0x12C, yet the low byte is 0 and not 0x2C: an id out of range is dropped whole, as if
    // there were no room.
    EXPECT_EQ(PackRoomAndProperty(3, &room300, false), 0x0300);
    EXPECT_TRUE(asserts.Fired("room->GetID() >= 0 && room->GetID() < 256"));
    EXPECT_EQ(PackRoomAndProperty(3, nullptr, true), 0x8300);
}

TEST(SimClassCreators, TheTableKeepsItsIdsAndRegistersTheBuiltClasses) {
    std::size_t count = 0;
    const SimClassCreatorRow* rows = GetSimClassCreatorRows(count);
    ASSERT_EQ(count, 33u);
    std::set<std::uint16_t> ids;
    // The set swallows repeated ids, so a duplicate row would leave it smaller than count.
    for (std::size_t i = 0; i < count; ++i) ids.insert(rows[i].mClassID);
    EXPECT_EQ(ids.size(), count) << "one row a class id";
    EXPECT_EQ(rows[0].mClassID, 26);
    EXPECT_EQ(rows[count - 1].mClassID, 187);  // the explosion payload, the last added

    KQClassUtils* classes = KQClassUtils::Create();
    RegisterSimClassCreators(*classes);
    for (std::size_t i = 0; i < count; ++i) {
        KQStreamable* made = classes->CreateObject(rows[i].mClassID);
        // A row may stand in the table without a creator; its id must then give null instead of an
        // object.
        if (!rows[i].mCreator) {
            EXPECT_EQ(made, nullptr) << rows[i].mClassName << " is not built: no creator, no object";
            continue;
        }
        ASSERT_NE(made, nullptr) << rows[i].mClassName;
        // 36 makes the same controller as 28.
        EXPECT_EQ(made->GetClassID(), rows[i].mClassID == 36 ? 28 : rows[i].mClassID) << rows[i].mClassName;
        EXPECT_EQ(classes->IsWireClass(rows[i].mClassID), rows[i].mWire) << rows[i].mClassName;
        // The created object is the caller's to release.
        static_cast<KQObject*>(made)->Release();
    }
}

TEST(HumanRespawnInfo, DefaultsAreNoSoldierNoUnitNeutralAndUpright) {
    const HumanRespawnInfo info;
    EXPECT_EQ(info.mHuman, nullptr);
    // Units and members count from 0, so only a negative number can mean none.
    EXPECT_EQ(info.mCompanyID, -1);
    EXPECT_EQ(info.mPlatoonID, -1);
    EXPECT_EQ(info.mFireTeamID, -1);
    EXPECT_EQ(info.mMemberIndex, -1);
    EXPECT_EQ(info.mAllegiance, 1u);
    EXPECT_EQ(info.mStance, 0u);
    EXPECT_TRUE(info.mStartPosition.IsZero());
    EXPECT_EQ(info.mFacing, 0.0f);
    EXPECT_FALSE(info.mPlatoonLeader);
}

TEST(SphereCollisionPointCollector, KeepsTheClosestAcceptedContact) {
    SphereCollisionPointCollector collector;
    EXPECT_EQ(collector.mIgnoredController, nullptr);
    EXPECT_EQ(collector.mFilterMask, 0u);
    EXPECT_EQ(collector.mFilterValue, 0u);
    EXPECT_FALSE(collector.HasHit());
    // Only an address to compare with; no controller lies behind it, so it must not be
    // dereferenced.
    const auto* self = reinterpret_cast<const VokSimController*>(&collector);
    collector.mIgnoredController = self;
    // A contact passes when its word & 0xF0 equals 0x10: 0x13 and 0x11 do, 0x20 does not. The
    // caster's own contact has a passing word, so only its controller can rule it out.
    collector.mFilterMask = 0xF0;
    collector.mFilterValue = 0x10;
    SphereContact own;
    own.mDistance = 0.1f;
    own.mFilterWord = 0x10;
    own.mController = self;
    collector.AddPoint(own);
    SphereContact wrongFilter;
    wrongFilter.mDistance = 0.2f;
    wrongFilter.mFilterWord = 0x20;
    collector.AddPoint(wrongFilter);
    EXPECT_FALSE(collector.HasHit()) << "the caster's own bodies and other filter words are passed over";
    SphereContact far, near;
    far.mDistance = 2.0f;
    far.mFilterWord = 0x13;
    near.mDistance = 1.0f;
    near.mFilterWord = 0x11;
    // Far, near, far: the nearer contact must replace the first, and the later far one must not
    // replace it.
    collector.AddPoint(far);
    collector.AddPoint(near);
    collector.AddPoint(far);
    ASSERT_TRUE(collector.HasHit());
    EXPECT_EQ(collector.GetHit().mDistance, 1.0f);
    collector.Reset();
    EXPECT_FALSE(collector.HasHit());
}

TEST(SimSceneLifetime, CreateMakesOneSceneAndDestroyWithoutOneOnlyClears) {
    // Clears whatever scene an earlier test in the program may have left.
    SimScene::Destroy();
    EXPECT_EQ(SimScene::Get(), nullptr);
    SimScene* first = SimScene::Create();
    EXPECT_EQ(SimScene::Create(), first);
    EXPECT_EQ(SimScene::Get(), first);
    // One Destroy is enough after two Create calls, as the scene is not counted.
    SimScene::Destroy();
    EXPECT_EQ(SimScene::Get(), nullptr);
    SimScene::Destroy();
    EXPECT_EQ(SimScene::Get(), nullptr);
    EXPECT_EQ(SimScene::GetSHTVersion(), 0.0f) << "no scene, no cache version";
}
