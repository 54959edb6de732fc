// Detonations on the host: the effect probes (ground, water depth), radial blasts in the
// room once per explosion, through-wall blasts, general explosions from their text, throws
// and launches (the chicken projectile, the launcher's back blast), placed charges and the
// demolition points, manipulation and kits, and who may send them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/messages/KQMessageRights.h"
#include "sim/IVokScriptMgr.h"
#include "sim/effects/DisplaySceneExplosionEffectData.h"
#include "simulation/CombatFixture.h"
#include "simulation/forces/AcceptingForceAI.h"
#include "support/AssertRecorder.h"

namespace simulation_test {
namespace {

// The explosion effect message's payload.
const DisplaySceneExplosionEffectData* Explosion(const KQGameMessage* msg) {
    // A null message, or a payload of another class, gives null rather than a failure, so tests
    // assert on the result before using it.
    return msg ? dynamic_cast<const DisplaySceneExplosionEffectData*>(msg->GetPayload(0)) : nullptr;
}

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Builds detonations, throws and placements as messages and hands them to Deliver, whose second
// argument is the sending system. What the simulation sends back is counted in sent_, launched
// projectiles and set-down explosives are noted in creation_, and rays are answered by scene_.
class ExplosionsTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        sent_.Listen({kMsgID_DisplaySceneExplosionEffect, kMsgID_DeleteGameObject, kMsgID_DeleteDemoPoint,
                      kMsgID_ControllerManipulated, kMsgID_ControllerFiredWeapon});
        record_.SetBlastRadius(10.0f);
    }
    // A projectile in room 12 at the point, detonating with that velocity.
    CombatController* Projectile(const KQVector3& at, const KQVector3& velocity) {
        CombatController* p = Make(40, 30, at);
        p->mVelocity = velocity;
        p->mRecord = &record_;
        p->SetRoom(room_);
        return p;
    }
    // The casts fix the overload of AddPayload, and with it the payload's class. The order is
    // projectile, source, and a third id that stays kNone.
    static KQGameMessage* Detonate(std::uint32_t projectile, std::uint32_t source = kNone) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_DetonateProjectile);
        msg->AddPayload(static_cast<unsigned int>(projectile));
        msg->AddPayload(static_cast<unsigned int>(source));
        msg->AddPayload(static_cast<unsigned int>(kNone));
        return msg;
    }
    // A velocity of 0 asks for the projectile's own launch speed; the throw always points along
    // +x.
    static KQGameMessage* Threw(std::uint32_t source, const KQVector3& at, float velocity = 0.0f) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_ControllerThrewItem);
        msg->AddPayload(static_cast<unsigned int>(source));
        msg->AddPayload(static_cast<char>(0));
        msg->AddPayload(at);
        msg->AddPayload(KQVector3(1.0f, 0.0f, 0.0f));
        msg->AddPayload(velocity);
        msg->AddPayload(50.0f);
        return msg;
    }
    static KQGameMessage* Placed(std::uint32_t source, const KQVector3& at) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_ControllerPlacedItem);
        msg->AddPayload(static_cast<unsigned int>(source));
        msg->AddPayload(static_cast<char>(0));
        msg->AddPayload(at);
        msg->AddPayload(KQVector4(0.0f, 0.0f, 0.0f, 1.0f));
        return msg;
    }
    // The result points into the scene's own list, so read it before more rays are cast. Null
    // means no ray used that mask.
    const ScriptedScene::Ray* FirstRay(std::uint32_t mask) const {
        for (const auto& r : scene_->mRays)
            if (r.mMask == mask) return &r;
        return nullptr;
    }

    ExplosionData record_;
};

