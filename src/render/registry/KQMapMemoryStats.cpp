/*
 * Turns a memory block number into its name, sums entries of eight byte counters and prints one
 * entry as a text report. Add works field by field, and the report takes its two totals from
 * VideoTotal and SystemTotal at the moment it is made.
 */
#include "render/registry/KQMapMemoryStats.h"

#include <cstdio>

const char* KQMemoryBlockName(std::uint32_t block) {
    static const char* const kNames[] = {"Level", "Character", "Vehicle",   "Inventory", "Grass",
                                         "Tree",  "Effects",   "Interface", "Dynamic"};
    // The bound comes from the table itself, so a name appended there needs no second change. As
    // block is unsigned, this one test covers the whole range: 8 gives "Dynamic", 9 gives
    // "INVALID".
    return block < sizeof kNames / sizeof kNames[0] ? kNames[block] : "INVALID";
}

void KQMapMemoryStats::Add(const KQMapMemoryStats& other) {
    OtherSize += other.OtherSize;
    PhysicsSize += other.PhysicsSize;
    IndexSize += other.IndexSize;
    VertexSize += other.VertexSize;
    TangentSize += other.TangentSize;
    PushBufferSize += other.PushBufferSize;
    StaticLightingSize += other.StaticLightingSize;
    SurfaceSize += other.SurfaceSize;
}

const char* KQMapMemoryStats::Summary(const char* name) const {
    static char buffer[1024];
    // snprintf stops at 1023 characters and a null, so a very long name shortens the report
    // instead of running past the buffer.
    std::snprintf(buffer, sizeof buffer,
                  "--------------------------------\nMemory block name: %s.\n  Video Memory Summary:\n"
                  "  --------------------\n            VertexSize: %8d\n           TangentSize: %8d\n"
                  "        PushBufferSize: %8d\n    StaticLightingSize: %8d\n           SurfaceSize: %8d\n"
                  "                        --------\n           VidMemTotal: %8d\n System Memory Summary:\n"
                  " ---------------------\n             IndexSize: %8d\n           PhysicsSize: %8d\n"
                  "             OtherSize: %8d\n                        --------\n           SysMemTotal: %8d\n",
                  name, static_cast<int>(VertexSize), static_cast<int>(TangentSize), static_cast<int>(PushBufferSize),
                  static_cast<int>(StaticLightingSize), static_cast<int>(SurfaceSize), static_cast<int>(VideoTotal()),
                  static_cast<int>(IndexSize), static_cast<int>(PhysicsSize), static_cast<int>(OtherSize),
                  static_cast<int>(SystemTotal()));
    return buffer;
}
