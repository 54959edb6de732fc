/*
 * Checks how game paths such as d:\levels\town.map turn into host paths, and which of them MapPath
 * refuses.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/KernelDrives.h"
#include "support/TestDrives.h"

namespace {

// Turns a refusal into a text that no host path equals, so that the table can hold both outcomes.
std::string Map(const char* path, plat::PathUse use = plat::PathUse::Read) {
    char out[4096];
    return plat::MapPath(path, use, out, sizeof out) ? std::string(out) : std::string("<refused>");
}

TEST(Drives, MapsDrivesAndSeparators) {
    using tavrin::test::HostDir;
    // Reads from d go to its own directory, while writes to d land in the directory of r. A path
    // without a drive counts as d. Repeated separators and "." parts vanish; a path that climbs
    // out of its drive, or names the unknown drive c, is refused.
    struct Case { const char* path; plat::PathUse use; std::string expected; } cases[] = {
        {"d:\\levels\\town.map", plat::PathUse::Read, HostDir('d') + "/levels/town.map"},
        {"D:/levels//./town.map", plat::PathUse::Read, HostDir('d') + "/levels/town.map"},
        {"d:\\KV2.log", plat::PathUse::Write, HostDir('r') + "/KV2.log"},
        {"t:\\pack1\\directory.txt", plat::PathUse::Read, HostDir('t') + "/pack1/directory.txt"},
        {"u:\\save", plat::PathUse::Write, HostDir('u') + "/save"},
        {"z:\\tmp.bin", plat::PathUse::Read, HostDir('z') + "/tmp.bin"},
        {"campaign.xml", plat::PathUse::Read, HostDir('d') + "/campaign.xml"},
        {"d:\\..\\etc\\passwd", plat::PathUse::Read, "<refused>"},
        {"t:\\pack\\..\\..\\x", plat::PathUse::Read, "<refused>"},
        {"c:\\boot.ini", plat::PathUse::Read, "<refused>"},
    };
    for (const auto& c : cases) EXPECT_EQ(Map(c.path, c.use), c.expected) << c.path;
}

TEST(Drives, RefusesWhatDoesNotFit) {
    char small[8];
    // A result that does not fit leaves an empty string, not a cut path.
    EXPECT_FALSE(plat::MapPath("d:\\a_rather_long_name.txt", plat::PathUse::Read, small, sizeof small));
    EXPECT_STREQ(small, "");
    EXPECT_FALSE(plat::SetDriveRoot('q', "/tmp"));
}

}  // namespace
