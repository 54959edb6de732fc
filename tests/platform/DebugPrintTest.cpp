#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/KernelDebug.h"

namespace {

// What a run of debug prints shows on standard error.
std::string Printed(const std::vector<const char*>& texts) {
    testing::internal::CaptureStderr();
    for (const char* text : texts) plat::DebugPrint(text);
    return testing::internal::GetCapturedStderr();
}

TEST(DebugPrint, DropsTheBlanksThatEndALineEvenAcrossPrints) {
    struct Case {
        std::vector<const char*> texts;
        const char* shown;
    };
    const Case cases[] = {
        {{"XGetLaunchInfo() \n"}, "XGetLaunchInfo()\n"},
        {{"a \t \nb  \n\n"}, "a\nb\n\n"},
        {{"a b\tc\n"}, "a b\tc\n"},
        {{"begin ", "\n"}, "begin\n"},
        {{"a ", "b\n"}, "a b\n"},
        {{"a ", "  ", "\n"}, "a\n"},
        {{"a ", "  ", "\tb\n"}, "a   \tb\n"},
        {{"  indented\n"}, "  indented\n"},
        {{"", "x \n", nullptr, ""}, "x\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Printed(c.texts), c.shown) << c.shown;

    // A run of blanks longer than what is held at the end of a print is written as it is.
    const std::string wide(100, ' ');
    EXPECT_EQ(Printed({"w", wide.c_str(), "w\n"}), "w" + wide + "w\n");
}

}  // namespace
