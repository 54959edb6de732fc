/*
 * Loads a mission from XML to a chosen depth, saves it as XML, and copies it through a shorter
 * binary form. LoadAt resets the mission, parses the document and hands each section that the
 * depth allows to its reader. Shared field lists name the members once for reading, writing and
 * indexing, while the owned SetupFileData and ScriptData take the elements that are not plain
 * fields. The load depth ties the parts together: it decides which sections are read, whether Save
 * is allowed and how much the binary form carries. Both load routes begin with SetDefaults, so
 * values that are not in the input are the defaults.
 */
#include "data/mission/MissionFile.h"

#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "core/debug/KQAssertText.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "core/streams/KQStreamIO.h"
#include "core/text/KQNamedTable.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "data/KQAttributeFields.h"
#include "data/KQDataFields.h"
#include "data/KQDataStream.h"
#include "data/KQDataValues.h"
#include "data/mission/SetupFileData.h"
#include "data/script/ScriptData.h"

namespace {

using KQDataValues::ReadFlag;
using KQDataValues::ReadInt;

const char* const kDefaultPlayerCGS = "rifleman_vane.cgs";
const char* const kDefaultPlayerCMS = "player_woods.cms";
const char* const kDefaultPlayerWSF = "npc_m4.wsf";
const char* const kDefaultLoneWolfProjectile = "lw_support.prj";

// One name per teammate slot. The loops in ListEngineFields index these tables up to
// kMaxTeammateCount, so a larger count needs more names here.
const char* const kTeammateCGSNames[] = {"TeammateCGS0", "TeammateCGS1", "TeammateCGS2"};
const char* const kTeammateCMSNames[] = {"TeammateCMS0", "TeammateCMS1", "TeammateCMS2"};
const char* const kTeammateWSFNames[] = {"TeammateWSF0", "TeammateWSF1", "TeammateWSF2"};

// The part after the last backslash: kit files are written without their directory.
KQString AfterLastBackslash(const KQString& path) {
    const char* text = path.CStr();
    const char* start = text;
    for (const char* p = text; *p; ++p) {
        if (*p == '\\') start = p + 1;
    }
    // Without a backslash the start has not moved and the path comes back as it is. "kits\m4.wsf"
    // gives "m4.wsf", and a path that ends in a backslash gives an empty text. A forward slash
    // does not count as a separator.
    return start == text ? path : KQString(start);
}

// Each reader answers false once the stream failed; later items are then skipped.
bool ReadInt32(std::istream& in, std::int32_t& value) {
    // The length is checked before the read, so a stream that is too short leaves the value as it
    // was.
    if (!KQHasBytes(in, 4, "MissionFile::Read")) return false;
    KQReadInt32(in, &value);
    return !in.fail();
}
bool ReadFlagByte(std::istream& in, bool& value) {
    if (!KQHasBytes(in, 1, "MissionFile::Read")) return false;
    std::uint8_t byte = 0;
    KQReadByte(in, &byte);
    // Any byte other than 0 counts as true.
    value = byte != 0;
    return !in.fail();
}
bool ReadText(std::istream& in, KQString& text) { return KQReadString(in, text, "MissionFile::Read"); }

// An id, then its text only when the id is -1.
bool ReadIdText(std::istream& in, std::int32_t& id, KQString& text) {
    if (!ReadInt32(in, id)) return false;
    // With id 512, for example, no text follows in the stream and the target keeps what it held;
    // reading one anyway would take the bytes of the next item.
    return id != -1 || ReadText(in, text);
}

}  // namespace

// The setup and script objects are created here and deleted in the destructor. Resets empty them
// in place, so the two pointers stay the same for the mission's whole life.
MissionFile::MissionFile()
    : KQDataFile(kCurrentVersion),
      mMapName("Custom Map"),
      mName("Custom Mission"),
      mSetupFileData(new SetupFileData()),
      mScriptData(new ScriptData()) {}

MissionFile::~MissionFile() {
    delete mSetupFileData;
    delete mScriptData;
}

