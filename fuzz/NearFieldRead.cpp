// Reads arbitrary bytes as a near-field grass definition with its density image and height
// file, as a mod delivers them: a 16-bit length and that many bytes of definition text (a
// "NearField" tag), a 16-bit length and that many bytes of Targa, then the height file.
// Nothing may crash, hang or overflow; the node then answers cover queries and classifies
// and writes its cells (no renderer: the quads are only counted).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/text/KQXMLFile.h"
#include "scene/camera/KQCamera.h"
#include "scene/grass/KQNearFieldNode.h"

namespace {

std::string Take(const std::uint8_t*& data, std::size_t& size) {
    if (size < 2) {
        size = 0;
        return {};
    }
    std::size_t length = data[0] | (static_cast<std::size_t>(data[1]) << 8);
    data += 2;
    size -= 2;
    if (length > size) length = size;
    std::string part(reinterpret_cast<const char*>(data), length);
    data += length;
    size -= length;
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    std::istringstream text(Take(data, size));
    std::istringstream targa(Take(data, size));
    std::istringstream heights(std::string(reinterpret_cast<const char*>(data), size));

    KQXMLFile document;
    if (!document.Parse(text, "fuzz.xml")) return 0;
    const KQXMLTag* tag = document.GetRootTag("NearField");
    if (!tag) return 0;
    KQNearFieldNode node(tag);
    if (node.GetGridWidth() < 1 || node.GetGridWidth() > KQNearFieldNode::kMaxGridSize) std::abort();
    if (node.GetGridHeight() < 1 || node.GetGridHeight() > KQNearFieldNode::kMaxGridSize) std::abort();
    if (node.GetDensityScale() < 1 || node.GetDensityScale() > 4) std::abort();
    node.ReadDensityImage(targa);
    node.ReadHeights(heights);

    float density = 0.0f;
    float height = 0.0f;
    for (const KQVector3& point : {KQVector3(0.5f, 0.5f, 0.0f), KQVector3(-0.5f, 2.0f, 0.0f),
                                   KQVector3(1e9f, -1e9f, 0.0f)}) {
        node.GetDensityAndHeight(point, density, height);
        if (!(density >= 0.0f && density <= 1.0f)) std::abort();
    }
    // A large grid takes long to classify whole; the reads above are what matter there.
    if (static_cast<std::uint64_t>(node.GetGridWidth()) * node.GetGridHeight() <= 65536) {
        KQCamera camera;
        camera.SetView(KQVector3(1.0f, -2.0f, 1.5f), KQVector3(0.3f, 1.0f, -0.4f), KQVector3(0.0f, 0.0f, 1.0f));
        camera.UpdateMatrices();
        node.Draw(&camera);
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
