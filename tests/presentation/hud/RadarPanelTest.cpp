// The radar: the world-to-radar mapping and the rim, the range of the blips, heading-up,
// the layout of split screen, the pulse on a scripted clock and its console variable, the
// "No enemies" setting, a dead player's radar, and a layout without the radar's components.
#include <gtest/gtest.h>

#include <cmath>

#include "presentation/hud/RadarPanel.h"
#include "ui/component/KQComponent.h"
#include "ui/component/KQContainer.h"

namespace {

// Headings are in radians from east, turning towards north: 0 faces east and this quarter turn
// faces north.
constexpr float kHalfPi = 1.5707964f;

// A root holding "RADAR" and its children as the game's layout has them.
class RadarLayout {
public:
    // The disc's centre follows from these numbers: 488 + 98 / 2 = 537 and 58 + 98 / 2 = 107, the
    // figures the tests measure from. The absolute positions are worked out before the panel binds
    // to the tree by component name.
    RadarLayout() {
        auto* radar = new KQContainer();
        radar->SetName("RADAR");
        radar->SetRelativePosition(488, 58);
        radar->SetSize(98, 98);
        root.AddChild(radar);
        // Visibility is mixed on purpose for the checks: STATIC0 starts shown and the other two
        // frames hidden, so a change of frame can be seen after the first pass.
        const struct {
            const char* name;
            std::int16_t w, h;
            bool visible;
        } children[] = {{"STATIC0", 98, 98, true}, {"STATIC1", 98, 98, false}, {"STATIC2", 98, 98, false},
                        {"CIRCLE0", 98, 98, true}, {"CIRCLE1", 98, 98, true},  {"NORTH", 8, 8, true},
                        {"PULSECENTER", 98, 98, false}, {"RIPPLE", 98, 98, false}, {"OBJ", 8, 8, true},
                        {"ENEMY", 6, 6, true},     {"VEH", 8, 8, true},        {"TEAM", 6, 9, false},
                        {"MED", 8, 8, false},      {"AVA", 8, 8, true}};
        for (const auto& c : children) {
            auto* child = new KQComponent();
            child->SetName(c.name);
            child->SetSize(c.w, c.h);
            child->SetStateBits(kState_HasRenderNode, true);
            child->Show(c.visible);
            radar->AddChild(child);
        }
        root.UpdatePosition();
        panel.Initialize(&root);
        panel.Reset();
    }
    // The centre of a component in pixels.
    float CentreX(const char* name) const {
        // The name must exist in the layout, as the result of Find is used unchecked. Positions
        // and half sizes are whole pixels, so callers comparing with fractions such as 12.25 allow
        // a pixel of difference.
        const KQComponent* c = panel.Find(name);
        return static_cast<float>(c->GetAbsoluteX()) + static_cast<float>(c->GetWidth() / 2);
    }
    float CentreY(const char* name) const {
        const KQComponent* c = panel.Find(name);
        return static_cast<float>(c->GetAbsoluteY()) + static_cast<float>(c->GetHeight() / 2);
    }

