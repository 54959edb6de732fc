// A test model with nothing in it, as the scene holds models: the shared fake over KQModel,
// whose helper-point searches find nothing. Test models derive from it and draw, box or
// hold references as their test needs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "render/model/FakeModelOf.h"
#include "scene/model/KQModel.h"

namespace tavrin::test {

class FakeModel : public FakeModelOf<KQModel> {
public:
    explicit FakeModel(std::string name, const KQBoundingSphere& sphere = KQBoundingSphere())
        : FakeModelOf(std::move(name), sphere, 0u) {}

    bool FindHelperPoint(const KQString&, std::uint16_t& index) const override {
        index = 0;
        return false;
    }
    bool FindHelperPointInName(const char*, std::uint16_t& index) const override {
        index = 0;
        return false;
    }
};

}  // namespace tavrin::test
