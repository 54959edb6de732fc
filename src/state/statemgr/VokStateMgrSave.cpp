// Saved games: the body the state manager writes and reads (the header, the names, the
// campaign state, the in-mission part and the game description), its one record in the
// data manager's saved-game store, and the preloaded copy the front end shows first.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <sstream>
#include <streambuf>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQFileException.h"
#include "core/object/KQPrimitives.h"
#include "core/savegame/KQXSavedGameMgr.h"
#include "core/streams/KQMemoryStream.h"
#include "data/campaign/CampaignStateFile.h"
#include "data/gametype/GameTypeFile.h"
#include "data/mission/MissionFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "sim/IVokSimulationMgr.h"
#include "state/IVokDataMgr.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/messages/VokStreamReader.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokSavedStreams.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

// Given to each stream reader made here and to the refusal messages, so that log lines about a bad
// body carry one name whichever helper found the fault.
constexpr const char* kReader = "VokStateMgr::Read";
// Longest file names a body may carry: those of the header's fields, and the map's
// files.
constexpr std::uint32_t kMaxBodyMissionName = VokSaveGameHeader::kMissionNameLength - 1;
// One less than the field, because the field also holds the closing zero. A name that
// FillSaveGameHeader accepted uncut is therefore never too long when it is read back.
constexpr std::uint32_t kMaxBodyGameTypeName = VokSaveGameHeader::kGameTypeNameLength - 1;
constexpr std::uint32_t kMaxMapFileName = 255;

// An output buffer over a fixed block: a write past its end fails the stream.
class FixedOutBuf : public std::streambuf {
public:
    // The put area is exactly the block and overflow is not overridden, so the base class refuses
    // the first byte too many and the output stream turns bad. WriteBody's tests of the stream
    // then report the failure.
    FixedOutBuf(char* block, std::size_t size) { setp(block, block + size); }
    // The number of bytes put so far, which is the length of the record to store, as against the
    // size of the block.
    std::uint32_t Written() const { return static_cast<std::uint32_t>(pptr() - pbase()); }
};

// Names in a saved game are plain file names: a drive, a directory or a way up is
// refused, since they are handed on to the loaders.
bool LooksLikePath(const char* name) {
    // The colon covers a drive without a slash, such as "C:name". Two dots are refused anywhere,
    // so a name like "a..b" is turned down as well.
    return std::strpbrk(name, "\\/:") != nullptr || std::strstr(name, "..") != nullptr;
}

// The reader's state is tested first, because a name from a failed read is not worth judging. That
// case returns false without a line of its own; only a refused name is logged here.
bool CheckName(VokStreamReader& in, const KQString& name, const char* what) {
    if (!in.Ok()) return false;
    if (LooksLikePath(name.CStr())) {
        KQChannelLine(0, kReader, " - refused ", what, " that looks like a path: ", name.CStr());
        return false;
    }
    return true;
}

void SendCode(std::uint16_t id, std::int32_t code) {
    KQSendMessage(id, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<int>(code));
    });
}

void WriteName(std::ostream& out, const KQString& name) { KQString::WriteBinary(out, name); }

// The game type of the game in play: the data manager's current game type file.
KQString CurrentGameTypeName() {
    // No data manager and no game type both give an empty name. FillSaveGameHeader and WriteBody
    // treat that as a game without a type and not as an error.
    IVokDataMgr* data = IVokDataMgr::Get();
    const GameTypeFile* gameType = data ? data->GetCurrentGameType() : nullptr;
    return gameType ? gameType->GetFileName() : KQString();
}

const MissionFile* CurrentMission() {
    IVokDataMgr* data = IVokDataMgr::Get();
    return data ? data->GetMission() : nullptr;
}

bool InCampaign() {
    const IVokDataMgr* data = IVokDataMgr::Get();
    return data && data->InCampaignMode();
}

// The start of every body: the header, the two names and the campaign flag.
struct BodyStart {
    // The two file names occur twice in a body: cut to fixed fields in the header, and again as
    // strings of their own behind it. ReadBody keeps the strings, and takes from the header the
    // game type for the character message and the in-mission mark.
    VokSaveGameHeader header;
    KQString mission;
    KQString gameType;
    bool campaign = false;
};

