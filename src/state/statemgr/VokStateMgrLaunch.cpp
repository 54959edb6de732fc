// The launch options: the line kept from d:\commandLine.txt (or the host's launch
// options) and its parse into flags, names and values.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "core/console/KQConsoleWords.h"
#include "core/debug/KQDebugger.h"
#include "core/text/KQParser.h"
#include "state/IVokNetworkMgr.h"
#include "sim/IVokSimulationMgr.h"
#include "state/IVokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

// The options in the order a token is compared with them. An option with an argument
// makes the argument the current token, which the options further down then see.
enum LaunchOption {
    kOption_Mission,
    kOption_Toe,
    kOption_AutoServe,
    kOption_Server,
    kOption_Client,
    kOption_Password,
    kOption_BuildBinary,
    kOption_Stencil,
    kOption_NwMsgDump,
    kOption_ModSet,
    kOption_ServerScript,
    kOption_SplitScreen,
    kOption_RunSpeed,
    kOption_PlayerName,
    kOption_Live,
    kOption_Ranked,
    kOption_Count
};

struct LaunchOptionEntry {
    const char* text;
    bool takesArgument;
    std::uint32_t flag;
};

const LaunchOptionEntry kLaunchOptions[kOption_Count] = {
    {"-mission", true, kLaunchFlag_Mission},
    {"-toe", true, kLaunchFlag_Toe},
    {"-autoserve", false, kLaunchFlag_AutoServe},
    {"-server", false, kLaunchFlag_Server},
    {"-client", true, kLaunchFlag_Client},
    {"-password", true, 0},
    {"-buildbinary", false, kLaunchFlag_BuildBinary},
    {"+stencil", false, kLaunchFlag_Stencil},
    {"-nwmsgdump", false, 0},
    {"-modset", true, kLaunchFlag_ModSet},
    {"-serverscript", true, kLaunchFlag_ServerScript},
    {"-splitscreen", false, kLaunchFlag_SplitScreen},
    {"-runspeed", true, 0},
    {"-playername", true, 0},
    {"-live", false, kLaunchFlag_Live},
    {"-ranked", false, kLaunchFlag_Ranked},
};

void WriteLine(const char* format, const char* text) {
    char line[VokStateMgr::kLaunchLineSize + 96];
    std::snprintf(line, sizeof line, format, text);
    KQWriteChannel0(line);
}

// The token into a buffer of the launch line's size (a token never exceeds the line
// it came from; a longer one would be cut).
void CopyToken(char* to, const char* from) {
    std::size_t n = 0;
    while (from[n] && n + 1 < VokStateMgr::kLaunchLineSize) {
        to[n] = from[n];
        ++n;
    }
    to[n] = '\0';
}

// A whole token read as a finite float; false for anything else (and for "").
bool ReadFloat(const char* text, float& value) {
    if (!text[0]) return false;
    char* end = nullptr;
    const float read = std::strtof(text, &end);
    if (*end != '\0' || !std::isfinite(read)) return false;
    value = read;
    return true;
}

}  // namespace

void VokStateMgr::KeepLaunchLine(const char* line) {
    if (!line || !line[0]) return;
    std::size_t length = std::strlen(line);
    if (length >= kLaunchLineSize) {
        KQWriteChannel0("VokStateMgr::KeepLaunchLine - the launch line is longer than 254 characters; the rest is ignored\n");
        length = kLaunchLineSize - 1;
    }
    std::memcpy(mLaunchLine, line, length);
    mLaunchLine[length] = '\0';
    mHasLaunchLine = true;
    mLaunchLineParsed = false;
}

void VokStateMgr::ParseLaunchOptions() {
    if (!mHasLaunchLine || mLaunchLineParsed) return;
    std::istringstream in(mLaunchLine);
    KQParser parser(&in);
    // A token is never longer than the line it came from.
    char current[kLaunchLineSize];
    // "-client" followed by another option has no address (an online client finds its host):
    // that option is read as the next token.
    char carried[kLaunchLineSize];
    bool haveCarried = false;
    while (haveCarried || parser.GetToken()) {
        CopyToken(current, haveCarried ? carried : parser.GetTokenText());
        haveCarried = false;
        bool known = false;
        for (int option = 0; option < kOption_Count; ++option) {
            const LaunchOptionEntry& entry = kLaunchOptions[option];
            if (!KQConsoleEqualsIgnoreCase(current, entry.text)) continue;
            known = true;
            if (entry.takesArgument)
                CopyToken(current, parser.GetToken() ? parser.GetTokenText() : "");
            if (option == kOption_Client && current[0] == '-') {
                CopyToken(carried, current);
                haveCarried = true;
                current[0] = '\0';
            }
            const char* argument = current;
            mLaunchFlags |= entry.flag;
            switch (option) {
                case kOption_Mission: mMissionFileName = argument; break;
                case kOption_Toe: mTOEFileName = argument; break;
                case kOption_Client:
                    mServerAddress = argument;
                    WriteLine("Reading server address: [%s]\n", argument);
                    break;
                case kOption_Password: IVokRulesMgr::Get()->SetPassword(0, argument); break;
                case kOption_NwMsgDump:
                    if (IVokNetworkMgr* network = IVokNetworkMgr::Get()) network->EnableMessageDump();
                    KQWriteChannel0("Network messages enabled. Use nwmsgdump on console to disable.\n");
                    break;
                case kOption_ModSet:
                    mModSetFileName = argument;
                    WriteLine("Mods setting file specified: %s\n", argument);
                    break;
                case kOption_ServerScript:
                    mServerScriptFileName = argument;
                    WriteLine("Server script file specified: %s\n", argument);
                    break;
                case kOption_RunSpeed: {
                    float speed = 0.0f;
                    if (!ReadFloat(argument, speed)) {
                        KQWriteChannel0("VokStateMgr::ParseLaunchOptions - -runspeed without a number, ignored\n");
                        break;
                    }
                    if (IVokSimulationMgr* sim = IVokSimulationMgr::Get()) sim->SetPlayerRunSpeed(speed);
                    char line[64];
                    std::snprintf(line, sizeof line, "Player Run Speed: %g\n", static_cast<double>(speed));
                    KQWriteChannel0(line);
                    break;
                }
                case kOption_PlayerName:
                    mPlayerNameGiven = true;
                    mLaunchPlayerName = argument;
                    break;
                default: break;
            }
        }
        // A word that is not an option may be the value of a misspelled one ("-pasword
        // secret"), so only option-looking words are logged with their text.
        if (!known && current[0] == '-') {
            WriteLine("VokStateMgr::ParseLaunchOptions - unknown launch option skipped: %s\n", current);
            // A misspelt option changes what the run does: the player is told where he looks.
            std::fprintf(stderr, "tavrin: unknown launch option %s skipped\n", current);
        } else if (!known) {
            KQWriteChannel0("VokStateMgr::ParseLaunchOptions - a word that is no launch option skipped (not shown)\n");
        }
    }
    mLaunchLineParsed = true;
}