// With zero velocity there is no flight direction to blast along, so straight down is used. A
// multiplier of 4 makes the through-wall ray 2 m long.
TEST_F(ExplosionsTest, AStillProjectileBlastsStraightDownAndIsDeleted) {
    record_.SetDamageThroughWalls(4.0f);
    Projectile(KQVector3(1.0f, 2.0f, 3.0f), KQVector3(0.0f, 0.0f, 0.0f));
    Deliver(Detonate(40));
    const ScriptedScene::Ray* wall = FirstRay(0x101);
    ASSERT_NE(wall, nullptr) << "a through-wall cast";
    EXPECT_FLOAT_EQ(wall->mDirection.z, -1.0f);
    EXPECT_FLOAT_EQ(wall->mLength, 2.0f) << "half the multiplier";
    EXPECT_EQ(sent_.Count(kMsgID_DisplaySceneExplosionEffect), 1u);
    EXPECT_EQ(sent_.Count(kMsgID_DeleteGameObject), 1u);
    const auto* effect = Explosion(sent_.Last(kMsgID_DisplaySceneExplosionEffect));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetFlags(), DisplaySceneExplosionEffectData::kFlag_InAir) << "nothing below within a metre: airborne";
    EXPECT_EQ(effect->GetRoomID(), 12) << "the room's id";
}

// 2.0 m is already too deep, 1.9 m is not. The limit stops the visible effect only: the projectile
// is deleted in both passes.
TEST_F(ExplosionsTest, NoEffectTwoMetresOrDeeperUnderWater) {
    for (const float depth : {2.0f, 1.9f}) {
        sent_.Clear();
        // depth is captured by value because the scene keeps this answer beyond the loop pass that
        // set it.
        scene_->mAnswer = [depth](const ScriptedScene::Ray& r, SimCastRayResult& out) {
            // Only a ray going up meets the surface; downward and level rays hit nothing, so the
            // shallow case has no ground below it and still must not count as airborne.
            if (r.mDirection.z <= 0.0f) return false;
            out.mSurfaceProperty = 91;
            out.mPoint = r.mFrom + KQVector3(0.0f, 0.0f, depth);
            out.mDistance = depth;
            return true;
        };
        Projectile(KQVector3(0.0f, 0.0f, -5.0f), KQVector3(1.0f, 0.0f, 0.0f));
        Deliver(Detonate(40));
        if (depth >= 2.0f) {
            EXPECT_EQ(sent_.Count(kMsgID_DisplaySceneExplosionEffect), 0u);
        } else {
            const auto* effect = Explosion(sent_.Last(kMsgID_DisplaySceneExplosionEffect));
            ASSERT_NE(effect, nullptr);
            EXPECT_EQ(effect->GetFlags(), DisplaySceneExplosionEffectData::kFlag_Water) << "underwater, not airborne";
            EXPECT_NEAR(effect->GetWaterDistance(), 1.9f, 1e-5f);
        }
        EXPECT_EQ(sent_.Count(kMsgID_DeleteGameObject), 1u) << "deep blasts still go off";
    }
}

