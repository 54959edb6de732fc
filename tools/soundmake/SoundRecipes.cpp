/*
 * Reads the sound list, makes the samples of each named wave and packs them into wave banks.
 * ReadSoundList turns the text into bank plans and sound lines; MakeBanks walks the banks, calls
 * MakeWave once for each wave it needs and shares the result among the ids that use it. MakeWave
 * computes filler and steps itself and runs sox or espeak-ng for the other kinds, reading their
 * output back through ReadWave. Failures travel up as false with a text in error, and files
 * already written stay in place.
 */
#include "SoundRecipes.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "AdpcmEncoder.h"
#include "RunProgram.h"

namespace {

// The one sample rate in use here: computed waves are made at it, sox is told to write it, and
// ReadWave refuses others.
constexpr std::uint32_t kRate = 22050;

// A '#' starts a comment only where a word would begin, so a#b stays one word and a quoted "#" is
// kept. A quote likewise opens only at the start of a word, and may give an empty one. Carriage
// returns count as blanks, so lines ending in CR LF read the same.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            const std::size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                error = "a quoted text is not closed";
                return false;
            }
            word = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        }
        words.push_back(word);
    }
    return true;
}

// Nine digits at most, so the largest value, 999999999, fits 32 bits without an overflow check. A
// failure may leave value partly read.
bool ReadNumber(const std::string& text, std::uint32_t& value) {
    if (text.empty() || text.size() > 9) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return true;
}

// "12" gives 12 to 12 and "5-9" gives 5 to 9; "9-5", "5-" and "1-2-3" are refused. On success
// first <= last holds, which the table sizes in MakeBanks depend on.
bool ReadRange(const std::string& text, std::uint32_t& first, std::uint32_t& last) {
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) {
        if (!ReadNumber(text, first)) return false;
        last = first;
        return true;
    }
    return ReadNumber(text.substr(0, dash), first) && ReadNumber(text.substr(dash + 1), last) && first <= last;
}

std::string Describe(const SoundLine& line) {
    std::string text = "line " + std::to_string(line.lineNumber) + " (" + line.wave;
    for (const std::string& word : line.recipe) text += " " + word;
    return text + ")";
}

// Reads four bytes as a little-endian number; the caller must make sure that at + 3 is inside the
// string. The casts through unsigned char keep bytes from 0x80 up from being sign-extended.
std::uint32_t Word(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

// The samples of a 16-bit mono 22050 Hz RIFF WAV file.
bool ReadWave(const std::string& path, std::vector<std::int16_t>& samples) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string bytes = buffer.str();
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return false;
    bool formatOk = false;
    // The chunks start after the 12-byte RIFF header, each with a 4-byte id and a 4-byte length
    // before its body.
    std::size_t at = 12;
    // With 8 bytes known to be left, body cannot pass the end, so the subtraction that clamps size
    // cannot wrap.
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        std::size_t size = Word(bytes, at + 4);
        const std::size_t body = at + 8;
        if (size > bytes.size() - body) size = bytes.size() - body;  // sox leaves piped lengths open
        if (id == "fmt " && size >= 16) {
            const auto format = static_cast<unsigned char>(bytes[body]) | static_cast<unsigned char>(bytes[body + 1]) << 8;
            const auto channels = static_cast<unsigned char>(bytes[body + 2]);
            const std::uint32_t rate = Word(bytes, body + 4);
            const auto bits = static_cast<unsigned char>(bytes[body + 14]);
            // The format tag is plain PCM (1) or the extensible one (0xFFFE). A data chunk counts
            // only after a format chunk that passed.
            formatOk = (format == 1 || format == 0xFFFE) && channels == 1 && rate == kRate && bits == 16;
        } else if (id == "data" && formatOk) {
            // An odd last byte is dropped, and a wave without samples counts as a failure.
            samples.resize(size / 2);
            std::memcpy(samples.data(), bytes.data() + body, samples.size() * 2);
            return !samples.empty();
        }
        // Chunks are padded to an even length that their size leaves out: a body of 5 bytes takes
        // 6.
        at = body + size + (size & 1);
    }
    return false;
}

}  // namespace

