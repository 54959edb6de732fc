// Reads arbitrary bytes as a counted item: the first byte's bit 1 picks a thrown item (clear)
// or a hand-held item (set), its bit 0 the stream form (clear) or the XML element of an
// inventory (set) for the rest. A stream read either fails without changing the item or
// writes a form that reads back to the same bytes; an XML read either refuses the element or
// leaves both counts equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/text/KQXMLParser.h"
#include "objects/items/HandHeldItem.h"
#include "objects/items/ThrownItem.h"

namespace {

template <typename Item>
void ReadAs(bool xml, const std::string& bytes) {
    Item item;
    if (!xml) {
        std::istringstream in(bytes);
        item.Read(in);
        if (!in) {
            if (item.GetCount() != Item::kDefaultCount || !item.GetItemFileName().IsEmpty()) std::abort();
        } else {
            std::ostringstream out;
            item.Write(out);
            Item again;
            std::istringstream back(out.str());
            again.Read(back);
            std::ostringstream twice;
            again.Write(twice);
            if (!back || twice.str() != out.str()) std::abort();
        }
    } else {
        KQXMLParser parser;
        std::istringstream in(bytes);
        if (!parser.Parse(in) || !parser.GetRoot()) return;
        if (item.ReadXml(*parser.GetRoot()) && item.GetCount() != item.GetInitialCount()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool xml = (data[0] & 1u) != 0;
    if ((data[0] & 2u) == 0) {
        ReadAs<ThrownItem>(xml, bytes);
    } else {
        ReadAs<HandHeldItem>(xml, bytes);
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
