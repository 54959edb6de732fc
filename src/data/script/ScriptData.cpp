/*
 * Holds a script's compiled and source text, its objectives and its lists of dependencies, and
 * moves them between memory, XML elements and two binary forms. The full form is shared by Write,
 * Read and GetStreamSize, the objective form by WriteObjectiveStream, ReadObjectiveStream and
 * GetObjectiveStreamSize; field order and widths must change together within each trio. Both
 * stream readers of ScriptData end in the cleared state when input runs short, while the XML
 * readers add to the lists already there, so a reload from XML needs Clear first.
 */
#include "data/script/ScriptData.h"

#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/streams/KQStreamIO.h"
#include "core/text/KQNamedTable.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"
#include "data/KQDataStream.h"
#include "data/KQDataValues.h"

namespace {

// Indexed by the numeric value of the kind, so the order must follow that enum. These are also the
// element names inside DependencyList, written by WriteTags and matched by ReadDependencyList:
// renaming one makes the reader pass over entries in existing files.
constexpr const char* kKindNames[kScriptDep_KindCount] = {"Actor", "Team",   "Platoon", "Company", "Vehicle",
                                                           "Plan",  "Zone",   "Object",  "Effect",  "Barrage"};
constexpr const char* kReader = "ScriptData::Read";
constexpr const char* kObjectiveReader = "ScriptData::ReadObjectiveStream";

// The fewest bytes of one record in each binary form: an objective of the full form
// (ScriptId, Text length, two flags, TargetScriptId, Score), one of the objective form
// (ScriptId, StringId, two flags, TargetScriptId, Score) and a dependency (Tag length, Id).
constexpr std::uint32_t kFullObjectiveMinBytes = 4 + 4 + 1 + 1 + 4 + 4;
// This is the record with a StringId set, which carries no text: 18 bytes. A record with text
// takes at least 22, but the minimum must fit the shorter one.
constexpr std::uint32_t kObjectiveFormMinBytes = 4 + 4 + 1 + 1 + 4 + 4;
constexpr std::uint32_t kDependencyMinBytes = 4 + 4;

// Gives flags a fixed one-byte value of 0 or 1 in the streams; the readers take any nonzero byte
// as true.
std::uint8_t FlagByte(bool value) { return value ? 1 : 0; }

}  // namespace

// ------------------------------------------------------------------------- objectives

void ScriptObjective::Write(std::ostream& out) const {
    // A single objective's own form. It carries StringId and Name, which the records inside
    // ScriptData::Write do not, so the two layouts cannot be read by each other's reader.
    const std::uint8_t addPregame = FlagByte(mAddPregame);
    const std::uint8_t secondary = FlagByte(mSecondary);
    KQWriteInt32(out, &mScriptId);
    KQString::WriteBinary(out, mText);
    KQWriteInt32(out, &mStringId);
    KQWriteByte(out, &addPregame);
    KQWriteByte(out, &secondary);
    KQString::WriteBinary(out, mName);
    KQWriteInt32(out, &mTargetScriptId);
    KQWriteInt32(out, &mScore);
}

// Follows the field order of Write. A short stream ends the read early and leaves the fields read
// so far in place; the two flags are set at the very end, so they change only after every part has
// been asked for.
void ScriptObjective::Read(std::istream& in) {
    constexpr const char* kWho = "ScriptObjective::Read";
    std::uint8_t addPregame = 0;
    std::uint8_t secondary = 0;
    if (!KQHasBytes(in, 4, kWho)) return;
    KQReadInt32(in, &mScriptId);
    // The 6 bytes are the string id and the two flags (4 + 1 + 1); the 8 after the name are the
    // target id and the score.
    if (!KQReadString(in, mText, kWho) || !KQHasBytes(in, 6, kWho)) return;
    KQReadInt32(in, &mStringId);
    KQReadByte(in, &addPregame);
    KQReadByte(in, &secondary);
    if (!KQReadString(in, mName, kWho) || !KQHasBytes(in, 8, kWho)) return;
    KQReadInt32(in, &mTargetScriptId);
    KQReadInt32(in, &mScore);
    mAddPregame = addPregame != 0;
    mSecondary = secondary != 0;
}

