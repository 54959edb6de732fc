// Reads arbitrary bytes as the lines of the credits table (one a line) through the credits'
// line parser and lays them out as the scrolling screen does: no size past the checked
// range, no read outside a line, no hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "screens/Credits.h"
#include "screens/CreditsLine.h"
#include "ui/KQStrMgr.h"
#include "ui/strings/KQStringTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    KQStrMgr* strings = KQStrMgr::Create();
    KQStringTable* table = nullptr;
    for (std::uint32_t i = 0; i <= Credits::kTable; ++i) strings->AddTable(table = new KQStringTable());
    std::u16string line;
    for (std::size_t i = 0; i + 1 < size && table->GetCount() < 256; i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        if (c == u'\n' || line.size() == 1000) {
            const KQUnicodeString text(line.c_str(), static_cast<unsigned short>(line.size()));
            const CreditsLine parsed = ParseCreditsLine(text);
            if (parsed.kind == CreditsLine::Kind::Image &&
                (parsed.width < 1 || parsed.width > CreditsLine::kMaxLogoSize || parsed.height < 1 ||
                 parsed.height > CreditsLine::kMaxLogoSize))
                __builtin_trap();
            table->AddString(text);
            line.clear();
            continue;
        }
        if (c) line.push_back(c);
    }
    {
        Credits credits;
        credits.CreateRenderNode();
        credits.Show(true);
        for (int step = 0; step < 4; ++step) credits.Step(Credits::kStepSeconds);
        credits.ReleaseRenderNode();
    }
    KQStrMgr::Destroy();
    return 0;
}
