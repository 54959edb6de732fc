// missionmake: writes missions made from other missions plus a few edits (MissionMaker.h has
// the description's form) into the data directory, through the game's mission writer; with
// --check, writes them apart and names each committed mission that differs from its description.
// usage: missionmake [--check] <description> <data directory>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "MissionMaker.h"
#include "core/files/KQModSystem.h"
#include "data/mission/MissionFile.h"
#include "platform/kernel/KernelDrives.h"

namespace {

bool ReadFile(const std::filesystem::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 4 && std::string(argv[1]) == "--check";
    if (argc != 3 && !check) {
        std::fprintf(stderr, "usage: missionmake [--check] <description> <data directory>\n");
        return 2;
    }
    const std::filesystem::path description = argv[argc - 2];
    const std::filesystem::path data = argv[argc - 1];
    std::string text;
    if (!ReadFile(description, text)) {
        std::fprintf(stderr, "missionmake: cannot read %s\n", description.c_str());
        return 1;
    }
    std::vector<missionmake::Recipe> recipes;
    std::string error;
    if (!missionmake::ParseDescription(text, recipes, error)) {
        std::fprintf(stderr, "missionmake: %s: %s\n", description.c_str(), error.c_str());
        return 1;
    }
    // The missions are written through the game's file system, drive d: the data directory, or
    // for a check a directory of their own.
    std::filesystem::path out = data;
    if (check) {
        char pattern[] = "/tmp/missionmake.XXXXXX";
        if (!mkdtemp(pattern)) {
            std::fprintf(stderr, "missionmake: cannot make a directory to check in\n");
            return 1;
        }
        out = pattern;
    }
    plat::SetDriveRoot('d', out.c_str());
    plat::SetRunDirectory(out.c_str());
    KQModSystem mods;
    mods.AddDiscMod();
    // A mission made earlier in the description is the base of later ones as it was made.
    std::map<std::string, std::string> made;
    int status = 0;
    const std::string scripts = description.parent_path().empty() ? "." : description.parent_path().string();
    for (const missionmake::Recipe& recipe : recipes) {
        std::string base;
        const auto earlier = made.find(recipe.mBase);
        if (earlier != made.end()) {
            base = earlier->second;
        } else if (!ReadFile(data / recipe.mBase, base)) {
            std::fprintf(stderr, "missionmake: cannot read the mission %s\n", (data / recipe.mBase).c_str());
            status = 1;
            break;
        }
        MissionFile mission;
        if (!missionmake::MakeMission(recipe, base, scripts, mission, error)) {
            std::fprintf(stderr, "missionmake: %s: %s\n", description.c_str(), error.c_str());
            status = 1;
            break;
        }
        std::string bytes;
        if (!mission.Save(("d:\\" + recipe.mOutput).c_str()) || !ReadFile(out / recipe.mOutput, bytes)) {
            std::fprintf(stderr, "missionmake: cannot write %s\n", (out / recipe.mOutput).c_str());
            status = 1;
            break;
        }
        made[recipe.mOutput] = bytes;
        std::string committed;
        if (check && (!ReadFile(data / recipe.mOutput, committed) || committed != bytes)) {
            std::fprintf(stderr, "missionmake: %s differs from what %s writes (missionmake %s %s)\n",
                         (data / recipe.mOutput).c_str(), description.c_str(), description.c_str(), data.c_str());
            status = 1;
        }
    }
    if (check) {
        std::error_code ignored;
        std::filesystem::remove_all(out, ignored);
    }
    return status;
}
