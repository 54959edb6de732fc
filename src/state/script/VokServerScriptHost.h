// VokServerScriptHost: the data manager's part in running a dedicated-server script on the
// host: loading a lobby kind's shipped script and starting it, advancing it after each
// game, stopping it, and rebuilding it from the current game description when the host's
// front end asks (kMsgID_UpdateServerScript, kMsgID_GenerateASS; the latter also saves it
// as a signed ".but" on the title data drive). The data manager owns one and forwards its
// server-script services to it; RegisterMessageHandlers runs in the manager's phase.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "state/script/DedServerScript.h"

class KQGameMessage;
class VokGameInfo;

class VokServerScriptHost {
public:
    // The persistent title data directory the saved scripts live in, when no state
    // manager gives its own.
    static constexpr const char* kTitleDataDirectory = "t:";

    VokServerScriptHost() = default;
    ~VokServerScriptHost();
    VokServerScriptHost(const VokServerScriptHost&) = delete;
    VokServerScriptHost& operator=(const VokServerScriptHost&) = delete;

    void RegisterMessageHandlers();

    DedServerScript* GetServerScript() { return &mServerScript; }
    // Saves the script as the name's file name in the title data directory; the name
    // becomes that path. True when the container was written.
    bool SaveServerScript(KQString& name);
    // Loads and starts the shipped script of a lobby kind; true when it runs.
    bool ActivateASS(std::int32_t lobbyConfig);
    // One finished game; answers whether the script still runs.
    bool UpdateASS();
    void DeactivateASS();
    // Loads a script ("but": from the title data directory; else found through the mod
    // file system; the name becomes the path used) and answers whether it is valid.
    bool LoadASS(KQString& name);

    // The shipped ("ass") and saved ("but") script names of a game description; empty
    // when its lobby kind or script type has none.
    static KQString ShippedScriptName(const VokGameInfo& info, std::int32_t lobbyConfig);
    static KQString SavedScriptName(const VokGameInfo& info);

    void HandleGenerateASS(KQGameMessage* msg);
    void HandleUpdateServerScript(KQGameMessage* msg);

private:
    // The name's file name in the title data directory.
    static KQString TitleDataPath(const KQString& name);
    // Stops and empties the script, adds a block from the local game description and starts it.
    void Rebuild();

    DedServerScript mServerScript;
    bool mRegistered = false;
};