void MissionFile::SetDefaults() {
    // Every load starts here: the default texts are made once and shared, and emptied
    // texts keep their records, so a reset makes no string.
    static const KQString kMapName("Custom Map");
    static const KQString kName("Custom Mission");
    static const KQString kPlayerCGS(kDefaultPlayerCGS);
    static const KQString kPlayerCMS(kDefaultPlayerCMS);
    static const KQString kPlayerWSF(kDefaultPlayerWSF);
    static const KQString kLoneWolfProjectile(kDefaultLoneWolfProjectile);
    ResetVersion();
    mLoaded = false;
    // Save accepts this depth as well as Editor, so a mission that was reset and then filled in
    // memory can be saved.
    mLoadDepth = kLoadDepth_None;
    mVehicleGridFile.Clear();
    mSoundFile.Clear();
    mEnvironment.Clear();
    mMapShots.Clear();
    mDestructibleObjects.Clear();
    mMapName = kMapName;
    mMapNameId = -1;
    mGameTypes = false;
    mFogSpot = 90.0f;
    mRain = false;
    mSnow = false;
    mWeather = 0.5f;
    mWind = 0.5f;
    mFogOverride = false;
    mFogNear = 80.0f;
    mFogFar = 100.0f;
    mFogRed = mFogGreen = mFogBlue = 170;
    mPoints = mBases = mCentralArea = mVale = false;
    mSinglePlayer = mCoop = mSolo = mTeam = mRequiresUnlocking = mLiveOnly = false;
    mName = kName;
    mNameId = -1;
    mGTFName.Clear();
    mRecommendedMinPlayers = 2;
    mRecommendedMaxPlayers = 16;
    mBriefingMovieName.Clear();
    mLocationText.Clear();
    mDateText.Clear();
    mTimeText.Clear();
    mBriefingText.Clear();
    // An id of -1 means that the text beside it counts; the binary form stores the text only in
    // that case.
    mLocationId = mDateId = mTimeId = mBriefingId = -1;
    mBriefingCycleImage.Clear();
    mBriefingImage.Clear();
    mBriefingImageX = mBriefingImageY = 0;
    mWeatherIndex = 0;
    mPlayerCGS = kPlayerCGS;
    mPlayerCMS = kPlayerCMS;
    mPlayerWSF = kPlayerWSF;
    for (std::int32_t i = 0; i < kMaxTeammateCount; ++i) {
        mTeammateCGS[i].Clear();
        mTeammateCMS[i].Clear();
        mTeammateWSF[i].Clear();
    }
    mLoneWolfProjectile = kLoneWolfProjectile;
    mSetupFileData->Clear();
    mScriptData->Clear();
}

namespace {
const KQString& TeammateName(const KQString (&names)[MissionFile::kMaxTeammateCount], std::int32_t index) {
    static const KQString empty;
    // An index out of range is answered with a shared empty text. It is static because the caller
    // receives a reference, which must outlive this call.
    if (!KQVERIFY_TEXT(index >= 0 && index < MissionFile::kMaxTeammateCount, "index<kMaxTeammateCount")) return empty;
    return names[index];
}
}  // namespace

const KQString& MissionFile::GetTeammateCGS(std::int32_t index) const { return TeammateName(mTeammateCGS, index); }
const KQString& MissionFile::GetTeammateCMS(std::int32_t index) const { return TeammateName(mTeammateCMS, index); }
const KQString& MissionFile::GetTeammateWSF(std::int32_t index) const { return TeammateName(mTeammateWSF, index); }

// ------------------------------------------------------------------------- loading

bool MissionFile::LoadShell(const KQString& path) { return LoadAt(nullptr, path, kLoadDepth_Shell); }
bool MissionFile::LoadLobby(const KQString& path) { return LoadAt(nullptr, path, kLoadDepth_Lobby); }
// The stream forms pass an empty path, which makes LoadAt name the mission by mFileName in its
// messages.
bool MissionFile::LoadLobby(std::istream& in) { return LoadAt(&in, KQString(), kLoadDepth_Lobby); }
bool MissionFile::LoadEngine(const KQString& path) { return LoadAt(nullptr, path, kLoadDepth_Engine); }
bool MissionFile::LoadEngine(std::istream& in) { return LoadAt(&in, KQString(), kLoadDepth_Engine); }
bool MissionFile::LoadEditor(const KQString& path) { return LoadAt(nullptr, path, kLoadDepth_Editor); }

