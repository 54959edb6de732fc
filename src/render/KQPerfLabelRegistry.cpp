/*
 * Times labelled scopes. FindOrAddLabel turns a text into an id, OpenScope and CloseScope gather
 * ticks under that id, and RecordAndRestart turns the ticks into the milliseconds that the report
 * reads. Ids index mEntries in order of creation, while report indices go through mOrder, which is
 * sorted by name.
 */
#include "render/KQPerfLabelRegistry.h"

#include <algorithm>

#include "platform/kernel/KernelTime.h"

KQPerfLabelRegistry& KQPerfLabelRegistry::Instance() {
    static KQPerfLabelRegistry* registry = [] {
        static KQPerfLabelRegistry made;
        IKQPerfLabels::Set(&made);
        IKQPerfLabelReport::Set(&made);
        return &made;
    }();
    return *registry;
}

std::int32_t KQPerfLabelRegistry::FindOrAddLabel(const char* name) {
    const std::string text(name ? name : "");
    auto at = std::lower_bound(mOrder.begin(), mOrder.end(), text,
                               [this](std::int32_t id, const std::string& key) { return mEntries[id].name < key; });
    // lower_bound stops at the first name not below the text, which is either the label itself or
    // the place to insert it. With "a" and "c" known, "b" gets id 2 and position 1.
    if (at != mOrder.end() && mEntries[*at].name == text) return *at;
    const auto id = static_cast<std::int32_t>(mEntries.size());
    mEntries.push_back(Entry{text});
    mOrder.insert(at, id);
    return id;
}

// The pointer holds until the next new label, which may move the vector's entries.
KQPerfLabelRegistry::Entry* KQPerfLabelRegistry::Find(std::int32_t id) {
    return id >= 0 && static_cast<std::size_t>(id) < mEntries.size() ? &mEntries[id] : nullptr;
}

void KQPerfLabelRegistry::OpenScope(std::int32_t id) {
    if (!mTiming) return;
    Entry* entry = Find(id);
    if (!entry || entry->running) return;
    entry->start = plat::PerformanceCounter();
    entry->running = true;
}

// Timing is not checked here, so a scope opened before timing went off still stops.
void KQPerfLabelRegistry::CloseScope(std::int32_t id) {
    Entry* entry = Find(id);
    if (!entry || !entry->running) return;
    entry->total += plat::PerformanceCounter() - entry->start;
    entry->running = false;
}

void KQPerfLabelRegistry::RecordAndRestart() {
    const double frequency = static_cast<double>(plat::PerformanceFrequency());
    for (Entry& entry : mEntries) {
        // With a frequency of 1,000,000, 2,500 ticks record as 2.5 ms.
        entry.recordedMs = frequency > 0.0 ? static_cast<float>(static_cast<double>(entry.total) * 1000.0 / frequency)
                                           : 0.0f;
        entry.total = 0;
    }
}

const char* KQPerfLabelRegistry::GetLabelName(std::uint32_t index) const {
    return index < mOrder.size() ? mEntries[mOrder[index]].name.c_str() : "";
}

float KQPerfLabelRegistry::GetRecordedMs(std::uint32_t index) const {
    return index < mOrder.size() ? mEntries[mOrder[index]].recordedMs : 0.0f;
}

std::uint64_t KQPerfLabelRegistry::GetTotalTicks(std::int32_t id) const {
    return id >= 0 && static_cast<std::size_t>(id) < mEntries.size() ? mEntries[id].total : 0;
}

bool KQPerfLabelRegistry::IsRunning(std::int32_t id) const {
    return id >= 0 && static_cast<std::size_t>(id) < mEntries.size() && mEntries[id].running;
}
