// Game types, character sets and actor data travel by class id: each comes back from the
// registry's stream form as its own class with the bytes its GetStreamSize names.
#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

#include "data/DataFileClasses.h"
#include "data/character/ActorData.h"
#include "data/character/CharacterGameSetFile.h"
#include "data/character/CharacterModelSetFile.h"
#include "data/gametype/GameTypeFile.h"
#include "frame/classes/KQClassUtils.h"

namespace {

TEST(DataFileClasses, EachKindStreamsByItsClassId) {
    KQClassUtils* classes = KQClassUtils::Create();
    classes->Initialize();
    // Registration has to come before the loop, since the registry needs to know a class to create
    // an object from its id.
    RegisterDataFileClasses(*classes);

    GameTypeFile type;
    type.SetName(KQString("Sweep"));
    CharacterModelSetFile models;
    BodyModel body;
    body.mChanceOfUsing = 100;
    body.mFace.Add(KQString("face_a.mdl"), 100);
    models.AddBodyModel(body);
    CharacterGameSetFile game;
    game.SetName(KQString("Holt"));
    ActorData actor;
    actor.AddAttachment(KQString("pack"), KQString("pack.mdl"));
    // Holds plain pointers to the objects above, which stay alive until the test ends. The numbers
    // are the class ids stored in streams, so changing one would make existing data unreadable.
    const std::vector<std::pair<KQDataFile*, std::uint16_t>> files = {
        {&type, 133}, {&models, 161}, {&game, 160}, {&actor, 112},
    };
    for (const auto& [file, id] : files) {
        file->SetFileName(KQString("sample"));
        EXPECT_EQ(file->GetClassID(), id);
        std::stringstream stream;
        classes->WriteStreamable(file, stream);
        // The registry writes the class id in 2 bytes ahead of the object's own form, which is why
        // the total is 2 more than GetStreamSize.
        EXPECT_EQ(stream.str().size(), 2u + file->GetStreamSize()) << id;
        // Creates a new object from the id in the stream. The cast gives null for any other kind
        // of class, so the assertion below must come before the first use.
        auto* data = dynamic_cast<KQDataFile*>(classes->ReadStreamable(stream));
        ASSERT_NE(data, nullptr) << id;
        EXPECT_TRUE(stream) << id;
        EXPECT_EQ(data->GetClassID(), id);
        EXPECT_EQ(data->GetFileName(), "sample");
        EXPECT_EQ(data->GetStreamSize(), file->GetStreamSize()) << id;
        // The object read back belongs to the test, which gives it up here, before the registry is
        // deleted.
        data->Release();
    }
    delete classes;
}

}  // namespace
