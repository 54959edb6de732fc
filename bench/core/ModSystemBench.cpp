// The mod file system: finding files by name across the base data and eight content
// packages, and reading byte-pair coded globs (reported in bytes of decoded data).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GlobWriter.h"
#include "core/files/KQBytePair.h"
#include "core/files/KQGlob.h"
#include "core/files/KQModSystem.h"
#include "core/streams/KQMemoryStream.h"
#include "platform/kernel/KernelContent.h"
#include "platform/kernel/KernelDrives.h"

namespace {

constexpr int kBaseFiles = 1200;
constexpr int kPackages = 8;
constexpr int kPackageFiles = 1100;  // 1200 + 8 x 1100 = 10,000 names

// Set by the FindFixture constructor and read by Fixture and RemoveRoot. It is constructed before
// RemoveRoot is registered with atexit, so the handler still finds it alive.
std::string gRoot;

// The error_code overload reports a failed removal without throwing, since an exception leaving an
// atexit handler would end the program through std::terminate.
void RemoveRoot() {
    std::error_code ec;
    std::filesystem::remove_all(gRoot, ec);
}

// A base directory of real files and eight packages listed by their directory files,
// on drives of a temporary directory. Built once; the names are what the loaders ask for.
struct FindFixture {
    KQModSystem* mods = nullptr;
    // Bare file names without directories, the base files first and then each package's models.
    std::vector<KQString> names;

