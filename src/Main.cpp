// The program's entry. For now it reports its version and exits; the game manager
// turns it into the game.
#include <cstdio>
#include <cstring>

#include "core/memory/KQMemoryLog.h"

namespace {
// Memory logging is on for the whole run: switched on before main, with a first line.
struct MemoryLogAtStart {
    MemoryLogAtStart() {
        KQEnableMemoryLog();
        KQSetMemoryLogOn(true);
        KQWriteMemoryLogLine("Main: begin");
    }
} gMemoryLogAtStart;
}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: tavrin [--help]\n");
            return 0;
        }
    }
    std::printf("Tavrin %s\n", TAVRIN_VERSION_TEXT);
    return 0;
}
