/*
 * Checks that copied pointers share one surface, which outlives the release of one of them, and
 * that Create answers null for a zero side or one above kMaxSide.
 */
#include <gtest/gtest.h>

#include "render/KQComPtr.h"
#include "scene/KQSurface.h"

TEST(Surface, CopiesOfThePointerShareOneSurfaceAndBadSidesAreRefused) {
    KQComPtr<KQSurface> image = KQSurface::Create(4, 4);
    ASSERT_NE(image, nullptr);
    KQComPtr<KQSurface> copy = image;
    EXPECT_EQ(copy.Get(), image.Get());
    copy = nullptr;
    EXPECT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 4u);
    EXPECT_EQ(image->GetPixels()[3], 0);  // transparent black
    EXPECT_EQ(KQSurface::Create(0, 4), nullptr);
    EXPECT_EQ(KQSurface::Create(4, KQSurface::kMaxSide + 1), nullptr);
}
