// WeaponAttachmentFile: "weapon_attachments.waf", the attachments each weapon can carry
// (a small id, the attachment's name and its attachment point, both lower case). The data
// manager keeps one for the whole run; FindWeapon answers the first weapon of a name.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "data/KQDataFile.h"

inline constexpr std::uint16_t kClassID_WeaponAttachmentFile = 158;

struct WeaponAttachment {
    std::uint8_t mID = 0;
    KQString mName;   // lower case
    KQString mPoint;  // attachment point, lower case
};

struct WeaponAttachments {
    WeaponAttachments() = default;

    KQString mWeaponName;  // as written in the file
    KQArray<WeaponAttachment> mAttachments;
};

class WeaponAttachmentFile : public KQDataFile {
public:
    static constexpr float kCurrentVersion = 1.0f;

    WeaponAttachmentFile();
    static WeaponAttachmentFile* Create() { return new WeaponAttachmentFile; }

    bool Load(const KQString& path) override { return LoadXML(path); }
    bool Save(const KQString& path) override { return SaveXML(path); }
    // Replaces the weapon list with the document's (the version too, when it has one).
    bool LoadFromStream(std::istream& in) override { return ParseXML(in); }
    void SetDefaults() override;

    std::uint16_t GetClassID() const override { return kClassID_WeaponAttachmentFile; }
    // The base part, a 32-bit weapon count, then per weapon its name, a 32-bit attachment
    // count and per attachment the id byte, the name and the point. A read replaces the
    // lists only when the whole form was read; a short or lying stream changes nothing.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::uint32_t GetStreamSize() const override;

    std::uint32_t GetNumWeapons() const { return mWeapons.Size(); }
    // The weapon of an index, or an empty record (with an assertion) past the end.
    const WeaponAttachments& GetWeapon(std::uint32_t index) const;
    // The first weapon of exactly that name; an unknown name is logged and answers an
    // empty record that lives until the program ends.
    const WeaponAttachments& FindWeapon(const KQString& weaponName) const;
    // Appends a weapon without attachments and answers its index.
    std::uint32_t AddWeapon(const KQString& weaponName);
    // Adds an attachment to the weapon of an index (names are stored lower case); false
    // for an index past the end.
    bool AddAttachment(std::uint32_t weapon, std::uint8_t id, const KQString& name, const KQString& point);
    // Removes the weapon of an index, moving the later ones down; past the end nothing.
    void RemoveWeapon(std::uint32_t index);

protected:
    const char* GetDataClassName() const override { return "WeaponAttachmentFile"; }
    void ReadTags(const KQXMLTag& root) override;
    void WriteTags(KQXMLTag& root) const override;

private:
    static constexpr std::uint32_t kWeaponStep = 20;

    KQArray<WeaponAttachments> mWeapons{kWeaponStep};
};
