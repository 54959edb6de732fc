// The shot handlers on the host: one message per pellet then the fired-weapon message, the
// world-damage check at the world's edge, range and line of sight, penetration, the alert
// radius, the relays, and the messages a peer may not send.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/math/KQRandom.h"
#include "sim/payloads/HumanChangedMagazineData.h"
#include "simulation/CombatFixture.h"
#include "simulation/druvo/DruvoAccess.h"

namespace simulation_test {
namespace {

// Feeds shot messages to the simulation as if they came from this console or from another system,
// then checks what it sends on, what it does to the objects hit, and whom it alerts. The static
// builders make messages with payloads in the handlers' order, Deliver hands them over, and sent_
// records those of the ids it listens for. The scripted scene answers the ray casts in place of
// real geometry and keeps each ray for inspection. Many tests run several cases on one set of
// objects, so they clear the recorders between cases to count only the latest message's effects.
class ShotsTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        // Only the ids listed here are recorded. Some tests compare the whole list of recorded
        // ids, so listening for one more can change what they see.
        sent_.Listen({kMsgID_GunshotHitWorld, kMsgID_GunshotHitController, kMsgID_GunshotMissed,
                      kMsgID_ControllerFiredWeapon, kMsgID_WorldDamaged, kMsgID_ControllerThrewItem});
    }
    // A shooter at the origin with a gun of that many pellets in slot 0.
    CombatController* Shooter(int pellets, float range = 100.0f, std::uint8_t owner = 0) {
        // The shooter has id 1 and team 1, and the message builders below are mostly called with
        // that id. The owner is the system that may speak for the shooter: 0 is the host, and
        // another value makes it a remote player's.
        CombatController* shooter = Make(1, 26, KQVector3(0.0f, 0.0f, 0.0f), owner, 1);
        shooter->Carry(new FakeItem(FakeItem::kFirearm, data_.AddGun(pellets, range, 0.05f)));
        return shooter;
    }
    // The sets of a game of three consoles as the rules keep them on `local`: the host is
    // system 0, master of every channel; scope 0 is this console's own players.
    void PlayGameOn(KQSystemIDValue local) {
        KQPlayerIDSet all, host, clients, self;
        // Each system has one player, bit 0x1. With `local` 1, the whole game is systems 0, 1 and
        // 2, the clients are 1 and 2, and this console's own set is system 1 alone.
        for (KQSystemIDValue s = 0; s < 3; ++s) {
            all.SetSystemPlayers(s, 0x1);
            if (s != 0) clients.SetSystemPlayers(s, 0x1);
        }
        host.SetSystemPlayers(0, 0x1);
        self.SetSystemPlayers(local, 0x1);
        rules_.SetLocalSystemID(local);
        for (std::uint8_t c = 0; c < kSystemChannelCount; ++c) {
            rules_.SetPlayerIDSet(c, kSystemScope_Local, self);
            rules_.SetPlayerIDSet(c, kSystemScope_All, all);
            rules_.SetPlayerIDSet(c, kSystemScope_Master, host);
            rules_.SetPlayerIDSet(c, kSystemScope_Slaves, clients);
            rules_.SetMasterSystemID(c, 0);
        }
    }
    // The casts in these builders choose the AddPayload overload, so each value goes in with the
    // type the message is meant to carry.
    static KQGameMessage* IDMessage(std::uint16_t msgID, std::uint32_t id) {
        KQGameMessage* msg = KQGameMessage::Create(msgID);
        msg->AddPayload(static_cast<unsigned int>(id));
        return msg;
    }
    static KQGameMessage* FiredWeapon(std::uint32_t shooter) {
        KQGameMessage* msg = IDMessage(kMsgID_ControllerFiredWeapon, shooter);
        msg->AddPayload(static_cast<char>(0));
        msg->AddPayload(KQVector3(1.0f, 0.0f, 0.0f));
        return msg;
    }
    // The `live` flag changes the mask of the rays cast for the shot: 0x25F81 without it, 0x81
    // with it.
    static KQGameMessage* Gunshot(std::uint32_t shooter, bool live = false) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_Gunshot);
        msg->AddPayload(static_cast<unsigned int>(shooter));
        msg->AddPayload(static_cast<char>(0));
        msg->AddPayload(KQVector3(0.0f, 0.0f, 1.5f));
        msg->AddPayload(KQVector3(1.0f, 0.0f, 0.0f));
        msg->AddPayload(300.0f);
        msg->AddPayload(live);
        return msg;
    }
    // The payload indices run from 0: shooter, a char, start, direction, point, normal, and the
    // impact flags at index 6. The point is given freely and need not lie on the path, which
    // starts at the origin and runs along +x.
    static KQGameMessage* WorldShot(std::uint32_t shooter, const KQVector3& point, const KQVector3& normal) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_GunshotHitWorld);
        msg->AddPayload(static_cast<unsigned int>(shooter));
        msg->AddPayload(static_cast<char>(0));
        msg->AddPayload(KQVector3(0.0f, 0.0f, 0.0f));
        msg->AddPayload(KQVector3(1.0f, 0.0f, 0.0f));
        msg->AddPayload(point);
        msg->AddPayload(normal);
        msg->AddPayload(static_cast<unsigned short>(0x0C12));
        return msg;
    }
    // Carries no hit point or normal. A test that hits a crate and needs them appends them after
    // the location, at indices 5 and 6.
    static KQGameMessage* HitController(std::uint32_t shooter, std::uint32_t target, std::uint32_t location = 3) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_GunshotHitController);
        msg->AddPayload(static_cast<unsigned int>(shooter));
        msg->AddPayload(static_cast<char>(0));
        msg->AddPayload(KQVector3(1.0f, 0.0f, 0.0f));
        msg->AddPayload(static_cast<unsigned int>(target));
        msg->AddPayload(static_cast<unsigned int>(location));
        return msg;
    }
};

