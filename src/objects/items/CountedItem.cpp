/*
 * Moves a counted item's file name and counts to and from XML and a binary stream. The XML form
 * holds one count, written from the current count and read back as the initial one, while the
 * binary head holds both.
 */
#include "objects/items/CountedItem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/debug/KQDebugger.h"
#include "core/text/KQXMLTag.h"
#include "frame/messages/VokStreamReader.h"

namespace {

void AddChild(KQXMLTag& element, const char* name, const char* text) {
    KQXMLTag* child = KQXMLTag::Create(name);
    child->SetContent(text);
    element.AddChild(child);
}

}  // namespace

bool CountedItem::ReadXml(const KQXMLTag& element) {
    KQString fileName;
    bool haveFile = false;
    bool haveCount = false;
    unsigned long count = 0;
    for (const KQXMLTag* child = element.GetFirstChild(); child; child = child->GetNext()) {
        const KQString& name = child->GetName();
        if (name == "ItemFileName") {
            fileName = child->GetContent();
            haveFile = true;
        } else if (name == "Count") {
            const char* begin = child->GetContent().CStr();
            char* end = nullptr;
            // strtoul sets errno on overflow but does not clear it on success, so an old ERANGE
            // would refuse a good count.
            errno = 0;
            count = std::strtoul(begin, &end, 10);
            // The whole text must be a number: "12x" stops at the x and is refused. The last test
            // matters where unsigned long has 64 bits.
            haveCount = end != begin && *end == '\0' && errno != ERANGE && *begin != '-' && count <= 0xFFFFFFFFul;
            if (!haveCount) {
                KQChannelLine(0, GetKindName(), "::ReadXml - count \"", begin, "\" out of range, item not read");
                return false;
            }
        }
    }
    // Applied only after the loop, so a bad count changes nothing. A missing element leaves its
    // value alone.
    if (haveFile) SetDataFile(fileName);
    if (haveCount) SetInitialCount(static_cast<std::uint32_t>(count));
    return true;
}

void CountedItem::WriteXml(KQXMLTag& element) const {
    char text[32];
    std::snprintf(text, sizeof text, "%f", 1.0);
    AddChild(element, "VersionNumber", text);
    AddChild(element, "ItemFileName", mFileName.CStr());
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(mCount));
    AddChild(element, "Count", text);
}

void CountedItem::WriteHead(std::ostream& out) const {
    KQString::WriteBinary(out, mFileName);
    VokPut<std::uint32_t>(out, mCount);
    VokPut<std::uint32_t>(out, mInitialCount);
}

// Reads in WriteHead's order and does not check the reader, so the caller must do so before using
// the values.
void CountedItem::ReadHead(VokStreamReader& r, KQString& name, std::uint32_t& count, std::uint32_t& initial) {
    name = r.Text();
    count = r.Get<std::uint32_t>();
    initial = r.Get<std::uint32_t>();
}
