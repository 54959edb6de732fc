/*
 * Reads, checks and writes dedicated-server scripts, as plain XML or as the same XML in a signed
 * container. Load picks the form by extension; both ways end in LoadIt, which parses the text,
 * hands the tree down from script to blocks to settings, and validates once everything is read.
 * Save runs the other way: the tree becomes text, the text is signed, and the file is replaced
 * through a temporary one. Elements with unknown names are logged and passed over, while a failed
 * check is logged and kept in the valid flag of its level. Reading starts by clearing the script,
 * so a failed load does not bring the earlier one back.
 */
#include "state/script/DedServerScript.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"
#include "data/campaign/CampaignStateFile.h"
#include "data/KQDataValues.h"
#include "data/gametype/GameTypeFile.h"
#include "platform/kernel/KernelFileIO.h"
#include "platform/kernel/KernelSavedGames.h"
#include "state/IVokDataMgr.h"

namespace {

// The messages in Validate spell out this limit and the two below as plain numbers, so a change
// here needs the same change there.
constexpr std::int32_t kMaxSlotsInGame = 16;
// The longest time a script may set, in seconds: a day.
constexpr std::int32_t kMaxScriptSeconds = 24 * 60 * 60;
// Games a map: the game description carries the count in a byte.
constexpr std::int32_t kMaxMapIterations = 255;

// One whole line on channel 0.
void Log(const char* text, const char* more = nullptr) {
    // The line is put together first and written with a single call, so its parts cannot be
    // separated by other output.
    std::string line = text;
    if (more) line += more;
    line += '\n';
    KQWriteChannel0(line.c_str());
}

std::int32_t ReadInt(const KQXMLTag& tag) { return KQDataValues::ReadInt(tag.GetContent()); }

// Stores the lowest byte first whatever the byte order of the machine: 300, which is 0x12C,
// becomes 2C 01 00 00.
void PutU32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
// The inverse of PutU32. Each byte is widened to unsigned before the shift; as a plain int, a top
// byte of 0x80 or more would be shifted into the sign bit.
std::uint32_t GetU32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// The keyed signature of the length field and the text; false when the key cannot be used.
bool Sign(const char* keyRoot, plat::SignatureUse use, const std::uint8_t lengthField[4], const char* text,
          std::uint32_t length, std::uint8_t signature[plat::kSignatureSize]) {
    // Save and LoadContainer both sign through here, so the two feed the same bytes in the same
    // order: the four length bytes, then the text. Changing that order would make existing
    // containers fail their check.
    plat::SignatureContext* context = plat::SignatureBegin(keyRoot, use);
    if (!context) return false;
    if (!plat::SignatureUpdate(context, lengthField, 4) || !plat::SignatureUpdate(context, text, length)) {
        // A context that was begun is ended on this path too; the null pointer stands for no
        // signature wanted.
        plat::SignatureEnd(context, nullptr);
        return false;
    }
    return plat::SignatureEnd(context, signature);
}

}  // namespace

// ---------------------------------------------------------------- settings

void DedServerScript::ServerSettings::SetDefaults() {
    *this = ServerSettings();
    // The defaults name no blue team file, so this leaves mValid false and writes a log line each
    // time, also when a block is added or about to be read.
    Validate();
}

// Starts again from the member initialisers and does not validate, so mValid is false afterwards
// and anything set earlier is lost.
void DedServerScript::ServerSettings::SetStubValues() {
    *this = ServerSettings();
    mMaxPlayers = 8;
    mScriptType = 1;
    mKillLimit = 0;
    mKitRestriction = "kr_01_no_restrictions.wsf";
    mMapRotationType = 2;
}

