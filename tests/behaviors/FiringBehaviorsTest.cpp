// The firing behaviours' decisions on a fake soldier: the aimed shot's aim time, its
// interruptions, the step aside from a teammate in the line of fire and its end; the
// suppression's end time, grenade choice and burst cycle; the grenade's acceptance, scatter,
// test throw and timers; the shots at a target to destroy; and their stored forms.
#include <gtest/gtest.h>

#include <cstring>
#include <cmath>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "ai/AI.h"
#include "ai/IHumanAI.h"
#include "behaviors/BehaviorFixture.h"
#include "behaviors/FiringBehaviors.h"
#include "core/math/KQRandom.h"
#include "frame/messages/VokStreamReader.h"

namespace {

// The one id that LookUp and SeesThreat of the fake soldier answer for; every other id comes back
// as false. Its number also appears in the report a destroyed target's behaviour makes,
// "GameObjectID = 40", so changing it breaks that expectation.
constexpr std::uint32_t kThreat = 40;
// The step of the simulated clock, about 0.0167 s. A behaviour notices that a time is up on the
// first step past it, so the tolerances below are written as multiples of this.
constexpr float kFrame = 1.0f / 60.0f;

// A soldier at the origin whose answers the test sets and whose actions it reads.
class FakeSoldier final : public FiringSoldier {
public:
    // The fixed seed makes each run draw the same numbers. A test that wants a spread of draws
    // reseeds the soldier itself.
    FakeSoldier() { random.Seed(7); }

    std::uint32_t GetID() const override { return 9; }
    KQVector3 GetLocation() const override { return location; }
    bool IsIncapacitated() const override { return incapacitated; }
    bool IsDead() const override { return dead; }
    std::int32_t GetDesiredStance() const override { return desiredStance; }
    std::int32_t GetStance() const override { return stance; }
    bool IsChangingStance() const override { return changingStance; }
    bool IsPlayingRequestedMotion() const override { return playingMotion; }
    bool IsCeaseFireActive() override { return ceaseFire; }
    float GetAimAngle() const override { return aimAngle; }
    // On false the target is left as the caller passed it. Being a vehicle is derived from the
    // class: the default of -1 means none, and 0 or more sets mVehicle, so a test turns the threat
    // into a vehicle by setting vehicleClass alone.
    bool LookUp(std::uint32_t id, FiringTarget& out) const override {
        if (id != kThreat || !threatExists) return false;
        out.mPosition = threatAt;
        out.mDead = threatDead;
        out.mDisabled = threatDisabled;
        out.mVehicle = vehicleClass >= 0;
        out.mGroundVehicle = groundVehicle;
        out.mMoving = targetMoving;
        out.mVehicleClass = vehicleClass;
        out.mHuman = true;
        return true;
    }
    // Sight is apart from existence: with seesThreat off, LookUp still finds the threat. This is
    // what lets a test interrupt the aim without ending the engagement.
    bool SeesThreat(std::uint32_t id) const override { return id == kThreat && seesThreat; }
    void SetEngagedThreat(std::uint32_t id) override { engaged = id; }
    void SetFocusPaused(bool on) override { (void)on; }
    void LookAt(const KQVector3& point) override { (void)point; }
    void SetAlertLevel(std::int32_t level) override { alert = level; }
    void SetSuppressing(bool on) override { suppressing = on; }
    void Say(const char* text) override { said.emplace_back(text); }
    void ReportLine(const char* text) override { reported.emplace_back(text); }
    void ShowDebugText(const char* text) override { shown.emplace_back(text); }
    // Queued draws are handed out first, in the order the behaviour asks, and the range is not
    // applied to them, so a test must queue values that fit the range itself. Once the queue is
    // empty the seeded generator answers.
    float Random(float low, float high) override {
        if (!draws.empty()) {
            const float r = draws.front();
            draws.pop_front();
            return r;
        }
        return random.FloatRange(low, high);
    }

    // The answers about cover are constants that keep cover out of these tests: nothing blocks, he
    // is not in cover, and he may fire, so no time is spent on peeking.
    bool IsCoverBlocking(const KQVector3&) const override { return false; }
    void ForcePeek(float) override {}
    bool IsPeekReady() const override { return true; }
    bool IsInCover() const override { return false; }
    bool IsStandingOutOfCover() const override { return false; }
    void SetStandingOutOfCover(bool) override {}
    bool CanFireFromCover() const override { return true; }

    bool IsManningGun() const override { return onGun; }
    bool HasPrimaryFirearm() const override { return primaryFirearm; }
    std::int32_t GetRequestedItemType() const override { return requestedType; }
    // Counting the calls beside keeping the last type lets a test tell one request from a request
    // repeated every frame, which would leave the same type behind.
    void RequestItemType(std::int32_t type) override {
        requestedType = type;
        ++requests;
    }
    // The item is ready as soon as it is asked for, so the delays measured in the tests hold no
    // time for changing weapons.
    bool IsRequestedItemReady() const override { return true; }
    void SetSuppressionFire(bool on) override { suppressionFire = on; }
    void SetPreferFastestFire(bool) override {}
    // Aimed, suppressing and location shots have separate counts, so a test also sees which way of
    // firing the behaviour chose.
    void FireAimed(std::uint32_t) override { ++aimedShots; }
    void FireSuppress(std::uint32_t, const KQVector3&) override { ++suppressShots; }
    void FireAtLocation(const KQVector3&) override { ++locationShots; }
    bool HasAT4Rounds() const override { return at4; }
    bool EngageVehicleFromGun() override { return false; }

    // The radius asked for is kept because the behaviours differ in it: the aimed shot asks with
    // 1.5 and the suppression with 2.0.
    bool IsTeammateInLine(const KQVector3&, float radius) const override {
        lineRadius = radius;
        return teammateInLine;
    }
    void ClearLineOfFire() override { ++sidesteps; }
    float GroundHeight(const KQVector3&) const override { return 0.0f; }

    std::uint32_t GetGrenadeCount() const override { return grenades; }
    bool ThrewGrenadeRecently() const override { return false; }
    bool HasGrenadeLauncherRounds() const override { return launcher; }
    // Every point asked about is recorded. With allowFrag off all are refused; with refuseLanding
    // on just the predicted landing is, compared by x and y and not by height. So a target at x =
    // 20 is accepted and the landing at x = 30 is then refused.
    bool CanFragLocation(const KQVector3& point) override {
        fragAsked.push_back(point);
        return allowFrag && !(refuseLanding && point.x == landing.x && point.y == landing.y);
    }
    bool IsTeamGrenadeUsed() const override { return false; }
    void SetTeamGrenadeUsed() override {}

    bool IsGrenadeSelected() const override { return grenadeInHand; }
    KQVector3 ComputeThrowDirection(const KQVector3& point) const override { return (point - location).Normalized(); }
    void SetLookDirection(const KQVector3&) override {}
    bool IsFacingLookDirection() const override { return facingLook; }
    bool FaceLookDirection() override { return facingLook; }
    bool IsDirectionBlocked(const KQVector3&, float, float) const override { return directionBlocked; }
    bool CanTestThrow() const override { return testThrow; }
    void ThrowTestGrenade(const KQVector3&) override { ++testThrows; }
    // The report is not used up by taking it: while landingReported is set, each call gives the
    // same landing. On false the point is left alone.
    bool TakeTestThrowLanding(KQVector3& point) override {
        if (!landingReported) return false;
        point = landing;
        return true;
    }
    void ReportTestThrowLanding(const KQVector3&) override {}
    void FireAtThrowLocation(const KQVector3&) override { ++throws; }
    void MarkGrenadeThrown() override {}
    void MarkTeamGrenadeThrown() override {}
    // Only the wish is stored. The stance itself stays until the test changes it, so a behaviour
    // waiting for the soldier to crouch keeps waiting.
    void SetDesiredStance(std::int32_t value, float delay) override {
        desiredStance = value;
        stanceDelay = delay;
    }
    bool FindGroundHeight(const KQVector3&, float& height) const override {
        height = 0.0f;
        return true;
    }
    void CountEvent(std::uint32_t counter) override { counters.push_back(counter); }