// ------------------------------------------------------------------------- script data

ScriptData::ScriptData() = default;

void ScriptData::ClearDependencies() {
    for (KQArray<ScriptDependency>& list : mDependencies) list.Clear();
}

// Also the failure exit of the stream readers, which drop whatever they had gathered through it. A
// new member has to be reset here too, or its old value survives a failed load.
void ScriptData::Clear() {
    ClearDependencies();
    mScriptCompiled.Clear();
    mScriptSource.Clear();
    mTable = -1;
    // The list keeps its storage for the next load; a slot past the count is never read.
    mObjectives.RemoveAll();
}

// An unknown kind gives an empty string, not null, so the result can be used as text without a
// check.
const char* ScriptData::GetKindName(ScriptDependencyKind kind) {
    return kind < kScriptDep_KindCount ? kKindNames[kind] : "";
}

std::uint32_t ScriptData::GetNumDependencies(ScriptDependencyKind kind) const {
    return kind < kScriptDep_KindCount ? mDependencies[kind].Size() : 0;
}

const ScriptDependency& ScriptData::GetDependency(ScriptDependencyKind kind, std::uint32_t index) const {
    // The method returns a reference, so a bad kind needs a real object to refer to; this shared
    // default record outlives the call. The index is left to the array's own Get.
    static const ScriptDependency kNone;
    if (kind >= kScriptDep_KindCount) {
        KQASSERT(kind < kScriptDep_KindCount);
        return kNone;
    }
    return mDependencies[kind].Get(index);
}

// An unknown kind is dropped without an assert. Duplicates are kept, as nothing compares the new
// entry with those in the list.
void ScriptData::AddDependency(ScriptDependencyKind kind, const KQString& tag, std::uint32_t id) {
    if (kind >= kScriptDep_KindCount) return;
    ScriptDependency dependency;
    dependency.mTag = tag;
    dependency.mId = id;
    mDependencies[kind].Add(dependency);
}

// The pointer leads into the array itself. After objectives are added, removed or moved it may
// refer to another record, so fetch it again then.
ScriptObjective* ScriptData::GetObjective(std::uint32_t index) {
    if (index >= mObjectives.Size()) {
        KQASSERT(index < mObjectives.Size());
        return nullptr;
    }
    return &mObjectives[index];
}

const ScriptObjective* ScriptData::GetObjective(std::uint32_t index) const {
    // The cast is sound because the non-const overload changes nothing; the const return type
    // restores the protection for the caller.
    return const_cast<ScriptData*>(this)->GetObjective(index);
}

// Returns the first match in list order, so a later objective with the same script id cannot be
// reached this way. A miss asserts as well as returning null: callers are expected to ask for ids
// that exist.
ScriptObjective* ScriptData::FindObjective(std::int32_t scriptId) {
    for (ScriptObjective& objective : mObjectives) {
        if (objective.mScriptId == scriptId) return &objective;
    }
    KQASSERT(false);
    return nullptr;
}

const ScriptObjective* ScriptData::FindObjective(std::int32_t scriptId) const {
    return const_cast<ScriptData*>(this)->FindObjective(scriptId);
}

void ScriptData::AddObjective(std::int32_t scriptId, const KQString& text, bool addPregame, bool secondary,
                              std::int32_t targetScriptId, std::int32_t score, const KQString& name) {
    // There is no parameter for mStringId, so it keeps the record's default.
    ScriptObjective objective;
    objective.mScriptId = scriptId;
    objective.mText = text;
    objective.mAddPregame = addPregame;
    objective.mSecondary = secondary;
    objective.mTargetScriptId = targetScriptId;
    objective.mScore = score;
    objective.mName = name;
    mObjectives.Add(objective);
}

