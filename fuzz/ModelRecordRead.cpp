// Reads arbitrary bytes as the mesh and static lighting records of a converted model file,
// with the same bytes as the memory block's vertex and index data. A record that reads
// must only point inside the block's data and arrays, and its indices must stay below its
// vertex count; nothing may read past the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "scene/material/KQMaterial.h"
#include "scene/model/KQConvertedMesh.h"

namespace {

bool Inside(const std::uint8_t* p, std::size_t n, const std::uint8_t* base, std::size_t size) {
    return p >= base && n <= size && static_cast<std::size_t>(p - base) <= size - n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static KQMaterial first(0), second(0);
    static KQMaterial* materials[2] = {&first, &second};
    static KQTextureStage stages[3];
    const std::vector<std::uint8_t> vertexData(data, data + size);
    std::vector<std::uint16_t> indexData(size / 2);
    for (std::size_t i = 0; i < indexData.size(); ++i) indexData[i] = static_cast<std::uint16_t>(data[2 * i] | data[2 * i + 1] << 8);
    const KQConvertedData block{indexData.data(), static_cast<std::uint32_t>(indexData.size()), vertexData.data(),
                                static_cast<std::uint32_t>(vertexData.size()), materials, 2, stages, 3};
    const std::uint8_t* base = vertexData.data();
    for (std::size_t at = 0; at + kMeshRecordFileSize <= size; at += kMeshRecordFileSize / 2) {
        KQMeshRecord mesh;
        if (!KQReadMeshRecord(data + at, size - at, block, mesh)) continue;
        if (mesh.material != &first && mesh.material != &second) std::abort();
        if (mesh.indices < indexData.data() ||
            static_cast<std::size_t>(mesh.indices - indexData.data()) + mesh.indexCount > indexData.size()) {
            std::abort();
        }
        if (!Inside(mesh.vertices.data, mesh.vertices.size, base, vertexData.size())) std::abort();
        if (mesh.tangents.data && !Inside(mesh.tangents.data, mesh.tangents.size, base, vertexData.size())) std::abort();
        for (std::uint32_t k = 0; k < mesh.indexCount; ++k) {
            if (mesh.indices[k] >= mesh.vertexCount) std::abort();
        }
        for (std::size_t l = 0; l + kLightingRecordFileSize <= size; l += kLightingRecordFileSize) {
            KQStaticLighting lighting;
            if (!KQReadLightingRecord(data + l, size - l, mesh, block, lighting)) continue;
            if (lighting.stage && (lighting.stage < stages || lighting.stage >= stages + 3)) std::abort();
            if (lighting.data.data && !Inside(lighting.data.data, lighting.data.size, base, vertexData.size())) {
                std::abort();
            }
            KQConvertedMesh view(&mesh, &lighting);
            view.Draw(true, true);  // no device: only the counting
        }
    }
    return 0;
}