TEST_F(ShotsTest, EachPelletSendsOneMessageThenOneFiredWeaponMessage) {
    CombatController* shooter = Shooter(8);
    CombatController* crate = Make(5, 182, KQVector3(20.0f, 0.0f, 0.0f));
    // Pellets alternate: the crate, the world, nothing.
    int ray = 0;
    scene_->mAnswer = [&](const ScriptedScene::Ray& r, SimCastRayResult& out) {
        // Only the pellets' own casts are 10000 long. Other casts find nothing and must not
        // advance the counter, or the order of the pellets would shift.
        if (r.mLength != 10000.0f) return false;
        const int kind = ray++ % 3;
        if (kind == 2) return false;
        out.mController = kind == 0 ? crate : nullptr;
        out.mPoint = r.mFrom + r.mDirection * 20.0f;
        out.mNormal = KQVector3(-1.0f, 0.0f, 0.0f);
        out.mDistance = 20.0f;
        out.mRoom = room_;
        out.mSurfaceProperty = 5;
        return true;
    };
    Deliver(Gunshot(shooter->GetGameObjectID()));
    // Eight rays give the kinds 0, 1, 2, 0, 1, 2, 0, 1: three hits on the crate (831), three on
    // the world (830) and two misses (832).
    const std::vector<std::uint16_t> pellets = {831, 830, 832, 831, 830, 832, 831, 830};
    std::vector<std::uint16_t> seen;
    // Handling a hit on the world sends further messages in between, so the pellets' ids are
    // picked out before their order is compared.
    for (std::uint16_t id : sent_.IDs())
        if (id >= 830 && id <= 832) seen.push_back(id);
    EXPECT_EQ(seen, pellets);
    EXPECT_EQ(sent_.Count(kMsgID_ControllerFiredWeapon), 1u);
    EXPECT_EQ(sent_.IDs().back(), kMsgID_ControllerFiredWeapon) << "the fired-weapon message comes last";
    for (const auto& r : scene_->mRays) {
        if (r.mLength != 10000.0f) continue;
        EXPECT_EQ(r.mMask, 0x25F81u) << "not live fire";
    }
    // The world hits carry the room's id and the surface in their impact flags.
    const KQGameMessage* world = sent_.Last(kMsgID_GunshotHitWorld);
    ASSERT_NE(world, nullptr);
    // The low byte holds the room's id, 12, and the surface property sits above it: 12 + 5 * 256 =
    // 1292.
    EXPECT_EQ(world->GetPayloadUShort(6), 12 | (5 << 8));
    EXPECT_EQ(sent_.Count(kMsgID_WorldDamaged), 3u) << "the host passes every world hit on";
    EXPECT_EQ(crate->mShots.size(), 3u);
}

