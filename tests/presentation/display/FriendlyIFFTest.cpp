// The text over the reticule: whose name shows under each identification type (a friend,
// an enemy only with the range shown, under names only the dead, the inactive and refugees),
// the manipulation hints by kind, the name's place in a whole and a split-screen view, and
// the debug rows of the collision kinds and the range.
#include <gtest/gtest.h>

#include <string>

#include "presentation/display/FriendlyIFF.h"

namespace {

TEST(FriendlyIFF, WhoseNameShows) {
    FriendlyIFFTarget mate;
    mate.range = 12.0f, mate.exists = true, mate.soldier = true, mate.friendly = true;
    FriendlyIFFTarget enemy = mate;
    enemy.friendly = false;
    FriendlyIFFTarget corpse = mate;
    corpse.dead = true;
    FriendlyIFFTarget refugee = mate;
    refugee.refugee = true;
    FriendlyIFFTarget idle = mate;
    idle.active = false;
    FriendlyIFFTarget far = mate;
    far.range = -1.0f;
    FriendlyIFFTarget truck = mate;
    truck.soldier = false;
    const struct {
        const char* what;
        const FriendlyIFFTarget& target;
        std::int32_t iff;
        bool rangeOn, shows;
    } cases[] = {
        {"a mate by the reticule", mate, kIFFReticule, false, true},
        {"identification off", mate, kIFFOff, false, false},
        {"an enemy", enemy, kIFFReticule, false, false},
        {"an enemy with the range shown", enemy, kIFFReticule, true, true},
        {"a living mate under names", mate, kIFFNames, false, false},
        {"a corpse under names", corpse, kIFFNames, false, true},
        {"an inactive one under names", idle, kIFFNames, false, true},
        {"a refugee under names", refugee, kIFFNames, false, true},
        {"nothing hit", far, kIFFReticule, false, false},
        {"a vehicle", truck, kIFFReticule, false, false},
    };
    for (const auto& c : cases) EXPECT_EQ(FriendlyIFFShowsName(c.target, c.iff, c.rangeOn), c.shows) << c.what;
}

TEST(FriendlyIFF, TheHintsAndTheNamesPlace) {
    EXPECT_EQ(std::u16string(FriendlyIFFManipulationHint(1)), u"Press the Left Joystick to Clamber");
    EXPECT_EQ(std::u16string(FriendlyIFFManipulationHint(2)), u"Press the Left Joystick to Swap Weapons");
    EXPECT_EQ(std::u16string(FriendlyIFFManipulationHint(4)), u"Press the Left Joystick to Man Gun");
    EXPECT_EQ(std::u16string(FriendlyIFFManipulationHint(5)), u"Press the Left Joystick to Medic");
    for (std::int32_t kind : {0, 3, 6, -1}) EXPECT_EQ(FriendlyIFFManipulationHint(kind), nullptr) << kind;
    std::int32_t x = 0, y = 0;
    // A 61-pixel name: half 30.5 rounds down to 30; a 15-pixel font: 304.5 rounds to 304.
    FriendlyIFFNamePlace(61, 15, 1, 640, 480, x, y);
    EXPECT_EQ(x, 290);
    EXPECT_EQ(y, 304);
    // The lower view of two: 20 higher, and the half-height view's own lines.
    FriendlyIFFNamePlace(61, 15, 2, 640, 240, x, y);
    EXPECT_EQ(x, 290);
    EXPECT_EQ(y, 304 - 20 - 120);
}

TEST(FriendlyIFF, TheCollisionRows) {
    const struct {
        std::uint32_t flags;
        std::u16string rows;  // each row's text and its height in hundredths of the 480 lines
    } cases[] = {
        {0x00, u"SOLID 48;"},
        {0x01, u"GUNSHOT 45;"},
        {0x08, u"FOLIAGE 54;SOLID 48;"},
        {0x10, u"WATER 61;SOLID 48;"},
        {0x20, u"FOREST 57;SOLID 48;"},
        {0x3F, u"GUNSHOT 45;GRENADE 48;LOS 51;FOLIAGE 54;FOREST 57;WATER 61;"},
        {0x06 | 0x40, u"GRENADE 48;LOS 51;"},
    };
    for (const auto& c : cases) {
        CollisionDataRow rows[7];
        const std::uint32_t count = CollisionDataRows(c.flags, rows);
        std::u16string text;
        for (std::uint32_t i = 0; i < count; ++i) {
            text += rows[i].text;
            const int hundredths = static_cast<int>(rows[i].y * 100.0f);
            text += u' ';
            text += static_cast<char16_t>(u'0' + hundredths / 10);
            text += static_cast<char16_t>(u'0' + hundredths % 10);
            text += u';';
        }
        EXPECT_EQ(text, c.rows) << c.flags;
    }
    char16_t range[16];
    CollisionDataRange(12.34f, range);
    EXPECT_EQ(std::u16string(range), u"12.3 M");
    // Exactly 0.1 m, as nothing hit, shows no distance.
    for (float none : {0.1f, -1.0f}) {
        CollisionDataRange(none, range);
        EXPECT_EQ(std::u16string(range), u"--- M") << none;
    }
    CollisionDataRange(1.0e30f, range);
    EXPECT_EQ(range[15], u'\0');
}

}  // namespace
