// scriptc: compiles a mission's "ScriptSource" into its "ScriptCompiled" text and dependency list and
// writes the mission file back; or prints the source of a mission's compiled script.
// usage: scriptc compile <mission.mis> [source.txt]     (without a source file: the mission's own)
//        scriptc decompile <mission.mis>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "ScriptCompiler.h"
#include "core/files/KQModSystem.h"
#include "data/mission/MissionFile.h"
#include "data/script/ScriptData.h"
#include "platform/kernel/KernelDrives.h"

int main(int argc, char** argv) {
    const std::string verb = argc >= 3 ? argv[1] : "";
    if ((verb != "compile" || argc > 4) && (verb != "decompile" || argc != 3)) {
        std::fprintf(stderr, "usage: scriptc compile <mission.mis> [source.txt]\n       scriptc decompile <mission.mis>\n");
        return 2;
    }
    // The mission is read and written through the game's file system, its directory as drive d.
    const std::string path = argv[2];
    const std::size_t slash = path.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string gamePath = "d:\\" + (slash == std::string::npos ? path : path.substr(slash + 1));
    plat::SetDriveRoot('d', directory.c_str());
    plat::SetRunDirectory(directory.c_str());
    KQModSystem mods;
    mods.AddDiscMod();
    MissionFile mission;
    if (!mission.LoadEditor(gamePath.c_str())) {
        std::fprintf(stderr, "scriptc: cannot read the mission %s\n", argv[2]);
        return 1;
    }
    ScriptData& data = mission.GetScriptData();
    std::string error;
    if (verb == "decompile") {
        std::string source;
        if (!scriptc::Decompile(data, source, error)) {
            std::fprintf(stderr, "scriptc: %s\n", error.c_str());
            return 1;
        }
        std::fputs(source.c_str(), stdout);
        return 0;
    }
    std::string source = data.GetScriptSource().CStr();
    if (argc == 4) {
        std::ifstream in(argv[3], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "scriptc: cannot read %s\n", argv[3]);
            return 1;
        }
        std::ostringstream text;
        text << in.rdbuf();
        source = text.str();
    }
    if (!scriptc::Compile(source, data, error)) {
        std::fprintf(stderr, "scriptc: %s\n", error.c_str());
        return 1;
    }
    if (!mission.Save(gamePath.c_str())) {
        std::fprintf(stderr, "scriptc: cannot write the mission %s\n", argv[2]);
        return 1;
    }
    return 0;
}