// Room membership decides who is reached here, not distance: at about 3.16 m, elsewhere lies well
// within the 10 m radius. The explosion count doubles as a serial number, stamped on the room and
// on near.
TEST_F(ExplosionsTest, ARadialBlastReachesTheObjectsOfItsRoomOncePerExplosion) {
    CombatController* near = Make(5, 182, KQVector3(3.0f, 0.0f, 0.0f));
    CombatController* elsewhere = Make(6, 182, KQVector3(3.0f, 1.0f, 0.0f));
    near->SetRoom(room_);
    elsewhere->SetRoom(scene_->GetRoom(0));
    near->mLocations = {KQVector3(3.0f, 0.0f, 0.0f), KQVector3(3.0f, 0.0f, 1.0f)};
    elsewhere->mLocations = {KQVector3(3.0f, 1.0f, 0.0f)};
    Projectile(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    const std::uint32_t before = sim_->GetExplosionCount();
    Deliver(Detonate(40));
    EXPECT_EQ(sim_->GetExplosionCount(), before + 1);
    EXPECT_EQ(near->mBlasts.size(), 2u) << "both locations, once";
    EXPECT_TRUE(elsewhere->mBlasts.empty()) << "another room";
    EXPECT_EQ(room_->GetExplosionSerial(), static_cast<std::int32_t>(before + 1));
    EXPECT_EQ(near->GetLastExplosionSerial(), static_cast<std::int32_t>(before + 1));
    // The same serial again reaches nobody twice.
    sim_->ApplyRadialExplosion(nullptr, nullptr, nullptr, room_, KQVector3(0.0f, 0.0f, 0.0f), &record_);
    EXPECT_EQ(near->mBlasts.size(), 2u);
}

// The answer function models a wall starting at x = 0.5. The first ray from the origin meets its
// near face; the next starts just inside and looks for the far face, which exists only when thick
// is false, at about x = 0.7.
TEST_F(ExplosionsTest, NoThroughWallBlastWithMultiplierZeroOrAThickWall) {
    CombatController* behind = Make(5, 26, KQVector3(2.0f, 0.0f, 0.0f), 0, 2);
    behind->mLocations = {KQVector3(2.0f, 0.0f, 0.0f)};
    // Behind the thin wall the soldier is about 1.3 m from the far face, well within this radius,
    // so a missing blast can only come from the wall.
    data_.mSurface.SetBlastRadius(5.0f);
    // Captured by reference below, so changing it later changes the wall without a new answer
    // function.
    bool thick = true;
    scene_->mAnswer = [&](const ScriptedScene::Ray& r, SimCastRayResult& out) {
        if (r.mMask != 0x101) return false;
        if (r.mFrom.x < 0.5f) {  // the wall's near face
            out.mPoint = r.mFrom + r.mDirection * 0.5f;
            out.mDistance = 0.5f;
            out.mNormal = KQVector3(-1.0f, 0.0f, 0.0f);
            return true;
        }
        if (thick || r.mFrom.x > 0.6f) return false;  // no far face within the remaining length; beyond it, clear
        out.mPoint = r.mFrom + r.mDirection * 0.2f;
        out.mDistance = 0.2f;
        out.mNormal = KQVector3(1.0f, 0.0f, 0.0f);
        return true;
    };
    // A multiplier of 0 gives no ray length, so no ray is cast at all.
    sim_->ApplyBlastThroughWalls(nullptr, nullptr, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_TRUE(scene_->mRays.empty()) << "multiplier 0";
    sim_->ApplyBlastThroughWalls(nullptr, nullptr, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f), 4.0f);
    EXPECT_TRUE(behind->mBlasts.empty()) << "the wall is thicker than what is left";
    thick = false;
    sim_->ApplyBlastThroughWalls(nullptr, nullptr, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f), 4.0f);
    EXPECT_EQ(behind->mBlasts.size(), 1u) << "a soldier behind a thin wall";
}

// The first number in parentheses is the table index, the optional second is the delay; words
// before them are ignored.
TEST_F(ExplosionsTest, GeneralExplosionsComeFromTheirTextAndGoOffWhenDue) {
    // Valid indices run from 0 to 3, so 3 is accepted as the last one and 4 is refused.
    data_.mGeneral.resize(4);
    tavrin::test::ChannelCapture artists(2);
    const struct {
        const char* text;
        bool queued;
        float delay;
    } cases[] = {
        {"(3) (2.5)", true, 2.5f},
        {"blast (3)", true, 0.0f},
        {"(4)", false, 0.0f},  // the table's count
        {"(-1)", false, 0.0f},
        {"no index", false, 0.0f},
    };
    const float now = clock_->GetCurrentTime();
    for (const auto& c : cases) {
        const std::uint32_t before = sim_->GetGeneralExplosions().Size();
        EXPECT_EQ(sim_->CreateGeneralExplosion(c.text, room_, KQVector3(0.0f, 0.0f, 0.0f)), c.queued) << c.text;
        ASSERT_EQ(sim_->GetGeneralExplosions().Size(), before + (c.queued ? 1 : 0)) << c.text;
        if (c.queued) {
            EXPECT_EQ(sim_->GetGeneralExplosions().Get(before).mIndex, 3);
            EXPECT_NEAR(sim_->GetGeneralExplosions().Get(before).mDueTime, now + c.delay, 1e-4f) << c.text;
        }
    }
    EXPECT_NE(artists.Text().find("ARTIST_OUT: VokSimulationMgr: Not creating general explosion, invalid index 4"),
              std::string::npos);
    // The clock has not moved: the entry due at now + 0 goes off and the one due at now + 2.5
    // stays.
    sim_->DetonateDueGeneralExplosions();
    EXPECT_EQ(sim_->GetGeneralExplosions().Size(), 1u) << "the one without a delay went off";
}

