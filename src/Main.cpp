// The program's entry. For now it reports its version and exits; the game manager
// turns it into the game.
#include <cstdio>
#include <cstring>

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
