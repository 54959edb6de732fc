/*
 * Moves a map's sounds and zones between XML elements and the entries of one owned SetupFileData.
 * Reading walks the lists under the root and adds an entry for each sound or zone element; writing
 * walks the entries and builds the same lists. SoundAttributes is the one attribute list behind
 * both directions, so a name changed there changes loading and saving together. The further points
 * of a sound are the exception: they are written through ListPoint but read by name in ReadSound,
 * so both places must agree.
 */
#include "data/map/SoundFileReader.h"

#include "core/debug/KQAssertText.h"
#include "core/text/KQXMLTag.h"
#include "data/KQAttributeFields.h"
#include "data/KQDataValues.h"
#include "data/mission/SetupFileData.h"

namespace {

using F = KQAttributeFlag;

// A sound's attributes; the first of its points is the sound's own position and level.
// Its floats and vectors are finite, as in its binary form and as the file's zones are.
struct SoundAttributes {
    template <typename Self, typename Fields>
    static void List(Self& sound, Fields& fields) {
        fields.Int("VeskId", sound.mVeskId);
        fields.Text("File", sound.mFile);
        fields.Float("Volume", sound.mVolume);
        fields.Float("MinPeriod", sound.mMinPeriod, true, "%1f");
        fields.Float("MaxPeriod", sound.mMaxPeriod, true, "%1f");
        // The last argument is a condition for writing: a sound that is not grounded is saved
        // without its height, and one whose type is not 2 without its speed.
        fields.Float("Height", sound.mHeight, sound.mGrounded);
        fields.Float("Speed", sound.mSpeed, sound.mType == 2);
        fields.Int("MaxPlays", sound.mMaxPlays);
        fields.Flag("DisableProp", sound.mPropagationDisabled);
        fields.Flag("Is3D", sound.m3D, F::OneOrZero);
        fields.Flag("3D", sound.m3D, F::OneWhenSet, false);  // the older name, only read
        fields.Flag("Grounded", sound.mGrounded);
        fields.Int("Type", sound.mType, sound.mType != 0);
        ListPoint(sound.mPoints[0], fields);
    }
    template <typename Point, typename Fields>
    static void ListPoint(Point& point, Fields& fields) {
        fields.Vector("Pos", point.mPosition);
        fields.Int("Lvl", point.mLevel, point.mLevel != 0);
    }
};

void WriteSound(KQXMLTag& list, const SetupFileSoundEntry& sound) {
    KQXMLTag* tag = KQDataValues::AddElement(list, "Sound");
    if (!tag) return;
    KQWriteAttributes<SoundAttributes>(*tag, sound);
    // Point 0 went out as attributes of the sound itself, so the children start at 1: a sound with
    // three points gets two Point elements.
    for (std::uint32_t i = 1; i < sound.mPoints.Size(); ++i) {
        KQXMLTag* point = KQDataValues::AddElement(*tag, "Point");
        if (!point) continue;
        KQAttributeWriter fields(*point);
        SoundAttributes::ListPoint(sound.mPoints[i], fields);
    }
}

}  // namespace

SoundFileReader::SoundFileReader() : KQDataFile(kCurrentVersion), mSetupData(new SetupFileData) {
    mSetupData->SetNextVeskId(kFirstVeskId);
}

SoundFileReader::~SoundFileReader() { delete mSetupData; }

void SoundFileReader::SetDefaults() {
    // Clearing comes first, so whatever it leaves in the id counter is replaced by the first id of
    // this file kind.
    mSetupData->Clear();
    mSetupData->SetNextVeskId(kFirstVeskId);
}

std::uint32_t SoundFileReader::GetNumSounds() const { return mSetupData->GetNumSounds(); }
const SetupFileSoundEntry& SoundFileReader::GetSound(std::uint32_t index) const { return mSetupData->GetSound(index); }
std::uint32_t SoundFileReader::GetNumZones() const { return mSetupData->GetNumZones(); }
const SetupFileZoneEntry& SoundFileReader::GetZone(std::uint32_t index) const { return mSetupData->GetZone(index); }

void SoundFileReader::ReadSound(const KQXMLTag& tag) {
    SetupFileSoundEntry sound;
    // Each attribute gets its own reader and is offered to the whole list; Matched then tells
    // whether some field has that name. A field whose attribute is absent keeps the value the new
    // entry started with.
    for (std::uint32_t i = 0; i < tag.GetNumAttributes(); ++i) {
        const KQXMLAttribute& attribute = tag.GetAttribute(i);
        KQAttributeReader fields(attribute.GetName(), attribute.GetValue());
        SoundAttributes::List(sound, fields);
        KQASSERT_TEXT(fields.Matched(), "an unknown sound attribute: what were you thinking?");
    }
    // A child counts as a further point whatever its element name. The entry already has the point
    // that List fills as mPoints[0], so these follow it in file order, as WriteSound lays them
    // out.
    for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) {
        SetupFileSoundPoint point;
        KQReadingFile::ReadFiniteVector(KQDataValues::Attribute(*child, "Pos", KQString("0;0;0;")), point.mPosition,
                                        "Pos");
        point.mLevel = KQDataValues::ReadInt(KQDataValues::Attribute(*child, "Lvl"));
        sound.mPoints.Add(point);
    }
    mSetupData->AddSound(sound);
}

void SoundFileReader::ReadTags(const KQXMLTag& root) {
    for (const KQXMLTag* list = root.GetFirstChild(); list; list = list->GetNext()) {
        if (list->GetName() == "SoundList") {
            for (const KQXMLTag* tag = list->GetFirstChild(); tag; tag = tag->GetNext()) ReadSound(*tag);
        } else if (list->GetName() == "ZoneList") {
            for (const KQXMLTag* tag = list->GetFirstChild(); tag; tag = tag->GetNext()) {
                mSetupData->AddZone(SetupFileData::ReadZoneElement(*tag));
            }
        }
    }
}

void SoundFileReader::WriteTags(KQXMLTag& root) const {
    if (mSetupData->GetNumSounds() != 0) {
        if (KQXMLTag* list = KQDataValues::AddElement(root, "SoundList")) {
            for (std::uint32_t i = 0; i < mSetupData->GetNumSounds(); ++i) WriteSound(*list, mSetupData->GetSound(i));
        }
    }
    if (mSetupData->GetNumZones() != 0) {
        // The list stays even when no zone carries sound.
        if (KQXMLTag* list = KQDataValues::AddElement(root, "ZoneList")) {
            for (std::uint32_t i = 0; i < mSetupData->GetNumZones(); ++i) {
                const SetupFileZoneEntry& zone = mSetupData->GetZone(i);
                // A zone without the sound flag gets no element, so zone indexes can shift over a
                // save: of zones 0, 1 and 2 with only 1 unflagged, the old zone 2 is the second in
                // the file.
                KQXMLTag* tag = zone.mSound ? KQDataValues::AddElement(*list, "Zone") : nullptr;
                if (tag) SetupFileData::WriteSoundZoneElement(*tag, zone);
            }
        }
    }
}
