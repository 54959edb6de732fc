// The sound tool's list (data/sound/sounds.txt) and its recipes: bank lines ("bank N FILE
// pcm|adpcm FIRST-LAST") and sound lines ("ID[-LAST] WAVE RECIPE..."), read into banks
// of waves made by sox, espeak-ng or the tool itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "WaveBankWriter.h"

struct SoundBankPlan {
    std::uint32_t number = 0;
    std::string file;
    bool adpcm = false;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};

struct SoundLine {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::string wave;
    std::vector<std::string> recipe;  // the recipe's words, quotes removed
    std::uint32_t lineNumber = 0;
};

struct SoundList {
    std::vector<SoundBankPlan> banks;
    std::vector<SoundLine> sounds;
};

// Reads the list; false with a message naming the line on the first one it cannot take.
bool ReadSoundList(const std::string& text, SoundList& list, std::string& error);

// Makes the wave of a recipe as 16-bit mono 22050 Hz samples, using `workDirectory` for
// the tools' files; false with a message naming the recipe when it cannot run.
bool MakeWave(const SoundLine& line, const std::string& workDirectory, std::vector<std::int16_t>& samples,
              std::string& error);
// The same, with the first sample of each step of a "steps" recipe (empty for the others).
bool MakeWave(const SoundLine& line, const std::string& workDirectory, std::vector<std::int16_t>& samples,
              std::vector<std::uint32_t>& steps, std::string& error);

// The footstep tables' file beside the banks, and the most steps a footstep sound has.
inline constexpr const char* kFootstepFile = "footsteps.txt";
// The speech-recognition grammar of the squad orders, written beside the banks: a JSGF
// grammar whose public rule lists one phrase per word id, in the order of the order
// messages (flank twice: left, then right).
inline constexpr const char* kSpeechGrammarFile = "speech_en.xsr";
const char* SpeechGrammar();
inline constexpr std::uint32_t kMaxFootsteps = 64;

// Makes every bank of the list into `outDirectory`, and the footstep tables of its "steps"
// sounds; false with a message on the first failure.
bool MakeBanks(const SoundList& list, const std::string& workDirectory, const std::string& outDirectory,
               std::string& error);
