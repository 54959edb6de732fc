// The command map's pane: a 1000 x 500 map at both zoom levels, the clamp and the texture
// rectangle, scrolling to the edge at each level's speed, zooming back towards the centre
// asked for, the world-to-screen conversion, labels outside the pane dropped, and the maps
// and positions that have no scale, and the all-seeing map's markers.
#include <gtest/gtest.h>

#include <cmath>

#include "core/console/ConsoleTestSupport.h"
#include "effects/CommandMapView.h"
#include "sim/IVokSimulationMgr.h"
#include "sim/objects/IVokSimController.h"
#include "support/AssertRecorder.h"

namespace {

// The Part's map: x from 0 to 1000, y from 0 (bottom) to 500 (top).
void Wide(CommandMapView& view) { view.SetMap("", 0.0f, 500.0f, 1000.0f, 0.0f); }

// The scale is half the side of the square of world shown, so each expected centre follows from
// it: the square may not pass the map's left, right or bottom edge, and where it is taller than
// the map it rests on the bottom.
TEST(CommandMapViewTest, AWideMapAtBothZoomsIsClampedToItsBottomAndShowsItsPart) {
    CommandMapView view;
    Wide(view);
    ASSERT_TRUE(view.IsMapSet());
    EXPECT_FLOAT_EQ(view.GetScale(), 500.0f) << "zoom 0: a square as wide as the map";
    // Centred on (500, 250), the square's lower edge held at the map's bottom.
    EXPECT_FLOAT_EQ(view.GetCenter().x, 500.0f);
    // With a half side of 500 the lowest centre that keeps the square above y = 0 is 500. The
    // square then covers y 0 to 1000, and its upper half lies above the map.
    EXPECT_FLOAT_EQ(view.GetCenter().y, 500.0f);
    // The clamp moves only the centre in use. The requested one keeps the map's middle, (0 + 500)
    // / 2 = 250, which the zoom below falls back on.
    EXPECT_FLOAT_EQ(view.GetRequestedCenter().y, 250.0f) << "no snap";
    // The quad's texture: all of u, and v from -1 (above the image) to 1.
    const KQScreenSpaceModel& quad = view.GetBackground();
    EXPECT_FLOAT_EQ(quad.GetVertexTexCoord(0, 0).x, 0.0f);
    EXPECT_FLOAT_EQ(quad.GetVertexTexCoord(3, 0).x, 1.0f);
    // v runs downwards from the map's top: (500 - y) / 500. The square's top at y = 1000 gives -1
    // and its bottom at y = 0 gives 1.
    EXPECT_FLOAT_EQ(quad.GetVertexTexCoord(0, 0).y, -1.0f);
    EXPECT_FLOAT_EQ(quad.GetVertexTexCoord(3, 0).y, 1.0f);
    EXPECT_FLOAT_EQ(quad.GetVertexColor(0).a, 0.7f);
    // The pane at the half-pixel offset.
    EXPECT_FLOAT_EQ(quad.GetVertexPosition(0).x, 45.46875f / 640.0f);
    // Vertex 0 is the upper left corner and vertex 3 the lower right. Positions are fractions of a
    // 640 x 480 screen, so x is divided by 640 and y by 480.
    EXPECT_FLOAT_EQ(quad.GetVertexPosition(3).y, 450.46875f / 480.0f);

    view.ZoomIn();
    EXPECT_EQ(view.GetZoomLevel(), 1);
    // 1000 / 6 is a third of the zoom 0 scale of 500. Around y = 250 the square now reaches from
    // about 83 to 417, inside the map's 0 to 500, so no clamp applies.
    EXPECT_NEAR(view.GetScale(), 1000.0f / 6.0f, 1e-3f) << "a third: about 333 across";
    EXPECT_FLOAT_EQ(view.GetCenter().x, 500.0f);
    EXPECT_FLOAT_EQ(view.GetCenter().y, 250.0f) << "the asked-for centre fits now";
    // A further step in at the last level is ignored; it neither wraps round to zoom 0 nor goes
    // past 1.
    view.ZoomIn();
    EXPECT_EQ(view.GetZoomLevel(), 1) << "the end reached";
}

TEST(CommandMapViewTest, TheStickScrollsAtEachLevelsSpeedUntilTheSquareMeetsTheEdge) {
    CommandMapView view;
    view.SetMap("", 0.0f, 2000.0f, 2000.0f, 0.0f);
    view.ZoomIn();  // scale 2000 / 6
    // About 333.3, so at this zoom the centre can move between 333.3 and 1666.7 on either axis.
    const float s = view.GetScale();
    view.SetCenter(1000.0f, 1000.0f, true);
    view.SetScrollX(1);
    // Half a second at 100 units a second moves the centre by 50, from 1000 to 1050.
    view.Update(0.5f);
    EXPECT_FLOAT_EQ(view.GetCenter().x, 1050.0f) << "100 a second at zoom 1";
    // Forty more steps of 50 would carry the centre to 3050, far past the limit of 1666.7, so the
    // clamp has to hold over many updates.
    for (int i = 0; i < 40; ++i) view.Update(0.5f);
    EXPECT_FLOAT_EQ(view.GetCenter().x, 2000.0f - s) << "the square's right edge at the map's";
    // Scrolling writes the clamped place back to the requested centre. Otherwise the request would
    // run on past the edge, and the stick would have to undo that distance before the view moved
    // back.
    EXPECT_FLOAT_EQ(view.GetRequestedCenter().x, view.GetCenter().x) << "scrolling snaps";
    view.StopScrolling();
    view.ZoomOut();
    view.SetCenter(1000.0f, 1000.0f, true);
    view.SetScrollY(-1);
    // At zoom 0 the scale is 1000 and the square is as large as the map, which leaves 1000 as the
    // only centre allowed, whatever the stick does.
    view.Update(0.1f);
    EXPECT_FLOAT_EQ(view.GetCenter().y, 1000.0f) << "zoom 0 shows the whole map: clamped";
    view.SetMap("", 0.0f, 4000.0f, 4000.0f, 0.0f);
    view.SetCenter(2000.0f, 2000.0f, true);
    view.SetScrollY(-1);
    view.Update(0.1f);
    EXPECT_FLOAT_EQ(view.GetCenter().y, 2000.0f) << "a new map stops the stick";
}

TEST(CommandMapViewTest, ZoomingInReturnsTowardsTheCentreAskedForBeforeTheClamp) {
    CommandMapView view;
    view.SetMap("", 0.0f, 900.0f, 900.0f, 0.0f);
    // The request lies outside what either zoom level can centre on: zoom 0 allows only 450, and
    // zoom 1 allows 150 to 750.
    view.SetCenter(100.0f, 800.0f, false);
    EXPECT_FLOAT_EQ(view.GetCenter().x, 450.0f) << "zoom 0 shows it all";
    view.ZoomIn();  // scale 150
    // The clamp starts again from the request of (100, 800) and gives (150, 750). Starting from
    // the centre shown at zoom 0 would have left the view at (450, 450).
    EXPECT_FLOAT_EQ(view.GetCenter().x, 150.0f);
    EXPECT_FLOAT_EQ(view.GetCenter().y, 750.0f);
}

TEST(CommandMapViewTest, WorldPositionsGoToThePaneAndLabelsOutsideItAreDropped) {
    CommandMapView view;
    Wide(view);
    view.ZoomIn();
    std::int32_t x = 0, y = 0;
    // The centre of the view lands on the middle of the pane, which starts at pixel (46, 38); 274
    // and 206 are the whole pixels from there to the middle.
    view.WorldToScreen(500.0f, 250.0f, x, y);
    EXPECT_EQ(x, 46 + 274);
    EXPECT_EQ(y, 38 + 206);
    // One scale to the right of the centre and one above it is the square's upper right corner, so
    // it becomes (1, 0) in pane fractions.
    const KQVector2 n = view.WorldToNormalized(500.0f + view.GetScale(), 250.0f + view.GetScale());
    EXPECT_FLOAT_EQ(n.x, 1.0f);
    EXPECT_NEAR(n.y, 0.0f, 1e-6f) << "y grows downwards";
    KQUnicodeString text;
    text += u'A';
    view.PutLabel(text, 500.0f, 250.0f);
    // 400 units right of the centre in a square 333.3 across is 0.5 + 1.2 = 1.7 of the pane's
    // width.
    view.PutLabel(text, 900.0f, 250.0f);  // off the pane to the right
    // The square's lower edge is at 250 - 166.7 = 83.3, so y = 84 is less than a pixel inside the
    // pane. The 5 pixels added for the text push it out, which shows that the test is made on the
    // moved position.
    view.PutLabel(text, 500.0f, 84.0f);   // its anchor in the pane, the text 5 pixels under it not
    ASSERT_EQ(view.GetLabelCount(), 1u);
    EXPECT_EQ(view.GetLabel(0).x, 46 + 274);
    EXPECT_EQ(view.GetLabel(0).y, 38 + 206 + 5);
}

TEST(CommandMapViewTest, NoMapOrAMapOfNoAreaHasNoScale) {
    CommandMapView view;
    // The scale is 0 before a map is set. Dividing by it would give an infinity or a NaN, so the
    // conversion must answer with a finite point outside 0 to 1, which callers can treat as off
    // the pane.
    const KQVector2 before = view.WorldToNormalized(10.0f, 10.0f);
    EXPECT_TRUE(std::isfinite(before.x) && std::isfinite(before.y));
    EXPECT_TRUE(before.x < 0.0f || before.x > 1.0f) << "off the pane";
    // Left and right are both 0 here; in the next call top and bottom are both 10. Either one
    // alone is enough for the map to be refused.
    view.SetMap("", 0.0f, 500.0f, 0.0f, 0.0f);
    EXPECT_FALSE(view.IsMapSet()) << "no width";
    view.SetMap("", 0.0f, 10.0f, 10.0f, 10.0f);
    EXPECT_FALSE(view.IsMapSet()) << "no height";
    EXPECT_FLOAT_EQ(view.GetScale(), 0.0f);
    // A valid map comes first, so that ClearMap has something to take away.
    Wide(view);
    view.ClearMap();
    EXPECT_FALSE(view.IsMapSet());
}

// A simulated object with only what the map asks of it: kind, place, team, life.
class MapUnit final : public IVokSimController {
public:
    // The id also decides the kind: a unit that is not human counts as a vehicle unless its id is
    // 0, which is kept for the list's sentinels.
    MapUnit(std::uint32_t id, bool human, KQVector3 at, std::int32_t team, bool player = false)
        : mId(id), mHuman(human), mAt(at), mTeam(team), mPlayer(player) {}
    // Links forwards only and takes no ownership; GetPreviousController stays null, so the list
    // can be walked from the head alone.
    void Link(IVokSimController* next) { mNext = next; }
    bool mDead = false;