// Common route of the load methods: exactly one source is used, the stream when there is one,
// otherwise the path through the mod system. The caller keeps ownership of a stream it passes in;
// one opened here is also closed here.
bool MissionFile::LoadAt(std::istream* stream, const KQString& path, std::int32_t depth) {
    // The reset comes before the source is even opened, so after a missing file, a parse error or
    // a wrong root the mission holds defaults and its loaded flag is clear.
    SetDefaults();
    KQXMLFile document;
    bool parsed = false;
    if (stream) {
        parsed = document.Parse(*stream, mFileName.CStr());
    } else {
        KQModSystem* mods = KQModSystem::Get();
        std::istream* in = mods && path.LengthGreaterThanZero() ? mods->OpenForReadText(path) : nullptr;
        if (!in) {
            LogLine("Could not open file ", path.CStr());
            return false;
        }
        parsed = document.Parse(*in, path.CStr());
        // The stream can be closed before the result is looked at, since the sections are read
        // from the parsed document and not from the stream.
        mods->CloseForRead(in);
    }
    // A damaged mission is named on the terminal as well, with what is wrong with it.
    const char* named = path.LengthGreaterThanZero() ? path.CStr() : mFileName.CStr();
    if (!parsed) {
        LogLineAs(GetDataClassName(), document.GetErrorText(), " in ", named, true);
        return false;
    }
    const KQXMLTag* root = document.GetRootTag(GetRootName());
    if (!root) {
        LogLineAs(GetDataClassName(), "Invalid XML root node (not a mission file) in ", named, nullptr, true);
        return false;
    }
    // Stays alive until the end of the method because the section readers ask KQReadingFile for
    // the current file name.
    const KQReadingFile reading(GetDataClassName(), path.LengthGreaterThanZero() ? path : mFileName);
    // The sections and the depth each is read from.
    using Reader = void (*)(MissionFile& mission, const KQXMLTag& section, const char* source);
    // The depth is the least one at which a section is read. A Lobby load takes VersionNumber,
    // Shell and Lobby but passes over Engine and Editor.
    struct Section {
        std::int32_t depth;
        Reader read;
    };
    static constexpr KQNamed<Section> kSections[] = {
        {"VersionNumber", {kLoadDepth_None, [](MissionFile& m, const KQXMLTag& t, const char*) { m.ReadVersion(t); }}},
        {"Shell", {kLoadDepth_None, [](MissionFile& m, const KQXMLTag& t, const char* s) { m.ReadShell(t, s); }}},
        {"Lobby", {kLoadDepth_Lobby, [](MissionFile& m, const KQXMLTag& t, const char*) { m.ReadLobby(t); }}},
        {"Engine", {kLoadDepth_Engine, [](MissionFile& m, const KQXMLTag& t, const char*) { m.ReadEngine(t); }}},
        {"Editor", {kLoadDepth_Editor, [](MissionFile& m, const KQXMLTag& t, const char*) { m.ReadEditor(t); }}},
    };
    const char* source = stream ? mFileName.CStr() : path.CStr();
    // Sections are read in the order of the file, so where Shell and Lobby both set a flag the
    // later one wins. A section with a name not in the table is ignored.
    for (const KQXMLTag* tag = root->GetFirstChild(); tag; tag = tag->GetNext()) {
        const KQNamed<Section>* section = KQFindNamed(kSections, tag->GetName());
        if (section && depth >= section->read.depth) section->read.read(*this, *tag, source);
    }
    mLoaded = true;
    // Records the depth that was asked for, not the sections that were found: an Editor load of a
    // file without an Editor section still counts as Editor depth.
    mLoadDepth = depth;
    return true;
}

template <typename Self, typename Fields>
void MissionFile::ListShellFields(Self& self, Fields& fields) {
    // This list serves the index, the reader and the writer alike. It has no branches, so the
    // names collected from one mission hold for all others; ReadShell relies on that when it keeps
    // its index.
    constexpr KQFlagStyle kSet = KQFlagStyle::OneWhenSet;
    fields.OptionalText("VehicleGridFile", nullptr, self.mVehicleGridFile);
    fields.OptionalText("Environment", nullptr, self.mEnvironment);
    fields.OptionalText("SoundFile", nullptr, self.mSoundFile);
    fields.OptionalText("MapShots", nullptr, self.mMapShots);
    fields.OptionalText("DestructibleObjects", nullptr, self.mDestructibleObjects);
    fields.Text("MapName", nullptr, self.mMapName);
    fields.OptionalId("MapNameId", nullptr, self.mMapNameId);
    fields.Text("Name", nullptr, self.mName);
    fields.OptionalId("NameId", nullptr, self.mNameId);
    fields.Text("GTFName", nullptr, self.mGTFName);
    fields.Flag("SinglePlayer", nullptr, self.mSinglePlayer, kSet);
    fields.Flag("GameTypes", nullptr, self.mGameTypes, kSet);
    fields.Int("RecommendedMinPlayers", nullptr, self.mRecommendedMinPlayers);
    fields.Int("RecommendedMaxPlayers", nullptr, self.mRecommendedMaxPlayers);
    fields.Flag("Coop", nullptr, self.mCoop, kSet);
    fields.Flag("Solo", nullptr, self.mSolo, kSet);
    fields.Flag("Team", nullptr, self.mTeam, kSet);
    fields.Flag("RequiresUnlocking", nullptr, self.mRequiresUnlocking, kSet);
    fields.Flag("LiveOnly", nullptr, self.mLiveOnly, kSet);
    fields.Flag("Points", nullptr, self.mPoints, kSet);
    fields.Flag("Bases", nullptr, self.mBases, kSet);
    fields.Flag("CentralArea", nullptr, self.mCentralArea, kSet);
    fields.Flag("Vale", nullptr, self.mVale, kSet);
}