    FindFixture() {
        // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
        // buffer, and pattern holds the real path afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "tavrin-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        gRoot = pattern;
        std::atexit(RemoveRoot);
        std::filesystem::create_directories(gRoot + "/d");
        std::filesystem::create_directories(gRoot + "/t");
        plat::SetDriveRoot('d', (gRoot + "/d").c_str());
        plat::SetDriveRoot('t', (gRoot + "/t").c_str());
        plat::SetRunDirectory((gRoot + "/run").c_str());

        for (int i = 0; i < kBaseFiles; ++i) {
            // Spreads the files over 40 directories of 30 each: i = 85 gives
            // dir5/base_file_85.xml.
            const std::string dir = gRoot + "/d/dir" + std::to_string(i % 40);
            std::filesystem::create_directories(dir);
            const std::string name = "base_file_" + std::to_string(i) + ".xml";
            // The temporary stream closes at the end of the statement, leaving a one-byte file.
            std::ofstream(dir + "/" + name) << 'x';
            names.emplace_back(name.c_str());
        }
        for (int p = 1; p <= kPackages; ++p) {
            const std::string dir = gRoot + "/t/pack" + std::to_string(p);
            std::filesystem::create_directories(dir);
            std::ofstream listing(dir + "/directory.txt");
            for (int i = 0; i < kPackageFiles; ++i) {
                const std::string name = "pack" + std::to_string(p) + "_model_" + std::to_string(i) + ".xmodel";
                // Only the listing is written; the models it names aren't created. For p = 2 and i
                // = 31 the line is models\set1\pack2_model_31.xmodel, while names receives just
                // pack2_model_31.xmodel.
                listing << "models\\set" << (i % 30) << "\\" << name << "\n";
                names.emplace_back(name.c_str());
            }
            // Flushes the listing to disk before the package gets its metadata and is activated.
            listing.close();
            // The low bits of the constant are zero, so p from 1 to 8 gives each package a
            // different value.
            plat::WriteContentMeta(("t:\\pack" + std::to_string(p)).c_str(), 0x4D53000400000000ull | p, 0, u"Bench");
        }
        // Made last, when the drives, the base files and the packages are all in place.
        mods = new KQModSystem;
        mods->AddDiscMod();
        mods->ActivateAllXBoxMods();
    }
};

// The fixture, with d: and t: pointed at its directories again: other benchmarks of
// this program move them, and benchmarks may run in any order.
FindFixture& Fixture() {
    // Must come before the drive calls, since its constructor is what fills gRoot.
    static FindFixture fixture;
    plat::SetDriveRoot('d', (gRoot + "/d").c_str());
    plat::SetDriveRoot('t', (gRoot + "/t").c_str());
    return fixture;
}

void FindFilesAcrossMods(benchmark::State& state) {
    FindFixture& fixture = Fixture();
    // Expects nine mods, the eight packages and the disc mod. With fewer, some names could not be
    // found and the timing would mean little.
    if (fixture.mods->GetNumMods() != kPackages + 1) {
        state.SkipWithError("the packages did not load");
        return;
    }
    // Declared outside the loop, so one string receives the path of each lookup.
    KQString path;
    for (auto _ : state) {
        std::size_t found = 0;
        for (const KQString& name : fixture.names) found += fixture.mods->FindFile(name, &path);
        if (found != fixture.names.size()) state.SkipWithError("a file was not found");
        benchmark::DoNotOptimize(found);
    }
    // One item is one lookup, 10,000 to an iteration.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(fixture.names.size()));
}
BENCHMARK(FindFilesAcrossMods)->Unit(benchmark::kMillisecond);

// About 2 MB of data-file text: repetitive like the game's XML, not a single repeat.
std::vector<globpack::InputFile> GlobFiles() {
    std::vector<globpack::InputFile> files;
    for (int f = 0; f < 64; ++f) {
        std::string text;
        // Stops at the first line that reaches 32 KiB, so each file runs slightly over. A line has
        // at least 53 characters, which keeps i below 1000 and the f * 1000 + i names unique
        // across files.
        for (int i = 0; text.size() < 32 * 1024; ++i) {
            // Rounds cycle through 20 to 32 and damage through 0 to 100. As 13 and 101 share no
            // factor, a pair of values recurs only after 1313 lines, more than a file holds.
            text += "  <Weapon name=\"kr_rifle_" + std::to_string(f * 1000 + i) + "\" rounds=\"" +
                    std::to_string(20 + i % 13) + "\" damage=\"" + std::to_string(i * 7 % 101) + "\"/>\n";
        }
        files.push_back({"weapons\\set_" + std::to_string(f) + ".xml", std::vector<std::uint8_t>(text.begin(), text.end())});
    }
    return files;
}

void ReadBytePairGlob(benchmark::State& state) {
    const std::vector<globpack::InputFile> files = GlobFiles();
    std::ostringstream out;
    // Packed once before the loop, so encoding isn't timed.
    globpack::WriteGlob(out, files, globpack::Packing::BytePair);
    std::string bytes = out.str();
    std::int64_t decoded = 0;
    for (const auto& file : files) decoded += static_cast<std::int64_t>(file.data.size());

    for (auto _ : state) {
        KQGlobInfo glob;
        KQMemoryStream* in = new KQMemoryStream;
        in->Reset(bytes.data(), bytes.size());
        glob.Open(in, "bench.glb");
        std::int64_t total = 0;
        while (std::iostream* entry = glob.Next(nullptr, nullptr)) {
            // The end position gives the entry's decoded size without reading its bytes here; the
            // check below therefore compares total length, not content.
            entry->seekg(0, std::ios::end);
            total += static_cast<std::int64_t>(entry->tellg());
        }
        if (total != decoded) state.SkipWithError("the glob did not decode");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * decoded);
}
BENCHMARK(ReadBytePairGlob)->Unit(benchmark::kMillisecond);

void BytePairDecode(benchmark::State& state) {
    const std::vector<globpack::InputFile> files = GlobFiles();
    // A reference into files, which must stay alive for the whole benchmark.
    const std::vector<std::uint8_t>& data = files.front().data;
    const std::vector<std::uint8_t> packed = globpack::BytePairEncode(data.data(), data.size());
    // Exactly the decoded size, which is also the capacity passed to the decoder.
    std::vector<std::uint8_t> output(data.size());
    for (auto _ : state) {
        std::uint32_t written = 0;
        KQBytePairDecode(packed.data(), static_cast<std::uint32_t>(packed.size()), output.data(),
                         static_cast<std::uint32_t>(output.size()), &written);
        benchmark::DoNotOptimize(output.data());
        if (written != data.size()) state.SkipWithError("the block did not decode");
    }
    // Counts decoded bytes, not packed ones, so the rate is comparable with ReadBytePairGlob.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BytePairDecode);

}  // namespace