TEST_F(ShotsTest, NoPelletsSendsOnlyTheFiredWeaponMessageAndLiveFireUsesItsMask) {
    CombatController* shooter = Shooter(0);
    Deliver(Gunshot(shooter->GetGameObjectID()));
    // The whole list is compared, so a stray miss or hit message would fail here too.
    EXPECT_EQ(sent_.IDs(), (std::vector<std::uint16_t>{kMsgID_ControllerFiredWeapon}));
    EXPECT_EQ(shooter->mFired, 1) << "the shot's local effects";
    sent_.Clear();
    CombatController* live = Make(2, 26, KQVector3(0.0f, 5.0f, 0.0f));
    live->Carry(new FakeItem(FakeItem::kFirearm, data_.AddGun(1, 100.0f)));
    Deliver(Gunshot(2, true));
    ASSERT_FALSE(scene_->mRays.empty());
    // The first ray recorded in the test belongs to the live shot only because the shot with no
    // pellets cast none.
    EXPECT_EQ(scene_->mRays.front().mMask, 0x81u);
}

TEST_F(ShotsTest, AThrownItemBecomesAThrowMessage) {
    CombatController* shooter = Make(1, 26, KQVector3(0.0f, 0.0f, 0.0f));
    shooter->Carry(new FakeItem(FakeItem::kThrown, data_.AddProjectile("frag.prj")));
    Deliver(Gunshot(1));
    ASSERT_EQ(sent_.Count(kMsgID_ControllerThrewItem), 1u);
    EXPECT_FLOAT_EQ(sent_.Last(kMsgID_ControllerThrewItem)->GetPayloadFloat(4), 0.0f);
    EXPECT_EQ(sent_.Count(kMsgID_GunshotMissed), 0u);
    EXPECT_EQ(creation_.mProjectiles.size(), 1u) << "the host throws it at once";
}

// Each turn makes a shooter with an id of its own, and all of them carry the same gun data and the
// same projectile. The motion type is therefore the only thing that can decide between launching
// and tracing.
TEST_F(ShotsTest, ALaunchersRoundIsLaunchedNotTraced) {
    // A grenade launcher (weapon motion 3) and a rocket launcher (4) each launch their
    // projectile; a rifle (1) of the same data traces its bullet.
    const std::uint16_t gun = data_.AddGun(1, 100.0f);
    const std::uint16_t rocket = data_.AddProjectile("rocket.prj");
    const std::vector<std::pair<std::int32_t, bool>> cases = {{3, true}, {4, true}, {1, false}};
    std::uint32_t id = 1;
    for (const auto& [motion, launched] : cases) {
        sent_.Clear();
        creation_.mProjectiles.clear();
        CombatController* shooter = Make(id, 26, KQVector3(0.0f, 0.0f, 0.0f));
        auto* item = new FakeItem(FakeItem::kFirearm, gun);
        item->mMotionType = motion;
        item->mProjectile = static_cast<std::int16_t>(rocket);
        shooter->Carry(item);
        Deliver(Gunshot(id));
        EXPECT_EQ(sent_.Count(kMsgID_ControllerThrewItem), launched ? 1u : 0u) << "motion " << motion;
        ASSERT_EQ(creation_.mProjectiles.size(), launched ? 1u : 0u) << "motion " << motion;
        if (launched) {
            EXPECT_EQ(creation_.mProjectiles[0], rocket) << "the launcher's own projectile";
        }
        // The three possible results of a traced bullet are added up, since the test asks only
        // that there is exactly one, not which. A launched round must give none of them.
        EXPECT_EQ(sent_.Count(kMsgID_GunshotMissed) + sent_.Count(kMsgID_GunshotHitWorld) +
                      sent_.Count(kMsgID_GunshotHitController),
                  launched ? 0u : 1u)
            << "motion " << motion;
        ++id;
    }
}

TEST_F(ShotsTest, WorldDamageStopsAtTheWorldsEdgeAndAZeroNormalButAlertsStill) {
    Shooter(1);
    // Stands 1 m off the shot's path and on another team than the shooter, so it is within the 4 m
    // alert radius of each shot that runs along +x past x = 100.
    CombatController* listener = Make(9, 26, KQVector3(100.0f, 1.0f, 0.0f), 0, 2);
    // The edge itself counts as outside: 511.9 is damaged, 512 and -512 are not, and both of those
    // are logged. The last case lies well inside at 200, so its zero normal alone stops the
    // damage, and no line about the edge is logged.
    const struct {
        float x;
        KQVector3 normal;
        bool damaged;
    } cases[] = {
        {511.9f, {-1.0f, 0.0f, 0.0f}, true},
        {512.0f, {-1.0f, 0.0f, 0.0f}, false},
        {-512.0f, {1.0f, 0.0f, 0.0f}, false},
        {200.0f, {0.0f, 0.0f, 0.0f}, false},
    };
    for (const auto& c : cases) {
        sent_.Clear();
        log_.Clear();
        // Starts the list of near misses afresh. Each case expects exactly one notice, whatever
        // the case before it left.
        sim_->GetAwarenessMgr()->Update();
        Deliver(WorldShot(1, KQVector3(c.x, 0.0f, 0.0f), c.normal));
        EXPECT_EQ(sent_.Count(kMsgID_WorldDamaged), c.damaged ? 1u : 0u) << c.x;
        EXPECT_EQ(Logged("Bullet hit outside world"), std::fabs(c.x) >= 512.0f) << c.x;
        // The listener stands on the +x side, so a hit at -512 says nothing about whether it is
        // alerted.
        if (c.x > 0.0f) {
            EXPECT_EQ(sim_->GetAwarenessMgr()->GetNearMisses().Size(), 1u) << c.x;
        }
    }
    (void)listener;
}

