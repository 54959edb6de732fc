// Catches the records sent to the debugging tool while it lives (in place of the debug
// monitor) and gives them back as record bytes, for tests that read what the game reports.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/KernelDevMonitor.h"
#include "simulation/druvo/DruvoAccess.h"

namespace tavrin::test {

class DruvoCapture {
public:
    DruvoCapture() : mPrevious(DruvoAccess::SetNotificationSink(&Collect)) { Sent().clear(); }
    ~DruvoCapture() { DruvoAccess::SetNotificationSink(mPrevious); }
    DruvoCapture(const DruvoCapture&) = delete;
    DruvoCapture& operator=(const DruvoCapture&) = delete;

    // Every record so far, as the bytes the record held (escaping undone).
    std::vector<std::vector<std::uint8_t>> Records() const {
        std::vector<std::vector<std::uint8_t>> records;
        for (const std::string& text : Sent()) records.push_back(Unescape(text));
        return records;
    }
    // The records of one type.
    std::vector<std::vector<std::uint8_t>> Records(std::uint32_t type) const {
        std::vector<std::vector<std::uint8_t>> records;
        for (auto& record : Records())
            if (U32(record, 4) == type) records.push_back(record);
        return records;
    }
    void Clear() { Sent().clear(); }

    static std::int32_t S32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
        return static_cast<std::int32_t>(U32(bytes, at));
    }
    static std::uint32_t U32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
        std::uint32_t value = 0;
        if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 4);
        return value;
    }
    static float Float(const std::vector<std::uint8_t>& bytes, std::size_t at) {
        float value = 0.0f;
        if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 4);
        return value;
    }

    // "XKVV!" then two characters a byte: 1 and a code for the bytes the text cannot carry,
    // 2 and the byte itself for the others.
    static std::vector<std::uint8_t> Unescape(const std::string& text) {
        static const std::uint8_t kCoded[] = {0, 0x00, 0x08, 0x09, 0x0A, 0x0D};
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 5; i + 1 < text.size(); i += 2) {
            const auto lead = static_cast<std::uint8_t>(text[i]);
            const auto code = static_cast<std::uint8_t>(text[i + 1]);
            bytes.push_back(lead == 1 ? kCoded[code < 6 ? code : 0] : code);
        }
        return bytes;
    }

private:
    static std::vector<std::string>& Sent() {
        static std::vector<std::string> sent;
        return sent;
    }
    static std::uint32_t Collect(const char* text) {
        Sent().emplace_back(text);
        return plat::kDmSuccess;
    }
    DruvoAccess::NotificationSink mPrevious;
};

}  // namespace tavrin::test