// Reads in the order WriteBody writes: header, mission name, game type name, flag byte. On success
// the stream stands at the campaign state if the flag is set, otherwise at the in-mission part or
// the game description.
bool ReadBodyStart(std::istream& stream, BodyStart& start) {
    VokStreamReader in(stream, kReader);
    in.Bytes(&start.header, sizeof start.header);
    // The header is read as raw bytes, so a text field may arrive without its closing zero. It is
    // put in before the fields are read as C strings below, or those reads could run past the
    // field.
    start.header.Terminate();
    if (!CheckName(in, KQString(start.header.mMissionFileName), "a header mission name") ||
        !CheckName(in, KQString(start.header.mGameTypeName), "a header game type name"))
        return false;
    start.mission = in.Text(kMaxBodyMissionName);
    if (!CheckName(in, start.mission, "a mission name")) return false;
    start.gameType = in.Text(kMaxBodyGameTypeName);
    if (!CheckName(in, start.gameType, "a game type name")) return false;
    const auto flag = in.Get<std::uint8_t>();
    // Only 0 and 1 are valid. A byte of 2 fails the reader, so the body is refused instead of
    // being taken as one without a campaign.
    if (in.Ok() && flag > 1) in.Fail("campaign flag", flag);
    start.campaign = flag == 1;
    return in.Ok();
}

// The in-mission block before the managers' part.
struct MissionBlock {
    float version = 0.0f;
    KQString files[4];  // vehicle grid, environment, sound, map
    std::uint32_t avatar = 0;
    std::uint32_t followed = 0;
    std::uint8_t savedByte = 0;
};

// The two tests together accept exactly one version, the current one; they are separate so that
// the log can say on which side the body lies.
bool ReadVersion(std::istream& stream, float& version) {
    VokStreamReader in(stream, kReader);
    version = in.Get<float>();
    if (!in.Ok()) return false;
    // Written as a negated comparison so that a damaged value that is not a number is refused too:
    // every ordered comparison with it is false, and a plain "less than" would let it through both
    // tests.
    if (!(version >= VokStateMgr::GetSaveGameVersion())) {
        KQChannelPrintf(0, " VokStateMgr: Cannot load save game version # %g, min version is %g\n",
                        static_cast<double>(version), static_cast<double>(VokStateMgr::GetSaveGameVersion()));
        return false;
    }
    // A later version is a body this program cannot know the layout of.
    if (version > VokStateMgr::GetSaveGameVersion()) {
        KQChannelPrintf(0, " VokStateMgr: Cannot load save game version # %g, max version is %g\n",
                        static_cast<double>(version), static_cast<double>(VokStateMgr::GetSaveGameVersion()));
        return false;
    }
    return true;
}

// The four names come in the fixed order that WriteBody uses, and ReadBody relies on the
// positions: files[1] is the environment it asks to have loaded. Reading stops at the first name
// that fails.
bool ReadMissionBlock(std::istream& stream, MissionBlock& block) {
    VokStreamReader in(stream, kReader);
    static const char* const kWhat[4] = {"a vehicle grid name", "an environment name", "a sound file name",
                                         "a map name"};
    for (int i = 0; i < 4; ++i) {
        block.files[i] = in.Text(kMaxMapFileName);
        if (!CheckName(in, block.files[i], kWhat[i])) return false;
    }
    block.avatar = in.Get<std::uint32_t>();
    block.followed = in.Get<std::uint32_t>();
    block.savedByte = in.Get<std::uint8_t>();
    return in.Ok();
}

}  // namespace

// --- The header.

bool VokSaveGameHeader::CopyName(char* field, std::size_t fieldSize, const char* name) {
    // A null name counts as empty. The rest of the field is filled with zeros, because the header
    // is saved as raw bytes and would otherwise carry remains of an earlier name. A field of 8
    // given an 8-letter name keeps 7 letters and a zero, and false reports the cut.
    const std::size_t length = name ? std::strlen(name) : 0;
    const std::size_t copied = length < fieldSize ? length : fieldSize - 1;
    if (copied) std::memcpy(field, name, copied);
    std::memset(field + copied, 0, fieldSize - copied);
    return length < fieldSize;
}

// Same rule as CopyName for wide text: null is empty, the whole field is rewritten, and one place
// is kept for the zero. Text of kDescriptionLength characters loses its last one and gives false.
bool VokSaveGameHeader::SetDescription(const char16_t* text) {
    std::size_t length = 0;
    while (text && text[length]) ++length;
    const std::size_t copied = length < kDescriptionLength ? length : kDescriptionLength - 1;
    for (std::size_t i = 0; i < kDescriptionLength; ++i) mDescription[i] = i < copied ? text[i] : u'\0';
    return length < kDescriptionLength;
}

// Makes a header from outside readable as text. A field that was already closed is unchanged; one
// filled to the last place loses its final character.
void VokSaveGameHeader::Terminate() {
    mDescription[kDescriptionLength - 1] = u'\0';
    mMissionFileName[kMissionNameLength - 1] = '\0';
    mGameTypeName[kGameTypeNameLength - 1] = '\0';
}