    KQVector3 GetMuzzlePosition() const override { return location + KQVector3(0.0f, 0.0f, 1.5f); }
    KQVector3 GetViewPosition() const override { return location + KQVector3(0.0f, 0.0f, 1.6f); }
    // He faces +x throughout, which makes +y the positive side in the side step search.
    KQVector3 GetHeading() const override { return KQVector3(1.0f, 0.0f, 0.0f); }
    bool IsMoving() const override { return false; }
    std::int32_t GetSuppressionLevel() const override { return 0; }
    // Each question is recorded before it is answered, so a test can count and inspect them in
    // order. The hit is written when blockedAt is not negative, whatever the answer: from x = 0
    // towards x = 30 with blockedAt 12 it lies at x = 12. The answers are tried in order: past the
    // gun, by the start's y, then clearSight.
    bool HasLineOfSight(const KQVector3& from, const KQVector3& to, float radius, std::uint32_t mode,
                        std::uint32_t target, bool ignoreGun, KQVector3& hit) override {
        sightFrom.push_back(from);
        sights.push_back({radius, mode, target, ignoreGun});
        if (blockedAt >= 0.0f) hit = from + (to - from).Normalized() * blockedAt;
        if (ignoreGun && clearPastGun) return true;
        for (float y : clearAtY)
            if (std::fabs(from.y - y) < 1e-3f) return true;
        return clearSight;
    }
    void DrawLineOfFire(const KQVector3&, const KQVector3&, float radius) override { drawnRadii.push_back(radius); }
    bool GetItemRanges(float& low, float& high) const override {
        low = 4.0f;
        high = 6400.0f;
        return true;
    }
    bool IsNavigationPoint(const KQVector3&) const override { return true; }
    // The walk is recorded and accepted, but the soldier's location does not change. A test ends
    // the walk itself, for example by setting onTop.
    bool WalkTo(const KQVector3& point) override {
        walks.push_back(point);
        return true;
    }
    void StepTowards(const KQVector3&) override {}
    // The type asked about is ignored; the flag answers for whichever behaviour asks.
    bool IsTopBehavior(std::int32_t) const override { return onTop; }
    // Shares its flag with IsTeammateInLine, so one switch puts a teammate in the way for both
    // questions. The position and the other output stay as they were passed.
    bool FindTeammateInLine(const KQVector3&, float, KQVector3&, bool&) const override { return teammateInLine; }
    float GetNavProbeRadius() const override { return 0.3f; }
    void SayForTeam(const char* text) override { said.emplace_back(text); }
    void PushFront(Behavior* behavior) override { pushed.push_back(behavior); }
    void BecomeFormationLeader() override {}
    void UnmanGun() override { ++unmanned; }
    bool CanMannedGunAimAt(const KQVector3&) const override { return onGun; }
    // A gun is in reach once the test has set gunID; without it the outputs are left untouched.
    bool FindGunFor(const KQVector3&, bool, std::uint32_t& id, KQVector3& stand) override {
        if (gunID == kNoID) return false;
        id = gunID;
        stand = gunStand;
        return true;
    }
    // The id counts just while onGun is set, so a test that puts the soldier on a gun by hand sets
    // both fields.
    std::uint32_t GetMannedGunID() const override { return onGun ? mannedGunID : kNoID; }
    bool IsReadyToMount() override { return readyToMount; }
    void PressUse() override { ++uses; }
    bool IsFriendlyUnder(const KQVector3&, float) const override { return friendlyUnder; }

    bool IsTeamHoldingFire() const override { return holdFire; }
    // There are no other contacts to find, so a behaviour cannot turn to a second target when its
    // own is gone.
    std::uint32_t FindNearestContact(const KQVector3&) const override { return kNoID; }
    std::uint32_t FindContactInCone(const KQVector3&, float, float) const override { return kNoID; }
    // Records the point and makes no behaviour, so the suppression's choice of a grenade can be
    // seen in fragPushedAt without running the throw.
    Behavior* MakeFragLocation(const KQVector3& point) override {
        fragPushedAt.push_back(point);
        return nullptr;
    }

    // Compares the whole text, including the leading ": ". A line that ends in changing values
    // cannot be found this way and is compared by its beginning instead.
    bool Said(const std::string& text) const {
        for (const std::string& line : said)
            if (line == text) return true;
        return false;
    }

