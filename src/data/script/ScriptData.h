// ScriptData: what a mission's script needs from the data files: the setup entities the
// compiled script refers to (ten kinds of dependency lists), the compiled text, its
// source, the string table and the objectives. A mission file and a game type file each
// own one and read, write and stream it inside their own forms.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"

class KQXMLTag;

// The kinds of entity a script depends on, in the order every form lists them.
enum ScriptDependencyKind : std::uint32_t {
    kScriptDep_Actor,
    kScriptDep_Team,
    kScriptDep_Platoon,
    kScriptDep_Company,
    kScriptDep_Vehicle,
    kScriptDep_Plan,
    kScriptDep_Zone,
    kScriptDep_Object,
    kScriptDep_Effect,
    kScriptDep_Barrage,
    kScriptDep_KindCount,
};

// A setup entity named by Tag, known to the compiled script by Id. A dependency without
// an "Id" attribute has Id 0.
struct ScriptDependency {
    KQString mTag;
    std::uint32_t mId = 0;
};

struct ScriptObjective {
    std::int32_t mScriptId = -1;
    KQString mText;             // used when mStringId is -1
    std::int32_t mStringId = -1;  // string-table id of the text, -1 for none
    bool mAddPregame = false;   // listed before the game starts
    bool mSecondary = false;
    KQString mName;
    std::int32_t mTargetScriptId = -1;  // the placed entity it points at; not in the XML form
    std::int32_t mScore = 0;

    // All eight fields in order (ScriptId, Text, StringId, AddPregame, Secondary, Name,
    // TargetScriptId, Score). Reading overwrites every field; a failed read fails the stream.
    void Write(std::ostream& out) const;
    void Read(std::istream& in);
};

class ScriptData {
public:
    ScriptData();
    ScriptData(const ScriptData& other) = default;
    ScriptData& operator=(const ScriptData& other) = default;

    // Empty lists and texts, Table -1.
    void Clear();

    // Reads one of "DependencyList", "ScriptCompiled", "ScriptSource", "Objectives" and
    // "Table" and answers true; any other element is left alone (false). Reading appends.
    bool ReadElement(const KQXMLTag* tag);
    // Whether ReadElement reads an element of that name.
    static bool IsElement(const char* name);
    // Appends "DependencyList", "Table", "ScriptCompiled" and "Objectives", always.
    void WriteTags(KQXMLTag& parent) const;
    // Appends "ScriptSource" (a mission keeps it apart from the other elements).
    void WriteScriptSource(KQXMLTag& parent) const;

    // The full binary form: objectives (without StringId and Name), the ten dependency
    // lists, the compiled text, the source and the table. A count the stream cannot hold
    // fails the stream; the data is then cleared.
    void Read(std::istream& in);
    void Write(std::ostream& out) const;
    std::uint32_t GetStreamSize() const;

    // The objective form: objectives only (Text only where StringId is -1, no Name).
    // Reading clears everything first.
    void ReadObjectiveStream(std::istream& in);
    void WriteObjectiveStream(std::ostream& out) const;
    std::uint32_t GetObjectiveStreamSize() const;

    // Dependencies of a kind.
    std::uint32_t GetNumDependencies(ScriptDependencyKind kind) const;
    const ScriptDependency& GetDependency(ScriptDependencyKind kind, std::uint32_t index) const;
    std::uint32_t GetDependencyId(ScriptDependencyKind kind, std::uint32_t index) const {
        return GetDependency(kind, index).mId;
    }
    void AddDependency(ScriptDependencyKind kind, const KQString& tag, std::uint32_t id);
    // Empties the ten lists (a script compiler writes them anew).
    void ClearDependencies();
    // The element name of a kind ("Actor" ... "Barrage").
    static const char* GetKindName(ScriptDependencyKind kind);

    // The same by name, one set per kind: GetNumActorDependencies, GetActorDependency,
    // GetActorDependencyId, and so on for Team ... Barrage.
#define KQ_SCRIPT_DEPENDENCY_ACCESSORS(Kind)                                                        \
    std::uint32_t GetNum##Kind##Dependencies() const { return GetNumDependencies(kScriptDep_##Kind); } \
    const ScriptDependency& Get##Kind##Dependency(std::uint32_t index) const {                      \
        return GetDependency(kScriptDep_##Kind, index);                                             \
    }                                                                                               \
    std::uint32_t Get##Kind##DependencyId(std::uint32_t index) const { return GetDependencyId(kScriptDep_##Kind, index); }
    KQ_SCRIPT_DEPENDENCY_ACCESSORS(Actor)
    KQ_SCRIPT_DEPENDENCY_ACCESSORS(Team)
    KQ_SCRIPT_DEPENDENCY_ACCESSORS(Platoon)
    KQ_SCRIPT_DEPENDENCY_ACCESSORS(Company)
    KQ_SCRIPT_DEPENDENCY_ACCESSORS(Vehicle)
    KQ_SCRIPT_DEPENDENCY_ACCESSORS(Plan)
    KQ_SCRIPT_DEPENDENCY_ACCESSORS(Zone)
    KQ_SCRIPT_DEPENDENCY_ACCESSORS(Object)
    KQ_SCRIPT_DEPENDENCY_ACCESSORS(Effect)
    KQ_SCRIPT_DEPENDENCY_ACCESSORS(Barrage)
#undef KQ_SCRIPT_DEPENDENCY_ACCESSORS

    const KQString& GetScriptCompiled() const { return mScriptCompiled; }
    void SetScriptCompiled(const KQString& text) { mScriptCompiled = text; }
    const KQString& GetScriptSource() const { return mScriptSource; }
    void SetScriptSource(const KQString& text) { mScriptSource = text; }
    std::int32_t GetTable() const { return mTable; }
    void SetTable(std::int32_t table) { mTable = table; }

    // Objectives, in list order.
    std::uint32_t GetNumObjectives() const { return mObjectives.Size(); }
    // Null for an index out of range (with an assertion).
    ScriptObjective* GetObjective(std::uint32_t index);
    const ScriptObjective* GetObjective(std::uint32_t index) const;
    // The first objective with that ScriptId; none asserts and answers null.
    ScriptObjective* FindObjective(std::int32_t scriptId);
    const ScriptObjective* FindObjective(std::int32_t scriptId) const;
    void AddObjective(std::int32_t scriptId, const KQString& text, bool addPregame, bool secondary,
                      std::int32_t targetScriptId, std::int32_t score, const KQString& name = KQString());
    void RemoveObjective(std::uint32_t index);
    void MoveObjectiveUp(std::uint32_t index);
    void MoveObjectiveDown(std::uint32_t index);
    void ClearObjectives() { mObjectives.Clear(); }

private:
    using ElementReader = void (*)(ScriptData& script, const KQXMLTag& element);
    // The reader of an element of that name, or null.
    static ElementReader FindElementReader(const char* name, std::uint32_t length);
    void ReadDependencyList(const KQXMLTag& list);
    void ReadObjectives(const KQXMLTag& list);

    KQArray<ScriptDependency> mDependencies[kScriptDep_KindCount];
    KQString mScriptCompiled;
    KQString mScriptSource;
    std::int32_t mTable = -1;
    KQArray<ScriptObjective> mObjectives{1};
};