void VokStateMgr::FormatPlayTime(std::uint32_t seconds, char16_t (&out)[9]) {
    // Hours wrap at 100 so that each field has two digits: 3725 seconds gives 1, 2 and 5, written
    // "01:02:05", while 360000 seconds, or 100 hours, shows as "00:00:00".
    const std::uint32_t fields[3] = {(seconds / 3600) % 100, (seconds / 60) % 60, seconds % 60};
    for (int i = 0; i < 3; ++i) {
        // Field i takes places 3i and 3i + 1, and the colons fall on places 2 and 5. That makes
        // eight characters, with the zero in the ninth.
        out[i * 3] = static_cast<char16_t>(u'0' + fields[i] / 10);
        out[i * 3 + 1] = static_cast<char16_t>(u'0' + fields[i] % 10);
        if (i < 2) out[i * 3 + 2] = u':';
    }
    out[8] = u'\0';
}

// --- Saving.

KQXSavedGameMgr* VokStateMgr::GetSavedGameStore() const {
    IVokDataMgr* data = IVokDataMgr::Get();
    return data ? data->GetSavedGameStore() : nullptr;
}

void VokStateMgr::SendSaveError(std::int32_t code) const { SendCode(kMsgID_SaveError, code); }
void VokStateMgr::SendLoadError(std::int32_t code) const { SendCode(kMsgID_LoadError, code); }

void VokStateMgr::HandleSaveGame(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleSaveGame";
    if (!KQHasPayloads(msg, {kClassID_KQUIStr, kClassID_KQBool, kClassID_KQInt}, kWho)) return;
    // The result is not used: each failing path of SaveGame sends its own kMsgID_SaveError, which
    // is how the asker learns of it.
    SaveGame(msg->GetPayloadUIStr(0), msg->GetPayloadBool(1), msg->GetPayloadInt(2));
}

// Fills mSaveGameHeader in place, and WriteBody later writes that member as it stands, so this has
// to run before any body is made. A description that is too long is merely cut and logged. A file
// name that is too long stops the save, since a shortened one would name a different file.
bool VokStateMgr::FillSaveGameHeader(std::int32_t saveType) {
    // The description: the map's name (or the mission's first three characters without a
    // game type), " - " and the play time, cut to the header's 31 characters.
    const VokRulesMgr* rules = VokRulesMgr::Get();
    const KQClockMgr* clock = KQClockMgr::Get();
    // A missing clock or rules manager counts as time 0.
    const float played = (clock ? clock->GetUnscaledTime() : 0.0f) - (rules ? rules->GetMissionStartTime() : 0.0f);
    char16_t time[9];
    // The mission's start can lie after the clock's time, for example when the clock is missing.
    // Such a negative time is shown as zero, because converting a negative float to an unsigned
    // number is undefined.
    FormatPlayTime(played > 0.0f ? static_cast<std::uint32_t>(played) : 0u, time);
    const MissionFile* mission = CurrentMission();
    const KQString gameType = CurrentGameTypeName();
    KQUnicodeString place;
    if (mission && !gameType.IsEmpty()) {
        place.Set(mission->GetMapName().CStr());
    } else if (mission) {
        // Four zeros with at most three characters copied over them: strncpy adds no zero when the
        // name is longer, so the fourth place has to supply it.
        char first[4] = {};
        std::strncpy(first, mission->GetName().CStr(), 3);
        place.Set(first);
    }
    KQUnicodeString description(place);
    description.Append(u" - ");
    description.Append(time);
    if (!mSaveGameHeader.SetDescription(description.CStr())) {
        KQString narrow;
        narrow.Set(description.CStr());
        KQChannelPrintf(0, "Saved game: description '%s' is too big! Max length is %d characters\n", narrow.CStr(),
                        static_cast<int>(VokSaveGameHeader::kDescriptionLength));
    }
    mSaveGameHeader.mSaveType = saveType;

    const KQString missionName = mission ? mission->GetFileName() : KQString();
    if (!VokSaveGameHeader::CopyName(mSaveGameHeader.mMissionFileName, VokSaveGameHeader::kMissionNameLength,
                                     missionName.CStr())) {
        KQChannelLine(0, "Saved game: mission name ", missionName.CStr(), " truncated to ",
                      mSaveGameHeader.mMissionFileName);
        SendSaveError(kSaveError_NameTooLong);
        return false;
    }
    if (!VokSaveGameHeader::CopyName(mSaveGameHeader.mGameTypeName, VokSaveGameHeader::kGameTypeNameLength,
                                     gameType.CStr())) {
        KQChannelLine(0, "Saved game: game type name ", gameType.CStr(), " truncated to ",
                      mSaveGameHeader.mGameTypeName);
        SendSaveError(kSaveError_NameTooLong);
        return false;
    }
    mSaveGameHeader.mDifficulty = static_cast<std::uint32_t>(rules ? rules->GetDifficultyLevel() : 0);
    // Decides the shape of the body: WriteBody adds the in-mission part only when this is 1, and
    // both loading passes test the same field to know whether to expect it.
    mSaveGameHeader.mSavedInMission = InActionPhase() ? 1 : 0;
    return true;
}