// Runs through all checks without stopping at the first failure, so one pass logs everything wrong
// with the settings. A single failed check is enough to leave mValid false.
bool DedServerScript::ServerSettings::Validate() {
    mValid = true;
    // A time limit of -1 passes: it means that the game description keeps its own limit, which is
    // not the same as having none.
    if (mVictoryCondition == 0 && mTimeLimit == 0) {
        Log("DedServerScript::ServerSettings::Validate - Victory Condition is Time Limit, but no time limit is set");
        mValid = false;
    }
    if (mVictoryCondition == 1 && mScoreLimit == 0) {
        Log("DedServerScript::ServerSettings::Validate - Victory Condition is Score Limit, but no score limit is set");
        mValid = false;
    }
    // Equal timers are accepted. Together with the check below that the minimum is not negative,
    // this also rules out a negative maximum.
    if (mMaxRespawnTimer < mMinRespawnTimer) {
        Log("DedServerScript::ServerSettings::Validate - Min Respawn timer is longer than the max respawn timer");
        mValid = false;
    }
    // Zero or fewer games per map would run the block past its last map at once.
    if (mNumMapIterations < 1) {
        Log("DedServerScript::ServerSettings::Validate - NumMapIterations must be at least 1");
        mValid = false;
    }
    if (mNumMapIterations > kMaxMapIterations) {
        Log("DedServerScript::ServerSettings::Validate - NumMapIterations must be at most 255");
        mValid = false;
    }
    // The field is unsigned, so the lower bound catches 0. The upper one also catches 0xFFFF,
    // which ReadTags stores for a number that does not fit.
    if (mMaxPlayers < 1 || mMaxPlayers > kMaxSlotsInGame) {
        Log("DedServerScript::ServerSettings::Validate - MaxPlayers must be from 1 to 16");
        mValid = false;
    }
    if (mDifficulty < kDifficultyNormal || mDifficulty > kDifficultyHard) {
        Log("DedServerScript::ServerSettings::Validate - Difficulty must be 0 (Normal) or 1 (Hard)");
        mValid = false;
    }
    // -1 is let through before the range is tested, because it stands for leaving the game's own
    // limit alone.
    if (mTimeLimit != -1 && (mTimeLimit < 0 || mTimeLimit > kMaxScriptSeconds)) {
        Log("DedServerScript::ServerSettings::Validate - TimeLimit must be -1 or from 0 to 86400");
        mValid = false;
    }
    if (mMinRespawnTimer < 0 || mMinRespawnTimer > kMaxScriptSeconds) {
        Log("DedServerScript::ServerSettings::Validate - MinRespawnTimer must be from 0 to 86400");
        mValid = false;
    }
    // The kit restriction names a file of the kit table, never a path.
    if (!mKitRestriction.IsEmpty() && !KQIsBareFileName(mKitRestriction)) {
        Log("DedServerScript::ServerSettings::Validate - KitRestriction must be a file name");
        mValid = false;
    }
    // The blue team file is needed for every lobby kind. The gold one depends on the lobby and is
    // checked in ScriptBlock::Validate, which knows it.
    if (mBlueTeamCMSFile.IsEmpty()) {
        Log("DedServerScript::ServerSettings::Validate - NO Blue Team CMS File set");
        mValid = false;
    }
    return mValid;
}

