// The sound tool: a small list of every recipe kind made twice gives the same banks byte
// for byte, and a recipe line it cannot run is refused by its line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SoundRecipes.h"
#include "support/TestDrives.h"

namespace {

// A bank line gives a number, a file, a format and a range of ids; a sound line gives an id or a
// range, a name and a recipe. Every id in a bank's range needs a sound line, so 2-3 fills the rest
// of bank 0.
const char* const kList =
    "bank 0 small_fx.xwb adpcm 0-3\n"
    "bank 1 small_speech.xwb pcm 10-13\n"
    "0 shot synth 0.1 whitenoise synth 0.1 sine mix 70 fade q 0.002 0.1 0.08\n"
    "1 step synth 0.06 brownnoise bandpass 200 150 fade q 0.005 0.06 0.05\n"
    "2-3 filler filler 2000\n"
    "10 cue speak en-us \"Move up\"\n"
    "11 loop music 0.5 sine 220 sine mix 330\n"
    "12 quiet filler\n"
    "13 low speak en-us+m3 20 \"Move up\"\n";

// Returns both banks joined by a bar, or an empty string with the reason in error. The bar keeps a
// successful result from ever being empty.
std::string MakeInto(const std::string& name, const std::string& list, std::string& error) {
    const std::filesystem::path root = std::filesystem::path(tavrin::test::UseTemporaryDrives()) / name;
    std::filesystem::create_directories(root / "work");
    std::filesystem::create_directories(root / "out");
    SoundList sounds;
    if (!ReadSoundList(list, sounds, error)) return "";
    if (!MakeBanks(sounds, (root / "work").string(), (root / "out").string(), error)) return "";
    return tavrin::test::ReadHostFile((root / "out" / "small_fx.xwb").string()) + "|" +
           tavrin::test::ReadHostFile((root / "out" / "small_speech.xwb").string());
}

TEST(SoundMake, TwoRunsGiveTheSameBanks) {
    std::string error;
    const std::string first = MakeInto("make-a", kList, error);
    ASSERT_FALSE(first.empty()) << error;
    const std::string second = MakeInto("make-b", kList, error);
    // A plain comparison keeps a failure from printing the binary banks.
    EXPECT_TRUE(first == second) << "the banks differ";
    // Two unreadable files would also compare equal, so the signature shows that a real bank was
    // read.
    EXPECT_EQ(first.substr(0, 4), "WBND");
}

TEST(SoundMake, ALineItCannotRunIsRefusedByName) {
    struct Case {
        std::string line;
        std::string named;
    } cases[] = {
        {"0-3 odd whistle 440\n", "no recipe 'whistle'"},
        {"0-3 bad synth 0.1 nosuchwave 100\n", "line 2 (bad synth 0.1 nosuchwave 100)"},
        {"0-3 Bad filler\n", "lower-case letters"},
        {"0-2 part filler\n", "no sound line gives id 3"},
        {"0-3 shrill speak en-us 120 \"Go\"\n", "a pitch of 0-99"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The bank line put in front makes the case's own line number 2 and asks for ids 0 to 3,
        // which is why a line for 0-2 leaves id 3 without a sound.
        EXPECT_TRUE(MakeInto("make-bad", "bank 0 small_fx.xwb adpcm 0-3\n" + c.line, error).empty()) << c.line;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

}  // namespace
