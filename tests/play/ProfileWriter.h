// ProfileWriter: a saved profile in a run's user data (u:), written by the game's own save
// code and named in the platform options as the default profile, so that the front end of
// that run starts with it (the main menu then lets the player on to the multiplayer menu).
#pragma once

#include <filesystem>
#include <string>

#include "core/savegame/KQXSavedGameMgr.h"
#include "core/text/KQString.h"
#include "platform/kernel/KernelDrives.h"
#include "state/player/Dossier.h"
#include "state/player/PlatformOptions.h"

namespace tavrin::test {

// The run directory's "userdata" is the program's u: (VokHostOptions). Each name becomes a
// profile; the first is the default. False when any write fails.
inline bool WriteProfiles(const std::filesystem::path& runDir, std::initializer_list<const char*> names) {
    const std::filesystem::path userData = runDir / "userdata";
    std::filesystem::create_directories(userData);
    const std::string previous = plat::GetDriveRoot('u') ? plat::GetDriveRoot('u') : "";
    if (!plat::SetDriveRoot('u', userData.c_str())) return false;
    bool ok = true;
    {
        KQXSavedGameMgr store;
        store.Init();
        for (const char* name : names) {
            KQUnicodeString wide;
            wide.Set(name);
            Dossier dossier;
            ok = ok && dossier.Create(store, wide, nullptr) == kSavedGame_Success;
        }
        PlatformOptions options;
        options.SetDefaults();
        options.SetDefaultDossierName(KQString(*names.begin()));
        ok = ok && options.WriteToDisk();
    }
    plat::SetDriveRoot('u', previous.c_str());
    return ok;
}

}  // namespace tavrin::test
