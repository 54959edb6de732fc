// Reads arbitrary bytes as a motion bank ("motion.dat"). A bank that reads holds only keys
// inside its pools: every motion's bones are sampled, and the bank writes a form that reads
// back to the same bytes. A bank that fails is empty. Nothing may read past the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "assets/anim/MotionBank.h"
#include "core/math/KQFastMath.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    KQFastMath::BuildTables();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    MotionBank bank;
    tavrin::fuzz::FatalErrorCount() = 0;
    const bool ok = bank.Read(in);
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    if (!ok) {
        if (bank.GetNumMotions() != 0) std::abort();
        return 0;
    }
    for (std::uint16_t id = 0; id < bank.GetNumMotions(); ++id) {
        const MotionData& motion = *bank.GetMotionData(id);
        for (std::uint16_t b = 0; b < motion.GetNumBones(); ++b) {
            for (float f = 0.0f; f < motion.GetNumFrames() && f < 16.0f; f += 1.5f) {
                KQVector3 v;
                KQQuat q;
                if (motion.GetNumTranslationKeys(b)) motion.GetTranslation(f, b, v);
                if (motion.GetNumRotationKeys(b)) motion.GetRotation(f, b, q);
            }
        }
    }
    std::ostringstream out;
    bank.Write(out);
    MotionBank again;
    std::istringstream back(out.str());
    if (!again.Read(back)) std::abort();
    std::ostringstream twice;
    again.Write(twice);
    if (twice.str() != out.str()) std::abort();
    return 0;
}