template <typename Self, typename Fields>
void MissionFile::ListBriefingFields(Self& self, Fields& fields) {
    // A part of the engine list, kept on its own but run between the fog and the kit files. Moving
    // the call changes the place of these fields in the engine list.
    fields.OptionalText("BriefingMovieName", nullptr, self.mBriefingMovieName);
    fields.OptionalText("LocationText", nullptr, self.mLocationText);
    fields.OptionalId("LocationId", nullptr, self.mLocationId);
    fields.OptionalText("DateText", nullptr, self.mDateText);
    fields.OptionalId("DateId", nullptr, self.mDateId);
    fields.OptionalText("TimeText", nullptr, self.mTimeText);
    fields.OptionalId("TimeId", nullptr, self.mTimeId);
    fields.OptionalText("BriefingText", nullptr, self.mBriefingText);
    fields.OptionalId("BriefingId", nullptr, self.mBriefingId);
    fields.OptionalText("BriefingCycleImage", nullptr, self.mBriefingCycleImage);
    fields.OptionalText("BriefingImage", nullptr, self.mBriefingImage);
    fields.Int("BriefingImageX", nullptr, self.mBriefingImageX);
    fields.Int("BriefingImageY", nullptr, self.mBriefingImageY);
    fields.Int("WeatherIndex", nullptr, self.mWeatherIndex);
}

template <typename Self, typename Fields>
void MissionFile::ListEngineFields(Self& self, Fields& fields) {
    // Known at compile time from the kind of field visitor, so one template can differ between
    // saving and loading.
    constexpr bool kWriting = Fields::kForm == KQFieldForm::XMLWrite;
    // Kit files are written without their directory, and only when that leaves a name.
    const auto kitFile = [&fields](const char* xml, auto& value) {
        // The branch must be chosen at compile time: writing passes on a shortened temporary,
        // while reading has to reach the member itself in order to fill it.
        if constexpr (kWriting) {
            fields.OptionalText(xml, nullptr, AfterLastBackslash(value));
        } else {
            fields.Text(xml, nullptr, value);
        }
    };
    constexpr KQFlagStyle kSet = KQFlagStyle::OneWhenSet;
    fields.Flag("Rain", nullptr, self.mRain, kSet);
    fields.Flag("Snow", nullptr, self.mSnow, kSet);
    // The weather value is saved only with rain or snow, but a reader is always offered the name,
    // so the element is recognised whatever came before it. A mission with 0.8 and neither flag is
    // saved without the value and loads again with the default 0.5.
    if (!kWriting || self.mRain || self.mSnow) fields.Float("Weather", nullptr, self.mWeather, "%g");
    fields.Float("Wind", nullptr, self.mWind, "%g");
    // The fog values are listed as attributes of the one FogOverride element, together with the
    // flag, and not as elements of their own.
    fields.Attributes("FogOverride", self.mFogOverride, [&self](auto& fog) {
        fog.Float("Near", self.mFogNear, true, "%g");
        fog.Float("Far", self.mFogFar, true, "%g");
        fog.Int("Red", self.mFogRed);
        fog.Int("Green", self.mFogGreen);
        fog.Int("Blue", self.mFogBlue);
        fog.Float("Spot", self.mFogSpot, true, "%g");
    });
    ListBriefingFields(self, fields);
    // The three kinds of kit are listed one after the other, so all CGS slots precede the CMS
    // slots. ReadFieldRun takes several siblings in one walk only while their fields come in this
    // order.
    for (std::int32_t i = 0; i < kMaxTeammateCount; ++i) kitFile(kTeammateCGSNames[i], self.mTeammateCGS[i]);
    for (std::int32_t i = 0; i < kMaxTeammateCount; ++i) kitFile(kTeammateCMSNames[i], self.mTeammateCMS[i]);
    for (std::int32_t i = 0; i < kMaxTeammateCount; ++i) kitFile(kTeammateWSFNames[i], self.mTeammateWSF[i]);
    kitFile("PlayerCGS", self.mPlayerCGS);
    kitFile("PlayerCMS", self.mPlayerCMS);
    kitFile("PlayerWSF", self.mPlayerWSF);
    kitFile("LoneWolfProjectile", self.mLoneWolfProjectile);
}

void MissionFile::ReadDataName(const KQString& text, const char* field, const char* source, KQString& target) const {
    // An empty text is accepted because it simply means that there is no such file.
    if (text.IsEmpty() || KQIsGameDataName(text)) {
        target = text;
        return;
    }
    LogLine("Refused ", field, (" of " + std::string(source ? source : "") + ": not a game data file name").c_str());
    // A refused name empties the target, which may already hold that name from the field list.
    // Keeping the old value would let the refused text through.
    target = KQString();
}

