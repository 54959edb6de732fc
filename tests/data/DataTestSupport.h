// Fixtures of the data-file tests: a fresh d: (and z:) holding a few files behind a mod
// file system, and a small fake data manager that hands out actor data records and knows
// a fixed list of character game sets.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/files/KQModSystem.h"
#include "data/character/ActorData.h"
#include "data/campaign/IKQActorSource.h"

namespace tavrin::test {

// Points d: and z: at empty directories of their own, writes the files into d: and
// builds a mod file system over them; everything is put back when it goes.
class DataDrive {
public:
    using File = std::pair<std::string, std::string>;  // name on d:, text

    DataDrive() : DataDrive({}) {}
    explicit DataDrive(std::initializer_list<File> files);
    ~DataDrive();
    DataDrive(const DataDrive&) = delete;
    DataDrive& operator=(const DataDrive&) = delete;

    // The text of a file on a drive ('d' or 'z').
    std::string Read(char drive, const std::string& name) const;
    // Writes a file into d: after the fact, to be opened by its full path.
    void Write(const std::string& name, const std::string& text);

private:
    std::string mRoots[2];
    std::string mPrevious[2];
    std::unique_ptr<KQModSystem> mMods;
};

// An actor source (the data manager's part) that knows the character game sets given to it: "<name>.cgs" has the
// model set "<name>_woods.cms". Unknown sets throw KQFileException as the real one does.
// It counts the records it hands out and takes back.
class FakeActorSource : public IKQActorSource {
public:
    explicit FakeActorSource(std::vector<std::string> gameSets);
    ~FakeActorSource() override;

    ActorData* CreateActorData() override;
    void DestroyActorData(ActorData* actor) override;
    std::uint16_t GetCharacterGameSetIndex(const KQString& path) override;
    std::uint16_t GetCharacterModelSetIndex(const KQString& path) override;
    void GetCharacterModelSetNameForGameSet(const KQString& gameSet, KQString& modelSet) override;
    bool FillActorData(ActorData* actor, const KQString& gameSetName, std::uint16_t gameSetIndex,
                       std::uint16_t modelSetIndex) override;

    // Records handed out and not yet given back.
    std::size_t LiveRecords() const { return mLive.size(); }
    // The game and model set indices the last fill of the record named.
    std::uint16_t GameSetOf(const ActorData* actor) const;
    std::uint16_t ModelSetOf(const ActorData* actor) const;
    // Model sets that are missing although their game set exists.
    void DropModelSet(const std::string& name) { mMissingModelSets.insert(name); }

private:
    std::vector<std::string> mGameSets;
    std::set<std::string> mMissingModelSets;
    std::set<ActorData*> mLive;
    std::map<const ActorData*, std::pair<std::uint16_t, std::uint16_t>> mFilled;
    IKQActorSource* mPrevious;
};

}  // namespace tavrin::test
