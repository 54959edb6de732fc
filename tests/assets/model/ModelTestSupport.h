// Model tests: a started renderer on the recording backend with the asset layer's readers
// installed in the model registry, and fixtures written by our model writer.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "QobWriter.h"
#include "assets/model/KQModelEdit.h"
#include "assets/model/KQQOBLoader.h"
#include "render/RecordingRendererFixture.h"
#include "render/resources/KQResourceRegistries.h"

namespace tavrin::test {

// A one-box model of one texture and one material (a blended one when asked), with the
// box's triangles as its collision mesh.
inline qob::Model BoxModel(const std::string& name, float version, bool blended = false) {
    qob::Model model;
    model.name = name;
    model.id = qob::GuidOf(name);
    model.version = version;
    qob::Texture texture;
    texture.name = "white.kqb";
    model.textures.push_back(texture);
    qob::Material material;
    material.id = qob::GuidOf(name + "#material");
    material.base1 = 0;
    material.blended = blended;
    model.materials.push_back(material);
    qob::AddBox(model, 0, 0, 0, 1, 1, 1, 0);
    qob::CollideWithMeshes(model);
    return model;
}

class ModelTest : public RecordingRendererTest {
protected:
    void SetUp() override {
        RecordingRendererTest::SetUp();
        ASSERT_TRUE(Start());
    }
    KQModelManager& Models() { return renderer->GetModelManager(); }
    // A registered editable model (one reference) read from the bytes by the loader.
    KQModelEdit* Read(const std::string& bytes, bool& ok, const char* name = "fixture.qob") {
        auto* model = dynamic_cast<KQModelEdit*>(Models().CreateModelEdit(name, 0));
        std::istringstream in(bytes);
        ok = model && loader.ReadQOB(in, model, 0, name);
        return model;
    }
    KQQOBLoader loader;
};

}  // namespace tavrin::test