TEST_F(ExplosionsTest, ThrowsLaunchTheItemsProjectileOrTheChickenAtTheDefaultSpeed) {
    const std::uint16_t frag = data_.AddProjectile("frag.prj");
    const std::uint16_t chicken = data_.AddProjectile("chicken.prj");
    // The last argument ties the thrower to system 2, so his throws count when system 2 sends them
    // and are refused from system 1.
    CombatController* thrower = Make(1, 26, KQVector3(0.0f, 0.0f, 0.0f), 2);
    FakeItem* grenades = thrower->Carry(new FakeItem(FakeItem::kThrown, frag));
    Deliver(Threw(1, KQVector3(0.0f, 0.0f, 1.5f)), 2);
    ASSERT_EQ(creation_.mProjectiles.size(), 1u);
    EXPECT_EQ(creation_.mProjectiles[0], frag);
    EXPECT_FLOAT_EQ(creation_.mVelocities[0].x, 20.0f) << "the projectile's default launch speed";
    EXPECT_EQ(grenades->mCount, 1u);
    sim_->SetChickenMode(true);
    // Chicken mode swaps the projectile whatever the item holds: the carried item still refers to
    // frag.
    Deliver(Threw(1, KQVector3(0.0f, 0.0f, 1.5f), 5.0f), 2);
    ASSERT_EQ(creation_.mProjectiles.size(), 2u);
    EXPECT_EQ(creation_.mProjectiles[1], chicken);
    // From another system, or far from the thrower's hand: refused.
    Deliver(Threw(1, KQVector3(0.0f, 0.0f, 1.5f)), 1);
    Deliver(Threw(1, KQVector3(40.0f, 0.0f, 1.5f)), 2);
    EXPECT_EQ(creation_.mProjectiles.size(), 2u);
}

// The throw starts at (0, 0, 1.5) along +x, so one metre behind is (-1, 0, 1.5) and the blast's
// direction has a negative x.
TEST_F(ExplosionsTest, ALaunchersBackBlastStartsOneMetreBehindAndPointsBack) {
    const std::uint16_t rocket = data_.AddProjectile("rocket.prj");
    data_.mBackBlast.SetBackBlastRadius(0.0f);
    data_.mBackBlast.SetBlastRadius(6.0f);
    data_.mBackBlast.SetDirectional(true);
    CombatController* shooter = Make(1, 26, KQVector3(0.0f, 0.0f, 0.0f));
    FakeItem* launcher = shooter->Carry(new FakeItem(FakeItem::kFirearm, 0));
    launcher->mMotionType = 4;
    launcher->mProjectile = static_cast<std::int16_t>(rocket);
    // Has to exist before Deliver, or an assert raised while the message is handled would be
    // missed.
    tavrin::test::AssertRecorder asserts;
    Deliver(Threw(1, KQVector3(0.0f, 0.0f, 1.5f), 50.0f));
    EXPECT_FALSE(asserts.Fired("curRoom")) << "a back blast has no room to mark";
    ASSERT_FALSE(shooter->mShapedCentres.empty()) << "the shooter is in range of his own back blast";
    EXPECT_FLOAT_EQ(shooter->mShapedCentres[0].x, -1.0f);
    EXPECT_FLOAT_EQ(shooter->mShapedCentres[0].z, 1.5f);
    EXPECT_LT(shooter->mShapedNormals[0].x, 0.0f) << "the blast faces backwards";
    EXPECT_EQ(creation_.mProjectiles.back(), rocket);
    EXPECT_EQ(sent_.Count(kMsgID_ControllerFiredWeapon), 1u);
}

