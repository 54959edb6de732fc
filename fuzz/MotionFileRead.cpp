// Reads arbitrary bytes as a motion file (".smt") for the soldier's skeleton. A motion that
// loads is thinned, its velocity taken out and every bone sampled; its bank record must read
// back and write the same bytes again. Nothing may read past the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "SmtWriter.h"
#include "assets/anim/BoneList.h"
#include "assets/anim/MotionLoader.h"
#include "core/math/KQFastMath.h"
#include "core/streams/KQStreamIO.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    KQFastMath::BuildTables();
    static BoneList bones = [] {
        BoneList list;
        const auto& skeleton = smt::SoldierSkeleton();
        list.SetNumBones(static_cast<std::uint16_t>(skeleton.size()));
        for (std::size_t i = 0; i < skeleton.size(); ++i) list.SetBoneName(static_cast<std::uint16_t>(i), skeleton[i].name);
        return list;
    }();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    float version = 0.0f;
    if (size < 4) return 0;
    KQReadFloat(in, &version);
    MotionLoader loader;
    loader.SetBoneList(&bones);
    MotionData motion;
    tavrin::fuzz::FatalErrorCount() = 0;
    const bool loaded = loader.LoadMotionDataBMF(motion, in);
    // Every read is measured first: a short file is refused, never read past its end.
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    if (!loaded) return 0;
    const std::uint8_t on[3] = {1, 1, static_cast<std::uint8_t>(data[size - 1] & 1)};
    motion.ReduceKeysByRate(1 + data[0] % 6);
    motion.ReduceKeysByTolerance(0.001f);
    motion.ExtractVelocity(on, on, KQVector3(0.0f, 0.0f, 0.0f));
    if (size & 1) motion.DownSampleRotations(0.0001f);
    for (std::uint16_t b = 0; b < motion.GetNumBones(); ++b) {
        for (float f = 0.0f; f < motion.GetNumFrames() && f < 64.0f; f += 0.75f) {
            KQVector3 v;
            KQQuat q;
            if (motion.GetNumTranslationKeys(b)) motion.GetTranslation(f, b, v);
            if (motion.GetNumRotationKeys(b)) motion.GetRotation(f, b, q);
        }
    }
    std::ostringstream out;
    motion.Write(out);
    auto pools = BoneMotionData::AllocateKeyPools(motion.GetTotalRotationKeys(), motion.GetTotalTranslationKeys());
    std::istringstream back(out.str());
    MotionData again;
    if (!again.Read(back)) std::abort();
    BoneMotionData::ReleaseKeyPools();
    std::ostringstream twice;
    again.Write(twice);
    if (twice.str() != out.str()) std::abort();
    return 0;
}
