// What the performance counters read of the renderer's registries: the performance
// labels with their recorded times, and the named memory blocks. Both are reached
// through installable slots; without a renderer they are absent and the report is empty.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"

// The performance-label registry, as its once-a-second reader sees it. Labels are kept
// in ascending name order; a name joins caller and callee with an underscore.
class IKQPerfLabelReport : public KQServiceSlot<IKQPerfLabelReport> {
public:
    virtual ~IKQPerfLabelReport() = default;

    // Records each label's accumulated milliseconds and restarts its timer.
    virtual void RecordAndRestart() = 0;
    // Whether the scopes read the clock: only while the report has somewhere to go (a scope
    // costs two clock reads, and the frame opens thousands of them).
    virtual void SetTiming(bool on) = 0;
    virtual std::uint32_t GetLabelCount() const = 0;
    virtual const char* GetLabelName(std::uint32_t index) const = 0;
    // Milliseconds recorded by the last RecordAndRestart.
    virtual float GetRecordedMs(std::uint32_t index) const = 0;
};

// The renderer's named memory registry: byte counts under names ("MAPMEM...").
class IKQNamedMemory : public KQServiceSlot<IKQNamedMemory> {
public:
    virtual ~IKQNamedMemory() = default;

    virtual std::uint32_t GetEntryCount() const = 0;
    virtual const char* GetEntryName(std::uint32_t index) const = 0;
    virtual std::uint32_t GetEntryBytes(std::uint32_t index) const = 0;
};