    std::uint32_t GetGameObjectID() const override { return mId; }
    std::uint8_t GetOwner() const override { return 255; }
    bool IsAIControlled() const override { return !mPlayer; }
    bool IsLocalPlayerControlled() const override { return mPlayer; }
    // The specialised interfaces are all null, so the map has to get by with what
    // IVokSimController itself answers.
    ISimHuman* GetSimHumanInterface() override { return nullptr; }
    const ISimHuman* GetSimHumanInterfaceConst() const override { return nullptr; }
    ISimVehicle* GetSimVehicleInterface() override { return nullptr; }
    const ISimVehicle* GetSimVehicleInterfaceConst() const override { return nullptr; }
    VokSimController* GetVokSimController() override { return nullptr; }
    const VokSimController* GetVokSimControllerConst() const override { return nullptr; }
    KQVector3 GetFacingDirection() const override { return KQVector3(1.0f, 0.0f, 0.0f); }
    KQVector3 GetLookDirection() const override { return KQVector3(1.0f, 0.0f, 0.0f); }
    const KQString& GetActorName() const override { return mName; }
    KQVector3 GetWorldPosition() const override { return mAt; }
    IActor* GetActor() const override { return nullptr; }
    KQNode* GetNode() const override { return nullptr; }
    bool IsDead() const override { return mDead; }
    bool IsStatusSet() const override { return false; }
    bool IsSimGun() const override { return false; }
    bool IsSimHuman() const override { return mHuman; }
    // With id 0 this is false and so is IsSimHuman, which keeps a sentinel from passing for a unit
    // of either kind.
    bool IsSimVehicle() const override { return !mHuman && mId != 0; }
    bool IsFlagSet() const override { return false; }
    bool HasTurrets() const override { return false; }
    bool IsStateFlagSet() const override { return false; }
    bool IsPersistent() const override { return false; }
    bool IsAware() const override { return false; }
    KQVector3 GetViewPosition() const override { return mAt; }
    KQVector3 GetMuzzlePoint(std::uint32_t) const override { return mAt; }
    KQVector3 GetTargetPoint() const override { return mAt; }
    KQVector3 GetBonePosition(std::uint32_t) const override { return mAt; }
    std::uint16_t GetRoomID() const override { return 0xFFFF; }
    std::int32_t GetRoomNumber() const override { return 0; }
    std::int32_t GetTeam() const override { return mTeam; }
    IVokSimController* GetNextController() override { return mNext; }
    const IVokSimController* GetNextControllerConst() const override { return mNext; }
    IVokSimController* GetPreviousController() override { return nullptr; }
    const IVokSimController* GetPreviousControllerConst() const override { return nullptr; }
    bool TestOption(std::uint32_t) const override { return false; }
    const KQString& GetModelNameString() const override { return mName; }
    float GetPerception() const override { return 0.0f; }
    float GetVisibility() const override { return 0.0f; }
    KQString GetHitLocationName(std::uint32_t) const override { return KQString(); }

private:
    std::uint32_t mId;
    bool mHuman;
    KQVector3 mAt;
    std::int32_t mTeam;
    bool mPlayer;
    KQString mName;
    IVokSimController* mNext = nullptr;
};

// The simulation's object list between its two sentinels.
class MapSimulation final : public IVokSimulationMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void DumpMemoryStats() override {}
    void SetPlayerRunSpeed(float) override {}
    IVokSimController* GetControllerListHead() override { return &head; }
    IVokSimController* GetControllerListEnd() override { return &end; }
    // Both are public so that a test can link its units between them. Until it does, the head's
    // next controller is null and the end is not reachable from it.
    MapUnit head{0, false, KQVector3(), 0};
    MapUnit end{0, false, KQVector3(), 0};
};

