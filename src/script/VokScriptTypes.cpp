// The compiled script's stored forms: the two-letters-a-byte text and a block's stream form.
#include <cstring>

#include "frame/messages/VokStreamReader.h"
#include "script/VokScriptMgr.h"

namespace {

// id, trigger type and operation count.
constexpr std::uint32_t kBlockFixedBytes = 12;
constexpr std::uint32_t kOpBytes = 8;

}  // namespace

std::int32_t VokScriptMgr::GetNumTriggerParams(std::uint32_t triggerType) {
    return triggerType < kScriptTriggerTypeCount ? kTriggerParamCounts[triggerType] : 0;
}

bool VokScriptMgr::DecodeCompiledText(const char* text, KQArray<std::uint8_t>& bytes) {
    bytes.RemoveAll();
    if (!text) return false;
    const std::size_t length = strnlen(text, kMaxCompiledScriptLength);
    if (length >= kMaxCompiledScriptLength) return false;
    const std::uint32_t count = static_cast<std::uint32_t>(length / 2);
    if (!bytes.SetSize(count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned low = static_cast<unsigned char>(text[2 * i]) - 'A';
        const unsigned high = static_cast<unsigned char>(text[2 * i + 1]) - 'A';
        bytes[i] = static_cast<std::uint8_t>(low + 16 * high);
    }
    return true;
}

bool VokScriptMgr::Block::Read(VokStreamReader& in) {
    id = in.Get<std::int32_t>();
    triggerType = in.Get<std::uint32_t>();
    if (!in.Ok()) return false;
    // A type outside the table, or one no trigger serves, could never be armed or run.
    if (!IsScriptTriggerType(triggerType)) {
        in.Fail("trigger type", triggerType);
        return false;
    }
    const std::int32_t paramCount = GetNumTriggerParams(triggerType);
    for (std::int32_t i = 0; i < 3; ++i) params[i] = i < paramCount ? in.Get<std::int32_t>() : 0;
    const std::int32_t count = in.Get<std::int32_t>();
    if (!in.Ok()) return false;
    if (count < 0 || count >= kMaxScriptBlockOps || std::uint64_t(count) * kOpBytes > in.Left()) {
        in.Fail("operation count", static_cast<std::uint32_t>(count));
        return false;
    }
    mNumOps = count;
    ops.reset(count > 0 ? new Op[static_cast<std::uint32_t>(count)] : nullptr);
    for (std::int32_t i = 0; i < count; ++i) {
        ops[i].opcode = in.Get<std::int32_t>();
        ops[i].operand = in.Get<std::int32_t>();
    }
    return in.Ok();
}

bool VokScriptMgr::Block::Write(std::ostream& out) const {
    VokPut<std::int32_t>(out, id);
    VokPut<std::uint32_t>(out, triggerType);
    const std::int32_t paramCount = GetNumTriggerParams(triggerType);
    for (std::int32_t i = 0; i < paramCount; ++i) VokPut<std::int32_t>(out, params[i]);
    VokPut<std::int32_t>(out, mNumOps);
    for (std::int32_t i = 0; i < mNumOps; ++i) {
        VokPut<std::int32_t>(out, ops[i].opcode);
        VokPut<std::int32_t>(out, ops[i].operand);
    }
    return static_cast<bool>(out);
}

std::uint32_t VokScriptMgr::Block::GetStreamSize() const {
    return kBlockFixedBytes + 4 * static_cast<std::uint32_t>(GetNumTriggerParams(triggerType)) +
           kOpBytes * static_cast<std::uint32_t>(mNumOps);
}
