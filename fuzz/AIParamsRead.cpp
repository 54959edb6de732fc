// Reads arbitrary bytes as "aiparams.xml", a file a user may edit: nothing may crash or hang,
// every value that comes out is a finite float within its range (or its default), none is
// subnormal, the two divisors stay above 0, and what was
// read writes a file that reads back to the same values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "ai/AIParams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static AIParams* params = AIParams::Create();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    params->Read(in, "aiparams.xml");
    for (std::uint32_t i = 0; i < AIParams::kNumParams; ++i) {
        const float value = params->Get(i);
        float low = 0.0f;
        float high = 0.0f;
        if (!std::isfinite(value) || !AIParams::GetRange(i, low, high)) std::abort();
        if (value != AIParams::GetDefault(i) && (value < low || value > high)) std::abort();
        if (value != 0.0f && std::fpclassify(value) != FP_NORMAL) std::abort();
    }
    if (params->Get(AIParams::aipSuppressionBleedOffTime) <= 0.0f || params->Get(AIParams::aipThreatImportanceMaxRange) <= 0.0f)
        std::abort();
    std::ostringstream out;
    params->Write(out);
    const std::string written = out.str();
    std::istringstream again(written);
    if (!params->Read(again, "aiparams.xml")) std::abort();
    std::ostringstream back;
    params->Write(back);
    if (back.str() != written) std::abort();
    return 0;
}
