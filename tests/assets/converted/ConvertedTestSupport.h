// Converted-file tests: a started renderer on the recording backend (with its memory block
// manager) and small converted files built chunk by chunk, so that one count, index or
// version can be set where a test needs it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "TokenOut.h"
#include "assets/converted/KQMAPLoaderXbox.h"
#include "assets/converted/KQMemoryBlockManagerXbox.h"
#include "assets/model/ModelTestSupport.h"

namespace tavrin::test {

inline std::string XHeader(const char* tag, std::uint32_t major, std::uint32_t minor, std::uint32_t size = 0) {
    tools::TokenOut out;
    out.U32(size);
    out.bytes.append(tag, 4);
    out.U32(major);
    out.U32(minor);
    return out.bytes;
}

inline std::string XChunk(const char* tag, std::uint32_t major, const std::string& payload, std::uint32_t minor = 0) {
    return XHeader(tag, major, minor, static_cast<std::uint32_t>(payload.size())) + payload;
}

// A texture chunk of one surface ("white.kqb") and count still textures of it.
inline std::string XTextures(std::uint32_t count) {
    tools::TokenOut out;
    out.U32(1);
    out.String("white.kqb");
    out.U32(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        out.U32(0);
        out.U32(0);
        out.U32(5);
        for (float value : {1.0f, 1.0f, 0.0f, 0.0f}) out.Float(value);
        for (int word = 0; word < 7; ++word) out.U32(0);
    }
    return XChunk("TXTR", 1, out.bytes);
}

// The parts of a memory-block chunk; by default one empty template and one instance of it.
struct XBlock {
    std::uint32_t templates = 1;
    std::uint32_t models = 1;
    std::uint32_t materials = 0;
    std::uint32_t physics = 0;
    std::string materialRecords;
    std::string physicsRecords;
    std::string modelRecords;  // empty: instances of template 0 without lighting

    std::string Bytes() const {
        tools::TokenOut out;
        out.Guid(std::array<std::uint8_t, 16>{});
        for (std::uint32_t word : {0u, 0u, 0u, templates, materials, physics, models, 0u, 0u, 0u, 0u}) out.U32(word);
        tools::TokenOut mdlt;
        for (std::uint32_t t = 0; t < templates; ++t) {
            mdlt.Guid(std::array<std::uint8_t, 16>{});
            mdlt.String("template");
            mdlt.U32(0xFFFFFFFFu);
            for (int f = 0; f < 4 + 6 + 2; ++f) mdlt.Float(1.0f);
            mdlt.U32(0);  // helpers
            mdlt.U32(0);  // meshes
            mdlt.U32(0);  // low-detail meshes
        }
        out.bytes += XChunk("MDLT", 2, mdlt.bytes);
        out.bytes += XChunk("MTRL", 2, materialRecords);
        out.bytes += XChunk("PHYS", 1, physicsRecords);
        std::string instances = modelRecords;
        if (instances.empty()) {
            tools::TokenOut modl;
            for (std::uint32_t m = 0; m < models; ++m) {
                for (std::uint32_t word : {0u, 0xFFFFFFFFu, 0u, 0u}) modl.U32(word);
            }
            instances = modl.bytes;
        }
        out.bytes += XChunk("MODL", 2, instances);
        return XChunk("MEMB", 2, out.bytes);
    }
};

// A node chunk of a plain node (model flag 0) or of model instance `model`, with children.
inline std::string XNode(const std::string& name, std::int32_t model = -1, const std::vector<std::string>& children = {},
                         const char* tag = "NODE") {
    tools::TokenOut out;
    out.String(name);
    out.String("");
    for (float value : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}) out.Float(value);
    if (model >= 0) {
        out.U32(1);
        out.U32(static_cast<std::uint32_t>(model));
        out.U32(0);  // destruct sets
    } else {
        out.U32(0);
    }
    out.U32(static_cast<std::uint32_t>(children.size()));
    for (const std::string& child : children) out.bytes += child;
    tools::TokenOut chunk;
    chunk.U32(static_cast<std::uint32_t>(out.bytes.size()));
    chunk.bytes.append(tag, 4);
    chunk.U32(1);
    chunk.U32(0);
    return chunk.bytes + out.bytes;
}

// The level chunks after the memory block, each given as its payload (a count and records).
struct XLevel {
    std::string statics = std::string(4, '\0');
    std::string trees = std::string(4, '\0');
    std::string actors = std::string(4, '\0');
    std::string occluders = std::string(4, '\0');
    std::string lights = std::string(4, '\0');
    std::string guids = std::string(4, '\0');

    std::string Bytes() const {
        return XChunk("ROOM", 1, XChunk("RMMD", 1, statics) + XChunk("TREE", 1, trees)) + XChunk("ACTR", 2, actors) +
               XChunk("OCCL", 1, occluders) + XChunk("LITE", 1, lights) + XChunk("GUID", 1, guids);
    }
};

// A 76-byte light record with its name and shadow texture.
inline std::string XLight(std::uint32_t type, float red, bool shadow = false, std::uint32_t side = 256) {
    tools::TokenOut out;
    out.String("light");
    out.U32(type);
    for (float value : {0.0f, 0.0f, 5.0f, 0.0f, 0.0f, -1.0f, red, 0.5f, 0.5f, 1.0f, 0.5f, 10.0f, 45.0f}) out.Float(value);
    out.U32(0);
    out.U32(shadow ? 1 : 0);
    out.Float(0.5f);
    out.U32(side);
    out.U32(256);
    out.String(shadow ? "white.kqb" : "");
    return out.bytes;
}

class ConvertedTest : public ModelTest {
protected:
    KQMemoryBlockManagerXbox& Blocks() {
        KQMemoryBlockManagerXbox* blocks = KQMemoryBlockManagerXbox::Get();
        EXPECT_NE(blocks, nullptr);
        return *blocks;
    }
    KQMAPLoaderXbox loader;
};

}  // namespace tavrin::test