    // Declared before the panel so that it is destroyed after it; the panel was initialized with
    // this tree and hands out components from it.
    KQContainer root;
    RadarPanel panel;
};

// The player stands away from the origin, so a blip placed by its world position instead of its
// offset from the player would miss the expected pixels.
RadarScene Facing(float facing) {
    RadarScene scene;
    scene.playerPosition = KQVector3(100.0f, 200.0f, 5.0f);
    scene.playerFacing = facing;
    return scene;
}

// East is +x and north is +y. The height is 0 while the player's is 5, which must make no
// difference on the disc.
KQVector3 Offset(const RadarScene& scene, float east, float north) {
    return KQVector3(scene.playerPosition.x + east, scene.playerPosition.y + north, 0.0f);
}

TEST(RadarPanel, MapsTheWorldOntoTheDiscAndClampsObjectivesToTheRim) {
    RadarLayout layout;
    RadarPanel& radar = layout.panel;
    EXPECT_EQ(radar.GetCentreX(), 537);
    EXPECT_EQ(radar.GetCentreY(), 107);
    const KQVector3 player(100.0f, 200.0f, 0.0f);
    // The scale is the radius over 40 m: 49 / 40 = 1.225 pixels a metre in one view, so 10 m gives
    // 12.25, and 36 / 40 = 0.9 in split screen, so 10 m gives 9. In range means inside the inner
    // radius of 44 pixels: 35 m gives 42.875 and passes, 38 m gives 46.55 and does not. Screen y
    // grows downwards, hence the minus for north.
    const struct {
        const char* what;
        std::uint32_t views;
        float east, north;
        float dx, dy;
        bool inRange;
    } cases[] = {
        {"10 m east", 1, 10.0f, 0.0f, 12.25f, 0.0f, true},
        {"10 m north is up the screen", 1, 0.0f, 10.0f, 0.0f, -12.25f, true},
        {"35 m", 1, 35.0f, 0.0f, 42.875f, 0.0f, true},
        {"38 m lies past the inner radius", 1, 38.0f, 0.0f, 46.55f, 0.0f, false},
        {"in split screen 10 m east", 2, 10.0f, 0.0f, 9.0f, 0.0f, true},
    };
    for (const auto& c : cases) {
        // The layout comes first because the number of views sets the radius, and with it the
        // scale used by the mapping.
        radar.SetLayout(0, c.views, 640.0f, 480.0f);
        float dx = 0.0f, dy = 0.0f;
        // The target is 30 m up. At 35 m along the ground that is about 46 m in a straight line,
        // so the "35 m" case passes only if the height is ignored.
        const KQVector3 target(player.x + c.east, player.y + c.north, 30.0f);
        radar.MapToRadar(player, target, dx, dy);
        EXPECT_NEAR(dx, c.dx, 1e-3f) << c.what;
        EXPECT_NEAR(dy, c.dy, 1e-3f) << c.what;
        EXPECT_EQ(radar.IsInRange(player, target, dx, dy), c.inRange) << c.what;
    }
    // An objective 100 m away stands on the rim, radius - 2 from the centre.
    for (auto [views, rim] : {std::pair{1u, 47.0f}, {2u, 34.0f}}) {
        radar.SetLayout(0, views, 640.0f, 480.0f);
        float dx = 0.0f, dy = 0.0f;
        // 60 m east and 80 m south is 100 m, or 122.5 pixels in one view, far outside the disc.
        // Clamped to 47 it becomes (28.2, 37.6), and in split screen to 34 it becomes (20.4,
        // 27.2); both keep the ratio 0.75.
        const KQVector3 far(player.x + 60.0f, player.y - 80.0f, 0.0f);
        radar.MapToRadar(player, far, dx, dy);
        radar.ClampToRim(player, far, dx, dy);
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), rim, 1e-3f) << views;
        EXPECT_NEAR(dx / dy, 60.0f / 80.0f, 1e-4f) << "its bearing kept: east and south, down the screen";
    }
}

