#include "frame/messages/KQMessageRights.h"

#include <bitset>
#include <cstdio>

#include "core/debug/KQDebugger.h"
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
    }
}

}  // namespace

bool KQMaySend(const KQGameMessage* msg, std::initializer_list<KQSenderRight> rights, const char* processor) {
    if (!msg) return false;
    const KQSystemIDValue local = IKQSystemDirectory::Get()->GetLocalSystemID();
    for (KQSenderRight right : rights)
        if (Allows(*msg, right, local)) return true;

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

bool KQHasPayloads(const KQGameMessage* msg, std::initializer_list<std::uint16_t> classIDs, const char* processor) {
    if (msg && msg->HasPayloads(classIDs)) return true;
    if (!msg) return false;
    // A peer that sends one malformed message usually sends many: one line per id.
    static std::bitset<65536> reported;
    const std::uint16_t id = msg->GetMessageID();
    if (!reported.test(id)) {
        reported.set(id);
        char line[256];
        std::snprintf(line, sizeof line, "%s - malformed %s (%u), ignored", processor ? processor : "?",
                      MessageName(id), id);
        KQChannelWarning(0, static_cast<const char*>(line));
    }
    return false;
}