bool MissionFile::HasOnlyGameDataNames() const {
    // The same rule as in ReadDataName, for the binary form, whose texts go straight into the
    // members. These are the five names in ReadShell's table, so a further companion file has to
    // be added in both places.
    for (const KQString* name : {&mVehicleGridFile, &mSoundFile, &mEnvironment, &mMapShots, &mDestructibleObjects}) {
        if (!name->IsEmpty() && !KQIsGameDataName(*name)) return false;
    }
    return true;
}

namespace {
// The names of a list's fields as the list gives them, for readers of one named field;
// a name `skip` answers true for is left out (another reader, tried first, takes it).
template <typename List>
KQNameIndex IndexFieldNames(const KQXMLTag& anyTag, List list, bool (*skip)(const char* name) = nullptr) {
    // Each name is placed by its field's place in the list, so that a run of elements tells
    // whether the walk is still to reach a field.
    KQNameIndex index;
    // A reader built on the index collects the names that the list gives it instead of filling the
    // members. Names that skip answers true for stay out of the index.
    KQFieldXMLReader lister(anyTag, index, skip);
    list(lister);
    return index;
}

// Reads the element into the list's field of its name, and with it the run of siblings
// after it whose fields the list gives later, in one walk (KQFieldXMLReader::Run): `listed`
// is the list's text of the name that an index of its names found (at `place`), or null.
// The last element a field took comes back, or null when no field took the element.
template <typename List>
const KQXMLTag* ReadFieldRun(const char* listed, std::int32_t place, const KQFieldXMLReader::Run& run,
                             const KQXMLTag& tag, const char* who, const KQString& file, List list) {
    // The quick way: the indexed text and its place let the reader go to the field directly. If
    // the list does not match that text after all, control falls through to the full comparison
    // below.
    if (listed) {
        KQFieldXMLReader fields(tag, who, file, listed, place, &run);
        list(fields);
        if (fields.Matched()) return fields.LastTaken();
    } else if (run.index->IsComplete()) {
        // A complete index without the name proves that a walk through the list would find
        // nothing, so the walk is spared.
        return nullptr;  // no field has the name
    }
    // The list did not give the text again, or its names were too many to index.
    KQFieldXMLReader fields(tag, who, file);
    // The slow way compares the element's name with each field in turn. It takes over when the
    // index could not settle the matter.
    list(fields);
    return fields.LastTaken();
}
}  // namespace

// Fields listed for the shell are read in runs of siblings, and what remains goes to the setup.
// The static index is built during the first call only; its lambda captures this mission but is
// used just while the index is being built, so no later call depends on that object.
void MissionFile::ReadShell(const KQXMLTag& section, const char* source) {
    const KQString& file = KQReadingFile::File();
    // Each element goes straight to the field of its name; one that names no field is
    // the setup's.
    static const KQNameIndex kFields =
        IndexFieldNames(section, [this](KQFieldXMLReader& lister) { ListShellFields(*this, lister); });
    // After a field read its element: the names of the map's companion files must name game data.
    static constexpr KQNamed<KQString MissionFile::*> kDataNames[] = {{"VehicleGridFile", &MissionFile::mVehicleGridFile},
                                                                      {"SoundFile", &MissionFile::mSoundFile},
                                                                      {"Environment", &MissionFile::mEnvironment},
                                                                      {"MapShots", &MissionFile::mMapShots},
                                                                      {"DestructibleObjects", &MissionFile::mDestructibleObjects}};
    // The check needs the mission and the source name, so they are captured here. It must run
    // after the field was read, because ReadDataName overwrites or empties the member that the
    // field has just filled.
    const KQFieldXMLReader::Run run{&kFields, [this, source](const KQXMLTag& tag) {
                                        if (const auto* data = KQFindNamed(kDataNames, tag.GetName()))
                                            ReadDataName(tag.GetContent(), data->name, source, this->*data->read);
                                    }};
    const auto list = [this](KQFieldXMLReader& fields) { ListShellFields(*this, fields); };
    for (const KQXMLTag* tag = section.GetFirstChild(); tag;) {
        std::int32_t place = -1;
        const char* const listed = kFields.Find(tag->GetName(), place);
        const KQXMLTag* const last = ReadFieldRun(listed, place, run, *tag, GetDataClassName(), file, list);
        // No field took the element, so it is offered to the setup, and the walk moves on by one
        // whatever the setup does with it.
        if (!last) {
            mSetupFileData->ReadShellSection(*tag);
            tag = tag->GetNext();
            continue;
        }
        // Applies the name check to the last element taken. For a run of one, that is the element
        // the walk stands on.
        run.done(*last);
        // Continues behind the whole run. Stepping on from the first element instead would read
        // its siblings a second time.
        tag = last->GetNext();
    }
}