// The script's notices of placed charges.
class ChargeScripts : public IVokScriptMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void FireDemoChargePlaced(const KQVector3& point) override { mCharges.push_back(point); }
    std::vector<KQVector3> mCharges;
};

TEST_F(ExplosionsTest, ACharge49mFromADemolitionPointDeletesItAnd5mDoesNot) {
    ChargeScripts scripts;
    IVokScriptMgr* const before = IVokScriptMgr::Set(&scripts);
    // From the charge at (0, 0, 1.5) the distances are exactly 5.0 m and 4.9 m, so only index 1 is
    // below the 5 m limit.
    const KQVector3 points[] = {KQVector3(-5.0f, 0.0f, 1.5f), KQVector3(4.9f, 0.0f, 1.5f)};
    sim_->SetDemoPoints(points, 2);
    CombatController* sapper = Make(1, 26, KQVector3(0.0f, 0.0f, 0.0f));
    auto* charge = new FakeItem(FakeItem::kPlaced, 3);
    charge->mItemType = 1;
    sapper->Carry(charge);
    Deliver(Placed(1, KQVector3(0.0f, 0.0f, 1.5f)));
    // Put back before the first ASSERT: a failed one leaves the function, and the global pointer
    // would be left on the dead local scripts.
    IVokScriptMgr::Set(before);
    ASSERT_EQ(sent_.Count(kMsgID_DeleteDemoPoint), 1u);
    // The index in the 32 bits every system's handler takes (a byte there was refused).
    const KQGameMessage* deleted = sent_.Last(kMsgID_DeleteDemoPoint);
    ASSERT_TRUE(KQHasPayloads(deleted, {kClassID_KQUInt}, "test"));
    EXPECT_EQ(deleted->GetPayloadUInt(0), 1u) << "5 m exactly is not closer than 5 m";
    ASSERT_EQ(scripts.mCharges.size(), 1u) << "the script hears of the charge";
    EXPECT_FLOAT_EQ(scripts.mCharges[0].z, 1.5f);
    EXPECT_EQ(creation_.mExplosives, (std::vector<std::uint16_t>{3}));
    // Sent to every system, this one's too, it took the point out of the list: the soldier
    // stands 1.5 m below the points, 5.12 m from the one taken out, 5.22 m from the other.
    EXPECT_EQ(sim_->FindNearbyDemoPoint(sapper, 5.2f), 255);
    EXPECT_EQ(sim_->FindNearbyDemoPoint(sapper, 5.3f), 0);
}

// Other placed items (a sensor, type 0; a designator, 3) are set down but are no charges.
TEST_F(ExplosionsTest, APlacedItemOtherThanAChargeLeavesTheDemolitionPoints) {
    for (const std::int32_t type : {0, 3}) {
        ChargeScripts scripts;
        IVokScriptMgr* const before = IVokScriptMgr::Set(&scripts);
        // At 1 m the point is well within the 5 m limit, so the item type alone spares it.
        const KQVector3 point(1.0f, 0.0f, 0.0f);
        sim_->SetDemoPoints(&point, 1);
        sent_.Clear();
        // Ids 1 and 4, so the second pass does not reuse the first soldier's id.
        CombatController* soldier = Make(1 + static_cast<std::uint32_t>(type), 26, KQVector3(0.0f, 0.0f, 0.0f));
        auto* item = new FakeItem(FakeItem::kPlaced, 4);
        item->mItemType = type;
        soldier->Carry(item);
        Deliver(Placed(soldier->GetGameObjectID(), KQVector3(0.0f, 0.0f, 0.0f)));
        IVokScriptMgr::Set(before);
        EXPECT_EQ(sent_.Count(kMsgID_DeleteDemoPoint), 0u) << type;
        EXPECT_TRUE(scripts.mCharges.empty()) << type;
        EXPECT_EQ(creation_.mExplosives.back(), 4) << "still set down: " << type;
    }
}