void ScriptData::RemoveObjective(std::uint32_t index) {
    const std::uint32_t count = mObjectives.Size();
    if (index >= count) {
        KQASSERT(index < count);
        return;
    }
    // Shifting keeps the display order of the rest: with four objectives, removing index 1 moves 2
    // and 3 down to 1 and 2, and slot 3 is then surplus.
    for (std::uint32_t i = index; i + 1 < count; ++i) mObjectives[i] = mObjectives[i + 1];
    // Reset before the shrink, so the slot past the count does not hold on to the strings of the
    // record that was copied down.
    mObjectives[count - 1] = ScriptObjective();
    mObjectives.Resize(count - 1);
}

void ScriptData::MoveObjectiveUp(std::uint32_t index) {
    // Index 0 has nothing above it to trade places with, so it is refused along with indexes past
    // the end.
    if (!KQVERIFY_TEXT(index > 0 && index < mObjectives.Size(), "index > 0 && index < mObjectives.Size()")) return;
    const ScriptObjective moved = mObjectives[index];
    mObjectives[index] = mObjectives[index - 1];
    mObjectives[index - 1] = moved;
}

void ScriptData::MoveObjectiveDown(std::uint32_t index) {
    // Adding to the index avoids subtracting from an unsigned size: for an empty list, Size() - 1
    // would wrap to 4294967295 and let index 0 through.
    if (!KQVERIFY_TEXT(index + 1 < mObjectives.Size(), "index < mObjectives.Size() - 1")) return;
    const ScriptObjective moved = mObjectives[index];
    mObjectives[index] = mObjectives[index + 1];
    mObjectives[index + 1] = moved;
}

// ------------------------------------------------------------------------- XML form

bool ScriptData::IsElement(const char* name) {
    // Uses the same lookup as ReadElement, so a name accepted here is one that ReadElement will
    // handle.
    return FindElementReader(name, static_cast<std::uint32_t>(std::strlen(name))) != nullptr;
}

// The result tells whether the element's name is known, not whether its content was well formed. A
// caller can use false to try the element elsewhere.
bool ScriptData::ReadElement(const KQXMLTag* tag) {
    if (!tag) {
        KQASSERT(false);
        return false;
    }
    const KQString& name = tag->GetName();
    const ElementReader read = FindElementReader(name.CStr(), name.Length());
    if (read) read(*this, *tag);
    return read != nullptr;
}

ScriptData::ElementReader ScriptData::FindElementReader(const char* name, std::uint32_t length) {
    // One row per element is all that a new one needs, since both IsElement and ReadElement go
    // through this table. The lambdas capture nothing, so they convert to plain function pointers
    // and the table can be constexpr.
    static constexpr KQNamed<ElementReader> kElements[] = {
        {"DependencyList", [](ScriptData& s, const KQXMLTag& e) { s.ReadDependencyList(e); }},
        {"ScriptCompiled", [](ScriptData& s, const KQXMLTag& e) { s.mScriptCompiled = e.GetContent(); }},
        {"ScriptSource", [](ScriptData& s, const KQXMLTag& e) { s.mScriptSource = e.GetContent(); }},
        {"Objectives", [](ScriptData& s, const KQXMLTag& e) { s.ReadObjectives(e); }},
        {"Table", [](ScriptData& s, const KQXMLTag& e) { s.mTable = KQDataValues::ReadInt(e.GetContent()); }},
    };
    // Built on the first call and kept. Place gives the row in kElements, or a negative number for
    // an unknown name.
    static const KQNameIndex kIndex = KQIndexNames(kElements);
    const std::int32_t place = kIndex.Place(name, length);
    return place >= 0 ? kElements[place].read : nullptr;
}

void ScriptData::ReadDependencyList(const KQXMLTag& list) {
    // Entries are appended, and a child whose name matches no kind is passed over. Order within a
    // kind is kept; order between kinds is not, because each has its own list.
    for (const KQXMLTag* child = list.GetFirstChild(); child; child = child->GetNext()) {
        for (std::uint32_t kind = 0; kind < kScriptDep_KindCount; ++kind) {
            if (child->GetName() != kKindNames[kind]) continue;
            const KQString id = KQDataValues::Attribute(*child, "Id");
            AddDependency(static_cast<ScriptDependencyKind>(kind), KQDataValues::Attribute(*child, "Tag"),
                          KQDataValues::ReadULong(id));
            break;
        }
    }
}

