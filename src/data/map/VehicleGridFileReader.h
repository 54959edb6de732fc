// VehicleGridFileReader: a map's vehicle grid: the named helicopter grid points, each
// with a position, a speed, a navigation set and links to other points, held as grid
// point entries of an owned SetupFileData (editor ids from 40001). In the file a link
// names the target's editor id; in memory it is an index into the grid point list.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "data/KQDataFile.h"

class SetupFileData;
class SetupFileHeliGridPointEntry;

class VehicleGridFileReader : public KQDataFile {
public:
    static constexpr float kCurrentVersion = 1.0f;
    static constexpr std::int32_t kFirstVeskId = 40001;

    VehicleGridFileReader();
    ~VehicleGridFileReader() override;
    VehicleGridFileReader(const VehicleGridFileReader&) = delete;
    VehicleGridFileReader& operator=(const VehicleGridFileReader&) = delete;

    // Reads every group of points, then resolves each group's links against the points
    // read so far: a link to a later group or to an unknown id is dropped, and an id
    // that two points share links to both.
    bool Load(const KQString& path) override { return LoadXML(path); }
    // One "HeliGridPointList" (when there is a point), each link as its target's id.
    bool Save(const KQString& path) override { return SaveXML(path); }
    // Empties the points; the editor ids start again at 40001.
    void SetDefaults() override;

    SetupFileData& GetSetupData() { return *mSetupData; }
    const SetupFileData& GetSetupData() const { return *mSetupData; }
    std::uint32_t GetNumHeliGridPoints() const;
    const SetupFileHeliGridPointEntry& GetHeliGridPoint(std::uint32_t index) const;
    // The first point with that editor id, or null.
    SetupFileHeliGridPointEntry* FindHeliGridPoint(std::int32_t veskId);

protected:
    const char* GetDataClassName() const override { return "HeliGridPointFile"; }
    const char* GetRootName() const override { return "VgrFile"; }
    const char* GetSaveLogName() const override { return "HeliGridPoint File"; }
    void ReadTags(const KQXMLTag& root) override;
    void WriteTags(KQXMLTag& root) const override;

private:
    SetupFileData* mSetupData;
};
