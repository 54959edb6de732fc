// The small records that materials, meshes, effects and screen elements keep for how they
// blend, alpha-test and depth-test, and the appliers that make them device state. Records
// keep small codes; the appliers translate them to the device's values. Note the senses:
// in the blend and alpha-test records mode 0 means on; in the depth record enable 1 is on.
#pragma once

#include <cstdint>

// The records' codes, as the records (and the files that keep them) number them.
enum KQBlendMode : std::uint32_t { kBlend_On = 0, kBlend_Off = 1 };
// Blend factors, in the order of KQBlendFactorValue's table.
enum KQBlendFactor : std::uint32_t {
    kBlendFactor_Zero = 0,
    kBlendFactor_One = 1,
    kBlendFactor_SrcAlpha = 2,
    kBlendFactor_InvSrcAlpha = 3,
    kBlendFactor_SrcColor = 4,
    kBlendFactor_InvSrcColor = 5,
    kBlendFactor_DestColor = 6,
    kBlendFactor_InvDestColor = 7,
    kBlendFactor_DestAlpha = 8,
    kBlendFactor_InvDestAlpha = 9,
};
enum KQAlphaTestMode : std::uint32_t { kAlphaTest_On = 0, kAlphaTest_Off = 1 };
// Comparisons of the alpha and depth tests: the device's comparison is never + the code.
enum KQCompare : std::uint32_t {
    kCompare_Never = 0,
    kCompare_Less = 1,
    kCompare_Equal = 2,
    kCompare_LessEqual = 3,
    kCompare_Greater = 4,
    kCompare_NotEqual = 5,
    kCompare_GreaterEqual = 6,
    kCompare_Always = 7,
};
enum KQDepthTest : std::uint32_t { kDepth_Off = 0, kDepth_On = 1 };
enum KQDepthWrite : std::uint32_t { kDepthWrite_Off = 0, kDepthWrite_On = 1 };

struct KQBlendState {
    std::uint32_t mode = kBlend_Off;
    std::uint32_t source = kBlendFactor_One;
    std::uint32_t destination = kBlendFactor_Zero;
};

struct KQAlphaTestState {
    std::uint32_t mode = kAlphaTest_Off;
    std::uint32_t comparison = kCompare_Always;
    std::uint8_t reference = 0;
};

struct KQDepthState {
    std::uint32_t enable = kDepth_On;
    std::uint32_t comparison = kCompare_LessEqual;
    std::uint32_t write = kDepthWrite_On;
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
void ApplyBlendState(KQBlendMode mode, KQBlendFactor source, KQBlendFactor destination);
void ApplyAlphaTestState(KQAlphaTestMode mode, KQCompare comparison, std::uint8_t reference);
void ApplyDepthState(KQDepthTest enable, KQCompare comparison, KQDepthWrite write, std::uint32_t reserved0 = 0,
                     std::uint32_t reserved1 = 0);

// While one lives, every ApplyDepthState applies the guard's record in place of the one it
// is given: a pass whose draws must all test depth one way, whatever their own records say
// (the sky behind the drawn scene). Guards nest; the last one made rules until it ends,
// and puts the device's depth states back as it found them.
class KQForcedDepthState {
public:
    explicit KQForcedDepthState(const KQDepthState& state);
    ~KQForcedDepthState();
    KQForcedDepthState(const KQForcedDepthState&) = delete;
    KQForcedDepthState& operator=(const KQForcedDepthState&) = delete;

private:
    KQDepthState mState;
    const KQDepthState* mOuter;
    std::uint32_t mSaved[3] = {};  // test, comparison and writes as the device held them
};