TEST_F(ExplosionsTest, ManipulationKitsAndProjectilesFromTheRightSenderOnly) {
    CombatController* soldier = Make(1, 26, KQVector3(0.0f, 0.0f, 0.0f), 2);
    Make(2, 52, KQVector3(1.0f, 0.0f, 0.0f));
    KQGameMessage* take = KQGameMessage::Create(kMsgID_ManipulateController);
    take->AddPayload(static_cast<unsigned int>(1));
    take->AddPayload(static_cast<unsigned int>(2));
    // The message is delivered twice, and this extra reference keeps it alive past the first
    // delivery.
    take->AddRef();
    Deliver(take, 1);
    EXPECT_EQ(sent_.Count(kMsgID_ControllerManipulated), 0u) << "not the soldier's console";
    // Now the sender is right, so what stops the manipulation is the gun's own refusal.
    Deliver(take, 2);
    EXPECT_EQ(sent_.Count(kMsgID_ControllerManipulated), 0u) << "the gun does not take him";
    (void)soldier;

    const auto kit = [](const char* name) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_SetHumanKit);
        msg->AddPayload(static_cast<unsigned int>(1));
        msg->AddPayload(name);
        return msg;
    };
    // Even the soldier's own system may not set his kit, and an unknown kit is dropped; only the
    // third message leaves an entry.
    Deliver(kit("rifleman.kit"), 2);
    Deliver(kit("unknown.kit"));
    Deliver(kit("rifleman.kit"));
    EXPECT_EQ(creation_.mKits, (std::vector<std::string>{"1:rifleman.kit"}));

    Projectile(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    Deliver(Detonate(40), 1);
    EXPECT_EQ(sent_.Count(kMsgID_DeleteGameObject), 0u) << "829 comes only from this console";
    // It has a blast record like a projectile, so its class alone keeps it from detonating.
    CombatController* crate = Make(41, 182, KQVector3(0.0f, 0.0f, 0.0f));
    crate->mRecord = &record_;
    Deliver(Detonate(41));
    EXPECT_EQ(sent_.Count(kMsgID_DeleteGameObject), 0u) << "not a projectile";
}

}  // namespace
}  // namespace simulation_test

namespace simulation_test {
namespace {

// What a player's fire team hears of its player.
class FireTeamEars : public AcceptingForceAI {
public:
    bool NotifyPlayerStartedShooting(std::uint32_t id) override { return Heard("shooting ", id); }
    bool NotifyPlayerThrewItem(std::uint32_t id) override { return Heard("threw ", id); }

    // Logs before it answers, so a call is recorded even when mHasAI is false.
    bool Heard(const char* what, std::uint32_t id) {
        mHeard.push_back(what + std::to_string(id));
        return mHasAI;
    }
    std::vector<std::string> mHeard;
    bool mHasAI = true;
};

// A blast's witness: the state value of the detonating explosive when the blast reaches it.
class BlastWitness : public CombatController {
public:
    void ApplyExplosion(VokSimController* source, const ExplosionData* explosion, std::uint32_t location, bool forced,
                        bool shaped, bool inFront, bool inCone, const KQPlane* planes, float distance,
                        const KQVector3& centre, const KQVector3& direction, bool first) override {
        // Sampled during the blast, the one moment when the temporary state can be seen; the base
        // class then handles the blast as usual. Without a watched object nothing is recorded.
        if (mWatched) mSeen.push_back(mWatched->GetStateValue());
        CombatController::ApplyExplosion(source, explosion, location, forced, shaped, inFront, inCone, planes, distance,
                                         centre, direction, first);
    }
    const VokSimController* mWatched = nullptr;
    std::vector<std::uint32_t> mSeen;
};

// Adds a listening force AI and a controller class of its own, both installed in global
// registries, so TearDown has to take them out again before the next test.
class ExplosiveUseTest : public ExplosionsTest {
protected:
    void SetUp() override {
        ExplosionsTest::SetUp();
        previousAI_ = ISimForceAI::Set(&ears_);
        // Lets Make build a BlastWitness when asked for class 195. The factory sets mClassID
        // itself, so the object carries the id it was registered under.
        IKQClassUtils::Get()->RegisterClass(195, []() -> KQStreamable* {
            auto* made = new BlastWitness();
            made->mClassID = 195;
            return made;
        });
    }
    void TearDown() override {
        // Undone in reverse order, before the base fixture goes; ears_ is a member, so leaving it
        // installed would leave a dangling pointer.
        IKQClassUtils::Get()->RegisterClass(195, nullptr);
        ISimForceAI::Set(previousAI_);
        ExplosionsTest::TearDown();
    }
    static KQGameMessage* StartedShooting(std::uint32_t id) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_ControllerStartedShooting);
        msg->AddPayload(static_cast<unsigned int>(id));
        return msg;
    }

