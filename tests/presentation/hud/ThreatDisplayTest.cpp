// The threat display: the sector of a shot's bearing against the player's facing; which shots
// light a mark (the other team's, unsilenced, from a known shooter whose slot holds an item,
// sent by the host or the shooter's owner) and for which local player; the marks' start at 0.4
// and their fade over half a second of game frames.
#include <gtest/gtest.h>

#include <cmath>

#include "presentation/PresentationFixture.h"
#include "presentation/hud/HUDSoldiers.h"
#include "presentation/hud/ThreatDisplay.h"

namespace presentation_test {
namespace {

constexpr float kPi = 3.14159265f;

// Facings are in radians, counter-clockwise from east (+x), with +y to the north; height plays no
// part. Facing 5π/4 with a bearing of π/4 differs by -π, which is behind. Facing almost 2π with a
// bearing near -0.01 differs by about -2π and must wrap to 0, or a shot ahead would land in the
// wrong sector. The 45 degree edges belong to the front.
TEST(ThreatSectors, TheBearingAgainstTheFacingPicksTheMark) {
    const struct {
        const char* what;
        float facing;
        KQVector3 direction;
        std::int32_t sector;
    } cases[] = {
        {"straight ahead", 0.0f, {10.0f, 0.0f, 0.0f}, ThreatDisplay::kFront},
        {"45 degrees right of front", 0.0f, {10.0f, -10.0f, 3.0f}, ThreatDisplay::kFront},
        {"45 degrees left of front", 0.0f, {10.0f, 10.0f, 0.0f}, ThreatDisplay::kFront},
        {"90 degrees right", 0.0f, {0.0f, -5.0f, 0.0f}, ThreatDisplay::kRight},
        {"90 degrees left", 0.0f, {0.0f, 5.0f, 0.0f}, ThreatDisplay::kLeft},
        {"behind", 0.0f, {-5.0f, 0.0f, 0.0f}, ThreatDisplay::kBehind},
        {"behind, a little right", 0.0f, {-5.0f, -1.0f, 0.0f}, ThreatDisplay::kBehind},
        {"facing north, one to the east is right", kPi / 2.0f, {5.0f, 0.0f, 0.0f}, ThreatDisplay::kRight},
        {"facing south-west, one to the north-east is behind", 5.0f * kPi / 4.0f, {3.0f, 3.0f, 0.0f},
         ThreatDisplay::kBehind},
        {"facing almost a full turn, ahead", 2.0f * kPi - 0.01f, {5.0f, -0.05f, 0.0f}, ThreatDisplay::kFront},
        {"a shot from where he stands", 1.0f, {0.0f, 0.0f, 4.0f}, ThreatDisplay::kFront},
    };
    // The last case has no horizontal direction. Taking its bearing as 0 would put it 57 degrees
    // to the right of a facing of 1.0, so the front has to be chosen for it expressly.
    for (const auto& c : cases) EXPECT_EQ(ThreatDisplay::GetSector(c.facing, c.direction), c.sector) << c.what;
}

class ThreatDisplayTest : public PresentationTest {
protected:
    // The rifleman holds a plain gun in slot 0 and a silenced one in slot 1; the other soldiers
    // start with empty slots, and the truck is marked as not human. Player 0 is tied to his
    // soldier by the avatar's id, which is looked up among the objects added here.
    void SetUp() override {
        PresentationTest::SetUp();
        display_.SetViewDrawer(&objects_);
        rifle_.mInventory.mSlots[0] = &gun_;
        rifle_.mInventory.mSlots[1] = &silenced_;
        for (HUDSoldier* s : {&me_, &mate_, &rifle_, &second_}) objects_.Add(*s);
        truck_.mHuman = false;
        objects_.Add(truck_);
        state_.PlayerAt(0).mActive = true;
        state_.PlayerAt(0).mAvatarID = me_.mID;
        threat_ = std::make_unique<ThreatDisplay>();
        threat_->Initialize(&display_);
    }
    // The threat display receives the delivered messages, so it is destroyed while the fixture is
    // still standing.
    void TearDown() override {
        threat_.reset();
        PresentationTest::TearDown();
    }
    // The payload is the shooter's id as an unsigned int, the slot as a char, then a vector, in
    // that order and with those types. The vector is the same for every shot, yet the marks differ
    // by shooter: the sector comes from where the shooter stands relative to the player's soldier,
    // not from the vector.
    void Fire(std::uint32_t shooter, char slot, KQSystemIDValue from = kLocal) {
        Deliver(kMsgID_ControllerFiredWeapon, from, [&](KQGameMessage& msg) {
            msg.AddPayload(static_cast<unsigned int>(shooter));
            msg.AddPayload(slot);
            msg.AddPayload(KQVector3(1.0f, 0.0f, 0.0f));
        });
    }
    // Adds up the player's four sectors, so one comparison with 0 shows that no mark is lit.
    float Marks(std::uint32_t player = 0) const {
        float sum = 0.0f;
        for (std::int32_t s = 0; s < 4; ++s) sum += threat_->GetIntensity(player, s);
        return sum;
    }

