/*
 * Keeps one owned loader for each character name: LoadCharacter adds it, FindCharacter lends it
 * out, Clear deletes it.
 */
#include "presentation/display/LoadCharacterManager.h"

#include "assets/character/CharacterLoader.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"

bool LoadCharacterManager::LoadCharacter(std::istream& in, const KQString& name, const IBoneList* boneList) {
    // A name already held returns before the stream is touched, so its read position does not
    // move.
    if (FindCharacter(name)) return true;
    CharacterLoader* loader = new CharacterLoader();
    if (!loader->Read(in, name, boneList)) {
        KQChannelLine(0, "LoadCharacterManager: the character ", name.CStr(), " did not load");
        delete loader;
        return false;
    }
    mCharacterLoaderList.Add(loader);
    return true;
}

const CharacterLoader* LoadCharacterManager::FindCharacter(const KQString& name) const {
    for (const CharacterLoader* loader : mCharacterLoaderList) {
        if (!KQVERIFY(loader != nullptr)) continue;
        if (loader->GetName() == name) return loader;
    }
    return nullptr;
}

// Pointers handed out by FindCharacter dangle after this call.
void LoadCharacterManager::Clear() {
    for (CharacterLoader* loader : mCharacterLoaderList) delete loader;
    mCharacterLoaderList.RemoveAll();
}
