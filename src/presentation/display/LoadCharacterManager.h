// LoadCharacterManager: the characters loaded for the current mission, one loader a name, so
// that a model asked for by name is built from the loaded character instead of read again.
#pragma once

#include <istream>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"

class CharacterLoader;
class IBoneList;

class LoadCharacterManager {
public:
    LoadCharacterManager() = default;
    ~LoadCharacterManager() { Clear(); }
    LoadCharacterManager(const LoadCharacterManager&) = delete;
    LoadCharacterManager& operator=(const LoadCharacterManager&) = delete;

    // Reads the character `name` from `in` against the bone list, unless one of that name is
    // held; the loader is kept only when the read succeeds. True when the name is held after.
    bool LoadCharacter(std::istream& in, const KQString& name, const IBoneList* boneList);
    // The loader of that name (exact, case-sensitive), or null.
    const CharacterLoader* FindCharacter(const KQString& name) const;
    std::uint32_t GetCount() const { return mCharacterLoaderList.Size(); }
    // Deletes every loader.
    void Clear();

private:
    KQArray<CharacterLoader*> mCharacterLoaderList{40};
};
