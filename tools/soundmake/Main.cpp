// soundmake: makes the game's wave banks from data/sound/sounds.txt (sox and espeak-ng
// recipes and the tool's own fillers), PCM or Xbox ADPCM per bank, the same bytes on
// every run. Usage: soundmake SOUNDS.TXT OUT_DIRECTORY
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "SoundRecipes.h"

// Exits with 2 for wrong usage and 1 for any failure that it reports.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: soundmake SOUNDS.TXT OUT_DIRECTORY\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "soundmake: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    SoundList list;
    std::string error;
    if (!ReadSoundList(text.str(), list, error)) {
        std::fprintf(stderr, "soundmake: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // The result is not looked at, since the directory may already exist; if it cannot be made,
    // writing the first file into it fails instead.
    mkdir(argv[2], 0755);
    const char* tmp = std::getenv("TMPDIR");
    std::string work = std::string(tmp && *tmp ? tmp : "/tmp") + "/soundmake.XXXXXX";
    // mkdtemp replaces the XXXXXX inside the string itself, so work holds the real path from here
    // on.
    if (!mkdtemp(work.data())) {
        std::fprintf(stderr, "soundmake: cannot make a work directory\n");
        return 1;
    }
    const bool made = MakeBanks(list, work, argv[2], error);
    // Cleaning comes before the check of made, so that a failed run also removes its waves. Names
    // that were not made, or are shared by several lines, just fail to be removed; rmdir needs the
    // directory empty.
    for (const SoundLine& line : list.sounds) {
        std::remove((work + "/" + line.wave + ".wav").c_str());
        std::remove((work + "/" + line.wave + ".speech.wav").c_str());
    }
    rmdir(work.c_str());
    if (!made) {
        std::fprintf(stderr, "soundmake: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::string grammar = std::string(argv[2]) + "/" + kSpeechGrammarFile;
    std::ofstream out(grammar, std::ios::binary);
    out << SpeechGrammar();
    if (!out.flush()) {
        std::fprintf(stderr, "soundmake: cannot write %s\n", grammar.c_str());
        return 1;
    }
    return 0;
}
