// strmake: writes the game's string resource and key text file from their readable source.
//   strmake <source> <out strings.res> <out strings.txt> [--header <out Name.h>]
#include <cstdio>
#include <cstring>
#include <string>

#include "StrMake.h"
#include "core/debug/KQDebugger.h"

int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 6 && std::strcmp(argv[4], "--header") == 0)) {
        std::fprintf(stderr, "usage: strmake <source> <out strings.res> <out strings.txt> [--header <out Name.h>]\n");
        return 2;
    }
    // The manager's own reports (a key line it cannot read) go to the terminal.
    KQDebugger::Create(8, 0)->SetDebugOutput(true);
    StrMakeOutput output{argv[2], argv[3], argc == 6 ? argv[5] : ""};
    std::string error;
    const bool ok = StrMake(argv[1], output, error);
    KQDebugger::DestroyAll();
    if (!ok) {
        std::fprintf(stderr, "strmake: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