void ScriptData::ReadObjectives(const KQXMLTag& list) {
    // Each objective is read in its place at the end of the list, from a default record;
    // numbers and flags are read from their attributes' characters.
    static const ScriptObjective kDefault;
    for (const KQXMLTag* child = list.GetFirstChild(); child; child = child->GetNext()) {
        if (child->GetName() != "Objective") continue;
        const std::uint32_t index = mObjectives.Size();
        // When the list cannot grow, this objective is skipped and the loop goes on to the next
        // child.
        if (index == kKQInvalidIndex || !mObjectives.Resize(index + 1)) continue;
        ScriptObjective& objective = mObjectives[index];
        // Clear keeps the array's storage, so a slot gained by Resize may still hold an objective
        // from an earlier load. Without this, attributes missing from the tag would show that old
        // record's values.
        objective = kDefault;
        // An absent attribute leaves the default in place, which is what lets WriteTags omit
        // values.
        const auto number = [child](const char* name, std::int32_t& value) {
            const KQXMLAttribute* attribute = child->FindAttribute(name);
            if (attribute) value = KQDataValues::ReadInt(attribute->GetValueText());
        };
        const auto flag = [child](const char* name, bool& value) {
            const KQXMLAttribute* attribute = child->FindAttribute(name);
            if (attribute) value = KQDataValues::ReadFlag(attribute->GetValueText());
        };
        const auto text = [child](const char* name, KQString& value) {
            if (const KQXMLAttribute* attribute = child->FindAttribute(name)) value = attribute->GetValue();
        };
        number("ScriptId", objective.mScriptId);
        text("Text", objective.mText);
        number("StringId", objective.mStringId);
        flag("AddPregame", objective.mAddPregame);
        flag("Secondary", objective.mSecondary);
        number("Score", objective.mScore);
        text("Name", objective.mName);
    }
}

void ScriptData::WriteTags(KQXMLTag& parent) const {
    KQXMLTag* list = KQDataValues::AddElement(parent, "DependencyList");
    // Testing list in the condition ends the loop at once when the parent element could not be
    // made; the objectives loop below does the same.
    for (std::uint32_t kind = 0; list && kind < kScriptDep_KindCount; ++kind) {
        for (const ScriptDependency& dependency : mDependencies[kind]) {
            KQXMLTag* child = KQDataValues::AddElement(*list, kKindNames[kind]);
            if (!child) continue;
            child->AddAttribute("Tag", dependency.mTag.CStr());
            KQDataValues::AddULongAttribute(*child, "Id", dependency.mId);
        }
    }
    KQDataValues::AddInt(parent, "Table", mTable);
    // The source text is not written here: WriteScriptSource adds it separately, so the caller
    // decides whether the output carries it.
    KQDataValues::AddElement(parent, "ScriptCompiled", mScriptCompiled.CStr());
    KQXMLTag* objectives = KQDataValues::AddElement(parent, "Objectives");
    for (std::uint32_t i = 0; objectives && i < mObjectives.Size(); ++i) {
        const ScriptObjective& objective = mObjectives[i];
        KQXMLTag* tag = KQDataValues::AddElement(*objectives, "Objective");
        if (!tag) continue;
        tag->AddAttribute("ScriptId", objective.mScriptId);
        tag->AddAttribute("Text", objective.mText.CStr());
        // From here on, attributes are written only when they differ from -1, false, 0 or empty.
        // ReadObjectives fills the gaps from a default ScriptObjective, so a change to those
        // defaults has to be matched here.
        if (objective.mStringId != -1) tag->AddAttribute("StringId", objective.mStringId);
        if (objective.mAddPregame) tag->AddAttribute("AddPregame", "1");
        if (objective.mSecondary) tag->AddAttribute("Secondary", "1");
        if (objective.mScore != 0) tag->AddAttribute("Score", objective.mScore);
        if (objective.mName.LengthGreaterThanZero()) tag->AddAttribute("Name", objective.mName.CStr());
    }
}