    VokDisplayStandIn display_;
    HUDViewObjects objects_;
    HUDFirearm gun_, silenced_{true};
    // The player faces east at the origin; an enemy rifleman stands 20 m to his south (right).
    HUDSoldier me_{1, 0, {0.0f, 0.0f, 0.0f}, 0.0f};
    HUDSoldier mate_{2, 0, {5.0f, 0.0f, 0.0f}};
    HUDSoldier rifle_{3, 1, {0.0f, -20.0f, 0.0f}};
    HUDSoldier second_{4, 1, {30.0f, 0.0f, 0.0f}};
    HUDSoldier truck_{5, 1, {-30.0f, 0.0f, 0.0f}};
    std::unique_ptr<ThreatDisplay> threat_;
};

TEST_F(ThreatDisplayTest, OnlyTheOtherSidesHeardShotsLightAMark) {
    // With a working, unsilenced gun in his slot, the team-mate's shot can be refused only because
    // of his team.
    mate_.mInventory.mSlots[0] = &gun_;
    Fire(mate_.mID, 0);
    Fire(rifle_.mID, 1);
    EXPECT_EQ(Marks(), 0.0f) << "his own team's shot and a silenced rifle";
    Fire(rifle_.mID, 2);
    Fire(rifle_.mID, 6);
    Fire(rifle_.mID, -1);
    Fire(77, 0);
    EXPECT_EQ(Marks(), 0.0f) << "an empty slot, slots past the inventory, an unknown shooter";
    // The first message ends after the id. The second holds the id as a signed int, where Fire
    // sends an unsigned one, and has no vector. Neither may light a mark, although the shooter is
    // a valid enemy.
    Deliver(kMsgID_ControllerFiredWeapon, kLocal, [&](KQGameMessage& msg) { msg.AddPayload(rifle_.mID); });
    Deliver(kMsgID_ControllerFiredWeapon, kLocal, [&](KQGameMessage& msg) {
        msg.AddPayload(static_cast<int>(rifle_.mID));
        msg.AddPayload('\0');
    });
    EXPECT_EQ(Marks(), 0.0f) << "malformed messages";
    // Same shooter and slot as the shot that lights the mark just below; only the sending console
    // differs.
    Fire(rifle_.mID, 0, 1);
    EXPECT_EQ(Marks(), 0.0f) << "from a console that neither hosts nor owns the shooter";
    Fire(rifle_.mID, 0);
    EXPECT_FLOAT_EQ(threat_->GetIntensity(0, ThreatDisplay::kRight), 0.4f);
    Fire(second_.mID, 0);
    EXPECT_EQ(threat_->GetIntensity(0, ThreatDisplay::kFront), 0.0f) << "his slot holds nothing";
    // The truck has nothing in slot 3 either, but it isn't human, so the slot test that stopped
    // the soldier before it does not apply.
    Fire(truck_.mID, 3);
    EXPECT_FLOAT_EQ(threat_->GetIntensity(0, ThreatDisplay::kBehind), 0.4f) << "a vehicle has no silencer";
    threat_->Reset();
    EXPECT_EQ(Marks(), 0.0f);
}

TEST_F(ThreatDisplayTest, AMarkStartsAgainAtEachShotAndFadesInHalfASecond) {
    // The fade is driven by the frame time passed to Draw, not by the clock. A mark loses 0.4 over
    // 0.5 s, or 0.8 a second: nine frames of 1/30 s take off 0.24 and leave 0.16.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) threat_->Draw(0, 1, 1.0f / 30.0f);
    };
    Fire(rifle_.mID, 0);
    frames(9);
    EXPECT_NEAR(threat_->GetIntensity(0, ThreatDisplay::kRight), 0.16f, 1e-4f) << "0.3 s later";
    Fire(rifle_.mID, 0);
    EXPECT_FLOAT_EQ(threat_->GetIntensity(0, ThreatDisplay::kRight), 0.4f) << "the second shot starts it again";
    // Fourteen frames leave one fifteenth of 0.4, about 0.027, which is an alpha of 6.8 out of
    // 255. The check allows one step either way for rounding.
    frames(14);
    EXPECT_GT(threat_->GetIntensity(0, ThreatDisplay::kRight), 0.0f);
    EXPECT_NEAR(threat_->GetVertexPackedColor(8) >> 24, std::lround(255 * 0.4f / 15.0f), 1u) << "the mark's alpha";
    // The alpha sits in the top byte and the mask removes it, so the colour must stay the same
    // while the mark fades.
    EXPECT_EQ(threat_->GetVertexPackedColor(8) & 0x00FFFFFFu, 0x00B50000u) << "dark red (181, 0, 0)";
    frames(1);
    EXPECT_EQ(threat_->GetIntensity(0, ThreatDisplay::kRight), 0.0f) << "gone 0.5 s after the last shot";
    // Further frames must hold the mark at exactly 0 and not carry it below.
    frames(3);
    EXPECT_EQ(threat_->GetIntensity(0, ThreatDisplay::kRight), 0.0f);
}

TEST_F(ThreatDisplayTest, EachLocalPlayerSeesTheShotsAgainstHisOwnSoldier) {
    // Player 1 plays the rifleman's team-mate 30 m east; player 0 the soldier at the origin.
    state_.PlayerAt(1).mActive = true;
    // Player 1 is now on team 1, so the same shot can light a mark for one player and not for the
    // other.
    state_.PlayerAt(1).mAvatarID = second_.mID;
    Fire(truck_.mID, 0);
    EXPECT_FLOAT_EQ(threat_->GetIntensity(0, ThreatDisplay::kBehind), 0.4f);
    EXPECT_EQ(Marks(1), 0.0f) << "his own side's truck";
    Fire(me_.mID, 0);
    EXPECT_EQ(Marks(1), 0.0f) << "a soldier's empty slot";
    me_.mInventory.mSlots[0] = &gun_;
    Fire(me_.mID, 0);
    EXPECT_FLOAT_EQ(threat_->GetIntensity(1, ThreatDisplay::kBehind), 0.4f) << "facing east, the shot comes from the west";
    // A quarter of a second takes off 0.8 x 0.25 = 0.2, from player 1's marks alone.
    threat_->Draw(1, 2, 0.25f);
    EXPECT_NEAR(threat_->GetIntensity(1, ThreatDisplay::kBehind), 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(threat_->GetIntensity(0, ThreatDisplay::kBehind), 0.4f) << "each view fades its own player's marks";

    // A player with no soldier (not yet made, or none this round) has no mark, and no
    // assertion: the shot came from another console.
    state_.PlayerAt(1).mAvatarID = 99;
    // Clears the marks lit earlier, so the checks below see the next shot alone.
    threat_->Reset();
    Fire(truck_.mID, 0);
    EXPECT_EQ(Marks(1), 0.0f);
    EXPECT_FLOAT_EQ(threat_->GetIntensity(0, ThreatDisplay::kBehind), 0.4f);
    EXPECT_FALSE(Asserted("me"));
}

}  // namespace
}  // namespace presentation_test