bool VokStateMgr::SaveGameBody(std::ostream& out, std::int32_t saveType) {
    // The header comes first; if it cannot be filled, nothing is written to the stream.
    return FillSaveGameHeader(saveType) && SaveGame(out, false);
}

// Builds the header, makes the whole body in memory, and only then opens an entry in the store and
// writes one record. Each failure is logged and sent as a save error, and true is returned only
// when both the record and the closing of the entry succeeded.
bool VokStateMgr::SaveGame(const char16_t* name, bool overwrite, std::int32_t saveType) {
    if (!FillSaveGameHeader(saveType)) return false;
    KQXSavedGameMgr* store = GetSavedGameStore();
    if (!store) {
        KQChannelLine(0, "VokStateMgr::SaveGame error. Unable to create game. Error: ", kSavedGame_Failed);
        SendSaveError(kSavedGame_Failed);
        return false;
    }
    // The store replaces an entry of the same name only once the new one is complete,
    // so an overwrite keeps the old save until then; a missing one is only logged.
    if (overwrite) {
        store->RefreshList();
        // A negative index means that no such entry was found. The save goes on all the same, as a
        // new entry.
        if (store->FindByNameAndType(name, saveType) < 0)
            KQChannelLine(0, "VokStateMgr::SaveGame error. Unable to delete game. Might not be a problem. Error: ", 8);
    }

    // The body is made before the entry is opened: a failure here touches no save.
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kMaxSaveGameSize]);
    KQASSERT(buffer && "dataBuf");
    // The allocation does not throw, so running out of memory shows as null and is reported under
    // its own code.
    if (!buffer) {
        KQWriteChannel0("VokStateMgr::SaveGame error. Unable to allocate buff. out of memory\n");
        SendSaveError(kSaveError_OutOfMemory);
        return false;
    }
    // A body larger than kMaxSaveGameSize fails this stream, and the save ends with
    // kSaveError_Body before the store is asked to open anything.
    FixedOutBuf block(reinterpret_cast<char*>(buffer.get()), kMaxSaveGameSize);
    std::ostream out(&block);
    if (!SaveGame(out, false)) {
        KQWriteChannel0("VokStateMgr::SaveGame error. Unable to save game.\n");
        SendSaveError(kSaveError_Body);
        return false;
    }

    // The entry is opened with the size of the whole buffer, while WriteRecord below passes just
    // the bytes that were filled.
    std::uint32_t code = store->OpenForWrite(saveType, name, nullptr, static_cast<std::int32_t>(kMaxSaveGameSize));
    if (code != kSavedGame_Success) {
        KQChannelLine(0, "VokStateMgr::SaveGame error. Unable to create game. Error: ", code);
        SendSaveError(static_cast<std::int32_t>(code));
        return false;
    }
    code = store->WriteRecord(buffer.get(), block.Written());
    // Close finishes the save, or abandons it after a failed write.
    const std::uint32_t closed = store->Close();
    // The first failure is the one reported: the result of closing counts only if the write itself
    // went well.
    if (code == kSavedGame_Success) code = closed;
    if (code != kSavedGame_Success) {
        KQChannelLine(0, "VokStateMgr::SaveGame error. Unable to write game chunk. Error: ", code);
        SendSaveError(static_cast<std::int32_t>(code));
    }
    // The lists are refreshed after a failed write too, since by then the entry has been opened
    // and closed.
    if (IVokDataMgr* data = IVokDataMgr::Get()) data->RefreshSavedGames();
    store->RefreshList();
    return code == kSavedGame_Success;
}

