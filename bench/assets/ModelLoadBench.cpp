// Reading the sample models from memory: every model of tools/qobmake/models.txt as the QOB
// file qobmake writes, through the game's QOB reader into editable models (materials,
// geometries, collision), beside tinyobjloader reading the same meshes as the OBJ text
// qobmake writes with --obj. Bytes processed are the file bytes each side reads.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assets/model/KQModelEdit.h"
#include "assets/model/KQQOBLoader.h"
#include "core/math/KQFastMath.h"
#include "render/BenchRenderer.h"

#if TAVRIN_HAVE_TINYOBJ
#include <tiny_obj_loader.h>
#endif

namespace {

// Runs the converter once, keeps its output in memory as two lists of file contents, and times one
// parser over each list. Both benchmarks take their input from the same cached samples, so the
// external program and the disk are paid for by whichever asks first, before its timed loop. An
// empty list makes a benchmark report an error instead of a figure.
struct Samples {
    std::vector<std::string> qob;
    std::vector<std::string> obj;
    std::size_t qobBytes = 0, objBytes = 0;
};

// qobmake's output for our description, written once into a temporary directory.
const Samples& GetSamples() {
    // The initialiser of a function-local static runs once, on the first call; later calls return
    // the same object.
    static const Samples samples = [] {
        Samples s;
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tavrin_model_bench";
        std::filesystem::create_directories(dir);
        // The paths are quoted so that spaces in them do not split the arguments.
        const std::string command = std::string("\"") + TAVRIN_QOBMAKE + "\" \"" + TAVRIN_SOURCE_DIR +
                                    "/tools/qobmake/models.txt\" \"" + dir.string() + "\" --obj";
        // A non-zero status returns the empty samples, which the benchmarks then report.
        if (std::system(command.c_str()) != 0) return s;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (entry.path().extension() == ".qob") {
                // The size is added before the move, which leaves the string's contents
                // unspecified.
                s.qobBytes += bytes.size();
                s.qob.push_back(std::move(bytes));
            } else if (entry.path().extension() == ".obj") {
                s.objBytes += bytes.size();
                s.obj.push_back(std::move(bytes));
            }
        }
        std::filesystem::remove_all(dir);
        return s;
    }();
    return samples;
}

void BM_QOBReadSampleModels(benchmark::State& state) {
    KQFastMath::BuildTables();
    const Samples& samples = GetSamples();
    tavrin::bench::BenchRenderer bench;
    if (!bench.device || samples.qob.empty()) {
        state.SkipWithError("no renderer or no samples");
        return;
    }
    // The manager is reached through the renderer, so bench has to outlive the models made here.
    KQModelManager& models = bench.renderer->GetModelManager();
    KQQOBLoader loader;
    for (auto _ : state) {
        // One iteration reads the whole set, so the byte rate multiplies the iterations by the
        // set's total. The stream's copy of the bytes and the model's creation and release are
        // timed as well.
        for (const std::string& bytes : samples.qob) {
            auto* model = dynamic_cast<KQModelEdit*>(models.CreateModelEdit("bench.qob", 0));
            std::istringstream in(bytes);
            if (!loader.ReadQOB(in, model, 0, "bench.qob")) state.SkipWithError("a sample does not load");
            benchmark::DoNotOptimize(model->GetBoundingSphere());
            // Released in the same pass, so models are not held from one iteration to the next.
            models.ReleaseModel(model);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * samples.qobBytes));
    state.counters["files"] = static_cast<double>(samples.qob.size());
}
BENCHMARK(BM_QOBReadSampleModels);

#if TAVRIN_HAVE_TINYOBJ
// Needs no renderer, as the parser only fills its own arrays.
void BM_TinyObjReadSampleMeshes(benchmark::State& state) {
    const Samples& samples = GetSamples();
    if (samples.obj.empty()) {
        state.SkipWithError("no samples");
        return;
    }
    for (auto _ : state) {
        for (const std::string& text : samples.obj) {
            // A fresh reader for each text carries nothing over, and its construction and
            // destruction count in the time.
            tinyobj::ObjReader reader;
            tinyobj::ObjReaderConfig config;
            // Faces keep the corners they have in the text, so no time goes into splitting them
            // into triangles.
            config.triangulate = false;
            if (!reader.ParseFromString(text, "", config)) state.SkipWithError("an OBJ does not parse");
            benchmark::DoNotOptimize(reader.GetAttrib().vertices.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * samples.objBytes));
    state.counters["files"] = static_cast<double>(samples.obj.size());
}
BENCHMARK(BM_TinyObjReadSampleMeshes);
#endif

}  // namespace
