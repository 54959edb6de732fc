// Reads arbitrary bytes as an XML document: the parse must end with a known error text
// or a tree, whose tags and values are walked and which is written back. A second
// document read meanwhile must leave the first one's tree exactly as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLParser.h"

namespace {
bool IsKnownError(const char* text) {
    static const char* const kErrors[] = {
        "XML Parse Error - syntax error",
        "XML Parse Error - unexpected end of file",
        "XML Parse Error - token too long",
        "XML Parse Error - elements nested too deeply",
    };
    for (const char* error : kErrors) {
        if (std::strcmp(text, error) == 0) return true;
    }
    return false;
}

// Visits every tag and value; answers the number of tags.
std::uint32_t Walk(const KQXMLTag* tag, std::uint32_t depth) {
    if (depth > KQXMLParser::kMaxDepth) std::abort();
    std::uint32_t count = 1;
    KQString value;
    for (std::uint32_t i = 0; i < tag->GetNumAttributes(); ++i) {
        if (!tag->GetAttributeValue(tag->GetAttribute(i).GetName().CStr(), value)) std::abort();
    }
    KQVector3 vector;
    KQXMLFile::ReadFloatList(tag->GetContent(), vector, "fuzz.xml");
    tag->GetContentGuid();
    if (!tag->GetContent().IsEmpty()) tag->GetContentBool();
    for (const KQXMLTag* child = tag->GetFirstChild(); child; child = child->GetNext()) count += Walk(child, depth + 1);
    return count;
}

std::string Written(const KQXMLTag* root) {
    std::ostringstream out;
    KQXMLFile::WriteTree(out, root, false);
    KQXMLFile::WriteTree(out, root, true);
    return out.str();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();

    const std::string text(reinterpret_cast<const char*>(data), size);
    KQXMLFile first;
    KQXMLParser parser(&first);
    std::istringstream in(text);
    if (!parser.Parse(in, nullptr, "fuzz.xml") && !IsKnownError(parser.GetErrorText())) std::abort();
    const KQXMLTag* root = parser.GetRoot();  // partial after an error
    if (!root) return 0;
    const std::uint32_t count = Walk(root, 0);
    const std::string written = Written(root);

    {
        // The document's own reading path, and what was written, read meanwhile.
        KQXMLFile second;
        std::istringstream again(text);
        const bool ok = second.Parse(again, "again.xml");
        if (ok != !parser.HasError()) std::abort();
        if (ok && second.GetRootTag(root->GetName().CStr()) == nullptr) std::abort();
        // Some contents cannot be read back (one that begins with "/", for one), so
        // reading what was written may fail, but only with a known error.
        KQXMLFile third;
        std::istringstream back(written);
        if (!third.Parse(back, "written.xml") && !IsKnownError(third.GetErrorText())) std::abort();
    }
    if (Walk(root, 0) != count || Written(root) != written) std::abort();
    return 0;
}
