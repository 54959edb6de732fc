/*
 * Converts between the XML tree and a list of breakable objects, each with its sections and
 * constraints. ReadTags sizes the object list, then ReadObject fills each entry and passes its two
 * child lists to ReadList. The attribute structs name each entry's attributes once, and both
 * reading and writing go through them, so the two directions stay in step. Motion types are
 * numbers in memory and names in the file.
 */
#include "data/map/DestructibleObjectFile.h"

#include "core/text/KQXMLTag.h"
#include "data/KQAttributeFields.h"
#include "data/KQDataValues.h"

namespace {

// Indexed by DestructibleMotionType, so the order must follow the enum: entry 6 is "KEYFRAMED"
// because kMotion_Keyframed is 6.
constexpr const char* kMotionNames[kMotion_Count] = {
    "INVALID", "DYNAMIC", "SPHERE_INERTIA", "STABILIZED_SPHERE_INERTIA", "BOX_INERTIA", "STABILIZED_BOX_INERTIA",
    "KEYFRAMED", "FIXED",
};

// The children of a list element, each one entry whatever its name, capped.
std::uint32_t CountChildren(const KQXMLTag& tag) {
    std::uint32_t count = 0;
    for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) ++count;
    return count < DestructibleObjectFile::kMaxEntries ? count : DestructibleObjectFile::kMaxEntries;
}

void ReadMotionType(const KQString& text, std::int32_t& motion) {
    // An unknown name leaves the value alone, so a new section stays at kMotion_Dynamic. "INVALID"
    // is a known name and does store 0.
    const std::int32_t read = DestructibleObjectFile::FindMotionType(text);
    if (read >= 0) motion = read;
}

// The attributes of each kind; floats are written with "%g".
struct SectionAttributes {
    template <typename Self, typename Fields>
    static void List(Self& section, Fields& fields) {
        fields.Text("Name", section.mName);
        fields.Float("Mass", section.mMass, true, "%g");
        // The motion type goes through a pair of converters, name to number on reading and number
        // to name on writing.
        fields.Via("MotionType", section.mMotionType, ReadMotionType, DestructibleObjectFile::GetMotionTypeName);
        fields.Float("LinearDamping", section.mLinearDamping, true, "%g");
        fields.Float("AngularDamping", section.mAngularDamping, true, "%g");
        fields.Float("Restitution", section.mRestitution, true, "%g");
    }
};

struct ConstraintAttributes {
    template <typename Self, typename Fields>
    static void List(Self& constraint, Fields& fields) {
        fields.Text("Body1", constraint.mBody1);
        fields.Text("Body2", constraint.mBody2);
        fields.Float("Threshold", constraint.mThreshold, true, "%g");
    }
};

struct ObjectAttributes {
    template <typename Self, typename Fields>
    static void List(Self& object, Fields& fields) {
        fields.Text("Name", object.mName);
        fields.Float("StabilizeTime", object.mStabilizeTime, true, "%g");
    }
};

void ReadSection(const KQXMLTag& tag, DestructibleSection& section) { KQReadAttributes<SectionAttributes>(tag, section); }

void ReadConstraint(const KQXMLTag& tag, DestructibleConstraint& constraint) {
    KQReadAttributes<ConstraintAttributes>(tag, constraint);
}

// Sizes the list to the element's children and fills it from the first entry; every
// entry starts from its defaults, so a second list element replaces the first.
template <typename Entry, typename Fill>
void ReadList(const KQXMLTag& list, KQArray<Entry>& entries, Fill fill) {
    const std::uint32_t count = CountChildren(list);
    // When the resize fails the list is emptied, so no entries from an earlier read remain under
    // the new element.
    if (!entries.Resize(count)) {
        entries.Resize(0);
        return;
    }
    std::uint32_t index = 0;
    // The index test matters when the count was capped: with 70000 children the list holds 65535
    // entries and the walk stops there.
    for (const KQXMLTag* child = list.GetFirstChild(); child && index < count; child = child->GetNext(), ++index) {
        entries[index] = Entry();
        fill(*child, entries[index]);
    }
}

void ReadObject(const KQXMLTag& tag, DestructibleObject& object) {
    // Set before the attributes are read, so an element without "StabilizeTime" ends up with 10
    // seconds' worth of default, not a value left in a reused entry.
    object.mStabilizeTime = DestructibleObject::kDefaultStabilizeTime;
    KQReadAttributes<ObjectAttributes>(tag, object);
    for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) {
        if (child->GetName() == "Sections") {
            ReadList(*child, object.mSections, ReadSection);
        } else if (child->GetName() == "Constraints") {
            ReadList(*child, object.mConstraints, ReadConstraint);
        }
    }
}

}  // namespace

const char* DestructibleObjectFile::GetMotionTypeName(std::int32_t motionType) {
    // Both bounds are tested because the value is signed: -1 and 8 each give "INVALID" instead of
    // indexing outside the table.
    return motionType >= 0 && motionType < kMotion_Count ? kMotionNames[motionType] : kMotionNames[kMotion_Invalid];
}

std::int32_t DestructibleObjectFile::FindMotionType(const KQString& name) {
    for (std::int32_t i = 0; i < kMotion_Count; ++i) {
        if (name == kMotionNames[i]) return i;
    }
    return -1;
}

void DestructibleObjectFile::SetDefaults() {
    ResetVersion();
    mObjects.Clear();
}

bool DestructibleObjectFile::LoadFromStream(std::istream& in) {
    // Clearing first means that a parse that fails early does not leave the previous objects in
    // place.
    SetDefaults();
    return ParseXML(in);
}

void DestructibleObjectFile::ReadTags(const KQXMLTag& root) {
    // One object per "DestructibleObject" element, whatever else the root holds.
    std::uint32_t count = 0;
    // A first pass counts so that the list is sized once. Other elements are not counted: a
    // version element and two objects give 2, and the second pass fills entries 0 and 1.
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        if (tag->GetName() == "DestructibleObject" && count < kMaxEntries) ++count;
    }
    // Leaving here also skips the version element, which is read in the second pass.
    if (!mObjects.Resize(count)) return;
    std::uint32_t index = 0;
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        const KQString& name = tag->GetName();
        if (name == "VersionNumber") {
            ReadVersion(*tag);
        } else if (name == "DestructibleObject" && index < count) {
            // The index advances only for object elements, so entries keep file order without
            // gaps.
            ReadObject(*tag, mObjects[index++]);
        }
    }
}

void DestructibleObjectFile::WriteTags(KQXMLTag& root) const {
    WriteVersion(root);
    for (const DestructibleObject& object : mObjects) {
        KQXMLTag* tag = KQDataValues::AddElement(root, "DestructibleObject");
        // An object whose element could not be created is left out, and the rest are still
        // written.
        if (!tag) continue;
        KQWriteAttributes<ObjectAttributes>(*tag, object);
        // The reader finds "Sections" and "Constraints" by exact name but takes any child inside
        // them, so only the outer names must match ReadObject.
        KQWriteAttributeList<SectionAttributes>(*tag, "Sections", "Section", object.mSections);
        KQWriteAttributeList<ConstraintAttributes>(*tag, "Constraints", "Constraint", object.mConstraints);
    }
}
