// Reads arbitrary bytes as the stream form of a simulated object, as a saved game or another
// console gives it: a refused read changes nothing and raises no fatal error; an accepted one
// writes back to bytes that read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "simulation/controller/VokSimController.h"

namespace {

std::string Written(const VokSimController& controller) {
    std::ostringstream out;
    controller.Write(out);
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    VokSimController controller;
    const std::string before = Written(controller);
    tavrin::fuzz::FatalErrorCount() = 0;
    std::istringstream in(bytes);
    controller.Read(in);
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    if (!in) {
        if (Written(controller) != before) std::abort();
        return 0;
    }
    const std::string first = Written(controller);
    VokSimController again;
    std::istringstream back(first);
    again.Read(back);
    if (!back || Written(again) != first) std::abort();
    return 0;
}
