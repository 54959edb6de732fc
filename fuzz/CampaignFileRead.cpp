// Reads arbitrary bytes as a campaign file's binary form, as a saved game or another
// console carries it. A read either fails the stream without raising the file error, or
// succeeds and then writes back exactly GetStreamSize bytes that read again to the same
// bytes; the XML written from it reads back and writes the same binary form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "data/campaign/CampaignFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    CampaignFile campaign;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    campaign.Read(in);
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    if (!in) return 0;
    tavrin::fuzz::CheckWritesBackTheSameBytes(campaign);

    // Through the XML form and back: the file name is not part of it.
    std::ostringstream xml;
    campaign.WriteXML(xml);
    CampaignFile fromXML;
    std::istringstream text(xml.str());
    if (!fromXML.LoadFromStream(text)) std::abort();
    fromXML.SetFileName(campaign.GetFileName());
    std::ostringstream first, second;
    campaign.Write(first);
    fromXML.Write(second);
    if (first.str() != second.str()) std::abort();
    return 0;
}
