// SoundFileReader: a map's sound file: the placed sound sources (a sound file with its
// playback settings and one or more points) and the zones that carry sound settings,
// held as sound and zone entries of an owned SetupFileData (editor ids from 20001).
// Only zones with the sound flag are saved. No binary form.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "data/KQDataFile.h"

class SetupFileData;
class SetupFileSoundEntry;
class SetupFileZoneEntry;

class SoundFileReader : public KQDataFile {
public:
    static constexpr float kCurrentVersion = 1.0f;
    static constexpr std::int32_t kFirstVeskId = 20001;

    SoundFileReader();
    ~SoundFileReader() override;
    SoundFileReader(const SoundFileReader&) = delete;
    SoundFileReader& operator=(const SoundFileReader&) = delete;

    bool Load(const KQString& path) override { return LoadXML(path); }
    bool Save(const KQString& path) override { return SaveXML(path); }
    // Empties the sounds and zones; the editor ids start again at 20001.
    void SetDefaults() override;

    SetupFileData& GetSetupData() { return *mSetupData; }
    const SetupFileData& GetSetupData() const { return *mSetupData; }
    std::uint32_t GetNumSounds() const;
    const SetupFileSoundEntry& GetSound(std::uint32_t index) const;
    std::uint32_t GetNumZones() const;
    const SetupFileZoneEntry& GetZone(std::uint32_t index) const;

protected:
    const char* GetDataClassName() const override { return "SoundFile"; }
    const char* GetRootName() const override { return "QarFile"; }
    const char* GetSaveLogName() const override { return "Sound File"; }
    void ReadTags(const KQXMLTag& root) override;
    void WriteTags(KQXMLTag& root) const override;

private:
    void ReadSound(const KQXMLTag& tag);

    SetupFileData* mSetupData;
};
