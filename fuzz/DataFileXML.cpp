// Reads arbitrary bytes as the XML text of one data-file kind, chosen by the first byte:
// campaign, combat model, special effects, gun, projectile, hand-held item, vehicle,
// weapon attachments or weapon set, as a mod or data/ delivers them. Nothing may crash,
// hang or raise the file error, and the two forms agree: what the XML reader accepts
// writes a binary form of its announced size that the binary reader accepts and writes
// back unchanged, and the XML written from what the binary reader took reads back to the
// same XML.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "data/campaign/CampaignFile.h"
#include "data/equipment/CombatModelFile.h"
#include "data/equipment/GunFile.h"
#include "data/equipment/HandHeldItemFile.h"
#include "data/equipment/ProjectileFile.h"
#include "data/equipment/SpecialEffectsFile.h"
#include "data/equipment/VehicleFile.h"
#include "data/equipment/WeaponAttachmentFile.h"
#include "data/equipment/WeaponSetFile.h"

namespace {

template <typename File>
std::string XMLOf(const File& file) {
    std::ostringstream out;
    file.WriteXML(out);
    return out.str();
}

template <typename File>
std::string BinaryOf(const File& file) {
    std::ostringstream out;
    file.Write(out);
    if (out.str().size() != file.GetStreamSize()) std::abort();
    return out.str();
}

// The engine's dialect skips the blanks before an element's text and reads a "/" that opens
// it only as "/>": a text that starts with a blank loses it when read back, and one that
// starts with a lone slash is written (the reader took "/>", the writer escapes the ">")
// but not read. The second is left out of the round trip.
bool HasTextOpeningWithALoneSlash(const std::string& xml) {
    for (std::size_t at = xml.find('>'); at != std::string::npos; at = xml.find('>', at + 1)) {
        std::size_t p = at + 1;
        while (p < xml.size() && (xml[p] == ' ' || xml[p] == '\t' || xml[p] == '\r' || xml[p] == '\n')) ++p;
        if (p + 1 < xml.size() && xml[p] == '/' && xml[p + 1] != '>') return true;
    }
    return false;
}

// The XML written from an object reads back; what that writes reads back to the same XML
// (the first read may drop the blanks that opened a text, no later one changes anything).
template <typename File>
void CheckXMLReadsBack(const std::string& xml) {
    if (HasTextOpeningWithALoneSlash(xml)) return;
    File again;
    std::istringstream in(xml);
    if (!again.LoadFromStream(in)) std::abort();
    const std::string settled = XMLOf(again);
    if (settled == xml) return;
    File last;
    std::istringstream back(settled);
    if (!last.LoadFromStream(back) || XMLOf(last) != settled) std::abort();
}

template <typename File>
void XMLOnly(const std::string& bytes) {
    File file;
    std::istringstream in(bytes);
    if (file.LoadFromStream(in)) CheckXMLReadsBack<File>(XMLOf(file));
}

template <typename File>
void BothForms(const std::string& bytes) {
    File file;
    std::istringstream in(bytes);
    if (!file.LoadFromStream(in)) return;
    // XML to binary: the binary reader takes what the XML reader took.
    const std::string binary = BinaryOf(file);
    File streamed;
    std::istringstream back(binary);
    streamed.Read(back);
    if (!back || BinaryOf(streamed) != binary) std::abort();
    // Binary to XML: what the binary reader took writes XML that reads back equal. (Each
    // form may leave out a field the other keeps, so each is compared in its own form.)
    CheckXMLReadsBack<File>(XMLOf(streamed));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 9) {
        case 0: BothForms<CampaignFile>(bytes); break;
        case 1: BothForms<CombatModelFile>(bytes); break;
        case 2: XMLOnly<SpecialEffectsFile>(bytes); break;
        case 3: BothForms<GunFile>(bytes); break;
        case 4: BothForms<ProjectileFile>(bytes); break;
        case 5: BothForms<HandHeldItemFile>(bytes); break;
        case 6: BothForms<VehicleFile>(bytes); break;
        case 7: BothForms<WeaponAttachmentFile>(bytes); break;
        default: BothForms<WeaponSetFile>(bytes); break;
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
