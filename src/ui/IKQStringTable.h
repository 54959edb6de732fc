// IKQStringTable: the localised texts of the string tables, by 32-bit string id (the
// table index shifted left by 20, plus the entry index), for the subsystems below the
// user interface. Get answers null until the user interface installs a table service.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "frame/manager/KQServiceSlot.h"

class IKQStringTable : public KQServiceSlot<IKQStringTable> {
public:
    virtual ~IKQStringTable() = default;

    // The text of the id; false (the text left alone) when no loaded table holds it.
    virtual bool GetText(std::int32_t stringId, KQUnicodeString& text) const = 0;

    static constexpr std::int32_t MakeId(std::int32_t table, std::int32_t entry) { return (table << 20) + entry; }
};
