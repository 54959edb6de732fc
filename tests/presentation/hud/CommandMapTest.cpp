// The command map: opening at the near zoom with the map's bindings asked for, the pan's dead
// zone, the scripts' zone and actor lists, the zone outline clamped to the panel, the saved
// stream, which refuses what it cannot hold, and the teammate boxes filled as the map opens.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/streams/KQMemoryStream.h"
#include "core/streams/KQStreamIO.h"
#include "hud/ICommandMapView.h"
#include "presentation/PresentationFixture.h"
#include "presentation/hud/CommandMap.h"
#include "presentation/hud/HUDLayout.h"
#include "ui/component/KQContainer.h"
#include "ui/component/KQRootContainer.h"
#include "ui/component/KQUITextureTable.h"
#include "ui/text/KQTextComponent.h"

namespace {

using presentation_test::PresentationTest;

// A view that records what the map asks of it; world positions are screen pixels.
class RecordingView : public ICommandMapView {
public:
    void SetMap(const char*, float, float, float, float) override { ++maps; }
    void ClearMap() override { ++clears; }
    void SetCenter(float x, float y, bool) override { centre = {x, y}; }
    void Scroll(float, float, bool) override {}
    std::int32_t GetZoomLevel() const override { return zoom; }
    void ZoomIn() override { zoom = 1; }
    void ZoomOut() override { zoom = 0; }
    // Each call replaces the last direction instead of adding to it, so a test reads the state
    // each axis was left in by the latest message.
    void SetScrollX(std::int32_t d) override { scrollX = d; }
    void SetScrollY(std::int32_t d) override { scrollY = d; }
    void StopScrolling() override { scrollX = scrollY = 0; }
    void Update(float) override {}
    void Draw() override {}
    // World x and y pass straight through and the cast drops the fraction, so 5.9 becomes pixel 5.
    void WorldToScreen(float x, float y, std::int32_t& px, std::int32_t& py) const override {
        px = static_cast<std::int32_t>(x);
        py = static_cast<std::int32_t>(y);
    }
    std::int32_t zoom = 0, scrollX = 0, scrollY = 0, maps = 0, clears = 0;
    KQVector2 centre{0.0f, 0.0f};
};

// The bindings' requests the map sends.
class InputRequests {
public:
    InputRequests() {
        // The handler is registered with this object's address, so the destructor has to take it
        // out again before the object goes.
        KQGameMessageHandler<InputRequests>::Register(this, kMsgID_CommandMapInputRequest, &InputRequests::On,
                                                      KQSenderRights::Anyone());
    }
    ~InputRequests() {
        // The manager is looked up again here and may be null, in which case there is nothing left
        // to unregister from.
        if (IKQGameMessageMgr* messages = IKQGameMessageMgr::Get())
            messages->UnregisterProcessor(kMsgID_CommandMapInputRequest, this);
    }
    // The flags are kept in order of arrival: true asks for the map's bindings as it opens, false
    // gives them up as it closes.
    void On(KQGameMessage* msg) { seen.push_back(msg->GetPayloadBool(0)); }
    std::vector<bool> seen;
};

// Joins a real CommandMap to the recording view. Tests drive the map by delivered messages or
// direct calls, then read the result from the view, the recorded requests or the map's own
// getters.
class CommandMapTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        // Exactly one player is active by default, because the map refuses to open once a second
        // one is.
        state_.PlayerAt(0).mActive = true;
        view = new RecordingView();
        // The map receives the view's pointer and TearDown deletes the map but not the view, so
        // the view pointer is only for use while the map is alive.
        map = new CommandMap(view);
        requests = new InputRequests();
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp, with the base fixture last because the map and
        // the listener were built on top of it.
        delete requests;
        delete map;
        PresentationTest::TearDown();
    }
    void Stick(std::uint16_t id, std::int32_t value) {
        Deliver(id, presentation_test::kLocal, [&](KQGameMessage& m) { m.AddPayloadLong(value); });
    }
    void ShowZone(std::uint32_t zone, bool highlighted, std::uint32_t colour) {
        // The payload order is the message's layout: zone, highlight, colour. The casts name the
        // type outright, so the AddPayload overload does not depend on what uint32_t stands for on
        // the platform.
        Deliver(kMsgID_CommandMapShowZone, presentation_test::kLocal, [&](KQGameMessage& m) {
            m.AddPayload(static_cast<unsigned int>(zone));
            m.AddPayload(highlighted);
            m.AddPayload(static_cast<unsigned int>(colour));
        });
    }
    void Id(std::uint16_t msg, std::uint32_t id) {
        Deliver(msg, presentation_test::kLocal, [&](KQGameMessage& m) { m.AddPayload(static_cast<unsigned int>(id)); });
    }

    RecordingView* view = nullptr;
    CommandMap* map = nullptr;
    InputRequests* requests = nullptr;
};