void MissionFile::ReadLobby(const KQXMLTag& section) {
    // The lobby's game kinds; "LobbyCfg" 3 is a solo lobby. Only read: a saved mission has
    // no lobby section.
    constexpr KQFlagStyle kSet = KQFlagStyle::OneWhenSet;
    // Each element is compared with every lobby field, without an index. The flags are the same
    // members that the shell fills, so a value here replaces one read earlier.
    for (const KQXMLTag* tag = section.GetFirstChild(); tag; tag = tag->GetNext()) {
        KQFieldXMLReader fields(*tag, GetDataClassName(), KQReadingFile::File());
        fields.Flag("Coop", nullptr, mCoop, kSet);
        fields.Flag("Solo", nullptr, mSolo, kSet);
        fields.Flag("Team", nullptr, mTeam, kSet);
        // Any text other than "3" clears the solo flag, even if a Solo element set it before. The
        // missing writer fits a field that is only read.
        fields.Via("LobbyCfg", nullptr, mSolo, [](const KQString& text, bool& solo) { solo = text == "3"; }, nullptr);
        fields.Flag("RequiresUnlocking", nullptr, mRequiresUnlocking, kSet);
        fields.Flag("LiveOnly", nullptr, mLiveOnly, kSet);
        if (!fields.Matched()) mSetupFileData->ReadShellSection(*tag);
    }
}

// Differs from ReadShell in the order of the offers: names that belong to the setup or the script
// are kept out of the index, so their elements reach those readers first. The engine list must
// give a reader the same names on every call, since the index is kept from the first one.
void MissionFile::ReadEngine(const KQXMLTag& section) {
    const KQString& file = KQReadingFile::File();
    // The setup's sections and the script's elements come first, so the names they take
    // are no fields; an element that names a field goes straight to it, and any other is
    // offered to the setup and the script (a name none of them takes is dropped).
    static const KQNameIndex kFields = IndexFieldNames(
        section, [this](KQFieldXMLReader& lister) { ListEngineFields(*this, lister); },
        [](const char* name) { return SetupFileData::IsEngineSection(name) || ScriptData::IsElement(name); });
    // There is no callback because no check follows an engine field.
    const KQFieldXMLReader::Run run{&kFields, nullptr};
    const auto list = [this](KQFieldXMLReader& fields) { ListEngineFields(*this, fields); };
    for (const KQXMLTag* tag = section.GetFirstChild(); tag;) {
        std::int32_t place = -1;
        const char* const listed = kFields.Find(tag->GetName(), place);
        // An element that is not an indexed field goes to the setup, and to the script only if the
        // setup does not take it. If both decline, it still gets the full comparison below, which
        // matters when the index is not complete.
        if (!listed && (mSetupFileData->ReadEngineSection(*tag) || mScriptData->ReadElement(tag))) {
            tag = tag->GetNext();
            continue;
        }
        const KQXMLTag* const last = ReadFieldRun(listed, place, run, *tag, GetDataClassName(), file, list);
        // When no field took the element, the walk steps over that one element; otherwise it
        // resumes after the run.
        tag = (last ? last : tag)->GetNext();
    }
}

void MissionFile::ReadEditor(const KQXMLTag& section) {
    for (const KQXMLTag* tag = section.GetFirstChild(); tag; tag = tag->GetNext()) {
        // The script sees only what the setup did not take, and its answer is not needed, as there
        // is nobody left to ask.
        if (!mSetupFileData->ReadEditorSection(*tag)) mScriptData->ReadElement(tag);
    }
}

// ------------------------------------------------------------------------- saving

void MissionFile::UpdateGameTypeFlags() {
    bool points[16] = {};
    bool bases[4] = {};
    bool valeIn = false;
    bool valeOut = false;
    mCentralArea = false;
    for (std::uint32_t i = 0; i < mSetupFileData->GetNumZones(); ++i) {
        const SetupFileZoneEntry& zone = mSetupFileData->GetZone(i);
        // Values outside the range, such as -1, mark nothing; the test also keeps the index inside
        // the array. Several zones with the same number count once.
        if (zone.mPoint >= 0 && zone.mPoint < 16) points[zone.mPoint] = true;
        if (zone.mBase >= 0 && zone.mBase < 4) bases[zone.mBase] = true;
        mCentralArea = mCentralArea || zone.mCentralArea;
        valeIn = valeIn || zone.mValeIn;
        valeOut = valeOut || zone.mValeOut;
    }
    // Starts from true and is lowered by any gap: zones numbered 0 to 15 give the flag, while the
    // same set without 7 does not. Bases work in the same way with 0 to 3.
    mPoints = true;
    for (bool point : points) mPoints = mPoints && point;
    mBases = true;
    for (bool base : bases) mBases = mBases && base;
    // Both an in and an out zone are needed, but they may be different zones.
    mVale = valeIn && valeOut;
}