// The one list that ties element names to members. Self is const or not as the caller needs, and
// Fields decides what is done with each entry. The names are part of the script format: renaming
// one makes existing scripts lose that setting, and a setting left out here is not read by
// ReadTags.
template <typename Self, typename Fields>
void DedServerScript::ServerSettings::ListFields(Self& self, Fields& fields) {
    constexpr KQFlagStyle kFlag = KQFlagStyle::TrueFalse;
    fields.Flag("ThreatIndicator", nullptr, self.mThreatIndicator, kFlag);
    fields.Flag("CustomMapListUsed", nullptr, self.mCustomMapListUsed, kFlag);
    fields.Flag("AutoStart", nullptr, self.mAutoStart, kFlag);
    fields.Flag("RandomZones", nullptr, self.mRandomZones, kFlag);
    fields.Flag("AllowObservers", nullptr, self.mAllowObservers, kFlag);
    fields.Flag("ArcadeMode", nullptr, self.mArcadeMode, kFlag);
    fields.Flag("AIBackup", nullptr, self.mAIBackup, kFlag);
    fields.Flag("RandomTeams", nullptr, self.mRandomTeams, kFlag);
    fields.Flag("RemoteServerAccess", nullptr, self.mRemoteServerAccess, kFlag);
    fields.Flag("FriendlyFireLethal", nullptr, self.mFriendlyFireLethal, kFlag);
    fields.Flag("FirstPersonOnly", nullptr, self.mFirstPersonOnly, kFlag);
    fields.Flag("UploadScoresToLive", nullptr, self.mUploadScoresToLive, kFlag);
    fields.Flag("WeaponSwappingAllowed", nullptr, self.mWeaponSwappingAllowed, kFlag);
    fields.Int("IFF", nullptr, self.mIFF);
    fields.Int("TimeLimit", nullptr, self.mTimeLimit);
    fields.Int("SetupTime", nullptr, self.mSetupTime);
    fields.Int("Difficulty", nullptr, self.mDifficulty);
    fields.U16("MaxPlayers", nullptr, self.mMaxPlayers);
    fields.Int("KillLimit", nullptr, self.mKillLimit);
    fields.Int("VoiceSetting", nullptr, self.mVoiceSetting);
    fields.Int("ScriptType", nullptr, self.mScriptType);
    fields.Int("MapRotationType", nullptr, self.mMapRotationType);
    fields.Int("NumMapIterations", nullptr, self.mNumMapIterations);
    fields.Text("KitRestriction", nullptr, self.mKitRestriction);
    fields.Int("AARTimer", nullptr, self.mAARTimer);
    fields.Int("VictoryCondition", nullptr, self.mVictoryCondition);
    fields.U16("ScoreLimit", nullptr, self.mScoreLimit);
    fields.U8("NumberOfTournamentMatches", nullptr, self.mNumberOfTournamentMatches);
    fields.Int("MinRespawnTimer", nullptr, self.mMinRespawnTimer);
    fields.Int("MaxRespawnTimer", nullptr, self.mMaxRespawnTimer);
    fields.Int("InvulnerabilityTimer", nullptr, self.mInvulnerabilityTimer);
    fields.OptionalText("BlueTeamCMSFile", nullptr, self.mBlueTeamCMSFile);
    fields.OptionalText("GoldTeamCMSFile", nullptr, self.mGoldTeamCMSFile);
    fields.Int("RadarSetting", nullptr, self.mRadarSetting);
}

// Settings whose elements are missing keep their defaults. The values are not checked here, so
// mValid still describes the defaults until Validate runs again.
void DedServerScript::ServerSettings::ReadTags(const KQXMLTag& parent) {
    static const KQString kNoFile;
    SetDefaults();
    for (const KQXMLTag* tag = parent.GetFirstChild(); tag; tag = tag->GetNext()) {
        // A reader serves one element: the whole field list is run against it, and the entry with
        // the element's name takes the value.
        KQFieldXMLReader fields(*tag, "DedServerScript", kNoFile);
        ListFields(*this, fields);
        // Read a second time at full width, because a number cut to 16 bits could look valid:
        // 65544 would become 8. Here it becomes 65535, as does -1.
        if (fields.Took("MaxPlayers")) {
            // Out of the 16-bit field's range it is kept as its top, which Validate refuses.
            const std::int32_t players = ReadInt(*tag);
            mMaxPlayers = static_cast<std::uint16_t>(players >= 0 && players <= 0xFFFF ? players : 0xFFFF);
        }
        // What is left has no entry in the field list. It is logged at most and does not make the
        // read fail.
        if (fields.Matched()) continue;
        const KQString& name = tag->GetName();
        // Older scripts carried the respawn mode and count, no longer used.
        if (!(name == "RespawnMode") && !(name == "RespawnCount")) Log("Invalid node name ", name.CStr());
    }
}

void DedServerScript::ServerSettings::WriteTags(KQXMLTag& tag) const { KQWriteFields(*this, tag); }

// ---------------------------------------------------------------- blocks

void DedServerScript::ScriptBlock::SetDefaults() {
    mSettings.SetDefaults();
    mMapList.clear();
    mLabel.Clear();
    mGameTypeFile.Clear();
}

void DedServerScript::ScriptBlock::MakeStub() {
    SetDefaults();
    // Replaces all the settings that SetDefaults has just filled in, so it must come before any
    // change to a single setting.
    mSettings.SetStubValues();
    mMapList.assign(1, KQString("s01_heli_crash.mis"));
    // Set after SetStubValues, which would put the flag back to false.
    mSettings.mCustomMapListUsed = true;
}

