// The small records that materials, meshes, effects and screen elements keep for how they
// blend, alpha-test and depth-test, and the appliers that make them device state. Records
// keep small codes; the appliers translate them to the device's values. Note the senses:
// in the blend and alpha-test records mode 0 means on; in the depth record enable 1 is on.
#pragma once

#include <cstdint>

struct KQBlendState {
    std::uint32_t mode = 1;  // 0 blending on, 1 off (opaque)
    std::uint32_t source = 1;
    std::uint32_t destination = 0;
};

struct KQAlphaTestState {
    std::uint32_t mode = 1;        // 0 test on, 1 off
    std::uint32_t comparison = 7;  // 0 never ... 7 always
    std::uint8_t reference = 0;
};

struct KQDepthState {
    std::uint32_t enable = 1;      // 0 off, 1 on
    std::uint32_t comparison = 3;  // 0 never ... 7 always
    std::uint32_t write = 1;       // 0 off, 1 on
    std::uint32_t reserved0 = 0;   // kept for the records' layout; the appliers never read them
    std::uint32_t reserved1 = 0;
};

// The device value of a blend factor code (0-9); 0xFFFFFFFF outside the table.
std::uint32_t KQBlendFactorValue(std::uint32_t code);

// Each applier sets every state of its record at once. A value outside its table raises
// an assertion and leaves that one state as it was; the rest of the record still applies.
void ApplyBlendState(const KQBlendState& state);
void ApplyAlphaTestState(const KQAlphaTestState& state);
void ApplyDepthState(const KQDepthState& state);

// Forms that build the record and apply it.
void ApplyBlendState(std::uint32_t mode, std::uint32_t source, std::uint32_t destination);
void ApplyAlphaTestState(std::uint32_t mode, std::uint32_t comparison, std::uint8_t reference);
void ApplyDepthState(std::uint32_t enable, std::uint32_t comparison, std::uint32_t write, std::uint32_t reserved0,
                     std::uint32_t reserved1);
