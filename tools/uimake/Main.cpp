// uimake: writes the game's UI resource file from its readable layout.
//   uimake <layout.xml> <out game_x.res>
#include <cstdio>
#include <string>

#include "UiMake.h"
#include "core/debug/KQDebugger.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: uimake <layout.xml> <out game_x.res>\n");
        return 2;
    }
    KQDebugger::Create(8, 0)->SetDebugOutput(true);
    std::string error;
    const bool ok = UiMake(argv[1], argv[2], error);
    KQDebugger::DestroyAll();
    if (!ok) {
        std::fprintf(stderr, "uimake: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
