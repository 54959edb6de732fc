/*
 * Checks full materials, both on their own and in the renderer's registry. The registry tests run
 * on a recording renderer and follow a material from its defaults through lookups by ID to the
 * release of its last reference. The others build a material directly and look at the console
 * overrides, the memory size, the shader record and a release at count zero. Several of them
 * change process-wide globals, such as the override flags, the override colours and the animation
 * maker, and set them again before they end so that later tests do not inherit the change.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/console/KQConsole.h"
#include "scene/material/KQMaterial.h"
#include "render/RecordingRendererFixture.h"
#include "render/resources/KQMaterialManager.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

// Full materials live in the renderer's material registry.
using MaterialRegistryTest = tavrin::test::RecordingRendererTest;

TEST_F(MaterialRegistryTest, ANewMaterialHasItsDefaults) {
    KQMaterialManager& registry = renderer->GetMaterialManager();
    KQComPtr<KQMaterial> material = registry.CreateMaterial<KQMaterial>(kMemoryBlock_Character);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetType(), kObjectType_Material);
    EXPECT_EQ(material->GetMemoryBlock(), kMemoryBlock_Character);
    EXPECT_EQ(*material->GetSpecularColor(), KQColor(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(*material->GetEmissiveColor(), KQColor(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(material->GetAmbientColor(), KQColor(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(material->GetSpecularExponent(), 0.0f);
    const KQBlendState& blend = material->GetBlendState();
    EXPECT_EQ(blend.mode, 1u);
    EXPECT_EQ(blend.source, 2u);
    EXPECT_EQ(blend.destination, 3u);
    const KQAlphaTestState& alpha = material->GetAlphaTestState();
    EXPECT_EQ(alpha.mode, 1u);
    EXPECT_EQ(alpha.comparison, 6u);
    EXPECT_EQ(alpha.reference, 0u);
    const KQDepthState& depth = material->GetDepthState();
    EXPECT_EQ(depth.enable, 1u);
    EXPECT_EQ(depth.comparison, 3u);
    EXPECT_EQ(depth.write, 1u);
    // The index is added to each message because the checks are the same for every stage.
    for (std::uint32_t i = 0; i < KQMaterial::kStageCount; ++i) {
        const KQTextureStage& stage = material->GetStage(i);
        EXPECT_EQ(stage.GetAddressMode(), 3u) << i;
        EXPECT_EQ(stage.GetFilterMode(), 5u) << i;
        EXPECT_EQ(stage.GetUVScale().x, 1.0f) << i;
        EXPECT_EQ(stage.GetSurface(), nullptr) << i;
    }
    EXPECT_EQ(material->GetExtraStage().GetFilterMode(), 5u);
}

TEST(Material, ConsoleOverridesAndTheirCommands) {
    KQMaterial* material = new KQMaterial(0);
    KQComPtr<KQMaterial> held(material);
    material->SetSpecularExponent(12.0f);
    material->SetSpecularColor(KQColor(0.5f, 0.5f, 0.5f, 1.0f));

    // The override only replaces what the getter returns. The stored exponent of 12 is untouched
    // and comes back as soon as the flag is cleared.
    gSpecPowerOverride = true;
    EXPECT_EQ(material->GetSpecularExponent(), 4.0f);
    gSpecPowerOverride = false;
    EXPECT_EQ(material->GetSpecularExponent(), 12.0f);

    // Static because the callback is a plain function pointer, so the lambda cannot capture a
    // local. It is cleared by hand since a static keeps its text if the test is repeated.
    static std::string printed;
    printed.clear();
    KQConsole* console = KQConsole::GetInstancePointer();
    if (console) console->SetOutputCallback([](const char* text) { printed += text; });
    const KQColor before = gSpecOverrideColor;
    // The command takes an argv-style array of writable strings, which rules out passing literals.
    char name[] = "specColor", one[] = "2", zero[] = "0";
    char* two[] = {name, one, zero};
    // The count includes the command's name, so 3 means just two colour values: usage is printed
    // and the colour stays as it was.
    KQSpecColorCommand(3, two);
    EXPECT_EQ(gSpecOverrideColor, before);
    if (console) {
        EXPECT_EQ(printed, "Usage: specColor <red> <green> <blue> in [0..1]\n");
        console->SetOutputCallback(nullptr);
    }
    char* three[] = {name, one, zero, zero};
    KQSpecColorCommand(4, three);
    EXPECT_EQ(gSpecOverrideColor.r, 2.0f);  // stored as given
    // The command sets red, green and blue only; alpha keeps its earlier value.
    EXPECT_EQ(gSpecOverrideColor.a, before.a);
    gSpecOverride = true;
    // Compares addresses: under the override the getter returns the global itself, so a later
    // change of the global shows through a pointer already fetched.
    EXPECT_EQ(material->GetSpecularColor(), &gSpecOverrideColor);
    gSpecOverride = false;
    EXPECT_EQ(material->GetSpecularColor()->r, 0.5f);

    char emissiveName[] = "emissiveColor", half[] = "0.5";
    char* emissive[] = {emissiveName, half, half, half};
    KQEmissiveColorCommand(4, emissive);
    gEmissiveOverride = true;
    EXPECT_EQ(material->GetEmissiveColor()->g, 0.5f);
    gEmissiveOverride = false;
    gSpecOverrideColor = before;
    gEmissiveOverrideColor = KQColor(0.0f, 0.0f, 0.0f, 0.0f);
}

// Reports a fixed 100 bytes, so its share of a material's size can be told exactly.
class SizedAnimation : public IKQAnimatedTexture {
public:
    IKQAnimatedTexture* Clone() const override { return new SizedAnimation(); }
    std::uint32_t GetMemorySize() const override { return 100; }
    static IKQAnimatedTexture* Make(const KQAnimatedTextureParams&) { return new SizedAnimation(); }
};

TEST(Material, OnlyStageZerosAnimationCountsInTheMemorySize) {
    // Must be in place before the stage below is built, because the stage gets its animation
    // through the maker. The previous maker is kept to be put back at the end.
    const IKQAnimatedTexture::Maker previous = IKQAnimatedTexture::SetMaker(&SizedAnimation::Make);
    KQComPtr<KQMaterial> material(new KQMaterial(0));
    const std::uint32_t plain = material->GetMemorySize();
    const KQTextureStage animated(nullptr, 0, 1.0f, 1.0f, 0.0f, 0.0f, 5, 1);
    ASSERT_NE(animated.GetAnimation(), nullptr);
    // Stage 1 carries an animation too, yet the total does not move.
    material->SetStage1(animated);
    EXPECT_EQ(material->GetMemorySize(), plain);
    KQTextureStage& zero = material->SetStage0(animated);
    // SetStage0 returns the material's own stage and not the argument, so changes through the
    // reference reach the material.
    EXPECT_EQ(&zero, &material->GetStage(0));
    EXPECT_NE(zero.GetAnimation(), animated.GetAnimation()) << "the stage owns its own copy";
    EXPECT_EQ(material->GetMemorySize(), plain + 100);
    IKQAnimatedTexture::SetMaker(previous);
}

// Within a draw scope the shader record is built once; a change made between two draws,
// before an inner scope or outside any draw shows in the next record.
TEST(Material, TheShaderRecordFollowsChangesBetweenDraws) {
    KQComPtr<KQMaterial> material(new KQMaterial(0));
    KQTextureStage& base = material->GetStage(KQMaterial::kBaseMap1);
    // Asks for the record afresh on every call, so each check sees either a kept record or a new
    // one.
    const auto offset = [&] { return material->GetShaderMaterial().baseStage.GetUVOffset().x; };
    // Two rounds with different values: a record left over from the first would show up in the
    // second.
    for (float u : {0.25f, 0.5f}) {
        base.SetUVOffset(u, 0.0f);
        EXPECT_EQ(offset(), u) << "outside a draw";
    }
    for (float u : {0.75f, 1.0f}) {
        base.SetUVOffset(u, 0.0f);
        const KQShaderMaterialDrawScope draw;
        EXPECT_EQ(offset(), u);
        EXPECT_EQ(offset(), u);
        // Changed while the outer scope already has its record. In the first round the offset goes
        // from 0.75 to 2.75, and the inner scope must read 2.75.
        base.SetUVOffset(u + 2.0f, 0.0f);
        {
            const KQShaderMaterialDrawScope inner;
            EXPECT_EQ(offset(), u + 2.0f) << "an inner scope builds its own record";
        }
        EXPECT_EQ(offset(), u + 2.0f) << "the outer scope builds again after an inner one";
    }
    base.SetUVOffset(3.0f, 0.0f);
    EXPECT_EQ(offset(), 3.0f) << "after the last draw";
}

// The registry finds materials without holding a count on them, so a material lives exactly as
// long as its outside users keep it.
TEST_F(MaterialRegistryTest, ReferenceCountsAcrossTheRegistry) {
    tavrin::test::ChannelCapture log(0);
    KQMaterialManager& registry = renderer->GetMaterialManager();
    KQResourceId id{};
    id[0] = 0xFE;
    {
        KQComPtr<KQMaterial> first = registry.CreateMaterial<KQMaterial>(0);
        KQComPtr<KQMaterial> second = registry.CreateMaterial<KQMaterial>(0);
        first->SetId(id);
        // Both materials share one ID on purpose, to show which is found and what happens once
        // that one is gone.
        second->SetId(id);
        // Still 1 although the registry lists it.
        EXPECT_EQ(first->GetRefCount(), 1);
        EXPECT_EQ(registry.FindMaterial(id).Get(), first.Get()) << "the oldest of one ID wins";
        EXPECT_EQ(registry.GetMaterial(id).Get(), first.Get());
        {
            KQComPtr<KQMaterialBase> shared = registry.FindMaterial(id);
            EXPECT_EQ(first->GetRefCount(), 2);
        }
        EXPECT_EQ(first->GetRefCount(), 1);
        registry.DisplayLoadedMaterial("Test");
        EXPECT_NE(log.Text().find("No Base 1 1"), std::string::npos) << log.Text();
        // Drops the last reference, which takes the material out of the registry; the same ID then
        // leads to the second one.
        first = nullptr;
        EXPECT_EQ(registry.GetCount(), 1u);
        EXPECT_EQ(registry.FindMaterial(id).Get(), second.Get());
        KQMapMemoryStats entries[kMapMemoryEntries];
        registry.AddMapMemory(entries);
        EXPECT_EQ(entries[0].OtherSize, sizeof(KQMaterial)) << "the full material's size is reported";
    }
    EXPECT_EQ(registry.GetCount(), 0u);
    EXPECT_EQ(registry.FindMaterial(id), nullptr);
    tavrin::test::AssertRecorder asserts;
    // Unlike the lookup in the line above the recorder, GetMaterial treats a missing ID as an
    // error: it asserts and then returns null.
    EXPECT_EQ(registry.GetMaterial(id), nullptr);
    EXPECT_FALSE(asserts.None());
}

// A new material starts at a count of 0, so a Release before any AddRef has nothing to give back.
// It must neither go negative nor delete, or the AddRef below would touch freed memory.
TEST(Material, AReleaseAtZeroIsAssertedAndKeepsTheMaterial) {
    KQMaterial* material = new KQMaterial(0);
    tavrin::test::AssertRecorder asserts;
    EXPECT_EQ(material->Release(), 0);
    EXPECT_TRUE(asserts.Fired("GetRefCount() != 0 && \"Msterial Refcount has gotten out of sync\""));
    EXPECT_EQ(material->GetRefCount(), 0);
    material->AddRef();
    EXPECT_EQ(material->GetRefCount(), 1);
    EXPECT_EQ(material->Release(), 0);  // deleted here, once
}

}  // namespace