    FireTeamEars ears_;

private:
    ISimForceAI* previousAI_ = nullptr;
};

TEST_F(ExplosiveUseTest, APlayersThrowsAndFirstShotsReachItsFireTeam) {
    const std::uint16_t frag = data_.AddProjectile("frag.prj");
    CombatController* player = Make(1, 26, KQVector3(0.0f, 0.0f, 0.0f), 2);
    // mAI is what separates the two soldiers: both throw and shoot from system 2, yet only the one
    // with mAI false is reported.
    player->mAI = false;
    player->Carry(new FakeItem(FakeItem::kThrown, frag));
    CombatController* bot = Make(3, 26, KQVector3(5.0f, 0.0f, 0.0f), 2);
    bot->Carry(new FakeItem(FakeItem::kThrown, frag));
    Deliver(Threw(1, KQVector3(0.0f, 0.0f, 1.5f)), 2);
    Deliver(StartedShooting(1), 2);
    Deliver(Threw(3, KQVector3(5.0f, 0.0f, 1.5f)), 2);
    Deliver(StartedShooting(3), 2);
    EXPECT_EQ(ears_.mHeard, (std::vector<std::string>{"threw 1", "shooting 1"})) << "the AI soldier's fire team hears nothing";

    ears_.mHasAI = false;
    // The player is reported to the fire team, which now answers false, and the simulation treats
    // that as an assert.
    Deliver(StartedShooting(1), 2);
    EXPECT_TRUE(Asserted("humanAI"));
}

// The detonating explosive changes state before its blast goes out and gets the old value back
// afterwards, so a look at it before or after shows no difference.
TEST_F(ExplosiveUseTest, AnExplosiveIsOutOfPlayWhileItsOwnBlastRuns) {
    CombatController* charge = Make(40, 54, KQVector3(0.0f, 0.0f, 0.0f));
    charge->mRecord = &record_;
    charge->SetRoom(room_);
    auto* witness = dynamic_cast<BlastWitness*>(Make(7, 195, KQVector3(2.0f, 0.0f, 0.0f)));
    ASSERT_NE(witness, nullptr);
    witness->SetRoom(room_);
    witness->mLocations = {KQVector3(2.0f, 0.0f, 0.0f)};
    witness->mWatched = charge;
    const std::uint32_t before = charge->GetStateValue();
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_DetonateExplosive);
    msg->AddPayload(static_cast<unsigned int>(40));
    msg->AddPayload(static_cast<unsigned int>(kNone));
    Deliver(msg);
    // One location means one blast, hence exactly one sample.
    EXPECT_EQ(witness->mSeen, (std::vector<std::uint32_t>{VokSimController::kStateValue_OutOfPlay}));
    EXPECT_EQ(charge->GetStateValue(), before) << "restored after the blast";
}

}  // namespace
}  // namespace simulation_test