// Adds to the list without clearing it, and stops at the first bad line with the items before it
// already added. Line numbers count from 1 and include blank and comment lines.
bool ReadSoundList(const std::string& text, SoundList& list, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    std::uint32_t number = 0;
    std::vector<std::string> words;
    while (std::getline(in, raw)) {
        ++number;
        std::string why;
        if (!SplitWords(raw, words, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        if (words.empty()) continue;
        if (words[0] == "bank") {
            SoundBankPlan bank;
            if (words.size() != 5 || !ReadNumber(words[1], bank.number) || (words[3] != "pcm" && words[3] != "adpcm") ||
                !ReadRange(words[4], bank.first, bank.last)) {
                error = "line " + std::to_string(number) + ": a bank line is 'bank N FILE pcm|adpcm FIRST-LAST'";
                return false;
            }
            bank.file = words[2];
            bank.adpcm = words[3] == "adpcm";
            list.banks.push_back(bank);
            continue;
        }
        SoundLine line;
        line.lineNumber = number;
        // At least three words means the recipe has at least one, which MakeWave relies on when it
        // reads recipe[0].
        if (words.size() < 3 || !ReadRange(words[0], line.first, line.last)) {
            error = "line " + std::to_string(number) + ": a sound line is 'ID[-LAST] WAVE RECIPE...'";
            return false;
        }
        line.wave = words[1];
        // The wave's name becomes a file name in the work directory: letters, digits and '_'.
        for (char c : line.wave) {
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) {
                error = "line " + std::to_string(number) + ": a wave name is lower-case letters, digits and '_'";
                return false;
            }
        }
        line.recipe.assign(words.begin() + 2, words.end());
        list.sounds.push_back(line);
    }
    return true;
}

// For callers that have no use for the step boundaries; they are made and dropped.
bool MakeWave(const SoundLine& line, const std::string& workDirectory, std::vector<std::int16_t>& samples,
              std::string& error) {
    std::vector<std::uint32_t> steps;
    return MakeWave(line, workDirectory, samples, steps, error);
}

// Fills samples with 16-bit mono at kRate. The steps stay empty for every kind but "steps", and
// that is how MakeBanks tells a footstep sound from the others.
bool MakeWave(const SoundLine& line, const std::string& workDirectory, std::vector<std::int16_t>& samples,
              std::vector<std::uint32_t>& steps, std::string& error) {
    const std::vector<std::string>& recipe = line.recipe;
    const std::string& kind = recipe[0];
    samples.clear();
    steps.clear();
    if (kind == "steps") {
        // COUNT footfalls SPACING ms apart (each a little early or late, the same on every
        // run): 50 ms of decaying noise over a tone of HZ, made here. The start of each is a
        // step boundary of the footstep tables.
        std::uint32_t count = 0, spacing = 0, hz = 0;
        if (recipe.size() != 4 || !ReadNumber(recipe[1], count) || count == 0 || count > kMaxFootsteps ||
            !ReadNumber(recipe[2], spacing) || spacing < 60 || spacing > 2000 || !ReadNumber(recipe[3], hz) || hz == 0 ||
            hz >= kRate / 2) {
            error = "cannot run the recipe of " + Describe(line) + ": steps takes a count (1-" +
                    std::to_string(kMaxFootsteps) + "), a spacing of 60-2000 ms and a frequency below 11025 Hz";
            return false;
        }
        // A spacing of 500 ms gives a gap of 11025 samples. Even at 60 ms the gap is 1323 and the
        // shortest step 1191, still longer than the burst of 1102.
        const std::uint32_t gap = kRate * spacing / 1000;
        const std::uint32_t burst = kRate / 20;
        // A fixed seed makes every run the same; it is set once for the wave and runs on, so the
        // footfalls of one wave differ from each other.
        std::uint32_t noise = 0x2545F491u;
        std::uint32_t at = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            steps.push_back(at);
            // Up to a tenth of the spacing early or late.
            const std::int32_t shift = static_cast<std::int32_t>((i * 7919u) % 21u) - 10;
            // The shift is a percentage of the gap, from -10 to 10. With a gap of 11025, step 0
            // has shift -10 and 9923 samples, step 1 has shift -8 and 10143, so step 2 starts at
            // 20066. The sum is done signed because the shift can be negative.
            const std::uint32_t length = static_cast<std::uint32_t>(static_cast<std::int32_t>(gap) + shift * static_cast<std::int32_t>(gap) / 100);
            // The zeros are the silence that follows the burst.
            samples.resize(at + length, 0);
            for (std::uint32_t j = 0; j < burst && j < length; ++j) {
                noise = noise * 1664525u + 1013904223u;
                // The generator's upper 16 bits, mapped to -1 up to just below 1.
                const double white = static_cast<double>(static_cast<std::int32_t>(noise >> 16) - 32768) / 32768.0;
                const double tone = std::sin(2.0 * 3.14159265358979323846 * hz * j / kRate);
                // Falls to about 0.018 (e to the power -4) by the end of the burst, so the cut to
                // silence is hardly heard.
                const double envelope = std::exp(-static_cast<double>(j) / (burst / 4.0));
                // The weights add up to 1, so the peak stays within 12000 and cannot overflow 16
                // bits.
                samples[at + j] = static_cast<std::int16_t>(std::lround(12000.0 * envelope * (0.6 * white + 0.4 * tone)));
            }
            at += length;
        }
        return true;
    }
    if (kind == "filler") {
        // 20 ms of a tone in the band the line names (1000 Hz without one), at -12 dB,
        // made here: the same samples on every machine.
        std::uint32_t hz = 1000;
        if (recipe.size() > 2 || (recipe.size() == 2 && (!ReadNumber(recipe[1], hz) || hz == 0 || hz >= kRate / 2))) {
            error = "cannot run the recipe of " + Describe(line) + ": filler takes one frequency below 11025 Hz";
            return false;
        }
        // 441 samples. A frequency that is a multiple of 50 Hz fits whole cycles into them (1000
        // Hz gives 20), so the tone can repeat without a jump.
        const std::uint32_t frames = kRate / 50;
        samples.resize(frames);
        for (std::uint32_t i = 0; i < frames; ++i) {
            const double phase = 2.0 * 3.14159265358979323846 * hz * i / kRate;
            samples[i] = static_cast<std::int16_t>(std::lround(8192.0 * std::sin(phase)));
        }
        return true;
    }
    const std::string out = workDirectory + "/" + line.wave + ".wav";
    std::vector<std::string> command;
    if (kind == "synth" || kind == "music") {
        if (recipe.size() < 2) {
            error = "cannot run the recipe of " + Describe(line) + ": " + kind + " needs sox's synth arguments";
            return false;
        }
        // -R keeps sox's random numbers the same on each run, and -n takes no input file. The
        // recipe's words follow as synth arguments, one each: "synth 0.5 sine 440" ends the
        // command in "synth 0.5 sine 440".
        command = {"sox", "-R", "-n", "-r", std::to_string(kRate), "-c", "1", "-b", "16", out, "synth"};
        command.insert(command.end(), recipe.begin() + 1, recipe.end());
    } else if (kind == "speak") {
        // A voice, a pitch of 0-99 when the line gives one, and the text.
        std::uint32_t pitch = 0;
        if ((recipe.size() != 3 && recipe.size() != 4) ||
            (recipe.size() == 4 && (!ReadNumber(recipe[2], pitch) || pitch > 99))) {
            error = "cannot run the recipe of " + Describe(line) + ": speak takes a voice, a pitch of 0-99 and a text";
            return false;
        }
        // The raw speech gets a file of its own, since sox reads it while writing the final wave.
        // sox's silence effect trims from the start, so the speech is reversed, trimmed and
        // reversed back to lose its end.
        const std::string spoken = workDirectory + "/" + line.wave + ".speech.wav";
        std::vector<std::string> speak = {"espeak-ng", "-v", recipe[1], "-w", spoken};
        if (recipe.size() == 4) speak.insert(speak.end(), {"-p", recipe[2]});
        // The "--" ends the options, so a text that begins with a dash is still spoken.
        speak.insert(speak.end(), {"--", recipe.back()});
        if (!tools::RunProgram(speak)) {
            error = "cannot run the recipe of " + Describe(line) + ": espeak-ng failed";
            return false;
        }
        // Peaks at -1 dB, and the voice's trailing silence cut: a line lasts as long as it is heard.
        command = {"sox",  "-R", spoken, "-r", std::to_string(kRate), "-c", "1", "-b", "16", out, "norm", "-1",
                   "reverse", "silence", "1", "0.01", "0.5%", "reverse"};
    } else {
        error = "cannot run the recipe of " + Describe(line) + ": no recipe '" + kind +
                "' (synth, speak, filler, music, steps)";
        return false;
    }
    // A program that reports success may still leave a wave of another format, for instance when
    // recipe arguments change it, so the file itself is checked.
    if (!tools::RunProgram(command) || !ReadWave(out, samples)) {
        error = "cannot run the recipe of " + Describe(line) + ": " + command[0] + " made no 16-bit mono 22050 Hz wave";
        return false;
    }
    return true;
}