TEST(RadarPanel, TurnsWithTheHeadingAndDrawsOnlyWhatLiesInRange) {
    RadarLayout layout;
    // Facing east: what lies east is ahead, at the top of the disc; north lies to the left.
    RadarScene scene = Facing(0.0f);
    scene.objectives.push_back({Offset(scene, 10.0f, 0.0f), 1});
    layout.panel.Draw(scene, 0, 1, 640.0f, 480.0f, 0.0f);
    EXPECT_NEAR(layout.CentreX("OBJ"), 537.0f, 1.0f);
    EXPECT_NEAR(layout.CentreY("OBJ"), 107.0f - 12.25f, 1.0f);
    EXPECT_EQ(layout.panel.Find("OBJ")->GetColorID(), 35) << "the colour of kind 1";
    scene.objectives[0] = {Offset(scene, 0.0f, 10.0f), 7};
    layout.panel.Draw(scene, 0, 1, 640.0f, 480.0f, 0.0f);
    EXPECT_NEAR(layout.CentreX("OBJ"), 537.0f - 12.25f, 1.0f);
    EXPECT_NEAR(layout.CentreY("OBJ"), 107.0f, 1.0f);
    // The north mark turns with the disc: facing east it stands at the left.
    const KQScreenSpaceModel* north = layout.panel.Find("NORTH")->GetRenderNode();
    float x = 0.0f;
    // The mark is turned in its render node's vertices, so its component's position would not show
    // the change. Each vertex is taken back to pixels by undoing the interface's offset and
    // factor, and the sum is divided by four below for the centre.
    for (std::uint32_t i = 0; i < 4; ++i) x += (north->GetVertexPosition(i).x + KQComponent::GetUIOffsetX()) / KQComponent::GetUIFactorX();
    EXPECT_LT(x / 4.0f, 537.0f - 40.0f);

    // Facing north, the disc's axes match the map's, so expected places can be read straight from
    // the offsets. The blips in range are chosen so that ENEMY, VEH, TEAM and MED are each used by
    // a single one, which leaves its colour and place readable after the pass.
    RadarScene blips = Facing(kHalfPi);
    blips.contacts.push_back({Offset(blips, 38.0f, 0.0f), false, false});
    blips.contacts.push_back({Offset(blips, 0.0f, 35.0f), false, true});
    blips.contacts.push_back({Offset(blips, 0.0f, -20.0f), true, false});
    blips.mates.push_back({Offset(blips, 41.0f, 0.0f), 0.0f, false, false});
    // This mate is both dead and a medic, so he counts as a medic, not as one of the mates, and
    // still draws the TEAM arrow in the dead colour.
    blips.mates.push_back({Offset(blips, -20.0f, 0.0f), kHalfPi, true, true});
    layout.panel.Draw(blips, 0, 1, 640.0f, 480.0f, 0.0f);
    const RadarPanel::Drawn& drawn = layout.panel.GetDrawn();
    EXPECT_EQ(drawn.contacts, 2u) << "not the enemy at 38 m";
    EXPECT_EQ(drawn.mates, 1u) << "not the mate past 40 m";
    EXPECT_EQ(drawn.medics, 1u);
    EXPECT_EQ(layout.panel.Find("ENEMY")->GetColorID(), 99) << "the own side's last blip";
    EXPECT_EQ(layout.panel.Find("VEH")->GetColorID(), 93);
    EXPECT_EQ(layout.panel.Find("TEAM")->GetColorID(), 87) << "a dead mate";
    EXPECT_NEAR(layout.CentreY("VEH"), 107.0f - 42.875f, 1.0f) << "facing north, north is up";
    EXPECT_NEAR(layout.CentreX("MED"), 537.0f - 24.5f, 1.0f);
    // The mate's arrow: 6 x 9 pixels round its place, its tip along its heading (north: up).
    const KQScreenSpaceModel* team = layout.panel.Find("TEAM")->GetRenderNode();
    auto px = [&](std::uint32_t i) { return (team->GetVertexPosition(i).x + KQComponent::GetUIOffsetX()) / KQComponent::GetUIFactorX(); };
    auto py = [&](std::uint32_t i) { return (team->GetVertexPosition(i).y + KQComponent::GetUIOffsetY()) / KQComponent::GetUIFactorY(); };
    // Vertices 0 and 1 span the width and 0 and 2 the height, both positive while the arrow points
    // up; 0 and 3 are opposite corners, so their mean is the middle: 20 m west x 1.225 = 24.5
    // pixels left of the centre.
    EXPECT_NEAR(px(1) - px(0), 6.0f, 1.01f);
    EXPECT_NEAR(py(2) - py(0), 9.0f, 1.01f);
    EXPECT_NEAR((px(0) + px(3)) / 2.0f, 537.0f - 24.5f, 1.0f);
    EXPECT_EQ(layout.panel.Find("AVA")->GetColorID(), 25);
}

TEST(RadarPanel, SplitScreenPlacesEachViewsRadar) {
    RadarLayout layout;
    const struct {
        std::uint32_t view, views;
        std::int32_t left, top;
    } cases[] = {{0, 2, 508, 45}, {1, 2, 508, 12}, {0, 3, 235, 45}, {1, 3, 188, 45}, {2, 3, 508, 12},
                 {2, 4, 235, 12}, {3, 4, 188, 12}, {0, 1, 488, 58}};
    for (const auto& c : cases) {
        layout.panel.SetLayout(c.view, c.views, 640.0f, 240.0f);
        EXPECT_EQ(layout.panel.GetLeft(), c.left) << c.view << "/" << c.views;
        EXPECT_EQ(layout.panel.GetTop(), c.top) << c.view << "/" << c.views;
        const bool split = c.views > 1;
        EXPECT_EQ(layout.panel.GetRadius(), split ? 36 : 49);
        EXPECT_EQ(layout.panel.GetInnerRadius(), split ? 33 : 44);
        EXPECT_EQ(layout.panel.GetCentreX(), c.left + layout.panel.GetRadius());
        // No Draw has run yet, so SetLayout itself must move the components and not merely store
        // the numbers.
        EXPECT_EQ(layout.CentreX("AVA"), static_cast<float>(layout.panel.GetCentreX())) << "the own marker at the centre";
    }
    // In the whole screen's pixels: the bottom pane's radar from that pane's top, at its size;
    // one view ignores the pane.
    layout.panel.SetPaneOrigin(0, 240);
    layout.panel.SetLayout(1, 2, 640.0f, 480.0f);
    EXPECT_EQ(layout.panel.GetTop(), 252);
    EXPECT_EQ(layout.panel.GetCentreY(), 252 + 36);
    EXPECT_EQ(layout.CentreY("AVA"), 288.0f);
    layout.panel.SetPaneOrigin(320, 240);
    layout.panel.SetLayout(3, 4, 640.0f, 480.0f);
    EXPECT_EQ(layout.panel.GetLeft(), 320 + 188);
    // The pane origin is still (320, 240) here, so the plain 488 and 58 show that a single view
    // leaves it out.
    layout.panel.SetLayout(0, 1, 640.0f, 480.0f);
    EXPECT_EQ(layout.panel.GetLeft(), 488);
    EXPECT_EQ(layout.panel.GetTop(), 58);
    layout.panel.SetPaneOrigin(0, 0);
    // A dead player in split screen sees no blips; in one view he still does.
    RadarScene scene = Facing(0.0f);
    scene.playerDead = true;
    // About 7 m away and well within range, so a count of 0 can come from the player's death
    // alone.
    scene.objectives.push_back({Offset(scene, 5.0f, 5.0f), 0});
    layout.panel.Draw(scene, 1, 2, 640.0f, 240.0f, 0.0f);
    EXPECT_EQ(layout.panel.GetDrawn().objectives, 0u);
    layout.panel.Draw(scene, 0, 1, 640.0f, 480.0f, 0.0f);
    EXPECT_EQ(layout.panel.GetDrawn().objectives, 1u);
    EXPECT_EQ(layout.panel.Find("AVA")->GetColorID(), 89);
}

