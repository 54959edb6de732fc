// Reads arbitrary bytes as the colour-table block of the UI resource file; every id of the
// tables read (and one past each) is looked up, and the block written back reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "ui/component/KQColorTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    KQColorTableMgr* colors = KQColorTableMgr::Create();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    if (colors->Read(in)) {
        for (std::uint16_t t = 0; t <= colors->GetTableCount() && t < 32; ++t) {
            const KQColorTable* table = colors->GetTable(t);
            const std::uint32_t count = table ? table->GetCount() : 0;
            for (std::uint32_t e = 0; e <= count && e < 64; ++e) colors->GetARGB(KQColorTableMgr::MakeId(t, e));
        }
        std::ostringstream out;
        colors->Write(out);
        if (out.str() != std::string(reinterpret_cast<const char*>(data), out.str().size())) std::abort();
    }
    KQColorTableMgr::Destroy();
    return 0;
}
