#include "human/motion/GripCommands.h"

#include <cstring>
#include <string_view>

#include "core/debug/KQDebugger.h"

namespace {

constexpr const char* kGripPointNames[GripCommands::kNumGripPoints] = {
    "LeftHandPoint",
    "RightHandPoint",
    "GrabPoint",
    "ArmPitPoint",
};

// The grip index that a command at `at` (the token's position and length) names, or the
// hand's default; `index` is left as it is when the bracketed name matches no grip point.
void ParseGripIndex(std::string_view text, std::size_t at, std::size_t tokenLength, std::int32_t fallback,
                    std::int32_t& index) {
    const std::size_t afterToken = at + tokenLength;
    // The token is followed by a blank and then the bracket; the bracket may also follow at once.
    const std::size_t start = afterToken + 1;
    const std::size_t open = afterToken < text.size() ? text.find('[', afterToken) : std::string_view::npos;
    if (open == std::string_view::npos || open > start + 2) {
        index = fallback;
        return;
    }
    const std::size_t close = text.find(']', open + 1);
    if (close == std::string_view::npos) {
        KQChannelLine(2, "ARTIST_OUT: ", "BAD BAD! Animation grip command is missing closing bracket");
        index = fallback;
        return;
    }
    const std::string_view name = text.substr(open + 1, close - open - 1);
    for (std::int32_t i = 0; i < GripCommands::kNumGripPoints; ++i)
        if (name == kGripPointNames[i]) index = i;
}

}  // namespace

const char* GripCommands::GetGripPointName(std::int32_t index) {
    return index >= 0 && index < kNumGripPoints ? kGripPointNames[index] : "";
}

void GripCommands::ApplyTag(const char* tag) {
    if (!tag) return;
    const std::string_view text(tag);
    if (const std::size_t at = text.find("lefton"); at != std::string_view::npos) {
        ParseGripIndex(text, at, 6, kDefaultLeftGrip, leftGrip);
        flags = (flags | kLeftAttached | kInLeftHand) & ~(kInRightHand | kOnShoulder);
    } else if (text.find("leftoff") != std::string_view::npos) {
        flags = (flags & ~(kLeftAttached | kInLeftHand | kOnShoulder)) | kInRightHand;
    }
    if (const std::size_t at = text.find("righton"); at != std::string_view::npos) {
        ParseGripIndex(text, at, 7, kDefaultRightGrip, rightGrip);
        flags = (flags | kRightAttached | kInRightHand) & ~(kInLeftHand | kOnShoulder);
    } else if (text.find("rightoff") != std::string_view::npos) {
        flags = (flags & ~(kRightAttached | kInRightHand | kOnShoulder)) | kInLeftHand;
    }
}