bool MissionFile::Save(const KQString& path) {
    if (mLoadDepth != kLoadDepth_Editor && mLoadDepth != kLoadDepth_None) {
        // A mission read only to a shallower depth holds no units, plans or script.
        LogLine("Refused to save ", path.CStr(), ": not loaded to Editor depth");
        return false;
    }
    // Has to come before WriteShell, which writes the flags that are computed here.
    UpdateGameTypeFlags();
    KQXMLFile document(GetRootName());
    KQXMLTag& root = *document.GetRoot();
    KQDataValues::AddFloat(root, "VersionNumber", kCurrentVersion, "%f");
    if (KQXMLTag* shell = KQDataValues::AddElement(root, "Shell")) WriteShell(*shell);
    if (KQXMLTag* engine = KQDataValues::AddElement(root, "Engine")) WriteEngine(*engine);
    if (KQXMLTag* editor = KQDataValues::AddElement(root, "Editor")) WriteEditor(*editor);
    // The document is complete in memory before the target is opened, so a file is not opened for
    // writing until its content is ready.
    KQModSystem* mods = KQModSystem::Get();
    std::ostream* out = mods && path.LengthGreaterThanZero() ? mods->OpenForWriteText(path) : nullptr;
    if (!out) {
        LogLine("Could not open ", path.CStr(), " for saving");
        return false;
    }
    KQASSERT_TEXT(out->good(), "outputStream->good()");
    document.Write(*out);
    // The stream is flushed before its state is read, so that a failure in writing buffered text
    // counts in the result. The state is also read before the stream is given back.
    out->flush();
    const bool written = !out->fail();
    mods->CloseForWrite(out);
    if (!written) LogLine("Could not write ", path.CStr());
    return written;
}

void MissionFile::WriteShell(KQXMLTag& section) const {
    KQFieldXMLWriter fields(section);
    // The list takes self as a template parameter, so the same code works here on a const mission
    // and in ReadShell on one being filled.
    ListShellFields(*this, fields);
}

void MissionFile::WriteEngine(KQXMLTag& section) const {
    KQFieldXMLWriter fields(section);
    ListEngineFields(*this, fields);
    // The setup and script parts follow the plain fields in the same section. ReadEngine does not
    // depend on this order, as it sorts elements by name.
    mSetupFileData->WriteEngineSections(section);
    mScriptData->WriteTags(section);
}

void MissionFile::WriteEditor(KQXMLTag& section) const {
    mSetupFileData->WriteEditorSections(section);
    mScriptData->WriteScriptSource(section);
}

// ------------------------------------------------------------------------- binary form

template <typename Self, typename Fields>
void MissionFile::ListBinaryFields(Self& self, Fields& fields) {
    // An id, then its text only when the id is -1.
    const auto idText = [&fields](auto& id, auto& text) {
        // An id of 512 goes out alone, while -1 is followed by the text, which is the layout
        // ReadIdText expects.
        fields.Int(nullptr, nullptr, id);
        if (id == -1) fields.Text(nullptr, nullptr, text);
    };
    constexpr KQFlagStyle kByte = KQFlagStyle::Number;
    // The depth leads because a reader needs it to know how much follows. The order of this list
    // must match Read, which spells out the same items by hand. Fog, rain, wind, kit files,
    // briefing images and recommended player counts are not listed, so they have their defaults
    // after a binary read.
    fields.Int(nullptr, nullptr, self.mLoadDepth);
    fields.Text(nullptr, nullptr, self.mMapShots);
    idText(self.mMapNameId, self.mMapName);
    fields.Flag(nullptr, nullptr, self.mGameTypes, kByte);
    fields.Flag(nullptr, nullptr, self.mPoints, kByte);
    fields.Flag(nullptr, nullptr, self.mBases, kByte);
    fields.Flag(nullptr, nullptr, self.mCentralArea, kByte);
    fields.Flag(nullptr, nullptr, self.mVale, kByte);
    idText(self.mNameId, self.mName);
    fields.Flag(nullptr, nullptr, self.mSinglePlayer, kByte);
    fields.Flag(nullptr, nullptr, self.mCoop, kByte);
    fields.Flag(nullptr, nullptr, self.mSolo, kByte);
    fields.Flag(nullptr, nullptr, self.mTeam, kByte);
    fields.Flag(nullptr, nullptr, self.mRequiresUnlocking, kByte);
    fields.Flag(nullptr, nullptr, self.mLiveOnly, kByte);
    fields.Text(nullptr, nullptr, self.mGTFName);
    // A shallow mission ends here. The condition must agree with the depth test in Read, or the
    // two sides would disagree about where the form ends.
    if (!self.IsEngineLoaded()) return;
    fields.Text(nullptr, nullptr, self.mVehicleGridFile);
    fields.Text(nullptr, nullptr, self.mEnvironment);
    fields.Text(nullptr, nullptr, self.mDestructibleObjects);
    fields.Text(nullptr, nullptr, self.mSoundFile);
    idText(self.mLocationId, self.mLocationText);
    idText(self.mDateId, self.mDateText);
    idText(self.mTimeId, self.mTimeText);
    idText(self.mBriefingId, self.mBriefingText);
    fields.Int(nullptr, nullptr, self.mWeatherIndex);
}

