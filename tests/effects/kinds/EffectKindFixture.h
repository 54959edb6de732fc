// The fixture of the effect kinds' tests: definition files written to the test's d: drive
// under effects/ and found through a disc mod, and a camera looking down on the origin.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/files/KQModSystem.h"
#include "scene/camera/KQCamera.h"
#include "support/TestDrives.h"

namespace tavrin::test {

// A camera at height looking straight down on the origin, x right and y up.
inline void LookDown(KQCamera& camera, float height = 50.0f) {
    camera.SetViewport(KQViewportRect{0, 0, 640, 480});
    camera.SetPerspectiveFov(1.0f, 640.0f / 480.0f, 0.1f, 2.0f * height + 100.0f);
    camera.SetView(KQVector3(0.0f, 0.0f, height), KQVector3(0.0f, 0.0f, -1.0f), KQVector3(0.0f, 1.0f, 0.0f));
    camera.UpdateMatrices();
}

class EffectKindTest : public testing::Test {
protected:
    // Writes effects/<name> and lists it.
    void Write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(WriteHostFile('d', "effects/" + name, text));
        mods.reset();
        mods = std::make_unique<KQModSystem>();
        mods->AddDiscMod();
    }
    static std::string Path(const std::string& name) { return "effects/" + name; }
    std::unique_ptr<KQModSystem> mods;
};

}  // namespace tavrin::test