// The two flags are up exactly while WriteBody runs, so code called from it can tell a save, and a
// save to the journal, from other work. File and memory exceptions are turned into false here, so
// the flags come down on those paths as well.
bool VokStateMgr::SaveGame(std::ostream& out, bool toJournal) {
    mSavingGame = true;
    mSavingToJournal = toJournal;
    bool ok = false;
    try {
        ok = WriteBody(out);
    } catch (const KQFileException&) {
        ok = false;
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    mSavingGame = false;
    mSavingToJournal = false;
    return ok;
}

// The order and types of these writes are the format. ReadBodyStart, ReadVersion, ReadMissionBlock
// and the later steps of ReadBody take the parts in the same sequence, so a change here needs the
// same change there, and in CheckBody.
bool VokStateMgr::WriteBody(std::ostream& out) {
    out.write(reinterpret_cast<const char*>(&mSaveGameHeader), sizeof mSaveGameHeader);
    const MissionFile* mission = CurrentMission();
    WriteName(out, mission ? mission->GetFileName() : KQString());
    WriteName(out, CurrentGameTypeName());
    IVokDataMgr* data = IVokDataMgr::Get();
    // The flag written next follows the pointer and not the mode: campaign mode without a current
    // state is saved as 0 with no campaign behind it, so the reader does not look for one.
    CampaignStateFile* campaign = InCampaign() ? data->GetCurrentCampaignState() : nullptr;
    VokPut<std::uint8_t>(out, campaign ? 1 : 0);
    if (campaign) campaign->Write(out);
    if (mSaveGameHeader.mSavedInMission) {
        // The version belongs to the in-mission part. A body saved outside a mission carries none,
        // and loading it makes no version check.
        VokPut<float>(out, GetSaveGameVersion());
        // The mission file's own name is preferred; the name this manager holds serves only when
        // there is no mission file.
        WriteName(out, mission ? mission->GetVehicleGridFile() : mVehicleGridFileName);
        WriteName(out, mEnvironmentFileName);
        WriteName(out, mission ? mission->GetSoundFile() : mSoundFileName);
        WriteName(out, mMapFileName);
        const std::uint8_t first = GetFirstActivePlayerNdx();
        const bool active = first < kMaxSplitScreenViews;
        VokPut<std::uint32_t>(out, active ? GetAvatarID(first) : 0u);
        VokPut<std::uint32_t>(out, active ? GetFollowedHumanID(first) : 0u);
        VokPut<std::uint8_t>(out, mSavedByte);
        // The managers' part is neither marked nor counted in the body. ReadBody expects it under
        // the same condition, so a save made with a game manager needs one when it is loaded.
        if (mGameManager) mGameManager->Write(out);
        VokSavedStreams::Write(out);
    }
    // Stops after a failed write, for instance when the fixed block is full, before the game
    // description is asked to write itself.
    if (!out) return false;
    mLocalGameInfo->Write(out);
    return static_cast<bool>(out);
}

// --- Loading.

bool VokStateMgr::LoadGameFromStream(std::istream& in, bool fromJournal) {
    // Loading makes two passes over the stream: CheckBody reads ahead and goes back, then ReadBody
    // reads everything again and applies it. The flags stay up through both and through the
    // managers' start, and come down on failure as well.
    mLoadingSavedGame = true;
    mLoadingFromJournal = fromJournal;
    bool ok = false;
    bool inMission = false;
    try {
        // ReadBody does not run on a body that failed the check. It alone sets inMission, which
        // therefore stays false in that case.
        ok = CheckBody(in) && ReadBody(in, inMission);
    } catch (const KQFileException&) {
        ok = false;
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // The managers start only after a body was taken, and while mLoadingSavedGame is still set.
    // The release from suspension below happens on failure too, so a refused save does not leave
    // them suspended.
    if (ok && mGameManager) mGameManager->Start();
    mLoadingSavedGame = false;
    if (mGameManager) mGameManager->Unsuspend();
    // The game clock stands at the saved moment while the loaded mission synchronises, and
    // runs again as it starts (kMsgID_GameStarting), so that its first frame is the one that
    // followed the save: a clock running meanwhile would put every later event frames late.
    if (ok && inMission) {
        if (KQClockMgr* clock = KQClockMgr::Get()) clock->Suspend();
    }
    return ok;
}

// A rehearsal that changes no manager: it reads the start, the campaign and the in-mission block,
// and then returns to where it began. The managers' part, the random streams and the game
// description are not covered; ReadBody checks those itself before it applies anything.
bool VokStateMgr::CheckBody(std::istream& in) {
    const std::istream::pos_type start = in.tellg();
    // The check is skipped for a stream that cannot report its position, because there would be no
    // way back to the start. The result is then just the stream's state, and ReadBody does all the
    // checking.
    if (start == std::istream::pos_type(-1)) return static_cast<bool>(in);  // cannot look ahead
    BodyStart body;
    bool ok = ReadBodyStart(in, body);
    if (ok && body.campaign) {
        CampaignStateFile scratch;
        // Read into a throwaway object, both to see that it can be read and to bring the stream to
        // the in-mission block behind it.
        scratch.Read(in);
        ok = static_cast<bool>(in);
    }
    if (ok && body.header.mSavedInMission) {
        float version = 0.0f;
        MissionBlock block;
        ok = ReadVersion(in, version) && ReadMissionBlock(in, block);
    }
    // The error bits have to go before the seek, which does nothing on a failed stream. The result
    // was kept in ok, so clearing them hides no failure.
    in.clear();
    in.seekg(start);
    return ok && static_cast<bool>(in);
}

// The first half only reads and may return false at each step; the second half applies what was
// read and always ends in true. New checks belong in the first half, since nothing done in the
// second is undone.
bool VokStateMgr::ReadBody(std::istream& in, bool& inMission) {
    // Every part of the body is read into scratch first (the campaign, the in-mission block,
    // the managers' part, the game description), and only a body that was read whole to its
    // end changes anything: a body cut short or damaged leaves every manager as it was.
    BodyStart body;
    if (!ReadBodyStart(in, body)) return false;
    IVokDataMgr* data = IVokDataMgr::Get();
    CampaignStateFile* campaign = nullptr;
    std::unique_ptr<CampaignStateFile> scratch;
    if (body.campaign) {
        // A campaign body needs a current campaign state to be copied into. Without one the load
        // is refused before anything has changed.
        campaign = data ? data->GetCurrentCampaignState() : nullptr;
        KQASSERT(campaign && "currentCampaignState");
        if (!campaign) return false;
        scratch.reset(new (std::nothrow) CampaignStateFile);
        if (!scratch) return false;
        scratch->Read(in);
        if (!in) return false;
    }
    // Set before the rest has been read, so it can be true although the function returns false.
    // LoadGameFromStream tests it together with the result.
    inMission = body.header.mSavedInMission != 0;
    float version = 0.0f;
    MissionBlock block;
    VokSavedStreams streams;
    if (inMission) {
        if (!ReadVersion(in, version)) return false;
        if (!ReadMissionBlock(in, block)) return false;
        // What is read here waits in the game manager for ApplySaved further down. That is why
        // each later failure in the reading half calls DropSaved before it returns.
        if (mGameManager && !mGameManager->ReadSaved(in)) {
            KQChannelLine(0, kReader, " - the managers' part of the saved game could not be read");
            return false;
        }
        VokStreamReader reader(in, kReader);
        if (!streams.Read(reader)) {
            KQChannelLine(0, kReader, " - the random streams of the saved game could not be read");
            if (mGameManager) mGameManager->DropSaved();
            return false;
        }
    }
    std::stringstream gameInfo;
    {
        std::unique_ptr<VokGameInfo> info(new (std::nothrow) VokGameInfo);
        // A failed allocation leaves a null pointer and counts as not read.
        const bool read = info && info->ReadChecked(in);
        // The checked description is written out again into memory. Nothing touches mLocalGameInfo
        // at this stage; it reads this copy once the rest of the body has been applied.
        if (read) info->Write(gameInfo);
        if (!read || !gameInfo) {
            if (mGameManager) mGameManager->DropSaved();
            return false;
        }
    }

    // The whole body has been read: take it.
    mSavedMissionFileName = body.mission;
    mSavedGameTypeName = body.gameType;
    // Copies the scratch campaign into the current one by writing it to a stream and reading it
    // back, then frees it. It does nothing for a body without a campaign, so it can be called for
    // both kinds.
    const auto takeCampaign = [&]() {
        if (!scratch) return;
        std::stringstream whole;
        scratch->Write(whole);
        campaign->Read(whole);
        scratch.reset();
    };
    if (inMission) {
        KQSendMessage(kMsgID_LoadCharacterGlob, KQMessageRoute::SendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
            msg->AddPayload(mSavedMissionFileName);
            msg->AddPayload(true);
            msg->AddPayload(body.header.mGameTypeName);
        });
        mLoadedSaveGameVersion = version;
        KQChannelPrintf(0, "VokStateMgr: Loading save game version # %g\n", static_cast<double>(mLoadedSaveGameVersion));
        mSavedByte = block.savedByte;
        // Clears the managers before ApplySaved gives them the saved state. In the other order the
        // reset would wipe what had just been loaded.
        if (mGameManager) mGameManager->Reset();
        KQSendMessage(kMsgID_MissionLocked, KQMessageRoute::SendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
            msg->AddPayload(mSavedMissionFileName);
            // The bool tells the receiver whether a game type name follows: the message has three
            // payloads with a game type and two without.
            msg->AddPayload(!mSavedGameTypeName.IsEmpty());
            if (!mSavedGameTypeName.IsEmpty()) msg->AddPayload(mSavedGameTypeName);
        });
        KQSendMessage(kMsgID_LoadEnvironment, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
            msg->AddPayload(block.files[1]);
        });
        if (mGameManager) mGameManager->ApplySaved();
        // Applied after the managers' part, so that random numbers which restoring them might draw
        // cannot move the saved streams on.
        streams.Apply();
        const std::uint8_t controller = GetFirstActivePlayerNdx();
        KQASSERT(controller < kMaxSplitScreenViews && "controllerNdx < kMaxSplitScreenViews");
        if (controller < kMaxSplitScreenViews) {
            // Both messages go to the first active player alone. HandleLocalControlAvatar and
            // HandleFollowHuman find the slot from this destination, so an empty set would leave
            // the saved ids unstored.
            KQPlayerIDSet player;
            player.AddPlayer(IVokRulesMgr::Get()->GetLocalPlayerID(controller));
            const std::uint16_t ids[2] = {kMsgID_LocalControlAvatar, kMsgID_FollowHuman};
            const std::uint32_t values[2] = {block.avatar, block.followed};
            for (int i = 0; i < 2; ++i) {
                // The two arrays run in step: pass 0 sends the saved avatar, pass 1 the followed
                // human.
                KQSendMessage(ids[i], KQMessageRoute::Send(), [&](KQGameMessage* msg) {
                    // From the player too: the views take a followed soldier by its sender.
                    msg->SetSenderPlayerNdx(controller);
                    msg->AddPayloadULong(values[i]);
                    msg->SetDestinationSet(player);
                });
            }
        }
    }
    // The simulation links its actors to the campaign's roster: the campaign is taken first.
    takeCampaign();
    // Two cases relink: a campaign saved inside a mission, and a game without a campaign that
    // comes from the journal. A campaign saved between missions does not.
    if ((body.campaign && inMission) || (!body.campaign && mLoadingFromJournal)) {
        if (IVokSimulationMgr* sim = IVokSimulationMgr::Get()) sim->RelinkActorData();
    }
    // Read before from these same bytes, so it reads again.
    const bool infoRead = mLocalGameInfo->ReadChecked(gameInfo);
    KQASSERT(infoRead && "a game description read once reads again");
    // The loading display of every console moves on (not a client's: the host's does).
    if (!InMultiplayerClientMode()) {
        KQSendMessage(kMsgID_UpdateProgressSync, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim));
    }
    if (inMission) {
        // Names the same mission as the LoadCharacterGlob message above and goes out under the
        // same condition, so each loaded in-mission save sends the pair.
        KQSendMessage(kMsgID_DecrementCharacterGlobCounts, KQMessageRoute::SendAll(kSystemChannel_Sim),
                      [&](KQGameMessage* msg) {
            msg->AddPayload(mSavedMissionFileName);
        });
    }
    KQSendMessage(kMsgID_MasterSynchStart, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim),
                  [&](KQGameMessage* msg) {
        const std::uint8_t first = GetFirstActivePlayerNdx();
        // The waiting time is an option of the first active player.
        const float timeout =
            first < kMaxSplitScreenViews ? mSlots[first].mOptions.mSynchTimeout : VokPlayerOptions::kDefaultSynchTimeout;
        msg->AddPayload(1);
        msg->AddPayload(1);
        msg->AddPayloadULong(MakeGameState(kGameStatePhase_Action, GetCurrentGameStateMode(),
                                           kGameStateScreen_ActionMenu, kGameStateStatus_Loading));
        msg->AddPayload(timeout);
        msg->AddPayload(true);
    });
    return true;
}

