// Arbitrary text as a motion's tags for the grip commands: whatever the brackets and tokens,
// the grip indices stay within the four grip points and only the five grip bits change.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "human/motion/GripCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    constexpr std::uint32_t kGripBits = GripCommands::kOnShoulder | GripCommands::kInLeftHand |
                                        GripCommands::kInRightHand | GripCommands::kLeftAttached |
                                        GripCommands::kRightAttached;
    GripCommands grip;
    grip.flags = 0x5A5A5A5Au;
    const std::uint32_t others = grip.flags & ~kGripBits;
    // Each line of the input is one tag.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        grip.ApplyTag(text.substr(begin, end - begin).c_str());
        if (grip.leftGrip < 0 || grip.leftGrip >= GripCommands::kNumGripPoints) std::abort();
        if (grip.rightGrip < 0 || grip.rightGrip >= GripCommands::kNumGripPoints) std::abort();
        if ((grip.flags & ~kGripBits) != others) std::abort();
        begin = end + 1;
    }
    return 0;
}