TEST(RadarPanel, TheFirstContactPlaysOnePulse) {
    RadarLayout layout;
    RadarPanel& radar = layout.panel;
    // A pass without contacts goes first, because a pulse starts on the change from none to some
    // and not on each pass that has one.
    RadarScene quiet = Facing(0.0f);
    RadarScene contact = quiet;
    contact.contacts.push_back({Offset(contact, 5.0f, 0.0f), false, false});
    radar.Draw(quiet, 0, 1, 640.0f, 480.0f, 10.0f);
    EXPECT_FALSE(radar.GetDrawn().ripple);
    radar.Draw(contact, 0, 1, 640.0f, 480.0f, 10.0f);
    EXPECT_FLOAT_EQ(radar.GetPulseEnd(0), 11.5f);
    const KQComponent* centre = radar.Find("PULSECENTER");
    const KQComponent* ripple = radar.Find("RIPPLE");
    EXPECT_FLOAT_EQ(centre->GetScaleX(), 0.1f) << "the centre starts at a tenth";
    EXPECT_FLOAT_EQ(ripple->GetScaleX(), 0.05f);
    // Both sizes grow with the time since the start, the centre over 0.75 s and the ripple over
    // 1.5 s: after 0.375 s that is 0.5 and 0.25. The 0.1 and 0.05 at the start are their lower
    // limits.
    radar.Draw(contact, 0, 1, 640.0f, 480.0f, 10.375f);
    EXPECT_NEAR(centre->GetScaleX(), 0.5f, 1e-4f);
    EXPECT_NEAR(ripple->GetScaleX(), 0.25f, 1e-4f);
    // The end belongs to the pulse: exactly 0.75 s in, the centre is still drawn at full size, and
    // likewise the ripple at 1.5 s below.
    radar.Draw(contact, 0, 1, 640.0f, 480.0f, 10.75f);
    EXPECT_TRUE(radar.GetDrawn().pulseCentre);
    EXPECT_NEAR(centre->GetScaleX(), 1.0f, 1e-4f);
    radar.Draw(contact, 0, 1, 640.0f, 480.0f, 11.0f);
    EXPECT_FALSE(radar.GetDrawn().pulseCentre) << "the centre goes after 0.75 s";
    EXPECT_TRUE(radar.GetDrawn().ripple);
    radar.Draw(contact, 0, 1, 640.0f, 480.0f, 11.5f);
    EXPECT_NEAR(ripple->GetScaleX(), 1.0f, 1e-4f);
    radar.Draw(contact, 0, 1, 640.0f, 480.0f, 11.6f);
    EXPECT_FALSE(radar.GetDrawn().ripple) << "over after 1.5 s; the same contact starts none";
    EXPECT_FLOAT_EQ(radar.GetPulseEnd(0), 11.5f);
    EXPECT_FLOAT_EQ(radar.GetPulseEnd(1), 0.0f) << "the other views keep their own";
    // The console's "radarPulse" plays one on the next pass and is cleared.
    RadarPanel::sPulseRequested = true;
    radar.Draw(contact, 0, 1, 640.0f, 480.0f, 20.0f);
    EXPECT_FALSE(RadarPanel::sPulseRequested);
    EXPECT_FLOAT_EQ(radar.GetPulseEnd(0), 21.5f);
    // A contact lost and seen again starts another.
    radar.Draw(quiet, 0, 1, 640.0f, 480.0f, 30.0f);
    radar.Draw(contact, 0, 1, 640.0f, 480.0f, 30.1f);
    EXPECT_FLOAT_EQ(radar.GetPulseEnd(0), 31.6f);
}