// A block with its own map list passes the first part without its map names being looked up.
// Without a list, the game type must be known and made for this lobby kind; with neither, only the
// co-operative lobby is accepted.
bool DedServerScript::ScriptBlock::Validate(std::int32_t lobbyConfig) {
    mValid = true;
    if (mMapList.empty()) {
        if (mGameTypeFile.IsEmpty()) {
            mValid = lobbyConfig == kLobbyMultiplayerCoop;
        } else {
            IVokDataMgr* data = IVokDataMgr::Get();
            // Without a data manager the game type cannot be looked up and counts as invalid.
            GameTypeFile* gameType = data ? data->GetGameTypeByName(mGameTypeFile) : nullptr;
            mValid = gameType && gameType->GetLobbyConfig() == lobbyConfig;
        }
        if (!mValid) Log("DedServerScript::ScriptBlock::Validate - Game type filename is invalid");
    }
    // The settings are checked only once the missions are in order, so a bad game type is the one
    // error logged for its block until it is put right.
    if (mValid) mValid = mSettings.Validate();
    // Only the team lobby needs a second team file; the settings check above has already asked for
    // the blue one.
    if (mValid && lobbyConfig == kLobbyMultiplayerTeam && mSettings.mGoldTeamCMSFile.IsEmpty()) {
        Log("DedServerScript::ScriptBlock::Validate - NO Gold CMS File for Team Lobby");
        mValid = false;
    }
    return mValid;
}

// Sets only what the element carries, so the caller must have put the block to its defaults first,
// as ReadScript does.
bool DedServerScript::ScriptBlock::ReadTags(const KQXMLTag& tag) {
    KQString value;
    if (tag.GetAttributeValue("Label", value)) mLabel = value;
    // Scripts saved by older versions carried the game type as an attribute.
    if (tag.GetAttributeValue("GameTypeFile", value)) mGameTypeFile = value;
    for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) {
        const KQString& name = child->GetName();
        if (name == "ServerSettings") {
            mSettings.ReadTags(*child);
        } else if (name == "MapList") {
            // A later MapList replaces an earlier one instead of adding to it.
            mMapList.clear();
            for (const KQXMLTag* map = child->GetFirstChild(); map; map = map->GetNext()) {
                if (map->GetName() == "Map") mMapList.push_back(map->GetContent());
                else Log("Invalid node name ", map->GetName().CStr());
            }
        } else if (name == "GameTypeFile") {
            // Runs after the attribute has been read, so the child element wins when a script
            // carries both.
            mGameTypeFile = child->GetContent();
        } else {
            Log("Invalid node name ", name.CStr());
        }
    }
    // The flag follows from the list, whatever the settings element said. It is set after the loop
    // because ServerSettings may come after MapList and would overwrite it.
    mSettings.mCustomMapListUsed = !mMapList.empty();
    return true;
}

// Empty parts are left out, and ReadTags gives them back as empty because the block starts from
// its defaults.
void DedServerScript::ScriptBlock::WriteTags(KQXMLTag& parent) const {
    KQXMLTag* block = KQDataValues::AddElement(parent, "ScriptBlock");
    if (!mLabel.IsEmpty()) block->AddAttribute("Label", mLabel.CStr());
    // Written as the child element the reader takes, so a saved script keeps its game type.
    if (!mGameTypeFile.IsEmpty()) KQDataValues::AddElement(*block, "GameTypeFile", mGameTypeFile.CStr());
    mSettings.WriteTags(*KQDataValues::AddElement(*block, "ServerSettings"));
    // A block that plays a game type's missions gets no MapList element, so the custom map flag
    // comes out false when it is read again.
    if (!mMapList.empty()) {
        KQXMLTag* list = KQDataValues::AddElement(*block, "MapList");
        for (const KQString& map : mMapList) KQDataValues::AddElement(*list, "Map", map.CStr());
    }
}

std::uint32_t DedServerScript::ScriptBlock::Export(VokGameInfo& info, std::vector<KQString>& maps) const {
    mSettings.ApplyToGameInfo(info);
    // Replaces what the caller had in maps. An answer of 0 means that the block lists no maps of
    // its own.
    maps = mMapList;
    return static_cast<std::uint32_t>(maps.size());
}