void ScriptData::WriteScriptSource(KQXMLTag& parent) const {
    KQDataValues::AddElement(parent, "ScriptSource", mScriptSource.CStr());
}

// ------------------------------------------------------------------------- binary forms

void ScriptData::Write(std::ostream& out) const {
    const std::uint32_t objectives = mObjectives.Size();
    KQWriteUInt32(out, &objectives);
    for (const ScriptObjective& objective : mObjectives) {
        // StringId and Name are not part of this record, so they come back from Read at their
        // defaults.
        const std::uint8_t addPregame = FlagByte(objective.mAddPregame);
        const std::uint8_t secondary = FlagByte(objective.mSecondary);
        KQWriteInt32(out, &objective.mScriptId);
        KQString::WriteBinary(out, objective.mText);
        KQWriteByte(out, &addPregame);
        KQWriteByte(out, &secondary);
        KQWriteInt32(out, &objective.mTargetScriptId);
        KQWriteInt32(out, &objective.mScore);
    }
    // No kind is stored; a list is known by its place alone. An empty list must therefore still
    // write its zero count, and adding or reordering kinds changes the layout for existing
    // streams.
    for (const KQArray<ScriptDependency>& list : mDependencies) {
        const std::uint32_t count = list.Size();
        KQWriteUInt32(out, &count);
        for (const ScriptDependency& dependency : list) {
            KQString::WriteBinary(out, dependency.mTag);
            KQWriteUInt32(out, &dependency.mId);
        }
    }
    KQString::WriteBinary(out, mScriptCompiled);
    KQString::WriteBinary(out, mScriptSource);
    KQWriteInt32(out, &mTable);
}

void ScriptData::Read(std::istream& in) {
    // Only the lists need emptying up front, because records are appended to them. The two texts
    // and the table are overwritten at the end, or reset by Clear on failure.
    mObjectives.Clear();
    for (KQArray<ScriptDependency>& list : mDependencies) list.Clear();
    std::uint32_t count = 0;
    if (!KQReadCount(in, count, kFullObjectiveMinBytes, kReader)) return Clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        ScriptObjective objective;
        std::uint8_t addPregame = 0;
        std::uint8_t secondary = 0;
        if (!KQHasBytes(in, 4, kReader)) return Clear();
        KQReadInt32(in, &objective.mScriptId);
        // The 10 bytes are the two flags, the target id and the score (1 + 1 + 4 + 4).
        if (!KQReadString(in, objective.mText, kReader) || !KQHasBytes(in, 10, kReader)) return Clear();
        KQReadByte(in, &addPregame);
        KQReadByte(in, &secondary);
        KQReadInt32(in, &objective.mTargetScriptId);
        KQReadInt32(in, &objective.mScore);
        // Checked before the record is added, so a read that failed in the stream itself cannot
        // leave a half-filled objective in the list.
        if (!in) return Clear();
        objective.mAddPregame = addPregame != 0;
        objective.mSecondary = secondary != 0;
        mObjectives.Add(objective);
    }
    for (KQArray<ScriptDependency>& list : mDependencies) {
        if (!KQReadCount(in, count, kDependencyMinBytes, kReader)) return Clear();
        for (std::uint32_t i = 0; i < count; ++i) {
            ScriptDependency dependency;
            if (!KQReadString(in, dependency.mTag, kReader) || !KQHasBytes(in, 4, kReader)) return Clear();
            KQReadUInt32(in, &dependency.mId);
            if (!in) return Clear();
            list.Add(dependency);
        }
    }
    if (!KQReadString(in, mScriptCompiled, kReader) || !KQReadString(in, mScriptSource, kReader) ||
        !KQHasBytes(in, 4, kReader)) {
        return Clear();
    }
    KQReadInt32(in, &mTable);
    // Even a failure on this last field discards everything read before it, so a load is either
    // complete or empty.
    if (!in) return Clear();
}

