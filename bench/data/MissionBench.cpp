// Loading the largest sample mission to Engine depth (parse, then every section up to
// Engine read into the setup and script data) beside parsing the same text with pugixml
// alone, the floor for our XML layer. Pairs are registered side by side
// (…/MissionFile, …/pugixml); the pugixml half is built only when the library is installed.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>

#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"

#if defined(TAVRIN_HAVE_PUGIXML)
#include <pugixml.hpp>
#endif

namespace {

// A read-only stream over text that is already in memory, so that no copy is timed.
class MemoryBuffer : public std::streambuf {
public:
    explicit MemoryBuffer(const std::string& text) {
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }
};

// The largest mission of data/.
const std::string& SampleMission() {
    static const std::string text = [] {
        std::string largest;
        for (const char* name : {"m01_kessa_pumphouse.mis", "m02_quarry_road.mis", "qm_ridge_relay.mis"}) {
            std::ifstream file(std::string(TAVRIN_SOURCE_DIR) + "/data/" + name);
            std::ostringstream text;
            text << file.rdbuf();
            if (text.str().size() > largest.size()) largest = text.str();
        }
        return largest;
    }();
    return text;
}

void BM_LoadMissionEngine_MissionFile(benchmark::State& state) {
    const std::string& text = SampleMission();
    MissionFile mission;
    for (auto _ : state) {
        MemoryBuffer buffer(text);
        std::istream in(&buffer);
        const bool loaded = mission.LoadEngine(in);
        benchmark::DoNotOptimize(loaded);
        benchmark::DoNotOptimize(mission.GetSetupFileData().GetNumActors());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LoadMissionEngine_MissionFile);

#if defined(TAVRIN_HAVE_PUGIXML)
void BM_LoadMissionEngine_pugixml(benchmark::State& state) {
    const std::string& text = SampleMission();
    for (auto _ : state) {
        pugi::xml_document document;
        const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
        benchmark::DoNotOptimize(result.status);
        benchmark::DoNotOptimize(document.first_child());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LoadMissionEngine_pugixml);
#endif

}  // namespace
