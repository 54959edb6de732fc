#include "GlobWriter.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace globpack {

namespace {

// Packed lengths are 16-bit, so a block never exceeds 65535 bytes; smaller blocks
// leave more codes unused in each.
constexpr std::size_t kBlockSize = 8192;
// A pair must occur this often to pay for its table entry.
constexpr std::uint32_t kMinPairCount = 3;

// counts holds 65536 zeros on entry and on return: one per byte pair.
void EncodeBlock(const std::uint8_t* data, std::size_t size, std::vector<std::uint32_t>& counts,
                 std::vector<std::uint8_t>& out) {
    std::vector<std::uint8_t> buffer(data, data + size);
    std::array<std::uint8_t, 256> left, right{};
    std::array<bool, 256> inUse{};
    for (int c = 0; c < 256; ++c) left[c] = static_cast<std::uint8_t>(c);
    for (std::uint8_t b : buffer) inUse[b] = true;

    int freeCode = 255;
    for (;;) {
        // A code is free when the block never holds it as a byte and no pair has it.
        while (freeCode >= 0 && inUse[freeCode]) --freeCode;
        if (freeCode < 0 || buffer.size() < 2) break;

        std::uint32_t best = 0, bestPair = 0;
        for (std::size_t i = 0; i + 1 < buffer.size(); ++i) {
            const std::uint32_t pair = static_cast<std::uint32_t>(buffer[i]) << 8 | buffer[i + 1];
            if (++counts[pair] > best) {
                best = counts[pair];
                bestPair = pair;
            }
        }
        for (std::size_t i = 0; i + 1 < buffer.size(); ++i) counts[static_cast<std::uint32_t>(buffer[i]) << 8 | buffer[i + 1]] = 0;
        if (best < kMinPairCount) break;

        const std::uint8_t a = static_cast<std::uint8_t>(bestPair >> 8), b = static_cast<std::uint8_t>(bestPair);
        const std::uint8_t code = static_cast<std::uint8_t>(freeCode);
        inUse[code] = true;
        left[code] = a;
        right[code] = b;
        std::size_t w = 0;
        for (std::size_t r = 0; r < buffer.size();) {
            if (r + 1 < buffer.size() && buffer[r] == a && buffer[r + 1] == b) {
                buffer[w++] = code;
                r += 2;
            } else {
                buffer[w++] = buffer[r++];
            }
        }
        buffer.resize(w);
    }

    // The pair table as runs: a count of 128 or more skips literal codes and then gives
    // one code; a smaller count gives count + 1 codes.
    int code = 0;
    auto putCode = [&](int c) {
        out.push_back(left[c]);
        if (left[c] != c) out.push_back(right[c]);
    };
    while (code < 256) {
        int literals = 0;
        while (code + literals < 256 && literals < 128 && left[code + literals] == code + literals) ++literals;
        if (literals > 0) {
            out.push_back(static_cast<std::uint8_t>(literals + 127));
            code += literals;
            if (code == 256) break;
            putCode(code++);
            continue;
        }
        int pairs = 0;
        while (code + pairs < 256 && pairs < 128 && left[code + pairs] != code + pairs) ++pairs;
        out.push_back(static_cast<std::uint8_t>(pairs - 1));
        for (int i = 0; i < pairs; ++i) putCode(code++);
    }
    out.push_back(static_cast<std::uint8_t>(buffer.size() >> 8));
    out.push_back(static_cast<std::uint8_t>(buffer.size()));
    out.insert(out.end(), buffer.begin(), buffer.end());
}

void PutInt32(std::ostream& out, std::uint32_t value) {
    const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 24)};
    out.write(bytes, 4);
}

}  // namespace

std::vector<std::uint8_t> BytePairEncode(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> out;
    std::vector<std::uint32_t> counts(65536, 0);
    for (std::size_t start = 0; start < size; start += kBlockSize) {
        EncodeBlock(data + start, std::min(kBlockSize, size - start), counts, out);
    }
    return out;
}