TEST_F(CommandMapTest, OpensAtTheNearZoomAndTheToggleActsOnlyOpenAndPressed) {
    EXPECT_EQ(CommandMap::Get(), map);
    // The view starts at 0, so a toggle that got through to the closed map would have shown as 1.
    DeliverBool(kMsgID_CommandMapToggleZoom, true);
    EXPECT_EQ(view->zoom, 0) << "closed: the toggle does nothing";
    DeliverBool(kMsgID_CommandInterfaceLock, true);
    EXPECT_TRUE(map->IsOpen());
    EXPECT_EQ(view->zoom, 1);
    DeliverBool(kMsgID_CommandMapToggleZoom, false);
    EXPECT_EQ(view->zoom, 1) << "a release does nothing";
    DeliverBool(kMsgID_CommandMapToggleZoom, true);
    EXPECT_EQ(view->zoom, 0);
    DeliverBool(kMsgID_CommandMapToggleZoom, true);
    EXPECT_EQ(view->zoom, 1);
    DeliverBool(kMsgID_CommandInterfaceLock, false);
    EXPECT_FALSE(map->IsOpen());
    // One request for the opening and one for the closing. The four toggles, pressed or released,
    // open or closed, added none.
    EXPECT_EQ(requests->seen, (std::vector<bool>{true, false}));

    // Split screen has no command map, and a vehicle mission none either.
    state_.PlayerAt(1).mActive = true;
    DeliverBool(kMsgID_CommandInterfaceLock, true);
    EXPECT_FALSE(map->IsOpen());
    // Each condition is put back before the next is tried, so every refusal has a single cause.
    state_.PlayerAt(1).mActive = false;
    map->SetVehicleMission(true);
    DeliverBool(kMsgID_CommandInterfaceLock, true);
    EXPECT_FALSE(map->IsOpen());
    map->SetVehicleMission(false);
    // The pad's lock is this console's own.
    DeliverBool(kMsgID_CommandInterfaceLock, true, 1);
    EXPECT_FALSE(map->IsOpen());
    DeliverBool(kMsgID_CommandInterfaceLock, true);
    // The map is opened again first, to give the close message something to act on.
    Deliver(kMsgID_CloseCommandMap, presentation_test::kLocal);
    EXPECT_FALSE(map->IsOpen());
}

TEST_F(CommandMapTest, TheStickPansOutsideTheDeadZoneOnBothAxesAtEveryMessage) {
    // 100 is well outside the dead zone, so it is the closed map, not the size of the value, that
    // keeps the scroll at 0.
    Stick(kMsgID_CommandMapPanHorz, 100);
    EXPECT_EQ(view->scrollX, 0) << "closed: no pan";
    DeliverBool(kMsgID_CommandInterfaceLock, true);
    // The rows build on each other and their order matters, since a message changes its own axis
    // and leaves the other. Horizontal 20 gives (1, 0), then vertical -20 gives (1, 1), then
    // horizontal -19 falls in the dead zone and stops x alone, giving (0, 1). The vertical sign is
    // turned round, and 300 scrolls by the same 1 as 20: the value sets a direction, not a speed.
    const struct {
        std::uint16_t id;
        std::int32_t value;
        std::int32_t x, y;
    } steps[] = {
        {kMsgID_CommandMapPanHorz, 20, 1, 0},   {kMsgID_CommandMapPanVert, -20, 1, 1},
        {kMsgID_CommandMapPanHorz, -19, 0, 1},  {kMsgID_CommandMapPanVert, 19, 0, 0},
        {kMsgID_CommandMapPanVert, 300, 0, -1}, {kMsgID_CommandMapPanHorz, -300, -1, -1},
    };
    for (const auto& step : steps) {
        Stick(step.id, step.value);
        EXPECT_EQ(view->scrollX, step.x) << step.value;
        EXPECT_EQ(view->scrollY, step.y) << step.value;
    }
}