    KQRandom random;
    std::deque<float> draws;
    KQVector3 location{0.0f, 0.0f, 0.0f};
    KQVector3 threatAt{10.0f, 0.0f, 0.0f};
    bool threatExists = true, threatDead = false, threatDisabled = false, seesThreat = true;
    bool dead = false, at4 = false, facingLook = true;
    // The tests use 2 for prone and 1 for crouched. The wish and the stance are separate so that a
    // change can be asked for and not yet have happened.
    std::int32_t desiredStance = 0, stance = 0;
    float stanceDelay = 0.0f;
    int locationShots = 0;
    // With clearSight off by default, a line of sight is blocked unless the test opens it in one
    // of the ways HasLineOfSight knows.
    bool clearSight = false, onGun = false, friendlyUnder = false, groundVehicle = true, targetMoving = false;
    std::int32_t vehicleClass = -1;
    int unmanned = 0;
    bool onTop = false, readyToMount = false;
    std::uint32_t gunID = kNoID, mannedGunID = kNoID;
    KQVector3 gunStand{6.0f, 2.0f, 0.0f};
    int uses = 0;
    std::vector<Behavior*> pushed;
    std::vector<float> clearAtY;
    std::vector<KQVector3> sightFrom, walks;
    // Each line-of-sight question, where its cast stops (-1: nothing met), and whether the
    // line past the manned gun is clear; the radii of the cylinders drawn.
    struct Sight {
        float radius;
        std::uint32_t mode, target;
        bool ignoreGun;
    };
    std::vector<Sight> sights;
    float blockedAt = -1.0f;
    bool clearPastGun = false;
    std::vector<float> drawnRadii;
    std::vector<std::string> reported;
    bool incapacitated = false, changingStance = false, playingMotion = false, ceaseFire = false;
    float aimAngle = 0.0f;
    bool holdFire = false, teammateInLine = false, primaryFirearm = true;
    // Mutable because IsTeammateInLine is const and still has to record what it was asked.
    mutable float lineRadius = 0.0f;
    std::int32_t requestedType = kFirearmHumanAIItemType;
    std::uint32_t grenades = 0;
    bool launcher = false, allowFrag = true, refuseLanding = false, grenadeInHand = true;
    bool directionBlocked = false, testThrow = false, landingReported = false;
    // Lies 10 beyond the targets at x = 20 used by the grenade tests, so the landing and the
    // target can be judged differently.
    KQVector3 landing{30.0f, 0.0f, 0.0f};
    std::uint32_t engaged = kNoID;
    std::int32_t alert = -1;
    bool suppressing = false, suppressionFire = false;
    int aimedShots = 0, suppressShots = 0, sidesteps = 0, requests = 0, testThrows = 0, throws = 0;
    std::vector<std::string> said, shown;
    std::vector<std::uint32_t> counters;
    std::vector<KQVector3> fragAsked, fragPushedAt;
};

// Runs the engagement frame by frame from t; answers the time it completed (or -1).
float RunEngage(EngageThreatBehavior& engage, FakeSoldier& soldier, float t, float until) {
    // The flag is cleared before each execution, so a completion belongs to the frame that set it.
    // The time is returned before the step is added. Callers read an answer of 0 or more as
    // completed and a negative one as still running at the limit.
    for (; t < until; t += kFrame) {
        bool completed = false;
        engage.Execute(soldier, t, completed);
        if (completed) return t;
    }
    return -1.0f;
}

// --- Aimed fire

TEST(EngageThreat, TheAimTimeGrowsWithTheDistanceFromAFloorOfOneSecond) {
    // At 100 m the aim time lies in 4.0 to 4.5 s. At 10 m and at 0.5 m it is the same 1.0 to 1.5
    // s, which shows the floor. Each band is half a second wide for the random part.
    struct Case {
        float distance, low, high;
    } const cases[] = {{10.0f, 1.0f, 1.5f}, {100.0f, 4.0f, 4.5f}, {0.5f, 1.0f, 1.5f}};
    for (const Case& c : cases) {
        // Twenty seeds, 100 to 119, sample the random part, so that the bounds are tried with more
        // than one draw.
        for (int draw = 0; draw < 20; ++draw) {
            FakeSoldier soldier;
            soldier.random.Seed(100 + draw);
            soldier.threatAt = KQVector3(c.distance, 0.0f, 0.0f);
            EngageThreatBehavior engage;
            engage.SetThreatID(kThreat);
            bool completed = false;
            // The first execution draws the aim time and starts the aim at 0.0, so the aim time
            // can be read from here on and compared with t directly.
            engage.Execute(soldier, 0.0f, completed);
            EXPECT_GE(engage.GetAimTime(), c.low) << c.distance;
            EXPECT_LE(engage.GetAimTime(), c.high) << c.distance;
            // Not a round before the aim time is up; the shot follows it.
            const float aim = engage.GetAimTime();
            // Stops a frame short of the aim time so that rounding in the summed t cannot carry it
            // over the edge. With an aim time of 1.2 the last step lies below 1.183, and the next
            // execution comes at 1.217.
            for (float t = kFrame; t < aim - kFrame; t += kFrame) engage.Execute(soldier, t, completed);
            EXPECT_EQ(soldier.aimedShots, 0);
            engage.Execute(soldier, aim + kFrame, completed);
            EXPECT_EQ(soldier.aimedShots, 1);
            EXPECT_TRUE(soldier.Said(": Attempting aimed shot/burst"));
            EXPECT_EQ(soldier.engaged, kThreat);
        }
    }
}

TEST(EngageThreat, ItEndsHalfASecondAfterTheShotAndOnHoldFireOrADeadThreatWithoutOne) {
    {
        FakeSoldier soldier;
        EngageThreatBehavior engage;
        engage.SetThreatID(kThreat);
        const float done = RunEngage(engage, soldier, 0.0f, 9.0f);
        EXPECT_EQ(soldier.aimedShots, 1);
        // The shot falls on the first frame past the aim time and the end on the first frame half
        // a second past the shot. Each may be late by up to a frame, hence a tolerance of two and
        // a half.
        EXPECT_NEAR(done - engage.GetAimTime(), 0.5f, 2.5f * kFrame);
    }
    {
        // Hold fire while aiming ends it on the next execution; while shooting it runs on.
        FakeSoldier soldier;
        EngageThreatBehavior engage;
        engage.SetThreatID(kThreat);
        bool completed = false;
        // This execution brings him from initializing into aiming, so that the hold fire set next
        // meets an aim under way.
        engage.Execute(soldier, 0.0f, completed);
        soldier.holdFire = true;
        engage.Execute(soldier, kFrame, completed);
        EXPECT_TRUE(completed);
        EXPECT_EQ(soldier.aimedShots, 0);
    }
    {
        FakeSoldier soldier;
        EngageThreatBehavior engage;
        engage.SetThreatID(kThreat);
        bool completed = false;
        engage.Execute(soldier, 0.0f, completed);
        // One jump is enough: at the default 10 m the aim time is at most 1.5 s, so at 2.0 it is
        // up and the shot starts.
        engage.Execute(soldier, 2.0f, completed);
        ASSERT_TRUE(engage.IsShooting());
        soldier.holdFire = true;
        // A tenth of a second after the shot is still within its half second, so only the hold
        // fire could have completed it here.
        engage.Execute(soldier, 2.1f, completed);
        EXPECT_FALSE(completed) << "a shot under way is not cut by hold fire";
    }
    {
        FakeSoldier soldier;
        soldier.threatDead = true;
        EngageThreatBehavior engage;
        engage.SetThreatID(kThreat);
        EXPECT_GE(RunEngage(engage, soldier, 0.0f, 2.0f), 0.0f);
        EXPECT_EQ(soldier.aimedShots, 0);
    }
    {
        // A threat that no longer exists, or none at all, ends it at once.
        for (bool exists : {false, true}) {
            FakeSoldier soldier;
            soldier.threatExists = exists;
            EngageThreatBehavior engage;
            // Two ways of having no target: in the first round the id is set but the lookup fails,
            // in the second the threat exists but no id was given.
            if (!exists) engage.SetThreatID(kThreat);
            bool completed = false;
            engage.Execute(soldier, 0.0f, completed);
            EXPECT_TRUE(completed);
        }
    }
}

TEST(EngageThreat, AimingThirtyDegreesOffWhenTheAimTimeIsUpGivesUp) {
    FakeSoldier soldier;
    // 30 degrees in radians: 30 x 3.1416 / 180 = 0.5236.
    soldier.aimAngle = 0.5236f;
    EngageThreatBehavior engage;
    engage.SetThreatID(kThreat);
    // The limit of 3.0 s lies well past the longest aim time at 10 m, 1.5 s, so a completion here
    // comes after the facing was judged at the end of the aim.
    EXPECT_GE(RunEngage(engage, soldier, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(soldier.aimedShots, 0);
    EXPECT_TRUE(soldier.Said(": Aimed shot failed - not facing target!"));
}

TEST(EngageThreat, EachInterruptionRestartsTheAimWithItsLine) {
    // Each row names a flag of the soldier by member pointer, so one loop body serves all four. A
    // null text marks the interruption that is not checked for a line.
    struct Case {
        bool FakeSoldier::*flag;
        const char* text;
    } const cases[] = {
        {&FakeSoldier::changingStance, ": Changing stance during an aimed shot!"},
        {&FakeSoldier::ceaseFire, ": Trying to shoot too soon after medical attention!"},
        {&FakeSoldier::playingMotion, ": Playing motion during an aimed shot!"},
        {&FakeSoldier::seesThreat, nullptr},
    };
    for (const Case& c : cases) {
        FakeSoldier soldier;
        EngageThreatBehavior engage;
        engage.SetThreatID(kThreat);
        bool completed = false;
        engage.Execute(soldier, 0.0f, completed);
        const float aim = engage.GetAimTime();
        // Interrupted until just before the aim time would have been up: the aim starts over.
        soldier.*c.flag = !(soldier.*c.flag);
        for (float t = kFrame; t < aim - 0.1f; t += kFrame) engage.Execute(soldier, t, completed);
        soldier.*c.flag = !(soldier.*c.flag);
        // Without a restart the shot would come here, as the first aim time has just passed. With
        // an aim time of 1.2 the interruption ran until just before 1.1, so a new aim has barely
        // begun.
        engage.Execute(soldier, aim + kFrame, completed);
        EXPECT_EQ(soldier.aimedShots, 0) << (c.text ? c.text : "not seen");
        if (c.text) {
            EXPECT_TRUE(soldier.Said(c.text)) << c.text;
        }
        EXPECT_EQ(engage.GetEngageState(), EngageThreatBehavior::kAiming);
    }
}

TEST(EngageThreat, ATeammateOnTheLineSendsHimAsideAndBackToAiming) {
    FakeSoldier soldier;
    soldier.teammateInLine = true;
    EngageThreatBehavior engage;
    engage.SetThreatID(kThreat);
    bool completed = false;
    // The line is checked already in the first execution, before any aim time has run, so he steps
    // aside at once.
    engage.Execute(soldier, 0.0f, completed);
    EXPECT_EQ(engage.GetEngageState(), EngageThreatBehavior::kClearingLOS);
    EXPECT_EQ(soldier.sidesteps, 1);
    EXPECT_FLOAT_EQ(soldier.lineRadius, 1.5f);
    ASSERT_EQ(soldier.shown.size(), 1u);
    EXPECT_EQ(soldier.shown[0], "Clearing LOS");
    // At 3.0 the aim time of at most 1.5 s would be long over, so it is the teammate and not the
    // clock that holds the shot back.
    engage.Execute(soldier, 3.0f, completed);
    EXPECT_EQ(soldier.aimedShots, 0) << "no shot while a teammate stands in the line";
    soldier.teammateInLine = false;
    // The first execution with a free line only returns him to aiming. It does not fire, although
    // more than three seconds have passed since the start.
    engage.Execute(soldier, 3.1f, completed);
    EXPECT_EQ(engage.GetEngageState(), EngageThreatBehavior::kAiming);
    EXPECT_EQ(soldier.aimedShots, 0) << "the aim starts over";
}

TEST(EngageThreat, NothingAtAllWhileIncapacitated) {
    FakeSoldier soldier;
    soldier.incapacitated = true;
    EngageThreatBehavior engage;
    engage.SetThreatID(kThreat);
    EXPECT_LT(RunEngage(engage, soldier, 0.0f, 10.0f), 0.0f);
    // The state shows that he did not even begin: ten seconds of executions left the behaviour
    // where it was created.
    EXPECT_EQ(engage.GetEngageState(), EngageThreatBehavior::kInitializing);
}

// --- Suppressive fire

struct SuppressRun {
    // Counted from the start of each run and not from time zero, so 0 means the run's first
    // execution whatever its starting time. It stays -1 when the limit is reached first.
    int completedAt = -1;  // frame
    float completedTime = -1.0f;
};

// Runs a suppression until it completes or the limit is reached. The behaviour keeps its state
// between calls, so a second call with a later start goes on with the same suppression. What it
// hands back in add is not looked at; the soldier's records tell of a grenade.
SuppressRun RunSuppress(SuppressBehavior& suppress, FakeSoldier& soldier, float from, float until) {
    SuppressRun run;
    int frame = 0;
    for (float t = from; t < until; t += kFrame, ++frame) {
        bool completed = false;
        Behavior* add = nullptr;
        suppress.Execute(soldier, t, completed, add);
        if (completed) {
            run.completedAt = frame;
            run.completedTime = t;
            return run;
        }
    }
    return run;
}

TEST(Suppress, ItEndsByItsEndTimeUnlessThereIsNoneThenByHoldFireOrADeadThreat) {
    {
        // An end time never set is passed by the first execution that checks it.
        FakeSoldier soldier;
        SuppressBehavior suppress;
        suppress.SetThreatID(kThreat);
        const SuppressRun run = RunSuppress(suppress, soldier, 1.0f, 5.0f);
        EXPECT_EQ(run.completedAt, 0);
        EXPECT_EQ(soldier.suppressShots, 0);
        // The suppressing flag and the alert level are set even though the behaviour ends in this
        // same execution: its start is done before the end time is checked.
        EXPECT_TRUE(soldier.suppressing);
        EXPECT_EQ(soldier.alert, 3);
    }
    {
        FakeSoldier soldier;
        SuppressBehavior suppress;
        suppress.SetThreatID(kThreat);
        suppress.SetEndTime(3.0f);
        const SuppressRun run = RunSuppress(suppress, soldier, 0.0f, 10.0f);
        EXPECT_GT(run.completedTime, 3.0f);
        // The bound is 3.0 + 0.7 + 0.5 + 0.033 = 4.233: room for a burst of 0.7 s begun just
        // before the end time and the half second that follows it.
        EXPECT_LT(run.completedTime, 3.0f + 0.7f + 0.5f + 2 * kFrame) << "a burst under way ends first";
        EXPECT_GT(soldier.suppressShots, 0);
        EXPECT_TRUE(soldier.Said(": Attempting suppression burst"));
    }
    {
        FakeSoldier soldier;
        SuppressBehavior suppress;
        suppress.SetThreatID(kThreat);
        // Minus one means no end time, which is different from one that was never set: the latter
        // ends the behaviour at once, as the first block shows.
        suppress.SetEndTime(-1.0f);
        EXPECT_EQ(RunSuppress(suppress, soldier, 0.0f, 30.0f).completedAt, -1) << "no end time";
        soldier.holdFire = true;
        // Goes on with the suppression of the previous run at the time it stopped. Two seconds
        // leave room for a burst under way and the pause after it to end before the hold fire
        // takes effect.
        EXPECT_GE(RunSuppress(suppress, soldier, 30.0f, 32.0f).completedAt, 0);
        SuppressBehavior other;
        FakeSoldier target;
        other.SetThreatID(kThreat);
        other.SetEndTime(-1.0f);
        // One second under way first, so that the threat's death meets a running suppression and
        // not its start.
        RunSuppress(other, target, 0.0f, 1.0f);
        target.threatDead = true;
        EXPECT_GE(RunSuppress(other, target, 1.0f, 3.0f).completedAt, 0);
    }
    {
        // Without a primary firearm nothing is fired unless he frags.
        FakeSoldier soldier;
        soldier.primaryFirearm = false;
        SuppressBehavior suppress;
        suppress.SetThreatID(kThreat);
        suppress.SetEndTime(-1.0f);
        EXPECT_EQ(RunSuppress(suppress, soldier, 0.0f, 1.0f).completedAt, 0);
        EXPECT_EQ(suppress.GetSuppressState(), SuppressBehavior::kInitializing);
    }
}

TEST(Suppress, TheGrenadeChoiceFollowsTheRangesOfTheThrowOrTheLauncher) {
    // The distances lie on both sides of each range. A throw is refused at 12 and 45 and taken at
    // 20; the launcher is refused at 8 and 80 and taken at 12. The two rows at 12 differ only in
    // the launcher, which shows that it has a nearer limit of its own.
    struct Case {
        std::uint32_t grenades;
        bool launcher;
        float distance;
        bool frags;
        int counter;  // -1: none
    } const cases[] = {
        {0, false, 20.0f, false, kFragNoGrenades},
        {2, false, 12.0f, false, kFragThrowTooClose},
        {2, true, 12.0f, true, -1},
        {2, true, 8.0f, false, kFragLaunchTooClose},
        {2, false, 20.0f, true, -1},
        {2, false, 45.0f, false, kFragThrowTooFar},
        {2, true, 80.0f, false, kFragLaunchTooFar},
    };
    for (const Case& c : cases) {
        FakeSoldier soldier;
        soldier.grenades = c.grenades;
        soldier.launcher = c.launcher;
        soldier.threatAt = KQVector3(c.distance, 0.0f, 0.0f);
        SuppressBehavior suppress;
        suppress.SetThreatID(kThreat);
        suppress.SetEndTime(-1.0f);
        bool completed = false;
        Behavior* add = nullptr;
        // One execution is enough, since the choice between grenade and burst is made at the
        // start.
        suppress.Execute(soldier, 0.0f, completed, add);
        const std::string what = std::to_string(c.distance) + (c.launcher ? " launcher" : " throw");
        EXPECT_EQ(soldier.fragPushedAt.size(), c.frags ? 1u : 0u) << what;
        EXPECT_EQ(soldier.Said(": I'm going to frag as my suppression tactic"), c.frags) << what;
        if (c.counter >= 0) {
            ASSERT_EQ(soldier.counters.size(), 1u) << what;
            EXPECT_EQ(soldier.counters[0], static_cast<std::uint32_t>(c.counter)) << what;
        } else {
            EXPECT_TRUE(soldier.counters.empty()) << what;
        }
        // Having chosen a grenade he stays at the start of the cycle and chooses afresh when the
        // suppression runs next. Refused one, he goes on to aim for a burst.
        EXPECT_EQ(suppress.GetSuppressState(), c.frags ? SuppressBehavior::kInitializing : SuppressBehavior::kAiming)
            << what;
    }
}

TEST(Suppress, ABurstCutByATeammateEndsThereAndTheNextCycleWaitsHalfASecond) {
    FakeSoldier soldier;
    // The one queued draw becomes the burst's length. Later draws come from the seeded generator.
    soldier.draws = {0.6f};
    SuppressBehavior suppress;
    suppress.SetThreatID(kThreat);
    suppress.SetEndTime(-1.0f);
    float t = 0.0f;
    bool completed = false;
    Behavior* add = nullptr;
    // The step is added once more after the execution that began the burst, so t stands one frame
    // past it. That is why the start of the burst is taken as t - kFrame.
    for (; !suppress.IsShooting() && t < 2.0f; t += kFrame) suppress.Execute(soldier, t, completed, add);
    ASSERT_TRUE(suppress.IsShooting());
    EXPECT_NEAR(t, 0.5f, 3 * kFrame) << "aimed for half a second";
    EXPECT_FLOAT_EQ(suppress.GetBurstTime(), 0.6f);
    const float burstStart = t - kFrame;
    // Six frames of undisturbed firing put the cut at the seventh frame, 7 / 60 = 0.117 s into a
    // burst planned for 0.6 s, well clear of its natural end.
    for (int i = 0; i < 6; ++i, t += kFrame) suppress.Execute(soldier, t, completed, add);
    soldier.teammateInLine = true;
    suppress.Execute(soldier, t, completed, add);
    const float cut = t - burstStart;
    // The cut shortens the burst to the time already fired. The pause then counts from there, so
    // the cycle ends near 0.117 + 0.5 = 0.617 s and not at 0.6 + 0.5.
    EXPECT_NEAR(suppress.GetBurstTime(), cut, 1e-4f);
    EXPECT_FLOAT_EQ(soldier.lineRadius, 2.0f);
    const int shots = soldier.suppressShots;
    soldier.teammateInLine = false;
    // He still counts as shooting during the pause after the rounds stop, so this loop runs
    // through all of it. It ends when the next cycle begins.
    for (t += kFrame; suppress.IsShooting(); t += kFrame) suppress.Execute(soldier, t, completed, add);
    EXPECT_EQ(soldier.suppressShots, shots) << "no more rounds after the cut";
    EXPECT_NEAR(t - kFrame - burstStart, cut + 0.5f, 2 * kFrame) << "the next cycle half a second after the cut";
    EXPECT_EQ(suppress.GetSuppressState(), SuppressBehavior::kInitializing);
}

// --- A grenade at a location

void RunFrag(FragLocationBehavior& frag, FakeSoldier& soldier, float& t, int frames, bool& completed) {
    // The time is a reference and is carried on, so consecutive calls make one continuous run.
    // Nothing is executed once completed is true, so a caller starts with it false.
    for (int i = 0; i < frames && !completed; ++i, t += kFrame) frag.Execute(soldier, t, kFrame, completed);
}

TEST(FragLocation, ARefusedLocationEndsAtOnceWithoutAskingForAGrenade) {
    FakeSoldier soldier;
    soldier.allowFrag = false;
    FragLocationBehavior frag;
    frag.SetTargetLocation(KQVector3(20.0f, 0.0f, 3.0f));
    bool completed = false;
    frag.Execute(soldier, 0.0f, kFrame, completed);
    EXPECT_TRUE(completed);
    // The location is judged before anything else is done, so a refusal leaves the weapon in his
    // hands as it was.
    EXPECT_EQ(soldier.requests, 0);
    EXPECT_TRUE(soldier.Said(": Assigned to throw a grenade, but not in a good position for it"));
}

TEST(FragLocation, TheScatterRowsAndAnUnscatteredTargetOnlyPutOnTheGround) {
    // One draw from inside each band. From 0.6 to 0.95 both numbers grow, so the rarer high draws
    // carry the grenade further from its target.
    struct Row {
        float r, factor, multiplier;
    } const rows[] = {{0.4f, 1.0f, 1.0f}, {0.6f, 0.02f, 1.5f}, {0.8f, 0.04f, 2.0f}, {0.95f, 0.08f, 3.0f}};
    for (const Row& row : rows) {
        float f = 0.0f, k = 0.0f;
        FragLocationBehavior::ScatterFactors(row.r, f, k);
        EXPECT_FLOAT_EQ(f, row.factor) << row.r;
        EXPECT_FLOAT_EQ(k, row.multiplier) << row.r;
    }
    // Up to and including 0.3 the target is kept, so 0.3 tries the edge itself; 0.8 falls into the
    // band with 0.04 and 2.0.
    for (float r : {0.2f, 0.3f, 0.8f}) {
        FakeSoldier soldier;
        // The throw's wind-up, then the scatter's draw.
        soldier.draws = {0.7f, r};
        FragLocationBehavior frag;
        // The height of 3.0 is there to be removed: the fake's ground is at 0.0, and the target is
        // put on it whether or not it is scattered.
        frag.SetTargetLocation(KQVector3(20.0f, 0.0f, 3.0f));
        bool completed = false;
        float t = 0.0f;
        RunFrag(frag, soldier, t, 2, completed);
        const KQVector3& at = frag.GetTargetLocation();
        EXPECT_FLOAT_EQ(at.z, 0.0f) << "on the ground";
        if (r <= 0.3f) {
            EXPECT_FLOAT_EQ(at.x, 20.0f) << r;
            EXPECT_TRUE(soldier.Said(": Grenade TargetLoc UnModified ")) << r;
        } else {
            // d = (1, 0, 0), x' = 1 x 0.04 + 1, times 2.0.
            EXPECT_NEAR(at.x, 20.0f + 2.08f, 1e-4f) << r;
            // The coordinates follow the text, so only its beginning is compared. It is the third
            // line he says, and the size is checked first because indexing past the end would be
            // undefined.
            EXPECT_TRUE(soldier.said.size() > 2 && soldier.said[2].rfind(": Modified Grenade TargetLoc: ", 0) == 0);
        }
    }
}

TEST(FragLocation, AThrowHoldsOneSecondThenWaitsFiveAndTheLauncherATenth) {
    for (bool launcher : {false, true}) {
        FakeSoldier soldier;
        soldier.launcher = launcher;
        // The first draw is the wind-up, 2.5 s for the launcher and 0.75 s for the throw. The
        // second, 0.1, is below 0.3 and leaves the target unscattered.
        soldier.draws = {launcher ? 2.5f : 0.75f, 0.1f};
        FragLocationBehavior frag;
        frag.SetTargetLocation(KQVector3(20.0f, 0.0f, 0.0f));
        bool completed = false;
        float t = 0.0f;
        frag.Execute(soldier, t, kFrame, completed);
        EXPECT_EQ(soldier.requestedType, kGrenadeHumanAIItemType);
        EXPECT_TRUE(soldier.Said(launcher ? ": Firing grenade launcher at ground" : ": Chucking a grenade as far as i can"));
        float fired = -1.0f;
        for (t = kFrame; t < 20.0f && !completed; t += kFrame) {
            const int before = soldier.throws;
            frag.Execute(soldier, t, kFrame, completed);
            // Keeps the time of the first press of the fire control. A throw presses it again
            // every frame while held, and those later presses must not move the time.
            if (before == 0 && soldier.throws == 1) fired = t;
        }
        ASSERT_TRUE(completed);
        EXPECT_NEAR(fired, launcher ? 2.5f : 0.75f, 3 * kFrame) << "after the wind-up";
        EXPECT_TRUE(soldier.Said(": fire in the hole!"));
        EXPECT_TRUE(soldier.Said(": should be safe now"));
        // The loop adds a step after the completing execution, so the end is at t - kFrame.
        const float waited = t - kFrame - fired;
        // For a throw this is the second it is held plus five seconds of waiting, 6.0 in all. The
        // launcher has no hold and ends after 0.1 s.
        EXPECT_NEAR(waited, launcher ? 0.1f : 6.0f, 3 * kFrame);
        // Held for its second: the fire control pressed every frame of it.
        EXPECT_NEAR(soldier.throws, launcher ? 1 : 61, 2);
        EXPECT_EQ(soldier.counters, (std::vector<std::uint32_t>{kFragAccepted, kFragFinished}));
    }
}

TEST(FragLocation, ThePredictedLandingDecidesAndOneThatNeverComesIsNotWaitedFor) {
    {
        FakeSoldier soldier;
        soldier.testThrow = true;
        soldier.landingReported = true;
        // Refuses just the landing at x = 30. The target at x = 20 passes the first check, so the
        // test throw is made and its result decides.
        soldier.refuseLanding = true;
        soldier.draws = {0.5f, 0.1f};
        FragLocationBehavior frag;
        frag.SetTargetLocation(KQVector3(20.0f, 0.0f, 0.0f));
        bool completed = false;
        float t = 0.0f;
        // 600 frames are ten seconds, longer than the five he waits for a landing, so the run
        // cannot end too early to show the outcome.
        RunFrag(frag, soldier, t, 600, completed);
        EXPECT_TRUE(completed);
        EXPECT_EQ(soldier.testThrows, 1);
        EXPECT_EQ(soldier.throws, 0);
        EXPECT_TRUE(soldier.Said(": Grenade path blocked, can't frag it"));
        EXPECT_EQ(soldier.counters.back(), static_cast<std::uint32_t>(kFragGivenUp));
    }
    {
        FakeSoldier soldier;
        // A test throw is possible, but landingReported stays false, so the answer he waits for
        // does not come.
        soldier.testThrow = true;
        soldier.draws = {0.5f, 0.1f};
        FragLocationBehavior frag;
        frag.SetTargetLocation(KQVector3(20.0f, 0.0f, 0.0f));
        bool completed = false;
        float t = 0.0f;
        // 240 frames are 4 s, still inside the wait of 5 s. The 120 that follow bring the clock to
        // 6 s, past it and with time left for the throw.
        RunFrag(frag, soldier, t, 60 * 4, completed);
        EXPECT_FALSE(frag.IsPathChecked()) << "waiting for the landing";
        EXPECT_EQ(soldier.throws, 0);
        RunFrag(frag, soldier, t, 60 * 2, completed);
        EXPECT_TRUE(frag.IsPathChecked()) << "given up waiting after 5 s";
        EXPECT_GT(soldier.throws, 0) << "and thrown, the launch direction still checked";
    }
    {
        // A blocked launch direction gives up with its counters.
        FakeSoldier soldier;
        // The test throw stays off here, so the check of the launch direction is the only one that
        // can stop the grenade.
        soldier.directionBlocked = true;
        soldier.draws = {0.5f, 0.1f};
        FragLocationBehavior frag;
        frag.SetTargetLocation(KQVector3(20.0f, 0.0f, 0.0f));
        bool completed = false;
        float t = 0.0f;
        RunFrag(frag, soldier, t, 120, completed);
        EXPECT_TRUE(completed);
        EXPECT_EQ(soldier.throws, 0);
        EXPECT_TRUE(soldier.Said(": LOS blocked, can't frag it"));
        // The blocked direction is counted before the giving up. The order matters to this
        // comparison, and kFragAccepted shows that the location itself had passed.
        EXPECT_EQ(soldier.counters,
                  (std::vector<std::uint32_t>{kFragAccepted, kFragDirectionBlocked, kFragGivenUp}));
    }
}

TEST(FragLocation, WithoutAGrenadeInHandItAsksAgainAndNeverFires) {
    FakeSoldier soldier;
    soldier.grenadeInHand = false;
    FragLocationBehavior frag;
    frag.SetTargetLocation(KQVector3(20.0f, 0.0f, 0.0f));
    bool completed = false;
    float t = 0.0f;
    frag.Execute(soldier, t, kFrame, completed);
    soldier.requestedType = kFirearmHumanAIItemType;  // the selection went back meanwhile
    // The clock was not moved by the execution above, so this run begins at 0.0 again and covers
    // ten seconds.
    RunFrag(frag, soldier, t, 600, completed);
    EXPECT_FALSE(completed);
    EXPECT_EQ(frag.GetFragState(), FragLocationBehavior::kAiming);
    EXPECT_EQ(soldier.requestedType, kGrenadeHumanAIItemType);
    // One request at the start and one after the selection went back. In the remaining frames the
    // requested type is already the grenade, so it is left alone although none is in his hand.
    EXPECT_EQ(soldier.requests, 2) << "asked again once, not every frame";
    EXPECT_EQ(soldier.throws, 0);
}

// --- Destroying a target

float RunDestroy(HumanDestroyTargetBehavior& destroy, FakeSoldier& soldier, float t, float until) {
    // Works as RunEngage does: the time of the completing execution, or -1 at the limit, with the
    // behaviour's state kept for a following call.
    for (; t < until; t += kFrame) {
        bool completed = false;
        destroy.Execute(soldier, t, completed);
        if (completed) return t;
    }
    return -1.0f;
}

TEST(HumanDestroyTarget, ALocationTakesOneShotAfterTheDelayAndTheFirearmComesBack) {
    for (bool rockets : {false, true}) {
        FakeSoldier soldier;
        soldier.at4 = rockets;
        HumanDestroyTargetBehavior destroy;
        destroy.SetTargetLocation(KQVector3(30.0f, 0.0f, 0.0f));
        const float done = RunDestroy(destroy, soldier, 0.0f, 5.0f);
        // With rockets the delay before the shot is twice as long, 1.0 s against 0.5 s. For a
        // location the behaviour ends with its single shot.
        EXPECT_NEAR(done, rockets ? 1.0f : 0.5f, 2 * kFrame);
        EXPECT_EQ(soldier.locationShots, 1);
        EXPECT_EQ(soldier.requestedType, kFirearmHumanAIItemType);
        EXPECT_TRUE(soldier.Said(": i keel heem"));
        // The line is said in both rounds, so it does not tell whether he had rockets.
        EXPECT_TRUE(soldier.Said(": Attempting to fire rocket"));
    }
}

TEST(HumanDestroyTarget, AnObjectIsShotEveryTwoSecondsUntilItIsNeutralisedOrGone) {
    {
        FakeSoldier soldier;
        soldier.at4 = true;
        HumanDestroyTargetBehavior destroy;
        destroy.SetTargetID(static_cast<std::int32_t>(kThreat));
        // The limit lies three frames past the third shot at 7.0, which leaves room for frame
        // rounding but none for a fourth shot at 10.0.
        EXPECT_LT(RunDestroy(destroy, soldier, 0.0f, 7.05f), 0.0f);
        // At 1.0, then every 2.0 + 1.0 s: 1.0, 4.0, 7.0.
        EXPECT_EQ(soldier.locationShots, 3);
        // Between shots the rocket stays selected; the firearm is asked for again when the
        // behaviour ends.
        EXPECT_EQ(soldier.requestedType, kAT4HumanAIItemType);
        // A disabled target counts as neutralised though it is not dead. The second run goes on
        // with the same behaviour at 7.1, so it is the pause between shots that notices it.
        soldier.threatDisabled = true;
        EXPECT_GE(RunDestroy(destroy, soldier, 7.1f, 8.0f), 0.0f);
        EXPECT_TRUE(soldier.Said(": target neutralized"));
        EXPECT_EQ(soldier.requestedType, kFirearmHumanAIItemType);
    }
    {
        FakeSoldier soldier;
        HumanDestroyTargetBehavior destroy;
        destroy.SetTargetID(static_cast<std::int32_t>(kThreat));
        bool completed = false;
        destroy.Execute(soldier, 0.0f, completed);
        // The target is there for the first execution and gone for the second, so the test shows
        // that it is looked up again on each one and not remembered.
        soldier.threatExists = false;
        destroy.Execute(soldier, kFrame, completed);
        EXPECT_TRUE(completed);
        ASSERT_EQ(soldier.reported.size(), 1u);
        EXPECT_EQ(soldier.reported[0], "DestroyTarget cannot find controller, GameObjectID = 40");
        EXPECT_EQ(soldier.locationShots, 0);
    }
}

TEST(HumanDestroyTarget, AProneSoldierCrouchesFirstAndNothingIsFiredWhileHeDoesOrFacesAway) {
    FakeSoldier soldier;
    soldier.stance = 2;
    HumanDestroyTargetBehavior destroy;
    destroy.SetTargetLocation(KQVector3(30.0f, 0.0f, 0.0f));
    // The fake does not change its stance by itself, so he stays prone for the whole second and
    // the behaviour may not start.
    EXPECT_LT(RunDestroy(destroy, soldier, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(soldier.desiredStance, 1);
    EXPECT_FLOAT_EQ(soldier.stanceDelay, -0.01f);
    // Not started also means that the delay before the shot has not begun to run while he gets up.
    EXPECT_FALSE(destroy.IsStarted());
    soldier.stance = 1;
    soldier.changingStance = true;
    EXPECT_LT(RunDestroy(destroy, soldier, 1.0f, 2.0f), 0.0f);
    EXPECT_FALSE(destroy.IsStarted());
    // With the stance settled the behaviour can start, and facing is now all that holds the shot
    // back. The two seconds are far more than the 0.5 s delay without rockets.
    soldier.changingStance = false;
    soldier.facingLook = false;
    EXPECT_LT(RunDestroy(destroy, soldier, 2.0f, 4.0f), 0.0f);
    EXPECT_EQ(soldier.locationShots, 0);
    EXPECT_TRUE(soldier.Said(": have to say that you should NOT shoot, desired dir not met"));
    soldier.facingLook = true;
    EXPECT_GE(RunDestroy(destroy, soldier, 4.0f, 5.0f), 0.0f);
    EXPECT_EQ(soldier.locationShots, 1);
}

// --- Finding a line of fire

// A behaviour past its start (state 1 tested, 2 deciding) for a fixed point 30 m ahead.
AcquireLOSBehavior& StartedAtPoint(AcquireLOSBehavior& los, FakeSoldier& soldier, float now = 0.0f) {
    // The point's height of 1.5 equals that of the fake's muzzle, so the line to it is level and
    // distances are differences in x alone.
    los.SetAimPoint(KQVector3(30.0f, 0.0f, 1.5f));
    los.SetIdealStartPosition(KQVector3(0.0f, 0.0f, 0.0f));
    bool completed = false;
    // One execution takes the behaviour past its start, so a test can then call the search or the
    // movement directly.
    los.Execute(soldier, now, completed);
    return los;
}

TEST(AcquireLOS, TheSideStepSearchTriesTwoCandidatesAFrameOutToMinusSixteen) {
    FakeSoldier soldier;
    AcquireLOSBehavior los;
    StartedAtPoint(los, soldier);
    std::vector<float> order;
    // Fifteen candidates at two a frame take eight frames, so twenty leave room to notice a search
    // that does not stop.
    for (int frame = 0; frame < 20; ++frame) {
        // Emptied each frame so that the count below is that of one frame; the order is gathered
        // separately.
        soldier.sightFrom.clear();
        los.FindSideStep(soldier);
        EXPECT_LE(soldier.sightFrom.size(), 2u) << frame;
        for (const KQVector3& from : soldier.sightFrom) order.push_back(from.y);
        if (!los.IsSearching()) break;
    }
    // The side is up x heading (0, 1, 0): plus is +y.
    const std::vector<float> expected{-2, 2, -4, 4, -6, 6, -8, 8, -10, 10, -12, 12, -14, 14, -16};
    ASSERT_EQ(order.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(order[i], expected[i]) << i;
    EXPECT_FALSE(los.IsSearching());

    // The first clear candidate ends the search on its side and step.
    FakeSoldier clearing;
    // Only a line starting at y = 6 is clear. It is the sixth candidate after -2, 2, -4, 4 and -6,
    // so the third frame finds it.
    clearing.clearAtY = {6.0f};
    AcquireLOSBehavior found;
    StartedAtPoint(found, clearing);
    bool any = false;
    for (int frame = 0; frame < 10 && !any; ++frame) any = found.FindSideStep(clearing);
    EXPECT_TRUE(any);
    EXPECT_TRUE(found.IsSearchPlusSide());
    EXPECT_FLOAT_EQ(found.GetSearchStep(), 6.0f);
}

TEST(AcquireLOS, MoveToPosRefusesPlacesOutsideTheRangeBandAndAnySoldierOnAGun) {
    FakeSoldier soldier;
    AcquireLOSBehavior los;
    StartedAtPoint(los, soldier);
    // Both limits are squares, for 5 m and 40 m. Against the point at x = 30, x = 28 gives 2 x 2 =
    // 4, below 21; x = 25 gives 25, inside; and x = -10 gives 1600, above 1596. The setters return
    // the behaviour, so they can be chained.
    los.SetMinRangeSquared(25.0f)->SetMaxRangeSquared(1600.0f);
    EXPECT_FALSE(los.MoveToPos(soldier, KQVector3(28.0f, 0.0f, 1.5f))) << "4 m from the point: below 25 - 4";
    EXPECT_TRUE(los.MoveToPos(soldier, KQVector3(25.0f, 0.0f, 1.5f))) << "5 m";
    EXPECT_FALSE(los.MoveToPos(soldier, KQVector3(-10.0f, 0.0f, 1.5f))) << "40 m: above 1600 - 4";
    EXPECT_EQ(los.GetLOSState(), AcquireLOSBehavior::kWalking);
    // Of the three places asked for, just the accepted one led to a walk; a refusal has no side
    // effect on the soldier.
    EXPECT_EQ(soldier.walks.size(), 1u);

    // On a gun: never a walk, and a teammate in the line does not send him round.
    FakeSoldier gunner;
    gunner.onGun = true;
    // The sight is clear and a teammate stands in it. A man on foot would have to go round him, so
    // this shows the gunner's exception and not a blocked line.
    gunner.clearSight = true;
    gunner.teammateInLine = true;
    AcquireLOSBehavior fromGun;
    StartedAtPoint(fromGun, gunner);
    EXPECT_FALSE(fromGun.MoveToPos(gunner, KQVector3(25.0f, 0.0f, 1.5f)));
    bool completed = false;
    for (float t = kFrame; t < 3.0f && !completed; t += kFrame) {
        fromGun.Execute(gunner, t, completed);
        // Checked after each execution, since a state entered and left again would not show at the
        // end.
        EXPECT_NE(fromGun.GetLOSState(), AcquireLOSBehavior::kTeammateInWay);
    }
    EXPECT_TRUE(gunner.walks.empty());
}

TEST(AcquireLOS, ItEndsAfterFifteenSecondsAndAFixedPointNeverNamesATarget) {
    FakeSoldier soldier;
    AcquireLOSBehavior los;
    // Starting at 100 separates time since the start from the clock itself: a limit compared with
    // the clock would end it in the first execution.
    StartedAtPoint(los, soldier, 100.0f);
    bool completed = false;
    float t = 100.0f;
    for (; t < 130.0f && !completed; t += kFrame) los.Execute(soldier, t, completed);
    EXPECT_TRUE(completed);
    EXPECT_NEAR(t - kFrame, 115.0f, 2 * kFrame) << "15 s after its start, not at once for a late start";
    EXPECT_TRUE(soldier.Said(": AcquireLOS has taken too much time, ending AcquireLOS"));
    EXPECT_FALSE(soldier.Said(": target Vehicle unavailable!!"));
    EXPECT_FALSE(soldier.Said(": ending AcquireLOS, Target is neutralized"));

    // A clear line with no teammate in it: done from the deciding state.
    FakeSoldier clear;
    clear.clearSight = true;
    AcquireLOSBehavior direct;
    StartedAtPoint(direct, clear);
    completed = false;
    for (t = kFrame; t < 1.0f && !completed; t += kFrame) direct.Execute(clear, t, completed);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(clear.walks.empty());

    // An unknown target ends it at once.
    FakeSoldier gone;
    gone.threatExists = false;
    AcquireLOSBehavior missing;
    missing.SetTargetID(static_cast<std::int32_t>(kThreat));
    completed = false;
    missing.Execute(gone, 0.0f, completed);
    missing.Execute(gone, kFrame, completed);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(gone.Said(": target Vehicle unavailable!!"));
}

// --- Attack on a vehicle

TEST(AttackVehicle, AnUnknownVehicleEndsItInTheFirstExecutionWithoutALocation) {
    FakeSoldier soldier;
    soldier.threatExists = false;
    AttackVehicleBehavior attack;
    attack.SetVehicleID(kThreat);
    bool completed = false;
    attack.Execute(soldier, 0.0f, kFrame, completed);
    EXPECT_TRUE(soldier.Said(": target Vehicle unavailable!!"));
    // The threat stands at x = 10, so a zero here shows that no position was taken from the failed
    // lookup.
    EXPECT_FLOAT_EQ(attack.GetLocation().x, 0.0f);
    // The missing vehicle is announced in the first execution, and the end is read after this
    // second one.
    attack.Execute(soldier, kFrame, kFrame, completed);
    EXPECT_TRUE(completed);
    // A dead soldier's attack does nothing and never ends by itself.
    FakeSoldier dead;
    dead.dead = true;
    AttackVehicleBehavior waiting;
    waiting.SetVehicleID(kThreat);
    // The assignment gives back the variable itself, which the reference parameter needs, so each
    // call starts from false.
    for (int i = 0; i < 10; ++i) waiting.Execute(dead, i * kFrame, kFrame, completed = false);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(dead.said.empty());
}

TEST(AttackVehicle, TheTacticFollowsWhatHeCarriesAndWhatTheVehicleIs) {
    // The rows show an order of choice. Rockets come first, except on a gun against class 1, where
    // the gun is used. Then two grenades are needed against a ground vehicle; one is not enough.
    // What remains are single shots at class 1 and bursts at class 2 or at something that is not
    // on the ground.
    struct Case {
        bool at4, onGun, ground;
        std::int32_t vehicleClass;
        std::uint32_t grenades;
        std::int32_t ideal;
        const char* text;
    } const cases[] = {
        {true, false, true, 1, 2, AttackVehicleBehavior::kAimAndFire, ": i'm going to shoot my AT4 as my AttackVehicle tactic"},
        {true, true, true, 2, 0, AttackVehicleBehavior::kAimAndFire, ": i'm going to shoot my AT4 as my AttackVehicle tactic"},
        {true, true, true, 1, 0, AttackVehicleBehavior::kAimAndFire,
         ": i'm going to mow it down with my stationary machine gun! Maybe... if it works..."},
        {false, false, true, 1, 2, AttackVehicleBehavior::kThrowing, ": i'm going to frag as my AttackVehicle tactic"},
        {false, false, true, 1, 1, AttackVehicleBehavior::kAimAndFire, ": i'm going to take pot-shots as my AttackVehicle tactic"},
        {false, false, true, 2, 1, AttackVehicleBehavior::kBursting,
         ": i'm going to take short and spiteful burst as my AttackVehicle tactic"},
        {false, false, false, 5, 2, AttackVehicleBehavior::kBursting,
         ": i'm going to take short and spiteful burst as my AttackVehicle tactic"},
    };
    for (const Case& c : cases) {
        FakeSoldier soldier;
        soldier.at4 = c.at4;
        soldier.onGun = c.onGun;
        soldier.groundVehicle = c.ground;
        soldier.vehicleClass = c.vehicleClass;
        soldier.grenades = c.grenades;
        AttackVehicleBehavior attack;
        attack.SetVehicleID(kThreat);
        bool completed = false;
        attack.Execute(soldier, 0.0f, kFrame, completed);
        // The choice is read after two executions. What is compared is the state he means to shoot
        // in, not the current one, since he may still be looking for a position.
        attack.Execute(soldier, kFrame, kFrame, completed);
        EXPECT_EQ(attack.GetIdealShootingState(), c.ideal) << c.text;
        EXPECT_TRUE(soldier.Said(c.text)) << c.text;
    }
}

TEST(AttackVehicle, AGunInReachIsWalkedToAndMountedOnceHeIsReady) {
    FakeSoldier soldier;
    soldier.vehicleClass = 1;
    // A single grenade is below the two needed for the grenade tactic, so the gun found nearby is
    // what he chooses.
    soldier.grenades = 1;
    soldier.gunID = 77;
    AttackVehicleBehavior attack;
    attack.SetVehicleID(kThreat);
    bool completed = false;
    float t = 0.0f;
    // One execution and one frame per call, sharing t and completed, so each expectation below
    // belongs to exactly one execution.
    const auto step = [&] {
        attack.Execute(soldier, t, kFrame, completed);
        t += kFrame;
    };
    step();
    step();
    EXPECT_TRUE(soldier.Said(": i'm going to mow it down with my stationary machine gun! Maybe... if it works..."));
    ASSERT_EQ(attack.GetAttackState(), AttackVehicleBehavior::kWalkingToGun);
    ASSERT_EQ(soldier.walks.size(), 1u);
    EXPECT_FLOAT_EQ(soldier.walks[0].x, 6.0f) << "to where the gunner stands";
    step();
    EXPECT_EQ(attack.GetAttackState(), AttackVehicleBehavior::kWalkingToGun) << "the walk still runs";
    // Stands for the end of the walk: the attack is on top again, and that is how it learns that
    // he has arrived.
    soldier.onTop = true;
    step();
    EXPECT_TRUE(soldier.Said(": i must be there, eh?"));
    EXPECT_EQ(attack.GetAttackState(), AttackVehicleBehavior::kMounting);
    step();
    EXPECT_EQ(soldier.uses, 0) << "not before he is ready";
    soldier.readyToMount = true;
    step();
    EXPECT_EQ(soldier.uses, 1);
    EXPECT_EQ(attack.GetAttackState(), AttackVehicleBehavior::kMounted);
    step();
    EXPECT_EQ(attack.GetAttackState(), AttackVehicleBehavior::kMounted) << "until the gun has him";
    // Pressing use is not taken as success. The attack waits until the soldier reports himself on
    // the gun it chose, 77, and only then looks for its line of fire.
    soldier.onGun = true;
    soldier.mannedGunID = 77;
    step();
    EXPECT_EQ(attack.GetAttackState(), AttackVehicleBehavior::kPositioning);
    EXPECT_FALSE(completed);
}

TEST(AttackVehicle, TheAimDelayFloorsAndTheBurstsLength) {
    // At 10 m the delay is 1.0 to 1.5 s and at 150 m it is 3.0 to 3.5 s. A moving target lowers
    // the floor to 0.5 s at the same 10 m.
    struct Case {
        float distance;
        bool moving;
        float low, high;
    } const cases[] = {{10.0f, false, 1.0f, 1.5f}, {150.0f, false, 3.0f, 3.5f}, {10.0f, true, 0.5f, 1.5f}};
    for (const Case& c : cases) {
        FakeSoldier soldier;
        soldier.clearSight = true;
        // Level with the muzzle at 1.5, so the distance between them is exactly the x given.
        soldier.threatAt = KQVector3(c.distance, 0.0f, 1.5f);
        soldier.targetMoving = c.moving;
        soldier.vehicleClass = 1;
        AttackVehicleBehavior attack;
        attack.SetVehicleID(kThreat);
        bool completed = false;
        float t = 0.0f;
        // Stops on entering the state, where the delay has been set and no shot has followed yet.
        // The limit of 5 s keeps a failure from looping for ever, and the assertion after it
        // reports one.
        for (; t < 5.0f && attack.GetAttackState() != AttackVehicleBehavior::kAimAndFire; t += kFrame)
            attack.Execute(soldier, t, 1.0f, completed);
        ASSERT_EQ(attack.GetAttackState(), AttackVehicleBehavior::kAimAndFire);
        EXPECT_GE(attack.GetAimDelay(), c.low) << c.distance;
        EXPECT_LE(attack.GetAimDelay(), c.high) << c.distance;
    }
    // The burst: 10-15 s from its first entry, kept over the shots between.
    FakeSoldier soldier;
    soldier.clearSight = true;
    // Class 2 with no rockets, gun or grenades leads to the burst tactic.
    soldier.vehicleClass = 2;
    AttackVehicleBehavior attack;
    attack.SetVehicleID(kThreat);
    bool completed = false;
    float t = 0.0f;
    float first = -1.0f;
    // The limit of 30 s is twice the longest burst, which leaves time for finding the line before
    // it.
    for (; t < 30.0f && !completed; t += kFrame) {
        attack.Execute(soldier, t, kFrame, completed);
        // Set once, at the first entry. The comparison with the stored start time then shows that
        // later entries between shots do not restart the burst.
        if (first < 0.0f && attack.GetAttackState() == AttackVehicleBehavior::kBursting) first = t;
    }
    ASSERT_TRUE(completed);
    EXPECT_FLOAT_EQ(attack.GetBurstStartTime(), first);
    EXPECT_GE(attack.GetBurstDuration(), 10.0f);
    EXPECT_LE(attack.GetBurstDuration(), 15.0f);
    EXPECT_NEAR(t - kFrame - first, attack.GetBurstDuration(), 3 * kFrame + 1.5f);
    EXPECT_GT(soldier.locationShots, 1);
    EXPECT_TRUE(soldier.Said(": Burst Fire complete, ending AttackVehicle"));
}

TEST(AttackVehicle, AHelicopterOverAFriendlyIsNeverFiredAt) {
    FakeSoldier soldier;
    // The line itself is clear, so the friendly soldier beneath is the only thing in this setup
    // that holds the fire.
    soldier.clearSight = true;
    soldier.groundVehicle = false;
    soldier.vehicleClass = 5;
    soldier.friendlyUnder = true;
    soldier.threatAt = KQVector3(20.0f, 0.0f, 15.0f);
    AttackVehicleBehavior attack;
    attack.SetVehicleID(kThreat);
    bool completed = false;
    // Twenty seconds are longer than the longest burst of 15 s, so there was time enough for a
    // shot.
    for (float t = 0.0f; t < 20.0f && !completed; t += kFrame) attack.Execute(soldier, t, kFrame, completed);
    EXPECT_EQ(soldier.locationShots, 0);
}

TEST(AttackVehicle, ItsLineOfFireTriesPastTheGunFirstAndLetsAMovingVehiclePass) {
    // The vehicle 10 m ahead; where the cast stops, whether it moves, whether he mans a gun.
    struct Case {
        const char* what;
        // The stops are judged against the vehicle at 10: a cast that ends at 6 met something in
        // front of it, one that ends at 12 passed it. For a moving vehicle the latter is good
        // enough to fire, for a standing one it is not. Minus one means the cast met nothing,
        // though the sight still answers blocked.
        bool onGun, clearPastGun, moving;
        float blockedAt;
        bool fires;
    } const cases[] = {
        {"blocked, standing still", false, false, false, 12.0f, false},
        {"moving, blocked short of it", false, false, true, 6.0f, false},
        {"moving, blocked past it", false, false, true, 12.0f, true},
        {"moving, nothing met", false, false, true, -1.0f, true},
        {"on a gun, clear past the gun", true, true, false, 6.0f, true},
        {"on a gun, blocked both ways", true, false, false, 6.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSoldier soldier;
        soldier.threatAt = KQVector3(10.0f, 0.0f, 1.5f);
        soldier.location = KQVector3(0.0f, 0.0f, 0.0f);
        soldier.vehicleClass = 1;
        soldier.onGun = c.onGun;
        // Set in all rows but reported only in those with onGun, since GetMannedGunID checks that
        // first.
        soldier.mannedGunID = 77;
        soldier.clearPastGun = c.clearPastGun;
        soldier.targetMoving = c.moving;
        soldier.blockedAt = c.blockedAt;
        AttackVehicleBehavior attack;
        attack.SetVehicleID(kThreat)->SetCanLeaveGun(false);
        bool completed = false;
        // Depends on the order of the states: those before kAimAndFire are preparation, and
        // reaching it or a later one ends the loop. The rows that may not fire use up the whole
        // second.
        for (float t = 0.0f; t < 1.0f && attack.GetAttackState() < AttackVehicleBehavior::kAimAndFire; t += kFrame)
            attack.Execute(soldier, t, kFrame, completed);
        EXPECT_EQ(attack.GetAttackState() == AttackVehicleBehavior::kAimAndFire, c.fires);
        ASSERT_FALSE(soldier.sights.empty());
        EXPECT_EQ(soldier.sights.front().ignoreGun, c.onGun) << "a gunner's first line passes his gun";
        EXPECT_EQ(soldier.sights.front().target, kThreat);
        if (c.onGun) {
            // The stationary-gun tactic: a ray of collision mode 3.
            EXPECT_EQ(soldier.sights.front().mode, 3u);
            EXPECT_EQ(soldier.sights.front().radius, 0.0f);
        }
    }
}

TEST(AcquireLOS, AGunnersLineIsARayPastHisGunAndTheCylindersShowWhenAsked) {
    FakeSoldier gunner;
    gunner.onGun = true;
    AcquireLOSBehavior fromGun;
    // The radius is set and yet the gunner's question below has 0.0, because a gunner's line is a
    // ray. The mode, in contrast, is passed on as set.
    fromGun.SetLOSRadius(0.05f)->SetLOSMode(2);
    // One flag shared by all behaviours of this type. It is switched off again before the first
    // assertion that can leave the test, so a failure does not carry it into other tests.
    AcquireLOSBehavior::sShowCylinders = true;
    StartedAtPoint(fromGun, gunner);
    bool completed = false;
    fromGun.Execute(gunner, kFrame, completed);
    AcquireLOSBehavior::sShowCylinders = false;
    ASSERT_FALSE(gunner.sights.empty());
    EXPECT_EQ(gunner.sights.front().radius, 0.0f);
    EXPECT_EQ(gunner.sights.front().mode, 2u);
    EXPECT_TRUE(gunner.sights.front().ignoreGun);
    // The line goes to a fixed point, so there is no object for the cast to leave out or look for.
    EXPECT_EQ(gunner.sights.front().target, FiringSoldier::kNoID);
    // One cylinder is drawn for each sight question, so the two records can be compared entry by
    // entry.
    ASSERT_EQ(gunner.drawnRadii.size(), gunner.sights.size());
    EXPECT_FLOAT_EQ(gunner.drawnRadii.front(), 0.1f) << "never thinner than 0.1";

    FakeSoldier walker;
    AcquireLOSBehavior onFoot;
    // On foot the radius reaches the question unchanged, unlike the gunner's above.
    onFoot.SetLOSRadius(0.3f);
    StartedAtPoint(onFoot, walker);
    onFoot.Execute(walker, kFrame, completed);
    ASSERT_FALSE(walker.sights.empty());
    EXPECT_FLOAT_EQ(walker.sights.front().radius, 0.3f);
    EXPECT_EQ(walker.sights.front().mode, 3u) << "the default mode";
    EXPECT_FALSE(walker.sights.front().ignoreGun);
    EXPECT_TRUE(walker.drawnRadii.empty()) << "the cylinders are off";
}

// --- The stored forms

class FiringStreamTest : public behavior_test::BehaviorPoolsFixture {};

// Serves as a bare holder for a list of behaviours, so that the list can be written and read
// without a soldier.
class PlainAI : public AI {
public:
    void Update() override {}
};

TEST_F(FiringStreamTest, TheFormsReadBackAndAThreatThatIsGoneReadsAsNone) {
    PlainAI ai;
    EngageThreatBehavior* engage = EngageThreatBehavior::Allocate();
    ASSERT_NE(engage, nullptr);
    engage->SetThreatID(kThreat);  // names no soldier here
    ai.PushBack(engage);
    SuppressBehavior* suppress = SuppressBehavior::Allocate();
    suppress->SetTargetLocation(KQVector3(1.0f, 2.0f, 3.0f));
    suppress->SetEndTime(-1.0f);
    ai.PushBack(suppress);
    FragLocationBehavior* frag = FragLocationBehavior::Allocate();
    frag->SetTargetLocation(KQVector3(4.0f, 5.0f, 6.0f));
    ai.PushBack(frag);
    const std::string bytes = Written(ai);

    PlainAI back;
    std::istringstream in(bytes);
    VokStreamReader reader(in, "test");
    ASSERT_TRUE(back.Read(reader));
    // The cast gives null for any other type, so these assertions check the kind and the order of
    // the behaviours as well as their values: engage, suppress, then frag, as they were pushed.
    const auto* readEngage = dynamic_cast<const EngageThreatBehavior*>(back.TopBehavior());
    ASSERT_NE(readEngage, nullptr);
    EXPECT_EQ(readEngage->GetThreatID(), FiringSoldier::kNoID);
    const auto* readSuppress = dynamic_cast<const SuppressBehavior*>(readEngage->GetNext());
    ASSERT_NE(readSuppress, nullptr);
    EXPECT_FLOAT_EQ(readSuppress->GetEndTime(), -1.0f);
    EXPECT_FLOAT_EQ(readSuppress->GetTarget().z, 3.0f);
    const auto* readFrag = dynamic_cast<const FragLocationBehavior*>(readSuppress->GetNext());
    ASSERT_NE(readFrag, nullptr);
    EXPECT_FLOAT_EQ(readFrag->GetTargetLocation().y, 5.0f);
    // The one without a threat writes -1 and reads it back as none.
    PlainAI none;
    none.PushBack(EngageThreatBehavior::Allocate());
    const std::string noneBytes = Written(none);
    // Minus one in four bytes is FF in each of them, so the search holds for either byte order.
    EXPECT_NE(noneBytes.find(std::string(4, '\xFF')), std::string::npos);
    // The behaviours must be given back before the pool count is compared, or those still held by
    // the three lists would count as in use.
    ai.Clear();
    back.Clear();
    none.Clear();
    EXPECT_EQ(Behavior::mInUse, inUseBefore_);
}

TEST_F(FiringStreamTest, AStateOutsideItsValuesFailsTheRead) {
    // The values 0 and 3 are the ends of the accepted range, while 4 and -1 lie just outside it on
    // either side.
    struct Case {
        std::int32_t state;
        bool ok;
    } const cases[] = {{0, true}, {3, true}, {4, false}, {-1, false}};
    for (const Case& c : cases) {
        PlainAI ai;
        ai.PushBack(EngageThreatBehavior::Allocate());
        std::string bytes = Written(ai);
        // The state follows the threat id at the end: the last 16 bytes are state and times.
        const std::size_t at = bytes.size() - 16;
        // Overwrites the four bytes of the state and leaves the 12 bytes of times behind it, so
        // nothing but the state can fail the read.
        std::memcpy(bytes.data() + at, &c.state, 4);
        PlainAI back;
        std::istringstream in(bytes);
        VokStreamReader reader(in, "test");
        EXPECT_EQ(back.Read(reader), c.ok) << c.state;
        ai.Clear();
        // Cleared after a failed read too, since behaviours may already have been taken from the
        // pool by then. The count after the loop covers all four cases together.
        back.Clear();
    }
    EXPECT_EQ(Behavior::mInUse, inUseBefore_);
}

}  // namespace
