// A texture surface's life: the creation number follows the count of live surfaces, and
// the text of a device result shares one short buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "render/KQDeviceCheck.h"
#include "render/bitmap/KQB.h"
#include "render/texture/KQTextureSurface.h"
#include "support/TestDrives.h"

namespace {

// Creates one-texel surfaces from an image written to memory and checks how their creation numbers
// relate to the number of surfaces alive, and separately that device result texts reuse one
// buffer. The live count is shared by all surfaces in the process, so the expected numbers are
// relative to its value at the start.
KQComPtr<KQTextureSurface> Make(const char* name) {
    KQB image;
    image.Create(1, 1, 8, 8, 8, 8);
    image.GetAttributes().SetMipMapsEnabled(false);
    std::ostringstream out;
    image.Write(out);
    const std::string bytes = out.str();
    return KQTextureSurface::CreateFromBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), name,
                                             0);
}

TEST(SurfaceLife, CreationNumbersFollowTheLiveCount) {
    tavrin::test::ChannelCapture log(0);
    const std::int32_t live = KQTextureSurface::GetLiveCount();
    KQComPtr<KQTextureSurface> first = Make("a.kqb");
    KQComPtr<KQTextureSurface> second = Make("b.kqb");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetCreationNumber(), live);
    EXPECT_EQ(second->GetCreationNumber(), live + 1);
    EXPECT_EQ(KQTextureSurface::GetLiveCount(), live + 2);
    EXPECT_STREQ(first->GetTextureName(), "a.kqb");
    first = nullptr;
    KQComPtr<KQTextureSurface> third = Make("c.kqb");
    // Three minus the released first leaves two alive, so the third gets the number the second
    // already has. Creation numbers can repeat and must not serve as unique keys.
    EXPECT_EQ(third->GetCreationNumber(), live + 1) << "a number, not a serial";
    second = nullptr;
    third = nullptr;
    EXPECT_EQ(KQTextureSurface::GetLiveCount(), live);
}

TEST(SurfaceLife, ResultTextsShareOneShortBuffer) {
    const char* first = KQGetD3DErrorString(plat::kGfxErrOutOfVideoMemory);
    // The text has to be copied before the next call, which overwrites the buffer that first
    // points to.
    const std::string kept = first;
    const char* second = KQGetD3DErrorString(plat::kGfxErrInvalidCall);
    EXPECT_EQ(first, second);
    EXPECT_LT(std::strlen(second), 32u);
    EXPECT_NE(kept, std::string(second));
}

}  // namespace