TEST_F(ShotsTest, TheHostChecksRangeAndLineOfSightOfAnotherConsolesShooter) {
    // The shooter belongs to system 2, so its hits are delivered as coming from 2. The gun reaches
    // 30 m and the target starts 20 m away, so at first the line of sight alone decides.
    Shooter(1, 30.0f, 2);
    CombatController* target = Make(5, 26, KQVector3(20.0f, 0.0f, 0.0f), 0, 2);
    CombatController* wall = Make(6, 182, KQVector3(10.0f, 0.0f, 0.0f));
    VokSimController* blocker = nullptr;
    // Captures `blocker` by reference, so setting it between deliveries changes what the next
    // sight check meets. A null blocker returns false, which is a clear line.
    scene_->mAnswer = [&](const ScriptedScene::Ray&, SimCastRayResult& out) {
        out.mController = blocker;
        return blocker != nullptr;
    };
    Deliver(HitController(1, 5), 2);
    EXPECT_EQ(target->mShots.size(), 1u) << "a clear line";
    blocker = target;
    Deliver(HitController(1, 5), 2);
    EXPECT_EQ(target->mShots.size(), 2u) << "the line meets the target itself";
    blocker = wall;
    Deliver(HitController(1, 5), 2);
    EXPECT_EQ(target->mShots.size(), 2u) << "something else in the way: dropped";

    // 40 m is beyond the gun's 30 m. The wall still blocks the line as well, so the unchanged
    // count cannot tell which check refused the hit; the log line does.
    target->SetPosition(KQVector3(40.0f, 0.0f, 0.0f));
    Deliver(HitController(1, 5), 2);
    EXPECT_EQ(target->mShots.size(), 2u);
    EXPECT_TRUE(Logged("m was beyond max weapon range of 30m, rejected"));

    // A shooter of the host's own skips the line of sight.
    CombatController* own = Make(3, 26, KQVector3(0.0f, 0.0f, 0.0f), 0, 1);
    own->Carry(new FakeItem(FakeItem::kFirearm, data_.AddGun(1, 100.0f)));
    // Back within range, with the wall still set as the blocker. The hit counts all the same, and
    // the number of rays shows that no sight check was made.
    target->SetPosition(KQVector3(20.0f, 0.0f, 0.0f));
    const std::size_t rays = scene_->mRays.size();
    Deliver(HitController(3, 5));
    EXPECT_EQ(target->mShots.size(), 3u);
    EXPECT_EQ(scene_->mRays.size(), rays);
    // A bone index past the soldier's 26 bones is refused.
    Deliver(HitController(3, 5, 26));
    EXPECT_EQ(target->mShots.size(), 3u);
}

TEST_F(ShotsTest, APenetratingShotGoesOnUntilItsEnergyIsSpentOrTheDepthLimit) {
    // A fixed seed makes random draws during the shots the same on each run.
    gRandom.Seed(1234);
    Shooter(1);
    CombatController* first = Make(5, 26, KQVector3(10.0f, 0.0f, 0.0f), 0, 2);
    CombatController* second = Make(6, 182, KQVector3(30.0f, 0.0f, 0.0f), 0, 2);
    // The first target lets half the energy through, and this 0.5 is what arrives at the second.
    // The second keeps its default at first, so the shot ends there after one hit.
    first->mPassOn = 0.5f;
    int hits = 0;
    scene_->mAnswer = [&](const ScriptedScene::Ray& r, SimCastRayResult& out) {
        if (r.mLength != 10000.0f) return false;  // the sight line is clear
        // Counts the casts that carry the shot on past a target. The first target is hit by the
        // message itself and is not counted.
        ++hits;
        out.mController = second;
        out.mPoint = r.mFrom + r.mDirection * 19.0f;
        out.mNormal = KQVector3(-1.0f, 0.0f, 0.0f);
        out.mDistance = 19.0f;
        return true;
    };
    Deliver(HitController(1, 5));
    ASSERT_EQ(first->mShots.size(), 1u);
    ASSERT_EQ(second->mShots.size(), 1u);
    EXPECT_FLOAT_EQ(second->mShots[0].mEnergy, 0.5f);
    EXPECT_GT(second->mShots[0].mRange, first->mShots[0].mRange) << "the length so far grows";
    // A target that never stops the shot: the cast meets it again and again, up to the limit.
    second->mShots.clear();
    // Passing everything on means the energy never runs out, so only the depth limit can end the
    // shot: 16 casts and 16 hits on the same target. Without that limit this scene would keep the
    // cast going for ever.
    second->mPassOn = 1.0f;
    hits = 0;
    Deliver(HitController(1, 5));
    EXPECT_EQ(hits, 16);
    EXPECT_EQ(second->mShots.size(), 16u);
}