TEST_F(CommandMapTest, ScriptsShowAndHideZonesAndActorsTheFirstMatchOnly) {
    // Zone 7 goes in with colour 2 and no highlight. The second message has colour 0, so it sets
    // the highlight and leaves the 2; the third has colour 1, so it changes the colour and leaves
    // the highlight on, although it carries false.
    ShowZone(7, false, 2);
    ShowZone(7, true, 0);
    EXPECT_EQ(map->GetShownZones(), (std::vector<CommandMapZoneMarker>{{7, true, 2}})) << "colour 0: the highlight only";
    ShowZone(7, false, 1);
    EXPECT_EQ(map->GetShownZones(), (std::vector<CommandMapZoneMarker>{{7, true, 1}})) << "a colour: the colour only";
    ShowZone(9, false, 2);
    ASSERT_EQ(map->GetShownZones().size(), 2u);
    // Zone 3 is not in the list, so hiding it must change nothing; hiding 7 then leaves 9 alone.
    Id(kMsgID_CommandMapHideZone, 3);
    Id(kMsgID_CommandMapHideZone, 7);
    EXPECT_EQ(map->GetShownZones(), (std::vector<CommandMapZoneMarker>{{9, false, 2}}));

    // Unlike zones, actors are not merged by id: the list becomes 5, 6, 5. Hiding 4 finds nothing,
    // and hiding 5 removes the first 5 only, which leaves 6, 5.
    for (std::uint32_t id : {5u, 6u, 5u}) Id(kMsgID_CommandMapShowActor, id);
    Id(kMsgID_CommandMapHideActor, 4);
    Id(kMsgID_CommandMapHideActor, 5);
    EXPECT_EQ(map->GetShownActors(), (std::vector<std::uint32_t>{6, 5}));
    // Another console that is not the simulation's master is not heard.
    Deliver(kMsgID_CommandMapShowActor, 2, [](KQGameMessage& m) { m.AddPayload(static_cast<unsigned int>(8)); });
    EXPECT_EQ(map->GetShownActors().size(), 2u);

    map->Reset(true);
    EXPECT_EQ(map->GetShownActors().size(), 2u) << "entering the action keeps them";
    // Reset(false) is the leaving side: it empties both lists and leaves the map's clock paused.
    map->Reset(false);
    EXPECT_TRUE(map->GetShownActors().empty());
    EXPECT_TRUE(map->GetShownZones().empty());
    EXPECT_TRUE(map->GetClock().IsPaused());
}

