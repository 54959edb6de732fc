// KQNamedMemoryRegistry: the renderer's named memory counters: byte counts under names
// ("MAPMEM100_LevelMemory" and the rest), kept in name order, which the performance
// counters print. A name is bound once and its counter stays where it is; made and
// installed behind IKQNamedMemory on first use. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "frame/perf/IKQPerfLabelReport.h"

class KQNamedMemoryRegistry final : public IKQNamedMemory {
public:
    static KQNamedMemoryRegistry& Instance();

    // The counter of that name, made (0) when new; its address never changes.
    std::uint32_t& Bind(const char* name);
    // The counter's bytes; 0 for a name never bound.
    std::uint32_t GetBytes(const char* name) const;

    std::uint32_t GetEntryCount() const override { return static_cast<std::uint32_t>(mEntries.size()); }
    const char* GetEntryName(std::uint32_t index) const override;
    std::uint32_t GetEntryBytes(std::uint32_t index) const override;

private:
    KQNamedMemoryRegistry() = default;
    const std::pair<const std::string, std::uint32_t>* At(std::uint32_t index) const;

    std::map<std::string, std::uint32_t> mEntries;
};