std::uint32_t DedServerScript::ScriptBlock::Export(VokGameInfo& info, std::vector<KQString>& maps,
                                                   KQString& label) const {
    // The label is the one addition; settings and maps go through the other overload, so the two
    // cannot drift apart.
    label = mLabel;
    return Export(info, maps);
}

// Returns the position of the first entry equal to the name, or -1. A map may be listed more than
// once.
std::int32_t DedServerScript::ScriptBlock::FindMap(const KQString& name) const {
    for (std::size_t i = 0; i < mMapList.size(); ++i)
        if (mMapList[i] == name) return static_cast<std::int32_t>(i);
    return -1;
}

// Takes out the first entry with this name and leaves later duplicates in the list; false when
// there is none.
bool DedServerScript::ScriptBlock::RemoveMap(const KQString& name) {
    const std::int32_t index = FindMap(name);
    if (index < 0) return false;
    mMapList.erase(mMapList.begin() + index);
    return true;
}

// ---------------------------------------------------------------- script

DedServerScript::DedServerScript() : KQDataFile(kCurrentVersion) { MakeStubScript(); }

// Also runs from the constructor, where the virtual SetDefaults resolves to this class's own
// version. The stub names no blue team file, so Validate refuses it until one is set.
void DedServerScript::MakeStubScript() {
    SetDefaults();
    mScriptName = "Stub Script";
    mLobbyConfig = kLobbyMultiplayerCoop;
    mScripts.emplace_back();
    mScripts.back().MakeStub();
}

void DedServerScript::SetDefaults() {
    mScriptName.Clear();
    // 0 is the value Validate refuses, so a script without a LobbyConfig element does not pass.
    mLobbyConfig = 0;
    mScripts.clear();
}

// The label is not compared with those in use. When two blocks share one, the find and remove
// methods reach the first of them.
DedServerScript::ScriptBlock* DedServerScript::AddScriptBlock(const KQString& label) {
    mScripts.emplace_back();
    mScripts.back().SetDefaults();
    // Comes after SetDefaults, which empties the label.
    mScripts.back().SetLabel(label);
    return &mScripts.back();
}

// The index holds until a block in front of it is removed; -1 means that no block has the label.
std::int32_t DedServerScript::FindScriptBlockIndex(const KQString& label) const {
    for (std::size_t i = 0; i < mScripts.size(); ++i)
        if (mScripts[i].GetLabel() == label) return static_cast<std::int32_t>(i);
    return -1;
}

DedServerScript::ScriptBlock* DedServerScript::FindScriptBlock(const KQString& label) {
    const std::int32_t index = FindScriptBlockIndex(label);
    // Points into the vector itself, so adding or removing a block can leave the pointer dangling.
    return index < 0 ? nullptr : &mScripts[static_cast<std::size_t>(index)];
}

// Removes the first block with this label. The blocks behind it move down by one, so indices taken
// earlier no longer fit them.
bool DedServerScript::RemoveScriptBlock(const KQString& label) {
    const std::int32_t index = FindScriptBlockIndex(label);
    if (index < 0) return false;
    mScripts.erase(mScripts.begin() + index);
    return true;
}

// Like the checks below it, this one goes on after a failure, so one run logs the faults of the
// script and of all its blocks.
bool DedServerScript::Validate() {
    mIsValid = true;
    if (mScriptName.IsEmpty()) {
        Log("DedServerScript::Validate - invalid script name");
        mIsValid = false;
    }
    if (mLobbyConfig == 0) {
        Log("DedServerScript::Validate - invalid lobby setting");
        mIsValid = false;
    }
    if (mScripts.empty()) {
        Log("DedServerScript::Validate - no script blocks available");
        mIsValid = false;
    }
    // Not const, because each block keeps its own result in mValid. The lobby kind is handed down
    // since a block does not store it.
    for (ScriptBlock& block : mScripts) {
        if (!block.Validate(mLobbyConfig)) {
            Log("DedServerScript::Validate - Invalid script block - ", block.GetLabel().CStr());
            mIsValid = false;
        }
    }
    return mIsValid;
}