TEST(CommandMapOutline, TheFirst32PointsMakeAClosedLineClampedToThePanel) {
    KQScreenSpaceModel outline;
    // The model needs room for one quad per point, because a closed line has as many edges as
    // points.
    HUDCreateQuadModel(outline, CommandMap::kMaxOutlinePoints, nullptr);
    std::int32_t points[40][2];
    // x runs from 100 to 139 and y alternates between 100 and 110, so no two neighbouring points
    // coincide and each edge has a length.
    for (std::int32_t i = 0; i < 40; ++i) points[i][0] = 100 + i, points[i][1] = 100 + (i % 2) * 10;
    // Points 32 to 39 are dropped and the line closes from point 31 back to point 0. That makes 32
    // edges, each a quad of 2 faces and 4 vertices: 64 and 128.
    ASSERT_TRUE(CommandMap::BuildZoneOutline(outline, points, 40));
    EXPECT_EQ(outline.GetActiveFaceCount(), 64u) << "one quad for each of 32 edges";
    EXPECT_EQ(outline.GetActiveVertexCount(), 128u);

    // Off the right edge: held at the last pixel inside, panel.x + w - 1.
    std::int32_t x = 46 + 548, y = 100;
    // Both arguments are changed in place. x comes in at 594 and leaves as 593, and the result is
    // true even though x lay outside.
    EXPECT_TRUE(CommandMap::ClampToPanel(x, y)) << "y lies inside";
    EXPECT_EQ(x, 46 + 548 - 1);
    // The right edge is exclusive: 594 is already outside and 593 is the last column inside.
    EXPECT_FALSE(CommandMap::PanelContains(46 + 548, 100));
    EXPECT_TRUE(CommandMap::PanelContains(46 + 547, 100));
    // The closing edge from (1000, 1000) back to (0, 0) runs across the panel, yet the outline is
    // refused: the points decide, not the edges between them.
    std::int32_t outside[3][2] = {{0, 0}, {1000, 0}, {1000, 1000}};
    EXPECT_FALSE(CommandMap::BuildZoneOutline(outline, outside, 3)) << "no point inside: nothing drawn";
    EXPECT_FALSE(CommandMap::BuildZoneOutline(outline, points, 1)) << "one point has no edge";
}

TEST_F(CommandMapTest, TheStreamKeepsTheListsOnceAndRefusesCountsItCannotHold) {
    ShowZone(4, true, 2);
    ShowZone(5, false, 1);
    Id(kMsgID_CommandMapShowActor, 11);
    std::ostringstream out;
    map->Write(out);
    const std::string bytes = out.str();
    // An actor count and one actor id, a zone count, then two zones of 9 bytes each (id 4,
    // highlight 1, colour 4): 30 bytes besides the clock. A changed field breaks this sum before
    // it breaks a saved game.
    EXPECT_EQ(bytes.size(), 4u + 4u + 4u + 2u * 9u + kClockStreamSize);

    KQMemoryStream in;
    in.Reset(bytes.data(), bytes.size());
    // The map still holds the lists it has just written, so the read has to replace them;
    // appending would give the actors 11, 11.
    ASSERT_TRUE(map->Read(in));
    EXPECT_EQ(map->GetShownActors(), (std::vector<std::uint32_t>{11})) << "a load does not double them";
    EXPECT_EQ(map->GetShownZones(), (std::vector<CommandMapZoneMarker>{{4, true, 2}, {5, false, 1}}));

    // Builds a stream with a chosen actor count followed by just four words, so the counts 257 and
    // 5 both promise more ids than there are.
    const auto withCount = [](std::uint32_t actors) {
        std::ostringstream s;
        KQWriteUInt32(s, &actors);
        for (std::uint32_t i = 0; i < 4; ++i) KQWriteUInt32(s, &i);
        return s.str();
    };
    // The stream cut by one byte still has its whole actor list in front, so finding the lists
    // empty afterwards shows that a failed read keeps nothing of what it had taken in.
    for (const std::string& bad : {withCount(257), withCount(5), bytes.substr(0, bytes.size() - 1), std::string()}) {
        in.Reset(bad.data(), bad.size());
        EXPECT_FALSE(map->Read(in)) << bad.size();
        EXPECT_TRUE(map->GetShownActors().empty());
        EXPECT_TRUE(map->GetShownZones().empty());
    }
}