bool WriteGlob(std::ostream& out, const std::vector<InputFile>& files, Packing packing) {
    struct Entry {
        std::int32_t type;
        std::vector<std::uint8_t> packed;
    };
    std::vector<Entry> entries(files.size());
    std::uint64_t maxUncompressed = 0, maxCompressed = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const InputFile& file = files[i];
        if (file.data.size() > 0x7FFFFFFF || file.name.size() >= 65535) return false;
        maxUncompressed = std::max<std::uint64_t>(maxUncompressed, file.data.size());
        if (packing != Packing::Stored) {
            entries[i].packed = BytePairEncode(file.data.data(), file.data.size());
            entries[i].type = 1;
            if (packing == Packing::Smaller && entries[i].packed.size() >= file.data.size()) {
                entries[i].packed.clear();
                entries[i].type = 0;
            }
        } else {
            entries[i].type = 0;
        }
        if (entries[i].type == 1) maxCompressed = std::max<std::uint64_t>(maxCompressed, entries[i].packed.size());
    }
    if (maxCompressed > 0x7FFFFFFF) return false;

    PutInt32(out, 2);
    PutInt32(out, static_cast<std::uint32_t>(files.size()));
    PutInt32(out, static_cast<std::uint32_t>(maxUncompressed));
    PutInt32(out, static_cast<std::uint32_t>(maxCompressed));
    for (std::size_t i = 0; i < files.size(); ++i) {
        const InputFile& file = files[i];
        const std::vector<std::uint8_t>& stored = entries[i].type == 1 ? entries[i].packed : file.data;
        PutInt32(out, static_cast<std::uint32_t>(file.name.size()));
        out.write(file.name.data(), static_cast<std::streamsize>(file.name.size()));
        PutInt32(out, static_cast<std::uint32_t>(stored.size()));
        PutInt32(out, static_cast<std::uint32_t>(entries[i].type));
        PutInt32(out, static_cast<std::uint32_t>(file.data.size()));
        out.write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
    }
    return static_cast<bool>(out);
}

bool ReadDirectory(const std::string& hostDirectory, std::vector<InputFile>& files, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::recursive_directory_iterator it(hostDirectory, ec), end;
    if (ec) {
        if (error) *error = "cannot read " + hostDirectory + ": " + ec.message();
        return false;
    }
    std::vector<InputFile> found;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file(ec)) continue;
        std::string name = fs::relative(it->path(), hostDirectory, ec).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        std::ifstream in(it->path(), std::ios::binary);
        InputFile file{name, std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {})};
        if (!in.good() && !in.eof()) {
            if (error) *error = "cannot read " + it->path().string();
            return false;
        }
        found.push_back(std::move(file));
    }
    if (ec) {
        if (error) *error = "cannot read " + hostDirectory + ": " + ec.message();
        return false;
    }
    std::sort(found.begin(), found.end(), [](const InputFile& a, const InputFile& b) { return a.name < b.name; });
    files.insert(files.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    return true;
}

bool MatchesPattern(const std::string& name, const std::string& pattern) {
    // Backtracking over the last '*' seen, which cannot cross a directory level.
    std::size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        const char want = p < pattern.size() ? (pattern[p] == '/' ? '\\' : pattern[p]) : '\0';
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && want == name[n]) {
            ++p;
            ++n;
        } else if (starP != std::string::npos && name[starN] != '\\') {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

void SelectFiles(std::vector<InputFile>& files, const std::vector<std::string>& patterns) {
    if (patterns.empty()) return;
    std::erase_if(files, [&](const InputFile& file) {
        return std::none_of(patterns.begin(), patterns.end(),
                            [&](const std::string& pattern) { return MatchesPattern(file.name, pattern); });
    });
}

bool FlattenNames(std::vector<InputFile>& files, std::string* error) {
    for (InputFile& file : files) {
        const std::size_t slash = file.name.rfind('\\');
        if (slash != std::string::npos) file.name.erase(0, slash + 1);
    }
    std::sort(files.begin(), files.end(), [](const InputFile& a, const InputFile& b) { return a.name < b.name; });
    for (std::size_t i = 1; i < files.size(); ++i) {
        if (files[i].name != files[i - 1].name) continue;
        if (error) *error = "two files are named " + files[i].name;
        return false;
    }
    return true;
}

}  // namespace globpack
