// The queries that make texts: numbers formatted, the names of soldiers and two texts joined, each
// in four families that differ only in the prefix letter of the new text ("_", "L", "F", "S"). Every
// result is a new temporary string id that lives until the end of the block run.
#include <cstdio>
#include <string>

#include "core/debug/KQDebugger.h"
#include "core/text/KQString.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptQueries.h"
#include "script/VokScriptThings.h"
#include "ui/IKQStringTable.h"

namespace {

using vok_script::Word;

// The longest text a string holds.
constexpr std::size_t kMaxTextLength = 65534;
constexpr std::size_t kNumberBufferSize = 64;

std::uint32_t Result(VokScriptMgr& s, const KQString& text) { return Word(s.AddTemporaryString(text)); }

std::uint32_t IntegerText(VokScriptMgr& s, char prefix) {
    char buffer[kNumberBufferSize];
    std::snprintf(buffer, sizeof buffer, "%c%d", prefix, s.PopInt());
    return Result(s, KQString(buffer));
}

std::uint32_t FloatText(VokScriptMgr& s, char prefix) {
    char buffer[kNumberBufferSize];
    std::snprintf(buffer, sizeof buffer, "%c%.2f", prefix, static_cast<double>(s.PopFloat()));
    return Result(s, KQString(buffer));
}

std::uint32_t ActorName(VokScriptMgr& s, char prefix, const char* query) {
    const std::int32_t actor = s.PopInt();
    const char letter[2] = {prefix, 0};
    KQString text(letter);
    std::uint32_t objectID = 0;
    if (!s.LookupObject(actor, objectID)) {
        KQChannelLine(0, "Scripting Error: Actor ", actor, " not found for query ", query, ".");
        text += "Unknown";
        return Result(s, text);
    }
    // An object gone since its id was bound has no name left to give.
    const VokSimController* object = vok_script::ControllerOf(objectID);
    text += object ? object->GetName() : "Unknown";
    return Result(s, text);
}

// A localised text's string-table entry, any other its stored text.
KQString PartText(const VokScriptMgr& s, std::int32_t stringID, bool localised) {
    KQString text;
    std::uint32_t tableID = 0;
    const IKQStringTable* tables = IKQStringTable::Get();
    KQUnicodeString wide;
    if (localised && s.FindLocalisedStringID(stringID, tableID) && tables &&
        tables->GetText(static_cast<std::int32_t>(tableID), wide)) {
        text.Set(wide.CStr());
        return text;
    }
    s.GetScriptString(stringID, text);
    return text;
}

// Head, then tail, behind the prefix, cut at the longest text a string holds.
std::uint32_t Joined(VokScriptMgr& s, char prefix, bool localised) {
    const std::int32_t tail = s.PopInt();
    const std::int32_t head = s.PopInt();
    const KQString first = PartText(s, head, localised);
    const KQString second = PartText(s, tail, localised);
    std::string joined(1, prefix);
    joined.append(first.CStr(), first.Length());
    joined.append(second.CStr(), second.Length());
    if (joined.size() > kMaxTextLength) joined.resize(kMaxTextLength);
    return Result(s, KQString(joined.c_str(), static_cast<unsigned short>(joined.size())));
}

}  // namespace

VokScriptQueryFn FindTextQuery(std::int32_t id) {
    switch (id) {
    case 73: return [](VokScriptMgr& s) { return IntegerText(s, '_'); };
    case 74: return [](VokScriptMgr& s) { return FloatText(s, '_'); };
    case 75: return [](VokScriptMgr& s) { return ActorName(s, '_', "GetActorOwnerName"); };
    case 76: return [](VokScriptMgr& s) { return Joined(s, '_', false); };
    case 112: return [](VokScriptMgr& s) { return IntegerText(s, 'L'); };
    case 113: return [](VokScriptMgr& s) { return FloatText(s, 'L'); };
    case 114: return [](VokScriptMgr& s) { return ActorName(s, 'L', "GetActorOwnerLName"); };
    case 115: return [](VokScriptMgr& s) { return Joined(s, 'L', true); };
    case 116: return [](VokScriptMgr& s) { return IntegerText(s, 'F'); };
    case 117: return [](VokScriptMgr& s) { return FloatText(s, 'F'); };
    case 118: return [](VokScriptMgr& s) { return ActorName(s, 'F', "GetActorOwnerFName"); };
    case 119: return [](VokScriptMgr& s) { return Joined(s, 'F', false); };
    case 120: return [](VokScriptMgr& s) { return IntegerText(s, 'S'); };
    case 121: return [](VokScriptMgr& s) { return FloatText(s, 'S'); };
    case 122: return [](VokScriptMgr& s) { return ActorName(s, 'S', "GetActorOwnerSName"); };
    case 123: return [](VokScriptMgr& s) { return Joined(s, 'S', false); };
    default: return nullptr;
    }
}