void MissionFile::Write(std::ostream& out) const {
    KQDataFile::Write(out);
    KQFieldBinaryWriter fields(out);
    ListBinaryFields(*this, fields);
    // The setup and script follow the plain fields only at engine depth, and in this order, which
    // Read repeats.
    if (!IsEngineLoaded()) return;
    mSetupFileData->Write(out);
    mScriptData->Write(out);
}

// Counterpart of Write. One flag carries success through the steps: after the first failure the
// remaining reads are skipped, so no later item is taken from the wrong position.
void MissionFile::Read(std::istream& in) {
    SetDefaults();
    KQDataFile::Read(in);
    std::int32_t depth = 0;
    bool ok = !in.fail() && ReadInt32(in, depth);
    // The depth is checked before it is used, as it decides how many items are expected. It stays
    // in a local until the end, so a half-read form never shows a load depth.
    if (ok && (depth < kLoadDepth_None || depth > kLoadDepth_Editor)) {
        KQFailStream(in, "MissionFile::Read", "load depth out of range");
        ok = false;
    }
    ok = ok && ReadText(in, mMapShots) && ReadIdText(in, mMapNameId, mMapName);
    ok = ok && ReadFlagByte(in, mGameTypes) && ReadFlagByte(in, mPoints) && ReadFlagByte(in, mBases) &&
         ReadFlagByte(in, mCentralArea) && ReadFlagByte(in, mVale);
    ok = ok && ReadIdText(in, mNameId, mName);
    ok = ok && ReadFlagByte(in, mSinglePlayer) && ReadFlagByte(in, mCoop) && ReadFlagByte(in, mSolo) &&
         ReadFlagByte(in, mTeam) && ReadFlagByte(in, mRequiresUnlocking) && ReadFlagByte(in, mLiveOnly);
    ok = ok && ReadText(in, mGTFName);
    if (ok && depth > kLoadDepth_Lobby) {
        ok = ReadText(in, mVehicleGridFile) && ReadText(in, mEnvironment) && ReadText(in, mDestructibleObjects) &&
             ReadText(in, mSoundFile) && ReadIdText(in, mLocationId, mLocationText) &&
             ReadIdText(in, mDateId, mDateText) && ReadIdText(in, mTimeId, mTimeText) &&
             ReadIdText(in, mBriefingId, mBriefingText) && ReadInt32(in, mWeatherIndex);
        if (ok) mSetupFileData->Read(in);
        // The setup's read gives no result of its own, so the stream state tells whether the
        // script may be read next.
        ok = ok && !in.fail();
        if (ok) mScriptData->Read(in);
        ok = ok && !in.fail();
    }
    // Checked once all items are in. In a shallow form four of the names were never read and are
    // still empty, which passes, so only the map shots name counts there.
    if (ok && !HasOnlyGameDataNames()) {
        LogLine("Refused a binary form whose file names are not game data");
        ok = false;
    }
    if (!ok) {
        // Nothing of a damaged form is kept.
        SetDefaults();
        // A form may be refused although the stream itself read well, for instance because of its
        // file names. Setting the fail bit lets the caller see that too.
        in.setstate(std::ios::failbit);
        return;
    }
    mLoadDepth = depth;
    mLoaded = true;
}

// Runs the list that Write uses over a sizer, so the plain fields cannot drift apart from it. The
// base, setup and script sizes are added by hand and have to follow the calls in Write, including
// the stop for a shallow mission.
std::uint32_t MissionFile::GetStreamSize() const {
    KQFieldSizer fields;
    fields.Add(KQDataFile::GetStreamSize());
    ListBinaryFields(*this, fields);
    if (!IsEngineLoaded()) return fields.Bytes();
    fields.Add(mSetupFileData->GetStreamSize());
    fields.Add(mScriptData->GetStreamSize());
    return fields.Bytes();
}
