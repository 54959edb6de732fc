// moviemake: writes the game's sample movies from data/video/movies.txt with Debian's ffmpeg:
// each a test source picture (320 x 240, 30 frames a second) with a sine tone of its own
// pitch, MPEG-4 video and Vorbis sound in Matroska, the same bytes on every run.
// Usage: moviemake MOVIES.TXT DATA_DIRECTORY
//
// A line of the list: the movie's path under the data directory, the picture source, the
// seconds and the tone's pitch in hertz. Sources: testsrc, testsrc2, smptebars, rgbtestsrc,
// pal75bars, yuvtestsrc, or color:RRGGBB for one colour.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RunProgram.h"

namespace {

struct MovieLine {
    int lineNumber = 0;
    std::string path;
    std::string source;
    int seconds = 0;
    int pitch = 0;
};

bool IsPatternSource(const std::string& source) {
    static const char* const kSources[] = {"testsrc", "testsrc2", "smptebars", "rgbtestsrc", "pal75bars", "yuvtestsrc"};
    for (const char* known : kSources) {
        if (source == known) return true;
    }
    return false;
}

bool IsColour(const std::string& source) {
    if (source.size() != 12 || source.compare(0, 6, "color:") != 0) return false;
    for (std::size_t i = 6; i < source.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(source[i]))) return false;
    }
    return true;
}

// A path of plain names under the data directory, ending in .xmv.
bool IsMoviePath(const std::string& path) {
    if (path.size() < 5 || path.compare(path.size() - 4, 4, ".xmv") != 0 || path[0] == '/') return false;
    for (char c : path) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '/' || c == '.')) return false;
    }
    return path.find("..") == std::string::npos;
}

std::string PictureFilter(const MovieLine& line) {
    const std::string shape = "size=320x240:rate=30:duration=" + std::to_string(line.seconds);
    if (IsColour(line.source)) return "color=c=0x" + line.source.substr(6) + ":" + shape;
    return line.source + "=" + shape;
}

bool MakeDirectories(const std::string& file) {
    for (std::size_t at = file.find('/', 1); at != std::string::npos; at = file.find('/', at + 1)) {
        const std::string directory = file.substr(0, at);
        if (mkdir(directory.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool MakeMovie(const MovieLine& line, const std::string& dataDirectory) {
    const std::string out = dataDirectory + "/" + line.path;
    if (!MakeDirectories(out)) return false;
    const std::string seconds = std::to_string(line.seconds);
    return tools::RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                "-f", "lavfi", "-i", PictureFilter(line),
                "-f", "lavfi", "-i", "sine=frequency=" + std::to_string(line.pitch) + ":sample_rate=22050:duration=" + seconds,
                "-c:v", "mpeg4", "-q:v", "5", "-g", "30", "-pix_fmt", "yuv420p",
                "-c:a", "libvorbis", "-ac", "1", "-q:a", "0",
                "-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact", "-map_metadata", "-1",
                "-f", "matroska", out});
}

bool ReadLine(const std::string& text, int number, MovieLine& line) {
    std::istringstream words(text);
    line.lineNumber = number;
    if (!(words >> line.path >> line.source >> line.seconds >> line.pitch)) return false;
    std::string extra;
    if (words >> extra) return false;
    return IsMoviePath(line.path) && (IsPatternSource(line.source) || IsColour(line.source)) && line.seconds >= 1 &&
           line.seconds <= 10 && line.pitch >= 50 && line.pitch <= 8000;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: moviemake MOVIES.TXT DATA_DIRECTORY\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "moviemake: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string text;
    int number = 0;
    int made = 0;
    while (std::getline(in, text)) {
        ++number;
        const std::size_t hash = text.find('#');
        if (hash != std::string::npos) text.erase(hash);
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        MovieLine line;
        if (!ReadLine(text, number, line)) {
            std::fprintf(stderr, "moviemake: %s line %d is not a movie line\n", argv[1], number);
            return 1;
        }
        if (!MakeMovie(line, argv[2])) {
            std::fprintf(stderr, "moviemake: ffmpeg could not write %s\n", line.path.c_str());
            return 1;
        }
        ++made;
    }
    std::printf("moviemake: %d movies written\n", made);
    return 0;
}