// Fills the script from the tree without judging its values; that is left to Validate. On false
// the blocks read so far stay in the script, so the caller must not go on with it.
bool DedServerScript::ReadScript(const KQXMLTag& root) {
    SetDefaults();
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        const KQString& name = tag->GetName();
        if (name == "ScriptName") {
            mScriptName = tag->GetContent();
        } else if (name == "LobbyConfig") {
            mLobbyConfig = ReadInt(*tag);
        } else if (name == "ScriptBlock") {
            // A script holds at most as many blocks as a 16-bit count can name.
            if (mScripts.size() >= 0xFFFF) {
                Log("DedServerScript::LoadIt failed");
                return false;
            }
            mScripts.emplace_back();
            // ReadTags sets only what it finds, so the new block needs its defaults first.
            mScripts.back().SetDefaults();
            if (!mScripts.back().ReadTags(*tag)) {
                Log("DedServerScript::LoadIt failed");
                return false;
            }
        } else {
            Log("Invalid node name ", name.CStr());
        }
    }
    return true;
}

// This override has no way to report a failure, so the answer is dropped. LoadIt calls ReadScript
// itself to get it.
void DedServerScript::ReadTags(const KQXMLTag& root) { ReadScript(root); }

// False means either text that could not be read or a script that was read but is not valid. In
// the second case the contents stay and can be looked at.
bool DedServerScript::LoadIt(std::istream& in) {
    KQXMLFile document;
    if (!document.Parse(in, mFileName.CStr())) {
        Log("DedServerScript: ", document.GetErrorText());
        return false;
    }
    const KQXMLTag* root = document.GetRootTag("DedServerScript");
    if (!root) {
        Log("DedServerScript: Invalid XML root node");
        return false;
    }
    if (!ReadScript(*root)) return false;
    // Waits until the whole tree is read, because the blocks are checked against LobbyConfig,
    // which may stand after them in the text.
    Validate();
    return mIsValid;
}

// The element names must match those ReadScript compares with; their order does not matter to it.
void DedServerScript::WriteTags(KQXMLTag& root) const {
    KQDataValues::AddElement(root, "ScriptName", mScriptName.CStr());
    KQDataValues::AddInt(root, "LobbyConfig", mLobbyConfig);
    for (const ScriptBlock& block : mScripts) block.WriteTags(root);
}

// Gives "d:\" for "d:/games/a.but" and "T:\" for a path without a drive. Save and Load both take
// the root from the path, so a file is checked with the root it was signed with as long as its
// path names the same drive. The length test comes first because the characters at 1 and 2 are
// read.
KQString DedServerScript::KeyRootOf(const KQString& path) {
    if (path.Length() >= 3 && path.CStr()[1] == ':' && (path.CStr()[2] == '\\' || path.CStr()[2] == '/')) {
        char root[4] = {path.CStr()[0], ':', '\\', 0};
        return KQString(root);
    }
    return KQString("T:\\");
}

bool DedServerScript::Load(const KQString& path) {
    SetDefaults();
    // Every other extension, or none at all, is taken for the container below.
    if (KQGetFileExtension(path) == "ass") {
        KQModSystem* mods = KQModSystem::Get();
        // Without a mod system, or with an empty path, nothing is opened and the load fails like
        // one for a file not found.
        std::istream* in = mods && !path.IsEmpty() ? mods->OpenForReadText(path) : nullptr;
        if (!in) {
            Log("DedServerScript: Could not find/parse ", path.CStr());
            return false;
        }
        const bool result = LoadIt(*in);
        // The stream goes back to the mod system whether or not LoadIt succeeded.
        mods->CloseForRead(in);
        return result;
    }

    // The container: read whole (it is small), then checked in memory.
    plat::FileHandle file = plat::FileOpen(path.CStr(), plat::FileAccess::Read, plat::FileDisposition::OpenExisting);
    if (!file.IsValid()) return false;
    std::uint64_t size = 0;
    std::vector<std::uint8_t> bytes;
    // The size is tested before the buffer is made, so an oversized file costs no memory. Accepted
    // files have 29 to 20028 bytes: the 28-byte header and at least one byte of text.
    bool read = plat::FileGetSize(file, &size) && size > kDedServerScriptHeaderSize &&
                size <= kDedServerScriptHeaderSize + kDedServerScriptMaxText;
    if (read) {
        bytes.resize(static_cast<std::size_t>(size));
        std::uint32_t got = 0;
        // A read that brings fewer bytes than the file's size counts as failed.
        read = plat::FileRead(file, bytes.data(), static_cast<std::uint32_t>(size), &got) && got == size;
    }
    // Closed before the result is looked at, so a failed read does not leave the file open.
    plat::FileClose(file);
    if (!read) return false;
    return LoadContainer(bytes.data(), bytes.size(), KeyRootOf(path).CStr());
}