TEST_F(ShotsTest, TheAlertRadiusIs4mOr1mSilencedAndSparesTheShootersTeam) {
    CombatController* shooter = Shooter(1);
    Make(7, 26, KQVector3(50.0f, 2.0f, 0.0f), 0, 2);   // 2 m off the path
    Make(8, 26, KQVector3(50.0f, 0.5f, 0.0f), 0, 2);   // half a metre off
    Make(9, 26, KQVector3(50.0f, 0.5f, 0.0f), 0, 1);   // the shooter's own team
    // The nearest of the four to the path, at 0.2 m, so only being dead can keep it off the list.
    CombatController* dead = Make(10, 26, KQVector3(50.0f, 0.2f, 0.0f), 0, 2);
    dead->mDead = true;
    const auto alerted = [&] {
        // Compared as an ordered list, so the notices are also expected in the order the listeners
        // were made.
        std::vector<std::uint32_t> ids;
        for (const AwarenessMgr::SimNotice& n : sim_->GetAwarenessMgr()->GetNearMisses()) ids.push_back(n.mListener);
        return ids;
    };
    sim_->GetAwarenessMgr()->Update();
    // Called directly, with no message, to give the path exactly: 100 m from the origin along +x,
    // so a listener's y is its distance from the path.
    sim_->AlertHumansNearShot(shooter, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f), 100.0f);
    EXPECT_EQ(alerted(), (std::vector<std::uint32_t>{7, 8}));
    // Silencing shrinks the radius from 4 m to 1 m: soldier 7, at 2 m, drops out, and soldier 8,
    // at 0.5 m, stays.
    shooter->mItem->mSilenced = true;
    sim_->GetAwarenessMgr()->Update();
    sim_->AlertHumansNearShot(shooter, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f), 100.0f);
    EXPECT_EQ(alerted(), (std::vector<std::uint32_t>{8}));
}

