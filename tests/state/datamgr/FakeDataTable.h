// A data-manager fake's table: entries the test owns, by index in the order added, each
// with the name it is found by. A fake answers it from GetTable for its slot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state/IVokDataTable.h"

namespace tavrin::test {

template <typename File>
class FakeDataTable final : public IVokDataTable {
public:
    void Add(File* file, const char* name = "") {
        mFiles.push_back(file);
        mNames.emplace_back(name);
    }
    std::uint16_t Count() const override { return static_cast<std::uint16_t>(mFiles.size()); }
    void* Entry(std::uint16_t index) const override { return index < mFiles.size() ? mFiles[index] : nullptr; }
    std::uint16_t Find(const KQString& name) const override {
        for (std::size_t i = 0; i < mNames.size(); ++i) {
            if (name == mNames[i].c_str()) return static_cast<std::uint16_t>(i);
        }
        return kNullDataIndex;
    }

private:
    std::vector<File*> mFiles;
    std::vector<std::string> mNames;
};

}  // namespace tavrin::test
