// Character-file fixtures: a model source whose "model portion" is a four-byte mark (so the
// skeleton is tested apart from the model format), a bone list, and file bytes from the
// character writer of our tools.
#pragma once

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "CharacterWriter.h"
#include "assets/anim/BoneList.h"
#include "render/IKQModel.h"
#include "scene/model/FakeModel.h"

namespace tavrin::test {

// Builds character files in memory and answers the loader's model requests from one fake model.
// CharacterStream writes kModelMark followed by a tree of BoneLayout records, and a
// MarkModelSource checks the mark and lends out the model it holds as a member. Create the source
// before reading and let it outlive every holder of that model.
inline const std::vector<std::uint8_t> kModelMark = {'M', 'O', 'D', 'L'};

// A character model that draws nothing.
class CharacterModel final : public FakeModel {
public:
    CharacterModel() : FakeModel("soldier.chr") {}
    void Draw(KQCamera*, KQCamera*, const KQTransform&, const KQMatrix&, std::uint32_t, const KQMatrix*) override {}
};

class MarkModelSource : public IKQModelSource {
public:
    // Takes over as the current source and keeps what Set hands back, so nested sources must be
    // destroyed in reverse order.
    MarkModelSource() : mPrevious(IKQModelSource::Set(this)) {}
    ~MarkModelSource() { IKQModelSource::Set(mPrevious); }

    IKQModel* GetModel(const char* name, std::uint32_t) override {
        // Misses until registered is set, which is what sends the loader to LoadModelFromStream
        // rather than to SkipModelInStream.
        if (!registered || model.GetName() != std::string(name)) return nullptr;
        model.IncRefCount();
        return &model;
    }
    std::int32_t ReleaseModel(IKQModel* released) override {
        // The model is a member here, so a release only lowers its count.
        released->DecRefCount();
        return -1;
    }
    IKQModel* LoadModelFromStream(std::istream& in, const char*, std::uint32_t block) override {
        lastBlock = block;
        if (!ReadMark(in)) return nullptr;
        registered = true;
        model.IncRefCount();
        return &model;
    }
    bool SkipModelInStream(std::istream& in, const char*, std::uint32_t) override {
        // Counted before the mark is checked, so a failed skip counts too.
        ++skips;
        return ReadMark(in);
    }

    CharacterModel model;
    bool registered = false;
    int skips = 0;
    std::uint32_t lastBlock = 99;

private:
    static bool ReadMark(std::istream& in) {
        char mark[4] = {};
        // A short read fails the stream, and the comparison is then not reached.
        return static_cast<bool>(in.read(mark, 4)) && std::memcmp(mark, kModelMark.data(), 4) == 0;
    }
    IKQModelSource* mPrevious;
};

inline BoneList MakeBoneList(const std::vector<std::string>& names) {
    BoneList list;
    list.SetNumBones(static_cast<std::uint16_t>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) list.SetBoneName(static_cast<std::uint16_t>(i), names[i].c_str());
    return list;
}

inline charmake::BoneLayout MakeBone(const std::string& name, float x, float y, float z) {
    charmake::BoneLayout bone;
    bone.name = name;
    bone.offset[0] = x;
    bone.offset[1] = y;
    bone.offset[2] = z;
    return bone;
}

inline std::istringstream CharacterStream(const charmake::BoneLayout& root) {
    const std::vector<std::uint8_t> bytes = charmake::WriteCharacter(kModelMark, root);
    return std::istringstream(std::string(bytes.begin(), bytes.end()));
}

}  // namespace tavrin::test
