// Reads arbitrary bytes as the awareness manager's stored form of a saved game. A form that
// reads must write back and read again to the same images; any other is refused. Nothing may
// read out of bounds, hang, leak pool entries or raise a fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "world/awareness/AwarenessMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    AwarenessMgr mgr;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    if (mgr.Read(in)) {
        std::ostringstream out;
        mgr.Write(out);
        AwarenessMgr again;
        std::istringstream back(out.str());
        if (!again.Read(back) || again.GetBrainArraySize() != mgr.GetBrainArraySize()) std::abort();
        std::ostringstream second;
        again.Write(second);
        if (second.str() != out.str()) std::abort();
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