TEST_F(ShotsTest, ASecondFailedFireWritesNoLine) {
    CombatController* shooter = Shooter(1);
    shooter->mCanFire = false;
    Deliver(WorldShot(1, KQVector3(5.0f, 0.0f, 0.0f), KQVector3(-1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(Logged("tried to fire weapon but couldn't"));
    // Cleared so that the second check looks only at what the second shot writes. The count at the
    // end covers both shots, as neither may damage the world.
    log_.Clear();
    Deliver(WorldShot(1, KQVector3(5.0f, 0.0f, 0.0f), KQVector3(-1.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(Logged("tried to fire weapon but couldn't"));
    EXPECT_EQ(sent_.Count(kMsgID_WorldDamaged), 0u);
}

TEST_F(ShotsTest, RemoteShootingAndMagazineChangesApplyAndTheHostRelays) {
    // Owned by system 2, which is why each message below is delivered as coming from 2; from
    // another system they would not be taken as the shooter's own.
    CombatController* remote = Shooter(1, 100.0f, 2);
    sent_.Listen({kMsgID_ControllerStartedShooting, kMsgID_HumanChangedMagazines, kMsgID_HumanChangedSelector});
    Deliver(IDMessage(kMsgID_ControllerStartedShooting, 1), 2);
    EXPECT_EQ(remote->mStarted, 1);
    EXPECT_EQ(std::count(bus_test::Log().begin(), bus_test::Log().end(), "net:837"), 1) << "the host's relay to system 1";

    auto* data = HumanChangedMagazineData::Create();
    data->SetHumanID(1);
    data->SetNewMagazine(2);
    KQGameMessage* change = KQGameMessage::Create(kMsgID_HumanChangedMagazines);
    change->AddPayload(static_cast<KQObject*>(data));
    // The message keeps its own reference to the data, so the creator's is given up before
    // delivery.
    data->Release();
    Deliver(change, 2);
    EXPECT_EQ(remote->mItem->mMagazine, 2);
    EXPECT_TRUE(remote->mItem->mRefilled) << "the host refills an AI soldier's magazines";

    // An index the firearm does not carry changes nothing.
    data = HumanChangedMagazineData::Create();
    data->SetHumanID(1);
    data->SetNewMagazine(200);
    change = KQGameMessage::Create(kMsgID_HumanChangedMagazines);
    change->AddPayload(static_cast<KQObject*>(data));
    data->Release();
    Deliver(change, 2);
    EXPECT_EQ(remote->mItem->mMagazine, 2);

    KQGameMessage* selector = IDMessage(kMsgID_HumanChangedSelector, 1);
    selector->AddPayload(static_cast<unsigned char>(5));
    Deliver(selector, 2);
    // The refused mode 5 leaves the selector at 0.
    EXPECT_EQ(remote->mItem->mSelector, 0) << "a fire mode the gun lacks";
}

// A shot's fired-weapon message reaches each console once: the shooter's console tells the
// host alone (whichever system it is: the first client is system 1), and the host passes it
// on to the consoles that have not had it, never to the owner or to itself.
TEST_F(ShotsTest, TheFiredWeaponMessageGoesToTheHostWhichPassesItOnOnce) {
    // A gun with no pellets leaves the fired-weapon message as the only result of a gunshot.
    CombatController* shooter = Shooter(0);
    for (const KQSystemIDValue client : {1, 2}) {
        SCOPED_TRACE(client);
        PlayGameOn(client);
        shooter->SetOwner(static_cast<std::uint8_t>(client));
        bus_test::RemoteSends().clear();
        Deliver(Gunshot(1));
        // A set has bit n for system n. Client 1 sends once to 0x1 | 0x2 = 0x3 and client 2 once
        // to 0x1 | 0x4 = 0x5: the host and itself, and not the other client.
        EXPECT_EQ(bus_test::RemoteSystemsOf(kMsgID_ControllerFiredWeapon), std::vector<KQSystemIDSet>{0x1u | (1u << client)});
    }

    // Now the same rules seen from the host. A shot by client 2 goes on to system 1 alone (0x2),
    // and the host's own shot goes to systems 1 and 2 (0x6).
    PlayGameOn(0);
    const struct {
        const char* what;
        std::uint8_t owner;
        std::function<void()> send;
        std::vector<KQSystemIDSet> copies;
    } cases[] = {
        {"a client's shot, on to the other client", 2, [&] { Deliver(FiredWeapon(1), 2); }, {0x2}},
        {"the host's own shot, to both clients", 0, [&] { Deliver(Gunshot(1)); }, {0x6}},
        {"sent to every console already (a throw)", 0,
         [&] {
             // SendAll already reaches systems 0, 1 and 2, so the single entry 0x7 is all that is
             // expected. A second entry would mean the host had passed on a message that everyone
             // had. The sender then releases its own reference.
             KQGameMessage* msg = FiredWeapon(1);
             IKQGameMessageMgr::SendAll(kSystemChannel_Sim, msg);
             msg->Release();
         },
         {0x7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shooter->SetOwner(c.owner);
        bus_test::RemoteSends().clear();
        c.send();
        EXPECT_EQ(bus_test::RemoteSystemsOf(kMsgID_ControllerFiredWeapon), c.copies);
    }
}

// --- The senders each message takes

TEST_F(ShotsTest, MessagesFromTheWrongSenderChangeNothing) {
    // The shooter belongs to system 2 and the soldier to the host, so system 1 owns neither and
    // serves as the wrong sender.
    CombatController* remote = Shooter(1, 100.0f, 2);
    CombatController* soldier = Make(5, 26, KQVector3(5.0f, 0.0f, 0.0f), 0, 2);
    const auto damage = [] {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_HumanDamaged);
        msg->AddPayload(static_cast<unsigned int>(5));
        msg->AddPayload(static_cast<unsigned char>(4));
        msg->AddPayload(static_cast<unsigned char>(0));
        msg->AddPayload(KQVector3(0.0f, 0.0f, 0.0f));
        msg->AddPayload(KQVector3(1.0f, 0.0f, 0.0f));
        msg->AddPayload(static_cast<unsigned char>(3));
        msg->AddPayload(1.0f);
        return msg;
    };
    const auto controllerDamage = [] {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_ControllerDamaged);
        msg->AddPayload(static_cast<unsigned int>(5));
        msg->AddPayload(static_cast<unsigned int>(0));
        msg->AddPayload(static_cast<unsigned char>(9));
        msg->AddPayload(KQVector3(0.0f, 0.0f, 0.0f));
        msg->AddPayload(KQVector3(0.0f, 0.0f, 1.0f));
        msg->AddPayload(KQVector3(1.0f, 0.0f, 0.0f));
        return msg;
    };
    struct Case {
        const char* what;
        std::function<KQGameMessage*()> make;
        int from;
        std::function<std::size_t()> effect;
        std::size_t expected;
    };
    // The `from` value is the sending system, and -1 stands for this console. Messages about a
    // shot count only from the shooter's owner, and damage to a human only from the master. A
    // gunshot order (828) is refused from system 2 even though that system owns the shooter.
    const Case cases[] = {
        {"830 from the shooter's owner", [] { return WorldShot(1, {5, 0, 0}, {-1, 0, 0}); }, 2,
         [&] { return sent_.Count(kMsgID_WorldDamaged); }, 1},
        {"830 from another system", [] { return WorldShot(1, {5, 0, 0}, {-1, 0, 0}); }, 1,
         [&] { return sent_.Count(kMsgID_WorldDamaged); }, 0},
        {"831 from another system", [] { return HitController(1, 5); }, 1, [&] { return soldier->mShots.size(); }, 0},
        {"831 from the owner", [] { return HitController(1, 5); }, 2, [&] { return soldier->mShots.size(); }, 1},
        {"728 from another system", [] { return FiredWeapon(1); }, 1, [&] { return std::size_t(remote->mFired); }, 0},
        {"728 from the owner", [] { return FiredWeapon(1); }, 2, [&] { return std::size_t(remote->mFired); }, 1},
        {"837 from another system", [] { return IDMessage(kMsgID_ControllerStartedShooting, 1); }, 1,
         [&] { return std::size_t(remote->mStarted); }, 0},
        {"834 from a client", damage, 2, [&] { return soldier->mDamage.size(); }, 0},
        {"844 from a system that owns neither", controllerDamage, 1, [&] { return soldier->mDamage.size(); }, 0},
        {"834 from here (the master)", damage, -1, [&] { return soldier->mDamage.size(); }, 1},
        {"828 from another system", [] { return Gunshot(1); }, 2,
         [&] { return sent_.Count(kMsgID_ControllerFiredWeapon); }, 0},
    };
    for (const Case& c : cases) {
        sent_.Clear();
        // Each effect reads a running count, so all of them go back to zero before a case;
        // otherwise an earlier accepted message would pass for this one's.
        remote->mFired = remote->mStarted = 0;
        soldier->mShots.clear();
        soldier->mDamage.clear();
        Deliver(c.make(), c.from);
        EXPECT_EQ(c.effect(), c.expected) << c.what;
    }
    // A bone past 25 is refused in every build.
    KQGameMessage* bad = damage();
    // A copy of the valid damage message with bone 26 in place of 4: the id and the bone are
    // written anew, and the payloads from index 2 on are taken over as they are. Nothing but the
    // bone can then be the reason for a refusal.
    KQGameMessage* bone = KQGameMessage::Create(kMsgID_HumanDamaged);
    bone->AddPayload(static_cast<unsigned int>(5));
    bone->AddPayload(static_cast<unsigned char>(26));
    for (std::uint32_t i = 2; i < bad->GetPayloadCount(); ++i) bone->AddPayload(bad->GetPayload(i));
    // This message only lends its payloads and is never delivered, so it is released here.
    bad->Release();
    soldier->mDamage.clear();
    Deliver(bone);
    EXPECT_TRUE(soldier->mDamage.empty());
}

}  // namespace
}  // namespace simulation_test

namespace simulation_test {
namespace {

// The debugging tool's texts, decoded back into record bytes.
std::vector<std::vector<std::uint8_t>> gToolRecords;
// Skips the first five characters and reads the rest in pairs. A pair that starts with 1 looks its
// byte up in kCodes, so 1 and 4 give 0x0A; for another lead the second character is the byte
// itself. The escape is needed because a zero byte would end the text early. A code of 6 or more
// falls back to entry 0, and a last character without a partner is dropped.
std::uint32_t CollectToolRecord(const char* text) {
    static const std::uint8_t kCodes[] = {0, 0x00, 0x08, 0x09, 0x0A, 0x0D};
    std::vector<std::uint8_t> bytes;
    const std::string escaped(text);
    for (std::size_t i = 5; i + 1 < escaped.size(); i += 2) {
        const auto lead = static_cast<std::uint8_t>(escaped[i]);
        const auto code = static_cast<std::uint8_t>(escaped[i + 1]);
        bytes.push_back(lead == 1 ? kCodes[code < 6 ? code : 0] : code);
    }
    gToolRecords.push_back(bytes);
    return 0;
}
template <typename T>
T At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    // Copies the bytes because a field may start at an offset that does not suit its type's
    // alignment. A read past the end gives zero instead of failing, so a record's size has to be
    // checked before its fields mean anything.
    T value{};
    if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Every shot the host resolves goes to the debugging tool as a status record of the shooter:
// where from, which way, and what it hit.
TEST_F(ShotsTest, ResolvedShotsReachTheDebuggingTool) {
    // The sink is shared by the whole program and the records are global, so the old sink is kept
    // and the records are emptied first.
    const DruvoAccess::NotificationSink previous = DruvoAccess::SetNotificationSink(&CollectToolRecord);
    gToolRecords.clear();
    Shooter(1, 100.0f, 2);
    CombatController* target = Make(5, 182, KQVector3(20.0f, 0.0f, 0.0f), 0, 2);
    target->SetActorName(KQString("a rather long crate name"));
    Deliver(WorldShot(1, KQVector3(30.0f, 0.0f, 0.0f), KQVector3(-1.0f, 0.0f, 0.0f)), 2);
    KQGameMessage* hit = HitController(1, 5);
    hit->AddPayload(KQVector3(19.5f, 0.0f, 0.0f));  // a crate's hit point and normal
    hit->AddPayload(KQVector3(-1.0f, 0.0f, 0.0f));
    Deliver(hit, 2);
    KQGameMessage* missed = KQGameMessage::Create(kMsgID_GunshotMissed);
    missed->AddPayload(static_cast<unsigned int>(1));
    missed->AddPayload(static_cast<char>(0));
    // Both parts are negative, so dy/dx is 1, as for the opposite direction (1, 1). Normalizing
    // does not change that ratio.
    missed->AddPayload(KQVector3(-1.0f, -1.0f, 0.0f).Normalized());
    Deliver(missed, 2);
    // Put back before the first assertion: a failing ASSERT leaves the test at once and would
    // otherwise leave this sink in place for later tests.
    DruvoAccess::SetNotificationSink(previous);

    ASSERT_EQ(gToolRecords.size(), 3u);
    // The last byte tells the kinds of result apart, in the order the shots were delivered: 0 for
    // the world, 1 for an object, 2 for a miss.
    const std::uint8_t hits[] = {0, 1, 2};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& r = gToolRecords[i];
        // Byte 76 is the highest offset read below, so at this size no read falls back to zero.
        ASSERT_EQ(r.size(), 77u) << "the status record";
        EXPECT_EQ(At<std::uint32_t>(r, 4), 2u);
        EXPECT_EQ(At<std::int32_t>(r, 8), 1) << "the shooter";
        EXPECT_EQ(At<std::uint32_t>(r, 12), 6u);
        EXPECT_EQ(At<std::uint8_t>(r, 76), hits[i]);
    }
    // No object was hit, so the target's id is -1.
    EXPECT_EQ(At<std::int32_t>(gToolRecords[0], 48), -1);
    EXPECT_NEAR(At<float>(gToolRecords[0], 68), 0.0f, 1e-6f) << "heading along +x";
    EXPECT_EQ(At<std::int32_t>(gToolRecords[1], 48), 5) << "the target";
    std::u16string name;
    // The name field runs from byte 16 up to the target's id at 48: 32 bytes, or 16 units of two
    // bytes. The last unit holds the ending zero, which leaves 15 for the text and cuts the name
    // after the c of "crate".
    for (std::size_t u = 0; u < 16 && At<char16_t>(gToolRecords[1], 16 + 2 * u) != 0; ++u)
        name += At<char16_t>(gToolRecords[1], 16 + 2 * u);
    EXPECT_EQ(name, u"a rather long c") << "15 characters of the name";
    // atan(1) is about 0.785, and adding pi gives about 3.927, the heading into the quarter where
    // x and y are both negative.
    EXPECT_NEAR(At<float>(gToolRecords[2], 68), 3.14159265f / 4.0f + 3.14159265f, 1e-4f)
        << "atan(dy/dx) plus pi when dx is negative";
}

}  // namespace
}  // namespace simulation_test