// The map's frame with the three teammate boxes (each a head and a name) under a root.
class CommandMapTeamTest : public CommandMapTest {
protected:
    void SetUp() override {
        CommandMapTest::SetUp();
        // The root container is global while root_ dies with the fixture, so the earlier root is
        // kept here and put back in TearDown.
        previousRoot_ = KQRootContainer::Get();
        KQRootContainer::SetRoot(&root_);
        auto* frame = new KQContainer();
        // The map is handed no pointer to any of these components; their names are its only way to
        // them, so the strings must match exactly.
        frame->SetName("REF_MAP");
        root_.AddChild(frame);
        for (const char* name : {"INFO0", "INFO1", "INFO2"}) {
            auto* box = new KQContainer();
            box->SetName(name);
            auto* head = new KQComponent();
            head->SetName("HEAD");
            box->AddChild(head);
            auto* text = new KQTextComponent();
            text->SetName("NAME");
            box->AddChild(text);
            frame->AddChild(box);
            heads_.push_back(head);
            names_.push_back(text);
        }
        // The message goes straight to LoadMap instead of through delivery, so the test creates it
        // and must release it itself. The payload order is the file name, then the two vectors.
        KQGameMessage* load = KQGameMessage::Create(kMsgID_LoadCommandMap);
        load->AddPayload("kessa_valley_ref.kqb");
        load->AddPayload(KQVector2(0.0f, 0.0f));
        load->AddPayload(KQVector2(100.0f, 100.0f));
        map->LoadMap(load);
        load->Release();
        for (std::uint32_t k = 0; k < 3; ++k) {
            CommandMapTeammate& mate = team_.mates[k];
            mate.id = 10 + k;
            mate.name = KQUnicodeString(k == 0 ? u"Holt" : k == 1 ? u"Vane" : u"Brand");
            // Teammate 2 has a directory, capitals and an extension where the others have a bare
            // name, so the head shot's name is tried from both forms.
            mate.characterModel = KQString(k == 2 ? "character\\Body_Militia.qob" : "body_woods_a");
            mate.weaponModel = KQString(k == 1 ? "" : "rifle.pob");
        }
        // The count, not the contents of the array, says how many teammates there are. Tests lower
        // it and leave the entries filled.
        team_.count = 3;
    }
    void TearDown() override {
        // The old root returns before the base deletes the map; root_ is a member, so its tree is
        // still alive at that point.
        KQRootContainer::SetRoot(previousRoot_);
        CommandMapTest::TearDown();
    }
    // Opens the map and runs the update after it; the boxes want their teammates then.
    void OpenAndFill() {
        // The order is fixed: opening alone asks for nothing, the next Update raises the request,
        // and one UpdateTeamInfo answers it. A failed ASSERT leaves only this helper, and the
        // calling test goes on.
        DeliverBool(kMsgID_CommandInterfaceLock, true);
        EXPECT_FALSE(map->WantsTeamInfo()) << "not before the update";
        const KQVector2 at(5.0f, 5.0f);
        map->Update(&at);
        ASSERT_TRUE(map->WantsTeamInfo());
        map->UpdateTeamInfo(team_);
        EXPECT_FALSE(map->WantsTeamInfo());
    }
    // An index without a table entry gives an empty name, so a missing head shot shows up as a
    // failed comparison and not as a null access.
    std::string HeadTexture(std::uint32_t k) const {
        const KQUITexture* texture = KQUITextureTable::Get().GetEntry(heads_[k]->GetTextureIndex());
        return texture ? texture->mName.CStr() : std::string();
    }

    KQRootContainer root_;
    std::vector<KQComponent*> heads_;
    std::vector<KQTextComponent*> names_;
    CommandMapTeam team_;

private:
    KQRootContainer* previousRoot_ = nullptr;
};

