#include "data/map/DestructibleObjectFile.h"

#include <cstdio>

#include "core/text/KQXMLTag.h"
#include "data/KQDataValues.h"

namespace {

constexpr const char* kMotionNames[kMotion_Count] = {
    "INVALID", "DYNAMIC", "SPHERE_INERTIA", "STABILIZED_SPHERE_INERTIA", "BOX_INERTIA", "STABILIZED_BOX_INERTIA",
    "KEYFRAMED", "FIXED",
};

// Calls read(name, value) for each attribute in document order.
template <typename Read>
void ForEachAttribute(const KQXMLTag& tag, Read read) {
    for (std::uint32_t i = 0; i < tag.GetNumAttributes(); ++i) {
        const KQXMLAttribute& attribute = tag.GetAttribute(i);
        read(attribute.GetName(), attribute.GetValue());
    }
}

// The children of a list element, each one entry whatever its name, capped.
std::uint32_t CountChildren(const KQXMLTag& tag) {
    std::uint32_t count = 0;
    for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) ++count;
    return count < DestructibleObjectFile::kMaxEntries ? count : DestructibleObjectFile::kMaxEntries;
}

void ReadSection(const KQXMLTag& tag, DestructibleSection& section) {
    using KQDataValues::ReadFloat;
    ForEachAttribute(tag, [&](const KQString& name, const KQString& value) {
        if (name == "Name") {
            section.mName = value;
        } else if (name == "Mass") {
            section.mMass = ReadFloat(value);
        } else if (name == "MotionType") {
            const std::int32_t motion = DestructibleObjectFile::FindMotionType(value);
            if (motion >= 0) section.mMotionType = motion;
        } else if (name == "LinearDamping") {
            section.mLinearDamping = ReadFloat(value);
        } else if (name == "AngularDamping") {
            section.mAngularDamping = ReadFloat(value);
        } else if (name == "Restitution") {
            section.mRestitution = ReadFloat(value);
        }
    });
}

void ReadConstraint(const KQXMLTag& tag, DestructibleConstraint& constraint) {
    ForEachAttribute(tag, [&](const KQString& name, const KQString& value) {
        if (name == "Body1") {
            constraint.mBody1 = value;
        } else if (name == "Body2") {
            constraint.mBody2 = value;
        } else if (name == "Threshold") {
            constraint.mThreshold = KQDataValues::ReadFloat(value);
        }
    });
}

// Sizes the list to the element's children and fills it from the first entry; every
// entry starts from its defaults, so a second list element replaces the first.
template <typename Entry, typename Fill>
void ReadList(const KQXMLTag& list, KQArray<Entry>& entries, Fill fill) {
    const std::uint32_t count = CountChildren(list);
    if (!entries.Resize(count)) {
        entries.Resize(0);
        return;
    }
    std::uint32_t index = 0;
    for (const KQXMLTag* child = list.GetFirstChild(); child && index < count; child = child->GetNext(), ++index) {
        entries[index] = Entry();
        fill(*child, entries[index]);
    }
}

void ReadObject(const KQXMLTag& tag, DestructibleObject& object) {
    object.mStabilizeTime = DestructibleObject::kDefaultStabilizeTime;
    ForEachAttribute(tag, [&](const KQString& name, const KQString& value) {
        if (name == "Name") {
            object.mName = value;
        } else if (name == "StabilizeTime") {
            object.mStabilizeTime = KQDataValues::ReadFloat(value);
        }
    });
    for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) {
        if (child->GetName() == "Sections") {
            ReadList(*child, object.mSections, ReadSection);
        } else if (child->GetName() == "Constraints") {
            ReadList(*child, object.mConstraints, ReadConstraint);
        }
    }
}

void AddFloatAttribute(KQXMLTag& tag, const char* name, float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    tag.AddAttribute(name, text);
}

}  // namespace

const char* DestructibleObjectFile::GetMotionTypeName(std::int32_t motionType) {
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
    SetDefaults();
    return ParseXML(in);
}

void DestructibleObjectFile::ReadTags(const KQXMLTag& root) {
    // One object per "DestructibleObject" element, whatever else the root holds.
    std::uint32_t count = 0;
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        if (tag->GetName() == "DestructibleObject" && count < kMaxEntries) ++count;
    }
    if (!mObjects.Resize(count)) return;
    std::uint32_t index = 0;
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        const KQString& name = tag->GetName();
        if (name == "VersionNumber") {
            ReadVersion(*tag);
        } else if (name == "DestructibleObject" && index < count) {
            ReadObject(*tag, mObjects[index++]);
        }
    }
}

void DestructibleObjectFile::WriteTags(KQXMLTag& root) const {
    WriteVersion(root);
    for (const DestructibleObject& object : mObjects) {
        KQXMLTag* tag = KQDataValues::AddElement(root, "DestructibleObject");
        if (!tag) continue;
        tag->AddAttribute("Name", object.mName.CStr());
        AddFloatAttribute(*tag, "StabilizeTime", object.mStabilizeTime);
        if (object.mSections.Size() != 0) {
            if (KQXMLTag* sections = KQDataValues::AddElement(*tag, "Sections")) {
                for (const DestructibleSection& section : object.mSections) {
                    KQXMLTag* entry = KQDataValues::AddElement(*sections, "Section");
                    if (!entry) continue;
                    entry->AddAttribute("Name", section.mName.CStr());
                    AddFloatAttribute(*entry, "Mass", section.mMass);
                    entry->AddAttribute("MotionType", GetMotionTypeName(section.mMotionType));
                    AddFloatAttribute(*entry, "LinearDamping", section.mLinearDamping);
                    AddFloatAttribute(*entry, "AngularDamping", section.mAngularDamping);
                    AddFloatAttribute(*entry, "Restitution", section.mRestitution);
                }
            }
        }
        if (object.mConstraints.Size() != 0) {
            if (KQXMLTag* constraints = KQDataValues::AddElement(*tag, "Constraints")) {
                for (const DestructibleConstraint& constraint : object.mConstraints) {
                    KQXMLTag* entry = KQDataValues::AddElement(*constraints, "Constraint");
                    if (!entry) continue;
                    entry->AddAttribute("Body1", constraint.mBody1.CStr());
                    entry->AddAttribute("Body2", constraint.mBody2.CStr());
                    AddFloatAttribute(*entry, "Threshold", constraint.mThreshold);
                }
            }
        }
    }
}