// "magic8ball" by its console handler, as a command line runs it.
void ToggleAllSeeing() { tavrin::test::ReadyConsole().Execute(false, "%s", "magic8ball"); }

// One unknown enemy soldier and an enemy vehicle in view, the player and a dead enemy: the
// map shows no unit until "magic8ball" is on, then every living one opaque in its
// relation's colour wherever it is, and after a second "magic8ball" none again.
TEST(CommandMapViewTest, TheAllSeeingMapShowsEveryLivingUnitOnlyWhileItIsOn) {
    MapSimulation sim;
    // The manager replaced is kept and put back at the end, because sim lives on this test's stack
    // and must not stay current after it.
    IVokSimulationMgr* previous = IVokSimulationMgr::Set(&sim);
    MapUnit player(1, true, KQVector3(500.0f, 250.0f, 0.0f), 1, true);
    MapUnit enemy(2, true, KQVector3(550.0f, 300.0f, 0.0f), 2);
    MapUnit truck(3, false, KQVector3(450.0f, 200.0f, 0.0f), 2);
    MapUnit dead(4, true, KQVector3(520.0f, 260.0f, 0.0f), 2);
    dead.mDead = true;
    // Markers follow the order of this chain, so the indices below mean 0 the player, 1 the
    // soldier and 2 the truck. The dead unit is last and leaves no gap.
    sim.head.Link(&player);
    player.Link(&enemy);
    enemy.Link(&truck);
    truck.Link(&dead);
    dead.Link(&sim.end);

    CommandMapView view;
    Wide(view);
    // The switch belongs to the class and not to a view, so it outlives each view; the counts
    // below need it to start off, and the second toggle leaves it off again.
    ASSERT_FALSE(CommandMapView::IsAllSeeingOn());
    view.Draw();
    EXPECT_EQ(view.GetMarkerCount(), 0u) << "the unknown enemy is not drawn";

    ToggleAllSeeing();
    ASSERT_TRUE(CommandMapView::IsAllSeeingOn());
    view.Draw();
    ASSERT_EQ(view.GetMarkerCount(), 3u) << "the dead are no units";
    std::int32_t x = 0, y = 0;
    // The expected pixel comes from the view's own conversion, so the marker is checked against
    // the clamped centre of (500, 500) without repeating the pane's arithmetic.
    view.WorldToScreen(550.0f, 300.0f, x, y);
    const CommandMapView::Marker& marker = view.GetMarker(1);
    EXPECT_EQ(marker.objectId, 2u);
    EXPECT_EQ(marker.x, x);
    EXPECT_EQ(marker.y, y);
    EXPECT_EQ(marker.relation, CommandMapView::kRelationEnemy);
    EXPECT_EQ(view.GetMarker(0).relation, CommandMapView::kRelationSelf);
    EXPECT_EQ(view.GetMarker(2).relation, CommandMapView::kRelationEnemy) << "vehicles are units";
    const KQColor red = CommandMapView::GetRelationColour(marker.relation, false, false);
    EXPECT_FLOAT_EQ(red.a, 1.0f) << "fully opaque";
    EXPECT_GT(red.r, red.g);

    ToggleAllSeeing();
    EXPECT_FALSE(CommandMapView::IsAllSeeingOn());
    // Markers are gathered anew by each Draw, so the change of the switch shows in the count only
    // after this call.
    view.Draw();
    EXPECT_EQ(view.GetMarkerCount(), 0u) << "toggled twice: the normal map";
    IVokSimulationMgr::Set(previous);
}

}  // namespace