// Needs both directories to exist. Banks are written one by one, so an error in a later bank
// leaves the earlier files behind.
bool MakeBanks(const SoundList& list, const std::string& workDirectory, const std::string& outDirectory,
               std::string& error) {
    // The pointers lead into list.sounds, which does not change during the call.
    std::map<std::string, const SoundLine*> waveRecipes;
    std::map<std::string, std::vector<std::int16_t>> made;
    std::map<std::string, std::vector<std::uint32_t>> madeSteps;
    // The footstep tables: sound id, its length in samples, each step's first sample, 0.
    std::ostringstream footsteps;
    footsteps << "# The step boundaries of the footstep sounds in samples, written by soundmake from\n"
                 "# data/sound/sounds.txt: ID SAMPLES FIRST-SAMPLE-OF-EACH-STEP... 0 (the end).\n";
    for (const SoundLine& line : list.sounds) {
        auto found = waveRecipes.find(line.wave);
        // Several lines may share a wave only with the same recipe, as the samples are cached by
        // wave name. Checking all lines first finds a clash before any program runs.
        if (found != waveRecipes.end() && found->second->recipe != line.recipe) {
            error = "line " + std::to_string(line.lineNumber) + ": the wave '" + line.wave +
                    "' has another recipe on line " + std::to_string(found->second->lineNumber);
            return false;
        }
        waveRecipes.emplace(line.wave, &line);
    }
    for (const SoundBankPlan& bank : list.banks) {
        // One entry for each id of the bank, at id - first: for ids 100-103 there are 4 entries,
        // and id 102 is entry 2.
        std::vector<WaveBankEntrySource> entries(bank.last - bank.first + 1);
        std::vector<bool> given(entries.size(), false);
        for (const SoundLine& line : list.sounds) {
            for (std::uint32_t id = line.first; id <= line.last; ++id) {
                // A line's range may reach past the bank; the ids outside it are left to the other
                // banks.
                if (id < bank.first || id > bank.last) continue;
                if (given[id - bank.first]) {
                    error = "line " + std::to_string(line.lineNumber) + ": id " + std::to_string(id) + " is given twice";
                    return false;
                }
                // Made on first use and kept for all banks, so a wave shared by ten ids runs its
                // programs once. A line with no id in any bank is never made.
                auto wave = made.find(line.wave);
                if (wave == made.end()) {
                    std::vector<std::int16_t> samples;
                    std::vector<std::uint32_t> steps;
                    if (!MakeWave(line, workDirectory, samples, steps, error)) return false;
                    wave = made.emplace(line.wave, std::move(samples)).first;
                    madeSteps.emplace(line.wave, std::move(steps));
                }
                // Two steps at 500 ms give "ID 20066 0 9923 0". The first step starts at 0 as
                // well, so a 0 marks the end only after the first place.
                if (const std::vector<std::uint32_t>& steps = madeSteps[line.wave]; !steps.empty()) {
                    footsteps << id << ' ' << wave->second.size();
                    for (std::uint32_t step : steps) footsteps << ' ' << step;
                    footsteps << " 0\n";
                }
                WaveBankEntrySource& entry = entries[id - bank.first];
                entry.wave = line.wave;
                entry.adpcm = bank.adpcm;
                // The true length, without the padding of the last ADPCM block: 441 frames stay
                // 441, though they are encoded as 7 blocks of 64 samples, 252 bytes against 882 in
                // PCM.
                entry.frames = static_cast<std::uint32_t>(wave->second.size());
                if (bank.adpcm) {
                    entry.data = AdpcmEncode(wave->second.data(), entry.frames, 1);
                } else {
                    entry.data.resize(wave->second.size() * 2);
                    std::memcpy(entry.data.data(), wave->second.data(), entry.data.size());
                }
                given[id - bank.first] = true;
            }
        }
        // Every id of the bank's range must have a sound; a gap stops the run before this bank is
        // written.
        for (std::size_t i = 0; i < given.size(); ++i) {
            if (!given[i]) {
                error = "bank " + std::to_string(bank.number) + " (" + bank.file + "): no sound line gives id " +
                        std::to_string(bank.first + i);
                return false;
            }
        }
        const std::vector<std::uint8_t> bytes = WriteWaveBank(bank.file, entries);
        const std::string path = outDirectory + "/" + bank.file;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + path;
            return false;
        }
    }
    // Written even when no sound has steps; the file then holds just its two comment lines.
    const std::string path = outDirectory + "/" + kFootstepFile;
    std::ofstream steps(path, std::ios::trunc);
    steps << footsteps.str();
    if (!steps) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// One public rule in JSGF with twelve fixed phrases as alternatives. The text is a literal, so the
// caller must not free it; the tool's main function writes it out as it stands.
const char* SpeechGrammar() {
    return "#JSGF V1.0;\n"
           "grammar squad;\n"
           "public <order> = flank left | flank right | regroup | advance | plant charge | suppress | medic |\n"
           "    attack vehicle | use object | escort | laze target | protect;\n";
}
