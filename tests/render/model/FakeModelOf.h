// The shared test model: the model interface with nothing behind it (a name, a bounding box
// and sphere, a counted reference, an id and the helper points a test adds) over any model
// base, so the render tests and the scene tests (over KQModel) use one fake.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "render/IKQModel.h"

namespace tavrin::test {

template <typename Base>
class FakeModelOf : public Base {
public:
    // `baseArgs` go to the model base (KQModel takes its memory block).
    template <typename... BaseArgs>
    explicit FakeModelOf(std::string name, const KQBoundingSphere& sphere, BaseArgs&&... baseArgs)
        : Base(std::forward<BaseArgs>(baseArgs)...), mName(std::move(name)), mSphere(sphere) {}

    const char* GetName() const override { return mName.c_str(); }
    bool IsEditable() const override { return editable; }
    std::int32_t GetRefCount() const override { return refs; }
    void IncRefCount() override { ++refs; }
    void DecRefCount() override { --refs; }
    std::uint32_t GetMemorySize() const override { return memorySize; }
    std::uint32_t GetMemoryBlock() const override { return memoryBlock; }
    const std::array<std::uint8_t, 16>& GetModelID() const override { return id; }
    void GetBoundingBox(KQBoundbox& out) const override { out = box; }
    const KQBoundingSphere& GetBoundingSphere() const override { return mSphere; }
    std::uint16_t GetNumberOfHelperPoints() const override { return static_cast<std::uint16_t>(points.size()); }
    const KQHelperPoint* GetHelperPoint(std::uint16_t index) const override {
        return index < points.size() ? &points[index] : nullptr;
    }
    bool HasStaticLighting() const override { return staticLighting; }

    void AddPoint(const char* name, const KQVector3& position) {
        KQHelperPoint point;
        point.name = name;
        point.position = position;
        points.push_back(point);
    }

    // A new fake holds the one reference handed to its first holder.
    std::int32_t refs = 1;
    bool editable = false;
    bool staticLighting = false;
    std::uint32_t memorySize = 0;
    std::uint32_t memoryBlock = 0;
    std::array<std::uint8_t, 16> id{};
    KQBoundbox box;
    std::vector<KQHelperPoint> points;

protected:
    std::string mName;
    KQBoundingSphere mSphere;
};

// The fake over the bare interface, for tests below the scene; its draw only counts.
class FakeRenderModel : public FakeModelOf<IKQModel> {
public:
    explicit FakeRenderModel(std::string name, const KQBoundingSphere& sphere = KQBoundingSphere())
        : FakeModelOf(std::move(name), sphere) {}
    void DrawWithCamera(KQCamera*, const KQTransform&, const KQMatrix&, std::uint32_t, const KQMatrix*) override {
        ++draws;
    }
    int draws = 0;
};

}  // namespace tavrin::test
