// Reads arbitrary bytes as an inventory: the first byte's bit 0 picks its stream form (clear),
// with the item classes registered, or the text of a kit file (set) for the rest. A stream
// read either fails, leaving six empty slots, or gives an inventory whose written form reads
// back to the same bytes; a kit read fills no slot past the sixth. Nothing may crash or raise
// a fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "frame/classes/KQClassUtils.h"
#include "human/inventory/Inventory.h"
#include "objects/items/ItemClasses.h"

namespace {

std::string Written(const Inventory& inventory) {
    std::ostringstream out;
    inventory.Write(out);
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    static const bool registered = [] {
        KQClassUtils* classes = KQClassUtils::Create();
        classes->Initialize();
        RegisterItemClasses(*classes);
        return true;
    }();
    (void)registered;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    Inventory inventory;
    std::istringstream in(bytes);
    if ((data[0] & 1u) == 0) {
        inventory.Read(in);
        if (!in) {
            if (inventory.GetItemCount() != Inventory::kNumSlots || inventory.CountItems() != 0) std::abort();
        } else {
            const std::string first = Written(inventory);
            Inventory again;
            std::istringstream back(first);
            again.Read(back);
            if (!back || Written(again) != first) std::abort();
        }
    } else {
        inventory.ReadKit(in, KQString("fuzz.kit"));
        for (std::int32_t slot = static_cast<std::int32_t>(Inventory::kNumSlots);
             slot < static_cast<std::int32_t>(inventory.GetItemCount()); ++slot)
            if (inventory.GetItem(slot)) std::abort();
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
