#include "scene/camera/KQAccumulator.h"

#include <algorithm>

#include "render/KQDeviceShadow.h"
#include "render/KQLightSet.h"
#include "render/KQRenderer.h"
#include "render/shader/KQCoreShader.h"
#include "scene/camera/KQCamera.h"

KQAccumulator gDefaultAccumulator;

namespace {

Room* gCurrentRoom = nullptr;

// The light set's lists by number: node, room, pixel.
std::uint32_t Count(KQLightSet& set, int list) {
    return list == 0 ? set.GetNumberOfNodeLights() : list == 1 ? set.GetNumberOfRoomLights() : set.GetNumberOfPixelLights();
}
IKQLight* LightAt(KQLightSet& set, int list, std::uint32_t i) {
    return list == 0 ? set.GetNodeLight(i) : list == 1 ? set.GetRoomLight(i) : set.GetPixelLight(i);
}
void Put(KQLightSet& set, int list, IKQLight* light) {
    if (list == 0) set.AddNodeLight(light);
    else if (list == 1) set.AddRoomLight(light);
    else set.AddPixelLight(light);
}
void Take(KQLightSet& set, int list, IKQLight* light) {
    if (list == 0) set.RemoveNodeLight(light);
    else if (list == 1) set.RemoveRoomLight(light);
    else set.RemovePixelLight(light);
}

}  // namespace

Room* KQGetCurrentRoom() { return gCurrentRoom; }
void KQSetCurrentRoom(Room* room) { gCurrentRoom = room; }

void KQAccumulator::Add(const KQAccumulatedObject& entry) {
    mEntries.push_back(entry);
    Note(mEntries.back());
}

void KQAccumulator::Note(KQAccumulatedObject& added) {
    added.room = gCurrentRoom;
    added.lightStart = static_cast<std::uint32_t>(mLights.size());
    added.effectStart = static_cast<std::uint32_t>(mEffects.size());
    added.lightCounts[0] = added.lightCounts[1] = added.lightCounts[2] = 0;
    added.effectCount = 0;
    if (!KQRenderer::Get()) return;
    KQLightSet& set = KQRenderer::Get()->GetLightSet();
    for (int list = 0; list < 3; ++list) {
        const std::uint32_t count = Count(set, list);
        for (std::uint32_t i = 0; i < count; ++i) mLights.push_back(LightAt(set, list, i));
        added.lightCounts[list] = count;
    }
    added.effectCount = set.GetNumberOfLightEffects();
    for (std::uint32_t i = 0; i < added.effectCount; ++i) mEffects.push_back(set.GetLightEffect(i));
}

void KQAccumulator::Draw(KQCamera* camera) {
    if (mEntries.empty()) return;
    const KQVector3& eye = camera->GetPosition();
    // The keys are sorted with the entries' places rather than the entries themselves: the
    // sort compares the same keys either way, so it makes the same order, ties included,
    // without moving whole entries.
    mOrder.clear();
    for (std::size_t i = 0; i < mEntries.size(); ++i) {
        KQAccumulatedObject& entry = mEntries[i];
        entry.sortKey = eye.DistanceSquared(entry.sphere.GetCenter());
        mOrder.push_back(SortPlace{entry.sortKey, static_cast<std::uint32_t>(i)});
    }
    std::sort(mOrder.begin(), mOrder.end(), [](const SortPlace& a, const SortPlace& b) { return a.key > b.key; });
    // A draw may not add to the list it is drawn from; the loop reads the size once.
    const std::size_t count = mOrder.size();
    KQLightSet* set = KQRenderer::Get() ? &KQRenderer::Get()->GetLightSet() : nullptr;
    const KQDeviceShadowRun run;
    // Between two shader draws only the second's object transform reaches the device.
    const KQShaderBatchRun batches;
    for (std::size_t i = 0; i < count; ++i) {
        const KQAccumulatedObject& entry = mEntries[mOrder[i].index];
        if (!entry.object) continue;
        // The room and lights it was deferred with apply again for its draw only: node,
        // pixel and room lights and the effects go back in, and out in the reverse order.
        Room* const outer = gCurrentRoom;
        gCurrentRoom = entry.room;
        IKQLight* const* lights = GetLights(entry);
        EffectsBase* const* effects = GetEffects(entry);
        const std::uint32_t first[3] = {0, entry.lightCounts[0], entry.lightCounts[0] + entry.lightCounts[1]};
        static constexpr int kPutOrder[3] = {0, 2, 1};
        // Most entries were deferred with no lights or effects: nothing goes in or out.
        const bool withLights =
            set && (entry.lightCounts[0] | entry.lightCounts[1] | entry.lightCounts[2] | entry.effectCount) != 0;
        if (withLights) {
            for (int list : kPutOrder) {
                for (std::uint32_t k = 0; k < entry.lightCounts[list]; ++k) Put(*set, list, lights[first[list] + k]);
            }
            for (std::uint32_t k = 0; k < entry.effectCount; ++k) set->AddLightEffect(effects[k]);
        }
        if (entry.object->DrawsThroughShadersOnly()) {
            entry.object->DrawAccumulated(camera, entry);
        } else {
            const KQDeviceShadowPause pause;
            entry.object->DrawAccumulated(camera, entry);
            KQShaderBatchRun::Interrupt();
        }
        if (withLights) {
            for (std::uint32_t k = entry.effectCount; k-- > 0;) set->RemoveLightEffect(effects[k]);
            for (int i = 2; i >= 0; --i) {
                const int list = kPutOrder[i];
                for (std::uint32_t k = entry.lightCounts[list]; k-- > 0;) Take(*set, list, lights[first[list] + k]);
            }
        }
        // The room that was current around the flush (the drawing room's) is current again.
        gCurrentRoom = outer;
    }
    Clear();
}
