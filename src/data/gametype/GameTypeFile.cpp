/*
 * Loads, saves and streams a game type's settings together with the script object it owns. The XML
 * path tries each element against the field list and hands what is left to the script; the binary
 * path is positional, its reader written by hand and its writer and size computed from one shared
 * list. Both readers set the loaded flag as their last step, so an early exit leaves it as it was
 * before.
 */
#include "data/gametype/GameTypeFile.h"

#include <string>

#include "core/debug/KQAssertText.h"
#include "core/streams/KQStreamIO.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"
#include "data/KQDataStream.h"
#include "data/KQDataValues.h"
#include "data/script/ScriptData.h"
#include "ui/IKQStringTable.h"

namespace {

constexpr const char* kReader = "GameTypeFile::Read";

}  // namespace

GameTypeFile::GameTypeFile() : KQDataFile(kCurrentVersion), mScriptData(new ScriptData) {}

// The header only forward-declares ScriptData, so the delete has to sit here, where the type is
// complete. Copying is disabled, which keeps this the single owner.
GameTypeFile::~GameTypeFile() { delete mScriptData; }

void GameTypeFile::SetDefaults() {
    ResetVersion();
    mName.Clear();
    mNameId = -1;
    mComment.Clear();
    mCommentId = -1;
    mLobbyConfig = kLobbySinglePlayer;
    mLeaderBoardId = -1;
    mRespawn = false;
    mInsertion = 0;
    mHasDependencies = false;
    mScriptData->Clear();
}

bool GameTypeFile::Load(const KQString& path) {
    mLoaded = false;
    return LoadXML(path);
}

KQUnicodeString GameTypeFile::GetDisplayName() const {
    KQUnicodeString text;
    // An id of -1 means no string-table entry. A failed lookup falls through, and Set then
    // replaces whatever GetText may have left in the text.
    if (mNameId != -1) {
        const IKQStringTable* table = IKQStringTable::Get();
        if (table && table->GetText(mNameId, text)) return text;
    }
    text.Set(mName.CStr());
    return text;
}

// ------------------------------------------------------------------------- XML form

template <typename Self, typename Fields>
void GameTypeFile::ListXMLFields(Self& self, Fields& fields) {
    // A lobby kind that no lobby has would index past the lobby tables; the binary form
    // refuses it the same way.
    const auto readLobby = [](const KQString& text, std::int32_t& value) {
        // The accepted range is 0 to 5: "5" is kept although it has no enumerator, while "6" and
        // "-1" both become kLobbyNone.
        const std::int32_t lobby = KQDataValues::ReadInt(text);
        value = lobby >= kLobbyNone && lobby < kLobbyLast ? lobby : kLobbyNone;
    };
    const auto lobbyText = [](std::int32_t value) { return KQString(std::to_string(value).c_str()); };
    fields.Version(self.mVersion, "%f");
    fields.Text("Name", nullptr, self.mName);
    fields.OptionalId("NameId", nullptr, self.mNameId);
    fields.Text("Comment", nullptr, self.mComment);
    fields.OptionalId("CommentId", nullptr, self.mCommentId);
    fields.Via("LobbyCfg", nullptr, self.mLobbyConfig, readLobby, lobbyText);
    fields.Int("LeaderBoardID", nullptr, self.mLeaderBoardId);
    fields.Flag("Respawn", nullptr, self.mRespawn, KQFlagStyle::OneWhenSet);
    fields.Int("Insertion", nullptr, self.mInsertion);
}

void GameTypeFile::ReadTags(const KQXMLTag& root) {
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        KQFieldXMLReader fields(*tag, GetDataClassName(), GetReadName());
        ListXMLFields(*this, fields);
        // Field names are tried first, so a script element sharing a name with a listed field
        // would never reach the script.
        if (!fields.Matched()) mScriptData->ReadElement(tag);
    }
    // XML carries no such flag, so it is derived from the script, which must be fully read by now.
    // One non-empty kind is enough.
    mHasDependencies = false;
    for (std::uint32_t kind = 0; kind < kScriptDep_KindCount; ++kind) {
        if (mScriptData->GetNumDependencies(static_cast<ScriptDependencyKind>(kind)) != 0) mHasDependencies = true;
    }
    mLoaded = true;
}

void GameTypeFile::WriteTags(KQXMLTag& root) const {
    KQFieldXMLWriter fields(root);
    ListXMLFields(*this, fields);
    mScriptData->WriteTags(root);
    mScriptData->WriteScriptSource(root);
}

// ------------------------------------------------------------------------- binary form

void GameTypeFile::Read(std::istream& in) {
    mLoaded = false;
    KQDataFile::Read(in);
    // The 13 bytes are three 32-bit integers and the one-byte flag that follow the name. Fields
    // read before a failed check keep their new values.
    if (!KQReadString(in, mName, kReader) || !KQHasBytes(in, 13, kReader)) return;
    std::int32_t lobby = 0;
    KQReadInt32(in, &mNameId);
    KQReadInt32(in, &lobby);
    KQReadInt32(in, &mLeaderBoardId);
    std::uint8_t hasDependencies = 0;
    KQReadByte(in, &hasDependencies);
    mHasDependencies = hasDependencies != 0;
    // A lobby kind that no lobby has would index past the lobby tables.
    KQASSERT_TEXT(lobby < kLobbyLast, "tempInt < kLobbyLast");
    mLobbyConfig = lobby >= kLobbyNone && lobby < kLobbyLast ? lobby : kLobbyNone;
    KQASSERT_TEXT(mLeaderBoardId > kLeaderBoard_UsageTracker, "tempInt > kLeaderBoard_UsageTracker");
    if (!KQReadString(in, mComment, kReader) || !KQHasBytes(in, 8, kReader)) return;
    KQReadInt32(in, &mCommentId);
    KQReadInt32(in, &mInsertion);
    mScriptData->Clear();
    mScriptData->Read(in);
    // The script's Read returns nothing here, so the stream state is what tells whether it
    // succeeded.
    if (in) mLoaded = true;
}

template <typename Self, typename Fields>
void GameTypeFile::ListBinaryFields(Self& self, Fields& fields) {
    // Names are null because position alone identifies a field. Read does not use this list, so a
    // change in order or width must be made there too, including its byte counts.
    fields.Text(nullptr, nullptr, self.mName);
    fields.Int(nullptr, nullptr, self.mNameId);
    fields.Int(nullptr, nullptr, self.mLobbyConfig);
    fields.Int(nullptr, nullptr, self.mLeaderBoardId);
    fields.Flag(nullptr, nullptr, self.mHasDependencies, KQFlagStyle::Number);
    fields.Text(nullptr, nullptr, self.mComment);
    fields.Int(nullptr, nullptr, self.mCommentId);
    fields.Int(nullptr, nullptr, self.mInsertion);
}

void GameTypeFile::Write(std::ostream& out) const {
    KQDataFile::Write(out);
    KQFieldBinaryWriter fields(out);
    ListBinaryFields(*this, fields);
    mScriptData->Write(out);
}

std::uint32_t GameTypeFile::GetStreamSize() const {
    // Runs the same list as Write, so the size follows any field added there.
    KQFieldSizer fields;
    ListBinaryFields(*this, fields);
    return KQDataFile::GetStreamSize() + fields.Bytes() + mScriptData->GetStreamSize();
}
