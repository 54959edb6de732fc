// KQLightSet: the lights that apply to what is being drawn now, plus the scene's sun. Draw
// code adds lights before it draws an object and removes them afterwards; the shaders read
// the lists. It holds plain pointers and owns none of the lights or effects in them. The
// renderer installs it as the scene's node-light list (IKQNodeLights).
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "render/IKQLight.h"

class EffectsBase;
class KQMatrix43;

class KQLightSet final : public IKQNodeLights {
public:
    // Each list grows 64 entries at a time.
    static constexpr std::uint32_t kGrowth = 64;

    KQLightSet();

    // Lights of the node being drawn.
    std::uint32_t AddNodeLight(IKQLight* light) override { return mNodeLights.Add(light); }
    void RemoveNodeLight(IKQLight* light) override { RemoveFirst(mNodeLights, light); }
    std::uint32_t GetNumberOfNodeLights() const { return mNodeLights.Size(); }
    IKQLight* GetNodeLight(std::uint32_t index) const { return mNodeLights[index]; }
    // Lights of the room being drawn, from which per-object lights are chosen.
    std::uint32_t AddRoomLight(IKQLight* light) { return mRoomLights.Add(light); }
    void RemoveRoomLight(IKQLight* light) { RemoveFirst(mRoomLights, light); }
    std::uint32_t GetNumberOfRoomLights() const { return mRoomLights.Size(); }
    IKQLight* GetRoomLight(std::uint32_t index) const { return mRoomLights[index]; }
    // Lights of the room that the shaders apply in extra passes.
    std::uint32_t AddPixelLight(IKQLight* light) { return mPixelLights.Add(light); }
    void RemovePixelLight(IKQLight* light) { RemoveFirst(mPixelLights, light); }
    std::uint32_t GetNumberOfPixelLights() const { return mPixelLights.Size(); }
    IKQLight* GetPixelLight(std::uint32_t index) const { return mPixelLights[index]; }
    // Effects kept with the current lights.
    std::uint32_t AddLightEffect(EffectsBase* effect) { return mLightEffects.Add(effect); }
    void RemoveLightEffect(EffectsBase* effect) { RemoveFirst(mLightEffects, effect); }
    std::uint32_t GetNumberOfLightEffects() const { return mLightEffects.Size(); }
    EffectsBase* GetLightEffect(std::uint32_t index) const { return mLightEffects[index]; }

    // The scene's sun, which the scene installs (it owns the light): named "SunLight" and
    // made directional here. Null until installed.
    void SetSunLight(IKQLight* sun);
    IKQLight* GetSunLight() const { return mSun; }

    // Brings the sun, then every node, room and pixel light (each list in order) into the
    // object's space; light effects are not touched.
    void TransformLights(const KQMatrix43& objectTransform);

    // For tests and reports: the room a list has.
    std::uint32_t GetNodeLightCapacity() const { return mNodeLights.Capacity(); }

private:
    template <typename T>
    static void RemoveFirst(KQArray<T*>& list, T* entry) {
        const std::int32_t at = list.Find(entry);
        if (at >= 0) list.RemoveAt(static_cast<std::uint32_t>(at));
    }

    KQArray<IKQLight*> mNodeLights{kGrowth};
    KQArray<IKQLight*> mRoomLights{kGrowth};
    KQArray<IKQLight*> mPixelLights{kGrowth};
    KQArray<EffectsBase*> mLightEffects{kGrowth};
    IKQLight* mSun = nullptr;
};