// The layout is the total length at byte 0, the signature at 4, the text length at 24 and the text
// from 28 on, with both lengths lowest byte first. A text of 100 bytes gives a total of 128. Both
// lengths must agree with the size passed in.
bool DedServerScript::LoadContainer(const std::uint8_t* bytes, std::size_t size, const char* keyRoot) {
    SetDefaults();
    if (!bytes || size <= kDedServerScriptHeaderSize) return false;
    if (GetU32(bytes) != size) return false;
    const std::uint32_t length = GetU32(bytes + 24);
    // The subtraction cannot wrap, because a size at or below the header's was refused above.
    if (length > kDedServerScriptMaxText || length != size - kDedServerScriptHeaderSize) return false;
    const char* text = reinterpret_cast<const char*>(bytes + kDedServerScriptHeaderSize);
    std::uint8_t signature[plat::kSignatureSize];
    // The signature is worked out again from the length field and the text and compared with the
    // stored one. The text is not parsed until they match.
    if (!Sign(keyRoot, plat::SignatureUse::Check, bytes + 24, text, length, signature)) return false;
    if (std::memcmp(signature, bytes + 4, plat::kSignatureSize) != 0) return false;
    // The text has no terminating zero, so it is copied by its length.
    std::istringstream in(std::string(text, length));
    return LoadIt(in);
}

// Does not call Validate, so an unfinished script can be saved; Load then reads its contents but
// answers false.
bool DedServerScript::Save(const KQString& path) {
    std::ostringstream out;
    WriteXML(out);
    const std::string text = out.str();
    // The same limit as in Load and LoadContainer, so a file that could not be read back is not
    // written.
    if (text.size() > kDedServerScriptMaxText) {
        Log("DedServerScript::Save - script text is too long for ", path.CStr());
        return false;
    }
    const std::uint32_t length = static_cast<std::uint32_t>(text.size());
    std::vector<std::uint8_t> bytes(kDedServerScriptHeaderSize + length);
    PutU32(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // Must be in place before Sign, which reads the field from this buffer.
    PutU32(bytes.data() + 24, length);
    std::memcpy(bytes.data() + kDedServerScriptHeaderSize, text.data(), length);
    // The signature goes straight to its place at bytes 4 to 23. This happens before any file is
    // opened, so a key that cannot be used leaves the disk as it was.
    if (!Sign(KeyRootOf(path).CStr(), plat::SignatureUse::Sign, bytes.data() + 24, text.data(), length,
              bytes.data() + 4))
        return false;

    // Written beside the old file and put in its place in one step.
    const KQString temporary = path + ".tmp";
    plat::FileHandle file =
        plat::FileOpen(temporary.CStr(), plat::FileAccess::ReadWrite, plat::FileDisposition::CreateAlways);
    if (!file.IsValid()) return false;
    std::uint32_t written = 0;
    // A short write or a failed flush counts as failure, so an incomplete temporary file does not
    // take the old one's place.
    bool ok = plat::FileWrite(file, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written) &&
              written == bytes.size() && plat::FileFlush(file);
    // The temporary file is closed before it is renamed or deleted.
    plat::FileClose(file);
    if (ok) ok = plat::FileReplace(temporary.CStr(), path.CStr());
    // Reached after a failed write or a failed replace; removes the temporary file.
    if (!ok) plat::FileDelete(temporary.CStr());
    return ok;
}