void VokStateMgr::TakePreloadedSaveGameData(std::unique_ptr<std::uint8_t[]> data, std::uint32_t size) {
    // Ownership passes to this manager and any earlier copy is freed. The size is stored only with
    // real data, so the pointer and the size agree even when null is passed.
    mPreloadedSaveGameData = std::move(data);
    mPreloadedSaveGameDataSize = mPreloadedSaveGameData ? size : 0;
}

// Fetches a save into memory and applies none of it. The header and the campaign state can then be
// looked at through the preloaded copy, and LoadGameFromPreloaded does the actual loading.
// Failures come back as a code; no load error is sent from here.
std::uint32_t VokStateMgr::LoadGame(std::uint32_t slot) {
    KQASSERT(!mPreloadedSaveGameData && "mPreloadedSaveGameData == NULL");
    FreePreloadedSaveGameData();
    KQXSavedGameMgr* store = GetSavedGameStore();
    if (!store) return kSavedGame_NotOpen;
    std::uint32_t code = store->OpenForRead(slot);
    if (code != kSavedGame_Success) {
        KQChannelLine(0, "VokStateMgr::LoadGame error. Unable to open saved game file. Error: ", code);
        return code;
    }
    std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    code = store->ReadRecord(&data, &size);
    if (code == kSavedGame_Success && (!data || size == 0 || size > kMaxSaveGameSize)) {
        // The store holds records up to its own limit; a saved game is one of at most
        // kMaxSaveGameSize bytes.
        code = kSavedGame_Damaged;
    }
    if (code != kSavedGame_Success) {
        // The record is an array this function owns once ReadRecord has handed it over, so it is
        // freed by hand on this path. Deleting null is harmless if nothing was read.
        delete[] data;
        store->Close();
        KQChannelLine(0, "VokStateMgr::LoadGame error. Unable to read saved game. Error: ", code);
        return code;
    }
    // From here the member owns the array, which leaves the failure of Close with just one thing
    // to do: free the preloaded copy again.
    TakePreloadedSaveGameData(std::unique_ptr<std::uint8_t[]>(data), size);
    code = store->Close();
    if (code != kSavedGame_Success) FreePreloadedSaveGameData();
    return code;
}

