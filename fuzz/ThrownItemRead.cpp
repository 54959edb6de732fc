// Reads arbitrary bytes as a thrown item: an even first byte takes the rest as the stream
// form, an odd one as the XML element of an inventory. A stream read either fails without
// changing the item or writes a form that reads back to the same bytes; an XML read either
// refuses the element or leaves both counts equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/text/KQXMLParser.h"
#include "objects/items/ThrownItem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    ThrownItem item;
    if (data[0] % 2 == 0) {
        std::istringstream in(bytes);
        item.Read(in);
        if (!in) {
            if (item.GetCount() != ThrownItem::kDefaultCount || !item.GetItemFileName().IsEmpty()) std::abort();
        } else {
            std::ostringstream out;
            item.Write(out);
            ThrownItem again;
            std::istringstream back(out.str());
            again.Read(back);
            std::ostringstream twice;
            again.Write(twice);
            if (!back || twice.str() != out.str()) std::abort();
        }
    } else {
        KQXMLParser parser;
        std::istringstream in(bytes);
        if (!parser.Parse(in) || !parser.GetRoot()) return 0;
        if (item.ReadXml(*parser.GetRoot()) && item.GetCount() != item.GetInitialCount()) std::abort();
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