TEST_F(CommandMapTeamTest, TheBoxesShowEachTeammatesHeadShotNameHealthAndWeapon) {
    // The head shot's name is the body model's base name in lower case with _hs.kqb added:
    // character\Body_Militia.qob gives body_militia_hs.kqb. Both textures are in the table before
    // the boxes are filled.
    KQUITextureTable& textures = KQUITextureTable::Get();
    textures.FindOrAdd(KQString("body_woods_a_hs.kqb"), 64, 64);
    textures.FindOrAdd(KQString("body_militia_hs.kqb"), 64, 64);
    // Teammate 0 is left unhurt, so the three heads cover three different colours in one filling.
    team_.mates[1].wounded = true;
    team_.mates[2].incapacitated = true;
    OpenAndFill();
    EXPECT_TRUE(map->HasTeammates());
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(map->GetTeammate(k), 10 + k);
    EXPECT_EQ(HeadTexture(0), "body_woods_a_hs.kqb");
    EXPECT_EQ(HeadTexture(2), "body_militia_hs.kqb") << "the base name of the body model, lower case";
    EXPECT_EQ(names_[1]->GetText(), KQUnicodeString(u"Vane"));
    EXPECT_EQ(heads_[0]->GetIndexedValue(0), static_cast<std::uint32_t>(CommandMap::kHealthyColour));
    EXPECT_EQ(heads_[1]->GetIndexedValue(0), static_cast<std::uint32_t>(CommandMap::kWoundedColour));
    EXPECT_EQ(heads_[2]->GetIndexedValue(0), static_cast<std::uint32_t>(CommandMap::kIncapacitatedColour));
    EXPECT_EQ(map->GetWeaponView(0).GetModelName(), KQString("rifle.pob"));
    EXPECT_TRUE(map->GetWeaponView(1).GetModelName().IsEmpty()) << "nothing in his hands";

    // Dead before incapacitated; the next opening refreshes the same teammates, and closing
    // lets their weapons go.
    team_.mates[2].dead = true;
    // The map must close before OpenAndFill can open it again, and the closing itself is what
    // clears the weapon views.
    DeliverBool(kMsgID_CommandInterfaceLock, false);
    EXPECT_TRUE(map->GetWeaponView(0).GetModelName().IsEmpty());
    // Boxes hold on to the ids of the first filling. Id 99 matches none of 10, 11 and 12, so box 0
    // still reports 10 and keeps the name Holt.
    team_.mates[0].id = 99;  // one left the platoon: his box keeps what it showed
    team_.mates[0].name = KQUnicodeString(u"Other");
    OpenAndFill();
    EXPECT_EQ(map->GetTeammate(0), 10u);
    EXPECT_EQ(names_[0]->GetText(), KQUnicodeString(u"Holt"));
    // Teammate 2 still has incapacitated set from the first filling, so this colour proves which
    // of the two flags wins.
    EXPECT_EQ(heads_[2]->GetIndexedValue(0), static_cast<std::uint32_t>(CommandMap::kDeadColour));
}

TEST_F(CommandMapTeamTest, FewerTeammatesANetworkGameAndAResetDecideWhichBoxesShow) {
    // Entries 1 and 2 still hold ids 11 and 12, so a box for either would mean the count had been
    // ignored.
    team_.count = 1;
    OpenAndFill();
    EXPECT_TRUE(map->HasTeammates());
    EXPECT_EQ(map->GetTeammate(0), 10u);
    EXPECT_EQ(map->GetTeammate(1), 0u) << "no second teammate, no box";

    // Leaving the action forgets them; with none found the next opening searches again.
    map->Reset(false);
    map->Reset(true);
    EXPECT_FALSE(map->HasTeammates());
    team_.count = 0;
    OpenAndFill();
    EXPECT_FALSE(map->HasTeammates());
    // Closed so that the next lock message is a fresh opening.
    DeliverBool(kMsgID_CommandInterfaceLock, false);

    // A network game shows no boxes and stops searching.
    map->Reset(true);
    // Three teammates are on offer again, which leaves singlePlayer as the only reason for the
    // boxes to stay away.
    team_.count = 3;
    team_.singlePlayer = false;
    OpenAndFill();
    EXPECT_FALSE(map->HasTeammates());
    DeliverBool(kMsgID_CommandInterfaceLock, false);
    // Opened by hand because OpenAndFill insists on a request after the update, and here there
    // must be none.
    DeliverBool(kMsgID_CommandInterfaceLock, true);
    const KQVector2 at(5.0f, 5.0f);
    map->Update(&at);
    EXPECT_FALSE(map->WantsTeamInfo()) << "no teammate and no search pending";
}

}  // namespace