void VokStateMgr::FreePreloadedSaveGameData() {
    mPreloadedSaveGameData.reset();
    mPreloadedSaveGameDataSize = 0;
}

bool VokStateMgr::GetPreloadedSaveGameHeader(VokSaveGameHeader& out) const {
    KQASSERT(GetPreloadedSaveGameData() && "GetPreloadedSaveGameData()");
    // The caller's header is reset first, so after a failure it holds a default header and not an
    // older save's data.
    out = VokSaveGameHeader();
    // Data exactly as long as the header is refused too, because in a complete body the names and
    // the campaign flag follow it.
    if (!mPreloadedSaveGameData || mPreloadedSaveGameDataSize <= sizeof(VokSaveGameHeader)) {
        KQWriteChannel0("VokDataMgr::LoadSaveGameHeader: save game chunk wrong size\n");
        return false;
    }
    std::memcpy(&out, mPreloadedSaveGameData.get(), sizeof out);
    // The bytes are copied raw, so the text fields need the same closing zeros as in ReadBodyStart
    // before anyone reads them.
    out.Terminate();
    return true;
}

// Reads only the start of the body: it stores the two names and brings the current campaign state
// up to date, without loading a mission. The preloaded copy is kept, and LoadGameFromPreloaded
// later reads it again from its first byte.
bool VokStateMgr::PreloadCampaignState() {
    KQASSERT(GetPreloadedSaveGameData() && "GetPreloadedSaveGameData()");
    if (!mPreloadedSaveGameData || mPreloadedSaveGameDataSize == 0) return false;
    KQMemoryStream in;
    in.Reset(mPreloadedSaveGameData.get(), mPreloadedSaveGameDataSize);
    BodyStart body;
    if (!ReadBodyStart(in, body)) return false;
    mSavedMissionFileName = body.mission;
    mSavedGameTypeName = body.gameType;
    // For a body without a campaign the two names are all there is to take, so this counts as
    // success.
    if (!body.campaign) return true;
    IVokDataMgr* data = IVokDataMgr::Get();
    CampaignStateFile* campaign = data ? data->GetCurrentCampaignState() : nullptr;
    KQASSERT(campaign && "currentCampaignState");
    if (!campaign) return false;
    // Read into a scratch state first: a damaged one leaves the current state alone.
    {
        CampaignStateFile scratch;
        // The place is remembered because the same campaign bytes are read twice, first on trial
        // and then into the current state.
        const std::istream::pos_type at = in.tellg();
        scratch.Read(in);
        if (!in) return false;
        // Reading may have reached the end of the data; the state is cleared before the stream is
        // set back for the second reading.
        in.clear();
        in.seekg(at);
    }
    campaign->Read(in);
    return static_cast<bool>(in);
}

// The preloaded copy is used up whether or not the load succeeds, so another attempt has to begin
// with LoadGame. With nothing preloaded the outcome is the same load error as for a body that
// could not be read.
void VokStateMgr::LoadGameFromPreloaded(KQGameMessage* msg) {
    KQASSERT(mPreloadedSaveGameData && mPreloadedSaveGameDataSize && "mPreloadedSaveGameData && mPreloadedSaveGameDataSize");
    bool ok = false;
    if (mPreloadedSaveGameData && mPreloadedSaveGameDataSize) {
        KQMemoryStream in;
        in.Reset(mPreloadedSaveGameData.get(), mPreloadedSaveGameDataSize);
        ok = LoadGameFromStream(in, false);
    }
    if (!ok) {
        KQWriteChannel0("VokStateMgr::LoadGame error. Load game from stream. \n");
        SendLoadError(kSaveError_Body);
    }
    FreePreloadedSaveGameData();
}
