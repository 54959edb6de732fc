// The program's registry of performance labels: one entry per label text (sites with the
// same text share it) holding a timer in performance-counter ticks. A scope opened on a
// running timer changes nothing, and the first close stops it; with timing off a scope
// reads no clock and counts nothing. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/perf/IKQPerfLabelReport.h"
#include "frame/perf/IKQPerfLabels.h"

class KQPerfLabelRegistry final : public IKQPerfLabels, public IKQPerfLabelReport {
public:
    // The registry, made and installed behind IKQPerfLabels and IKQPerfLabelReport on first use.
    static KQPerfLabelRegistry& Instance();

    std::int32_t FindOrAddLabel(const char* name) override;
    void OpenScope(std::int32_t id) override;
    void CloseScope(std::int32_t id) override;

    void RecordAndRestart() override;
    void SetTiming(bool on) override { mTiming = on; }
    bool IsTiming() const { return mTiming; }
    std::uint32_t GetLabelCount() const override { return static_cast<std::uint32_t>(mOrder.size()); }
    const char* GetLabelName(std::uint32_t index) const override;
    float GetRecordedMs(std::uint32_t index) const override;

    // The ticks a label has gathered since the last RecordAndRestart; 0 for an unknown id.
    std::uint64_t GetTotalTicks(std::int32_t id) const;
    bool IsRunning(std::int32_t id) const;

private:
    struct Entry {
        std::string name;
        float recordedMs = 0.0f;
        std::uint64_t start = 0;
        std::uint64_t total = 0;
        bool running = false;
    };
    Entry* Find(std::int32_t id);

    std::vector<Entry> mEntries;        // by id
    std::vector<std::int32_t> mOrder;   // ids in ascending name order
    bool mTiming = true;
};
