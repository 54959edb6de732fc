// A test model with nothing in it: a name, a bounding sphere, a counted reference (the
// one handed to its first holder) and the helper points a test adds. Test models derive
// from it and draw, box or hold references as their test needs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scene/model/KQModel.h"

namespace tavrin::test {

class FakeModel : public KQModel {
public:
    explicit FakeModel(std::string name, const KQBoundingSphere& sphere = KQBoundingSphere())
        : KQModel(0), mName(std::move(name)), mSphere(sphere) {}

    const char* GetName() const override { return mName.c_str(); }
    std::int32_t GetRefCount() const override { return refs; }
    void IncRefCount() override { ++refs; }
    void DecRefCount() override { --refs; }
    std::uint32_t GetMemorySize() const override { return 0; }
    const std::array<std::uint8_t, 16>& GetModelID() const override { return mID; }
    void GetBoundingBox(KQBoundbox& box) const override { box = KQBoundbox(); }
    const KQBoundingSphere& GetBoundingSphere() const override { return mSphere; }
    std::uint16_t GetNumberOfHelperPoints() const override { return static_cast<std::uint16_t>(points.size()); }
    const KQHelperPoint* GetHelperPoint(std::uint16_t index) const override {
        return index < points.size() ? &points[index] : nullptr;
    }
    bool HasStaticLighting() const override { return false; }
    bool FindHelperPoint(const KQString&, std::uint16_t& index) const override {
        index = 0;
        return false;
    }
    bool FindHelperPointInName(const char*, std::uint16_t& index) const override {
        index = 0;
        return false;
    }

    void AddPoint(const char* name, const KQVector3& position) {
        KQHelperPoint point;
        point.name = name;
        point.position = position;
        points.push_back(point);
    }

    std::int32_t refs = 1;
    std::vector<KQHelperPoint> points;

protected:
    std::string mName;
    KQBoundingSphere mSphere;

private:
    std::array<std::uint8_t, 16> mID{};
};

}  // namespace tavrin::test
