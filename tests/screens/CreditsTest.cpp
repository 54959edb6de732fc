// The credits: the line forms of table 17, the logos' place in the 360-pixel column, the
// scroll of one pixel every 0.035 s that ends once the last line has left the top; and the
// options screen's gamma steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/Credits.h"
#include "screens/CreditsLine.h"
#include "screens/Options.h"
#include "ui/KQStrMgr.h"
#include "ui/strings/KQStringTable.h"

namespace {

KQUnicodeString Wide(const char* text) {
    KQUnicodeString wide;
    wide.Set(text);
    return wide;
}
// Each code unit is cast to a char, so only ASCII text comes back unchanged.
std::string Narrow(const KQUnicodeString& text) { return std::string(text.CStr(), text.CStr() + text.Length()); }

TEST(CreditsLine, TheFormsOfALine) {
    using Kind = CreditsLine::Kind;
    // The rows sit at the parser's edges: "<br>" must match exactly, so a trailing space makes it
    // plain text, and an image size of 4096 passes while 0 and 4097 are skipped.
    const struct {
        const char* line;
        Kind kind;
        const char* text;
        int width, height;
    } cases[] = {
        {"<br>", Kind::Break, "", 0, 0},
        {"<br> ", Kind::Text, "<br> ", 0, 0},
        {"<title>Design", Kind::Title, "Design", 0, 0},
        {"Someone", Kind::Text, "Someone", 0, 0},
        {"", Kind::Text, "", 0, 0},
        {"<image,logo.kqb,256,64>", Kind::Image, "logo.kqb", 256, 64},
        {"<image,logo.kqb,256>", Kind::Skip, "", 0, 0},
        {"<image,logo.kqb,256,64,9>", Kind::Skip, "", 0, 0},
        {"<image,logo.kqb,0,64>", Kind::Skip, "", 0, 0},
        {"<image,logo.kqb,4097,64>", Kind::Skip, "", 0, 0},
        {"<image,logo.kqb,-5,64>", Kind::Skip, "", 0, 0},
        {"<image,logo.kqb,12x,64>", Kind::Skip, "", 0, 0},
        {"<images,logo.kqb,10,10>", Kind::Skip, "", 0, 0},
        {"<image,../../etc/passwd,4096,4096>", Kind::Image, "../../etc/passwd", 4096, 4096},
    };
    for (const auto& c : cases) {
        const CreditsLine line = ParseCreditsLine(Wide(c.line));
        EXPECT_EQ(line.kind, c.kind) << c.line;
        // Only the kind is compared for these two, so the text and sizes in their rows have no
        // effect.
        if (c.kind == Kind::Skip || c.kind == Kind::Break) continue;
        EXPECT_EQ(Narrow(line.text), c.text) << c.line;
        EXPECT_EQ(line.width, c.width) << c.line;
        EXPECT_EQ(line.height, c.height) << c.line;
    }
}

class CreditsTest : public testing::Test {
protected:
    void SetUp() override {
        strings = KQStrMgr::Create();
        // Adds kTable + 1 tables and leaves the pointer on the last one, which is the table Lines
        // fills.
        for (std::uint32_t i = 0; i <= Credits::kTable; ++i) strings->AddTable(table = new KQStringTable());
    }
    void TearDown() override { KQStrMgr::Destroy(); }
    void Lines(const std::vector<const char*>& lines) {
        for (const char* line : lines) table->AddString(Wide(line));
    }
    // Steps of 0.035 s until the scroll ends; the count.
    static int StepsToEnd(Credits& credits) {
        int steps = 0;
        while (credits.Step(Credits::kStepSeconds) && steps < 100000) ++steps;
        // The step that returns false is not counted in the loop, hence the + 1. The cap turns an
        // endless scroll into 100001 rather than a hang.
        return steps + 1;
    }
    KQStrMgr* strings = nullptr;
    KQStringTable* table = nullptr;
};

TEST_F(CreditsTest, AnEmptyTableEndsAfter481Steps) {
    Credits credits;
    credits.Show(true);
    EXPECT_EQ(credits.GetScrollPosition(), 480);
    // From 480, one pixel a step reaches 0 after 480 steps, and step 481 ends the scroll.
    EXPECT_EQ(StepsToEnd(credits), 481);
    EXPECT_FALSE(credits.IsScrolling());
    credits.Show(false);
    credits.Show(true);
    EXPECT_EQ(credits.GetScrollPosition(), 480) << "each showing starts at the bottom";
}

TEST_F(CreditsTest, ALogoIsCentredAndPushesTheNextLineDown) {
    Lines({"<image,logo.kqb,256,64>", "after", "<image,broken,256>", "<br>"});
    Credits credits;
    credits.CreateRenderNode();
    credits.CreateRenderNode();
    EXPECT_EQ(credits.GetLogoCount(), 1u) << "loaded once, the malformed line skipped";
    const std::int32_t line = Credits::LineHeight();
    // The product is taken before the halving, so a line height of 15 would give 45 / 2 = 22 for
    // the last term.
    EXPECT_EQ(credits.LayOut(100, false), 100 + 64 + line + line + line * 3 / 2);
    const Credits::Logo* logo = credits.FindLogo(Wide("logo.kqb"));
    ASSERT_NE(logo, nullptr);
    // Centring 256 in 360 leaves 52 on each side, so 77 puts the column's left edge at 25.
    EXPECT_EQ(logo->x, 77);
    EXPECT_EQ(logo->y, 100);
    // The logo is read before this call, which empties the list it was found in.
    credits.ReleaseRenderNode();
    EXPECT_EQ(credits.GetLogoCount(), 0u);
}

TEST(OptionsGamma, TheStepsWrapAndTheNumberIsCut) {
    // 0.45f is slightly below 0.45: the float product with 100 rounds to 45, while a double
    // product would be cut to 44.
    EXPECT_EQ(Options::GammaNumber(0.45f), 45);
    EXPECT_EQ(Options::GammaNumber(0.5f), 50);
    EXPECT_EQ(Options::GammaNumber(0.9f), 90);
    const struct {
        std::int32_t from;
        bool up;
        std::int32_t to;
    } cases[] = {{90, true, 10}, {10, false, 90}, {45, true, 55}, {45, false, 35}, {50, true, 60}, {80, true, 90}};
    // A step moves by 10 without snapping to a multiple of 10, so 45 goes to 55 or 35; past 90 or
    // 10 it wraps to the other end.
    for (const auto& c : cases) EXPECT_EQ(Options::StepGamma(c.from, c.up), c.to) << c.from << (c.up ? " up" : " down");
}

}  // namespace