TEST(RadarPanel, WithoutEnemiesTheContactsAndThePulseAreLeftOut) {
    RadarLayout layout;
    RadarScene scene = Facing(0.0f);
    scene.setting = 1;
    // The objective, the mate and the contact all stand well within range, so what is missing from
    // the counts was left out by the setting.
    scene.objectives.push_back({Offset(scene, 5.0f, 0.0f), 2});
    scene.mates.push_back({Offset(scene, 0.0f, 5.0f), 0.0f, false, false});
    scene.contacts.push_back({Offset(scene, 5.0f, 5.0f), false, false});
    RadarPanel::sPulseRequested = true;
    layout.panel.Draw(scene, 0, 1, 640.0f, 480.0f, 1.0f);
    const RadarPanel::Drawn& drawn = layout.panel.GetDrawn();
    EXPECT_EQ(drawn.objectives, 1u);
    EXPECT_EQ(drawn.mates, 1u);
    EXPECT_EQ(drawn.contacts, 0u);
    EXPECT_FALSE(drawn.ripple);
    EXPECT_TRUE(RadarPanel::sPulseRequested) << "kept for a radar that shows contacts";
    // The flag is static and outlives this panel; left set, it would start a pulse in another test
    // of the same process.
    RadarPanel::sPulseRequested = false;
}

TEST(RadarPanel, TheStaticFramesTakeTurns) {
    RadarLayout layout;
    RadarScene scene = Facing(0.0f);
    const char* frames[3] = {"STATIC0", "STATIC1", "STATIC2"};
    // Gives the lowest frame that is visible, or -1 for none. An earlier frame left showing would
    // therefore hide the later one and fail the check.
    auto shown = [&] {
        for (int i = 0; i < 3; ++i)
            if (layout.panel.Find(frames[i])->IsVisible()) return i;
        return -1;
    };
    layout.panel.Draw(scene, 0, 1, 640.0f, 480.0f, 0.0f);
    EXPECT_EQ(shown(), 1);
    layout.panel.Draw(scene, 0, 1, 640.0f, 480.0f, 0.1f);
    EXPECT_EQ(shown(), 1) << "each frame stays 0.1666 s";
    // 0.17 s have passed since the change at 0, more than 0.1666. The next step, again 0.17 s
    // later, wraps from frame 2 to 0.
    layout.panel.Draw(scene, 0, 1, 640.0f, 480.0f, 0.17f);
    EXPECT_EQ(shown(), 2);
    layout.panel.Draw(scene, 0, 1, 640.0f, 480.0f, 0.34f);
    EXPECT_EQ(shown(), 0);
}

TEST(RadarPanel, ALayoutWithoutTheRadarDrawsNothingOfIt) {
    KQContainer root;
    RadarPanel radar;
    radar.Initialize(&root);
    radar.Reset();
    RadarScene scene = Facing(1.0f);
    scene.objectives.push_back({Offset(scene, 5.0f, 0.0f), 0});
    scene.mates.push_back({Offset(scene, 0.0f, 5.0f), 0.0f, false, true});
    scene.contacts.push_back({Offset(scene, 5.0f, 5.0f), false, true});
    radar.Draw(scene, 0, 1, 640.0f, 480.0f, 1.0f);
    // The layout's numbers are still worked out with no component to move, so the left edge is
    // that of view 1 of 2, the last pass drawn.
    radar.Draw(scene, 1, 2, 640.0f, 240.0f, 1.0f);
    EXPECT_EQ(radar.GetLeft(), 508);
    // Initialized without even a root and never reset, so the panel has to check each component
    // before using it.
    RadarPanel unbound;
    unbound.Initialize(nullptr);
    unbound.Draw(scene, 0, 1, 640.0f, 480.0f, 1.0f);
    EXPECT_EQ(unbound.Find("OBJ"), nullptr);
}

}  // namespace
