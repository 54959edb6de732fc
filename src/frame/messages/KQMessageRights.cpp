#include "frame/messages/KQMessageRights.h"

#include <bitset>
#include <cstdio>

#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/system/IKQSystemDirectory.h"
#include "frame/system/KQPlayerID.h"

namespace {

const char* MessageName(std::uint16_t id) {
    const IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get();
    const char* name = mgr ? mgr->GetMessageName(id) : nullptr;
    return name ? name : "message";
}

bool Allows(const KQGameMessage& msg, KQSenderRight right, KQSystemIDValue local) {
    if (right.mRule == KQSenderRule::kAnyone) return true;
    if (!msg.IsIncoming()) return true;
    const KQSystemIDValue sender = msg.GetSender();
    if (sender == local || !KQSystemID::IsValidID(sender)) return false;
    switch (right.mRule) {
        case KQSenderRule::kMasterOfChannel: return sender == IKQSystemDirectory::Get()->GetMasterSystemID(right.mArgument);
        case KQSenderRule::kOwnerOfPlayer: return sender == KQPlayerID(right.mArgument).mSystemID;
        case KQSenderRule::kOwnerOfSubject: return true;
        default: return false;
    }
}

void RuleText(KQSenderRight right, char* text, std::size_t size) {
    switch (right.mRule) {
        case KQSenderRule::kLocalOnly: std::snprintf(text, size, "local only"); break;
        case KQSenderRule::kMasterOfChannel: std::snprintf(text, size, "master of channel %u", right.mArgument); break;
        case KQSenderRule::kOwnerOfPlayer:
            std::snprintf(text, size, "owner of player %u", right.mArgument);
            break;
        case KQSenderRule::kAnyone: std::snprintf(text, size, "anyone"); break;
        case KQSenderRule::kOwnerOfSubject: std::snprintf(text, size, "owner"); break;
    }
}

// What a peer's refused messages have already written: one line for each (rules, sender,
// message id), then only counts, summed up in one line a second while refusals go on. The
// table is fixed; once it is full every new kind is counted without a line of its own.
class RefusalLog {
public:
    // True when this kind of refusal has not been written yet (and is now taken as written).
    bool IsNew(std::uint32_t rules, KQSystemIDValue sender, std::uint16_t id) {
        const std::uint64_t key = (std::uint64_t{rules} << 32) | (std::uint64_t{static_cast<std::uint16_t>(sender)} << 16) | id;
        std::uint32_t slot = static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (kSlots - 1);
        for (std::uint32_t probe = 0; probe < kSlots; ++probe, slot = (slot + 1) & (kSlots - 1)) {
            if (!mUsed[slot]) {
                if (mNumKinds >= kMaxKinds) return false;
                mUsed[slot] = true;
                mKeys[slot] = key;
                ++mNumKinds;
                return true;
            }
            if (mKeys[slot] == key) return false;
        }
        return false;
    }

    // Counts a refusal that wrote no line; once a second has passed since the last summary,
    // writes the count since then.
    void CountQuiet() {
        ++mQuiet;
        const std::uint32_t now = KQClockMgr::ReadTicks();
        if (!mSummaryStarted) {
            mSummaryStarted = true;
            mLastSummary = now;
            return;
        }
        if (now - mLastSummary < kSummaryMs) return;
        KQChannelWarning(0, "message rights - ", mQuiet, " more refused messages of ", mNumKinds,
                         " kinds already reported in the last ", (now - mLastSummary) / 1000, " s");
        mQuiet = 0;
        mLastSummary = now;
    }

private:
    static constexpr std::uint32_t kSlots = 1024;
    static constexpr std::uint32_t kMaxKinds = kSlots / 2;
    static constexpr std::uint32_t kSummaryMs = 1000;
    std::uint64_t mKeys[kSlots] = {};
    bool mUsed[kSlots] = {};
    std::uint32_t mNumKinds = 0;
    std::uint32_t mQuiet = 0;
    std::uint32_t mLastSummary = 0;
    bool mSummaryStarted = false;
};

RefusalLog gRefusals;
// The message ids whose malformed payloads have been written.
std::bitset<65536> gMalformedReported;

// The rights of one call as one word, for the refusal log's key.
template <typename Rights>
std::uint32_t RulesWord(const Rights& rights) {
    std::uint32_t word = 2166136261u;
    for (KQSenderRight right : rights) {
        word = (word ^ static_cast<std::uint32_t>(right.mRule)) * 16777619u;
        word = (word ^ right.mArgument) * 16777619u;
    }
    return word;
}

template <typename Rights>
bool MaySend(const KQGameMessage* msg, const Rights& rights, const char* processor) {
    if (!msg) return false;
    const KQSystemIDValue local = IKQSystemDirectory::Get()->GetLocalSystemID();
    for (KQSenderRight right : rights)
        if (Allows(*msg, right, local)) return true;

    // A peer that sends one refused message usually sends thousands: the line is written
    // once for each (rights, sender, message id), later ones are counted and summed up.
    if (!gRefusals.IsNew(RulesWord(rights), msg->GetSender(), msg->GetMessageID())) {
        gRefusals.CountQuiet();
        return false;
    }
    char rules[96] = "";
    std::size_t used = 0;
    for (KQSenderRight right : rights) {
        if (used > 0 && used + 4 < sizeof rules) used += std::snprintf(rules + used, sizeof rules - used, " or ");
        if (used < sizeof rules) RuleText(right, rules + used, sizeof rules - used);
        while (used < sizeof rules && rules[used]) ++used;
    }
    char line[256];
    std::snprintf(line, sizeof line, "%s - dropped %s (%u) from system %d: %s", processor ? processor : "?",
                  MessageName(msg->GetMessageID()), msg->GetMessageID(), msg->GetSender(), rules);
    KQChannelWarning(0, static_cast<const char*>(line));
    return false;
}

}  // namespace

bool KQMaySend(const KQGameMessage* msg, std::initializer_list<KQSenderRight> rights, const char* processor) {
    return MaySend(msg, rights, processor);
}

bool KQMaySend(const KQGameMessage* msg, const KQSenderRights& rights, const char* processor) {
    return MaySend(msg, rights, processor);
}

bool KQHasPayloads(const KQGameMessage* msg, std::initializer_list<std::uint16_t> classIDs, const char* processor) {
    if (msg && msg->HasPayloads(classIDs)) return true;
    if (!msg) return false;
    // A peer that sends one malformed message usually sends many: one line per id.
    const std::uint16_t id = msg->GetMessageID();
    if (!gMalformedReported.test(id)) {
        gMalformedReported.set(id);
        char line[256];
        std::snprintf(line, sizeof line, "%s - malformed %s (%u), ignored", processor ? processor : "?",
                      MessageName(id), id);
        KQChannelWarning(0, static_cast<const char*>(line));
    }
    return false;
}

void KQForgetReportedMessages() {
    gRefusals = RefusalLog();
    gMalformedReported.reset();
}