// Walks the same fields in the same order as Write without producing any bytes. With no
// objectives, no dependencies and empty texts it gives 56: 4 for the objective count, 40 for the
// ten list counts, 8 for the two text lengths and 4 for the table.
std::uint32_t ScriptData::GetStreamSize() const {
    KQFieldSizer size;
    size.UInt();  // the objectives' count
    for (const ScriptObjective& objective : mObjectives) {
        size.Int();  // the script id
        size.Text(objective.mText);
        size.U8();   // added before the game
        size.U8();   // secondary
        size.Int();  // the target's script id
        size.Int();  // the score
    }
    for (const KQArray<ScriptDependency>& list : mDependencies) {
        size.UInt();  // the list's count
        for (const ScriptDependency& dependency : list) {
            size.Text(dependency.mTag);
            size.UInt();  // the id
        }
    }
    size.Text(mScriptCompiled);
    size.Text(mScriptSource);
    size.Int();  // the table
    return size.Bytes();
}

void ScriptData::WriteObjectiveStream(std::ostream& out) const {
    const std::uint32_t count = mObjectives.Size();
    KQWriteUInt32(out, &count);
    for (const ScriptObjective& objective : mObjectives) {
        const std::uint8_t addPregame = FlagByte(objective.mAddPregame);
        const std::uint8_t secondary = FlagByte(objective.mSecondary);
        KQWriteInt32(out, &objective.mScriptId);
        KQWriteInt32(out, &objective.mStringId);
        // Text travels only when no string id can stand in for it. An objective with StringId 7
        // takes 18 bytes and loses its mText on the way; one with -1 and the text "Hold" takes 26.
        if (objective.mStringId == -1) KQString::WriteBinary(out, objective.mText);
        KQWriteByte(out, &addPregame);
        KQWriteByte(out, &secondary);
        KQWriteInt32(out, &objective.mTargetScriptId);
        KQWriteInt32(out, &objective.mScore);
    }
}

void ScriptData::ReadObjectiveStream(std::istream& in) {
    // Drops the dependencies, texts and table as well, though this form carries objectives alone.
    // Do not use it to refresh the objectives of a fully loaded script.
    Clear();
    std::uint32_t count = 0;
    // A plain return is enough here, as nothing has been added since the Clear above.
    if (!KQReadCount(in, count, kObjectiveFormMinBytes, kObjectiveReader)) return;
    for (std::uint32_t i = 0; i < count; ++i) {
        ScriptObjective objective;
        std::uint8_t addPregame = 0;
        std::uint8_t secondary = 0;
        // Both ids are read first because the string id decides whether a text follows; the
        // remaining size can be tested only after that.
        if (!KQHasBytes(in, 8, kObjectiveReader)) return Clear();
        KQReadInt32(in, &objective.mScriptId);
        KQReadInt32(in, &objective.mStringId);
        if (objective.mStringId == -1 && !KQReadString(in, objective.mText, kObjectiveReader)) return Clear();
        if (!KQHasBytes(in, 10, kObjectiveReader)) return Clear();
        KQReadByte(in, &addPregame);
        KQReadByte(in, &secondary);
        KQReadInt32(in, &objective.mTargetScriptId);
        KQReadInt32(in, &objective.mScore);
        if (!in) return Clear();
        objective.mAddPregame = addPregame != 0;
        objective.mSecondary = secondary != 0;
        mObjectives.Add(objective);
    }
}

std::uint32_t ScriptData::GetObjectiveStreamSize() const {
    // The objective count, which is present even for an empty list.
    std::uint32_t size = 4;
    for (const ScriptObjective& objective : mObjectives) {
        // Two ids, two flag bytes, the target id and the score: 4 + 4 + 1 + 1 + 4 + 4. The text
        // adds its 4-byte length and its characters under the same -1 test that the writer uses;
        // if the two tests differ, the size no longer matches the stream.
        size += 18;
        if (objective.mStringId == -1) size += 4u + objective.mText.Length();
    }
    return size;
}
