// The shared constant registers: the object transform, the light registers, the spot
// projection, the specular power, the bone palette's bound, and the vertex layouts with
// their choice by geometry format.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "render/KQSceneShaderSettings.h"
#include "render/shader/ShaderTestSupport.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::AssertRecorder;
using tavrin::test::ShaderTest;

class ShaderConstantsTest : public ShaderTest {
protected:
    // Reads back one four-float register. Returning it as a vector lets a single EXPECT_EQ compare
    // the four components and print them on failure.
    std::vector<float> Reg(std::int32_t reg) {
        float v[4];
        device->GetVertexShaderConstant(reg, v);
        return {v[0], v[1], v[2], v[3]};
    }
};

using V = std::vector<float>;

TEST_F(ShaderConstantsTest, TheObjectTransformSetsTransposedMatrixEyeAndFogInObjectUnits) {
    KQMatrix world;
    world.SetTranslation(1.0f, 2.0f, 3.0f);
    KQTransform transform;
    transform.SetTranslation(KQVector3(1.0f, 2.0f, 3.0f));
    // The scale is in the transform but not in the world matrix. The matrix registers below
    // therefore show no scale, while the eye and the fog distances are divided by 2.
    transform.SetScale(2.0f);
    KQShaderCamera camera;
    camera.position = KQVector3(5.0f, 2.0f, 3.0f);
    SetFogRange(1000.0f, 2000.0f);
    SetFogColor(KQColor(0.5f, 0.25f, 0.0f, 1.0f));
    KQBaseShader::SetObjectTransform(world, transform, camera);
    // The translation (1, 2, 3) sits in the last row of the matrix, so each of the first three
    // columns ends in one of its components. Column 0 is (1, 0, 0, 1).
    EXPECT_EQ(Reg(-96), (V{1.0f, 0.0f, 0.0f, 1.0f})) << "column 0 of the row-vector matrix";
    EXPECT_EQ(Reg(-93), (V{0.0f, 0.0f, 0.0f, 1.0f}));
    // The eye in object space: (5, 2, 3) less the translation (1, 2, 3) is (4, 0, 0), divided by
    // the scale of 2.
    EXPECT_EQ(Reg(-92), (V{2.0f, 0.0f, 0.0f, 0.0f}));
    // The register holds start and end, not start and length: 1000 / 2 = 500 and 2000 / 2 = 1000.
    EXPECT_EQ(Reg(-83), (V{500.0f, 1000.0f, 0.0f, 0.0f})) << "halved for a scale of 2";
    EXPECT_EQ(Reg(-82), (V{0.5f, 0.25f, 0.0f, 1.0f}));
}

TEST_F(ShaderConstantsTest, TheTransformRegistersHoldTheMatrixProductsBits) {
    // Entries whose products round: every register must be the column of world x
    // view-projection as the matrix product works it out, bit for bit.
    KQMatrix world, viewProjection;
    for (int i = 0; i < 16; ++i) {
        // The fractions have no exact binary form, so products and sums round. Adding the terms in
        // another order could then change the last bits, which the comparison below would notice.
        world.m[i] = 0.1f * static_cast<float>(i + 1) - 0.7f / static_cast<float>(i + 3);
        viewProjection.m[i] = 1.0f / static_cast<float>(i + 7) - 0.3f * static_cast<float>(i % 5);
    }
    KQShaderCamera camera;
    camera.viewProjection = viewProjection;
    KQBaseShader::SetObjectTransform(world, KQTransform(), camera);
    const KQMatrix product = world * viewProjection;
    for (int column = 0; column < 4; ++column) {
        const std::vector<float> reg = Reg(-96 + column);
        for (int row = 0; row < 4; ++row) {
            // Comparing the bit patterns is stricter than comparing floats: it tells -0 from 0 and
            // allows no difference in the last place.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(reg[static_cast<std::size_t>(row)]),
                      std::bit_cast<std::uint32_t>(product.m[row * 4 + column]))
                << "row " << row << " column " << column;
        }
    }
}

TEST_F(ShaderConstantsTest, PointSpotAndOtherLightsFillTheirFourRegisters) {
    KQShaderLight light;
    light.position = KQVector3(4.0f, 0.0f, 0.0f);
    light.direction = KQVector3(0.0f, 0.0f, -1.0f);
    light.color = KQColor(0.5f, 0.25f, 1.0f, 1.0f);
    light.coneCos = 0.75f;
    // With a scale of 2 the range 2 to 6 becomes 1 to 3 in object units. The expected attenuation
    // starts with 3 / (3 - 1) = 1.5 and -1 / (3 - 1) = -0.5, so that 1.5 - 0.5 * d is 1 at
    // distance 1 and 0 at distance 3. The object-space start and end follow.
    light.attenuationStart = 2.0f;
    light.attenuationEnd = 6.0f;
    KQTransform transform;
    transform.SetScale(2.0f);
    struct Case {
        std::uint32_t type;
        V direction, colour, attenuation;
    } cases[] = {
        {KQShaderLight::kPoint, {0, 0, 0, 0}, {0.5f, 0.25f, 1.0f, 0.0f}, {1.5f, -0.5f, 1.0f, 3.0f}},
        {KQShaderLight::kSpot, {0, 0, -1, 0}, {0.5f, 0.25f, 1.0f, 0.75f}, {1.5f, -0.5f, 1.0f, 3.0f}},
        {KQShaderLight::kDirectional, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        light.type = c.type;
        // Has to come before the constants are set, which take the object-space position and
        // range: (4, 0, 0) becomes (2, 0, 0).
        light.TransformToObject(transform);
        SetPointLightConstants(&light, -72);
        EXPECT_EQ(Reg(-72), c.type == KQShaderLight::kDirectional ? (V{0, 0, 0, 0}) : (V{2.0f, 0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(Reg(-71), c.direction);
        // The fourth component carries the cone's cosine for a spot light, 0.75 here, and 0 for a
        // point light.
        EXPECT_EQ(Reg(-70), c.colour);
        EXPECT_EQ(Reg(-69), c.attenuation);
    }
}

TEST_F(ShaderConstantsTest, DirectionalRegistersTakeOnlyADirectionalLight) {
    KQShaderLight sun;
    sun.type = KQShaderLight::kDirectional;
    sun.direction = KQVector3(0.0f, 1.0f, 0.0f);
    sun.color = KQColor(0.5f, 0.5f, 0.5f, 1.0f);
    sun.TransformToObject(KQTransform());
    const KQColor scale(2.0f, 1.0f, 0.0f, 1.0f);
    SetDirectionalLightConstants(&sun, &scale);
    EXPECT_EQ(Reg(-78), (V{0.0f, 1.0f, 0.0f, 0.0f}));
    // The scale multiplies the colour by component: 0.5 * 2, 0.5 * 1, 0.5 * 0, with alpha 1 * 1.
    EXPECT_EQ(Reg(-77), (V{1.0f, 0.5f, 0.0f, 1.0f}));
    AssertRecorder asserts;
    sun.type = KQShaderLight::kPoint;
    SetDirectionalLightConstants(&sun, nullptr);
    // A light of the wrong type asserts and leaves a black colour, so the values of the valid call
    // before it do not linger.
    EXPECT_EQ(Reg(-77), (V{0, 0, 0, 0}));
    EXPECT_EQ(asserts.Count(), 1u);
}

TEST_F(ShaderConstantsTest, ALightTurnedAgainFollowsANewRotationOrDirection) {
    KQShaderLight sun;
    sun.type = KQShaderLight::kDirectional;
    sun.direction = KQVector3(0.0f, 1.0f, 0.0f);
    KQTransform turned;
    turned.SetRotation(KQMatrix33().SetRotation(KQVector3(0.0f, 0.0f, 1.0f), 1.0f));
    const KQVector3 expected = turned.InverseRotate(sun.direction);
    // Switching between the two rotations twice makes each call follow one with a different
    // rotation. An object-space direction kept from the previous call would show at once.
    for (int pass = 0; pass < 2; ++pass) {
        sun.TransformToObject(KQTransform());
        EXPECT_EQ(sun.objectDirection, KQVector3(0.0f, 1.0f, 0.0f));
        sun.TransformToObject(turned);
        EXPECT_NEAR(sun.objectDirection.x, expected.x, 1e-6f) << "another rotation";
        EXPECT_NEAR(sun.objectDirection.y, expected.y, 1e-6f);
    }
    sun.direction = KQVector3(1.0f, 0.0f, 0.0f);
    // The rotation is one already used above and only the direction is new, so a result remembered
    // by rotation alone would be wrong here.
    sun.TransformToObject(KQTransform());
    EXPECT_EQ(sun.objectDirection, KQVector3(1.0f, 0.0f, 0.0f)) << "another direction";
}

TEST_F(ShaderConstantsTest, BatchLightsTakeAtMostTwoNodeLights) {
    KQShaderLight lights[3];
    for (int i = 0; i < 3; ++i) {
        lights[i].type = KQShaderLight::kPoint;
        lights[i].color = KQColor(0.1f * static_cast<float>(i + 1), 0.0f, 0.0f, 1.0f);
        KQShaderLightSet::Get().GetList(KQShaderLightSet::kNodeLights).push_back(&lights[i]);
    }
    const float marker[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    // A light takes four registers with its colour in the third. The colours at -74 and -70 put
    // the two slots at -76 and -72, so a third light would begin at -68, where the marker is.
    device->SetVertexShaderConstant(-68, marker, 1);
    SetBatchLightConstants(false);
    EXPECT_FLOAT_EQ(Reg(-74)[0], 0.1f);
    EXPECT_FLOAT_EQ(Reg(-70)[0], 0.2f);
    EXPECT_EQ(Reg(-68), (V{9, 9, 9, 9})) << "nothing past the second slot";
    EXPECT_EQ(Reg(-77), (V{0, 0, 0, 0})) << "no sun";
}

TEST_F(ShaderConstantsTest, SpotProjectionIsFiniteForLightsPointingAlongTheUpAxis) {
    KQShaderLight spot;
    spot.type = KQShaderLight::kSpot;
    spot.position = KQVector3(0.0f, 0.0f, 10.0f);
    spot.coneAngle = 30.0f;
    spot.range = 50.0f;
    // Looking along the up axis makes the cross product that gives the side vector zero, and
    // normalising that would yield NaN or infinity. Both senses of z are tried, along with y.
    for (const KQVector3& direction : {KQVector3(0, 0, -1), KQVector3(0, 0, 1), KQVector3(0, 1, 0)}) {
        spot.direction = direction;
        SetSpotProjectionConstants(spot);
        for (std::int32_t reg = -68; reg <= -65; ++reg) {
            for (float v : Reg(reg)) EXPECT_TRUE(std::isfinite(v)) << reg;
        }
    }
    // Straight down at the origin: the projected centre is the middle of the map.
    spot.direction = KQVector3(0, 0, -1);
    SetSpotProjectionConstants(spot);
    const KQVector4 p(0.0f, 0.0f, 0.0f, 1.0f);
    float projected[4];
    for (int i = 0; i < 4; ++i) {
        const V column = Reg(-68 + i);
        // Each register is one matrix column, so a dot product with the point gives one component
        // of the row vector times the matrix.
        projected[i] = column[0] * p.x + column[1] * p.y + column[2] * p.z + column[3] * p.w;
    }
    // Texture coordinates come after the division by w. The origin lies on the light's axis, 10
    // units below it, hence 0.5 in both directions.
    EXPECT_NEAR(projected[0] / projected[3], 0.5f, 1e-5f);
    EXPECT_NEAR(projected[1] / projected[3], 0.5f, 1e-5f);
}

TEST_F(ShaderConstantsTest, SpecularPowerIsClampedToOneTwentySeventh) {
    // The power is divided by 127 and clamped to 0..1: 63.5 gives 0.5, 200 would give 1.57 and
    // ends at 1, and -5 ends at 0.
    const struct {
        float power, expected;
    } cases[] = {{200.0f, 1.0f}, {0.0f, 0.0f}, {63.5f, 0.5f}, {-5.0f, 0.0f}};
    for (const auto& c : cases) {
        SetSpecularPowerConstant(c.power);
        EXPECT_FLOAT_EQ(Reg(-64)[3], c.expected) << c.power;
    }
}

TEST_F(ShaderConstantsTest, TheBonePaletteNeverWritesPastRegister95) {
    std::vector<KQMatrix> bones(40);
    // Each bone is shifted along x by its own index, so the value read from a register tells which
    // bone was written there.
    for (std::size_t i = 0; i < bones.size(); ++i) bones[i].SetTranslation(static_cast<float>(i), 0.0f, 0.0f);
    AssertRecorder asserts;
    KQSetSkinPalette(bones.data(), 40);
    EXPECT_EQ(asserts.Count(), 1u);
    // Drops the calls recorded so far, so that the count below covers the palette upload alone.
    device->Forget();
    SetBonePaletteConstants();
    ASSERT_EQ(device->CountCalls(plat::GfxOp::SetVertexShaderConstant), KQShaderRegister::kMaxBones);
    for (const plat::GfxCall& call : device->GetCalls()) {
        // The call carries its first register and the number of registers. Their sum is one past
        // the last register written, so 96 is still allowed. At three registers a bone from
        // register 4, thirty bones end at 4 + 90 = 94, and a thirty-first would reach 97.
        EXPECT_LE(static_cast<std::int32_t>(call.a) + static_cast<std::int32_t>(call.b), 96);
    }
    EXPECT_FLOAT_EQ(Reg(4)[3], 0.0f);
    EXPECT_FLOAT_EQ(Reg(4 + 3 * 29)[3], 29.0f) << "bone 29's first row carries its translation";
    // The palette was set from a local vector, so it is cleared before that vector goes away.
    KQSetSkinPalette(nullptr, 0);
}

TEST_F(ShaderConstantsTest, EnvironmentMatrixAndShadowProjectionShareNoRegister) {
    using namespace KQShaderRegister;
    // Each block covers four registers, so they are apart when the last register of one lies below
    // the first of the other, whichever comes first.
    EXPECT_TRUE(kEnvironmentMatrix + 3 < kShadowProjection || kShadowProjection + 3 < kEnvironmentMatrix);
    EXPECT_GT(kSpecularPower, kLightProjection + 3);
    EXPECT_GT(kEnvironmentMatrix, kSpecularPower);
}

TEST_F(ShaderConstantsTest, GeometryFormatsAndFlagsChooseTheLayouts) {
    // In these cases formats 2 and 6 heed all three flags, format 10 only the tangents, and
    // formats 0 and 11 none. Lighting together with a dark map has no layout in formats 2 and 6,
    // and format 5 is not known at all.
    struct Case {
        std::uint32_t format;
        bool tangents, lighting, darkMap;
        int layout;  // -1: none
    } cases[] = {
        {2, false, false, false, kLayoutB}, {2, true, false, false, kLayoutF}, {2, false, true, false, kLayoutI},
        {2, true, true, false, kLayoutK},   {2, false, false, true, kLayoutM}, {2, true, false, true, kLayoutO},
        {6, false, false, false, kLayoutC}, {6, true, true, false, kLayoutL}, {6, true, false, true, kLayoutP},
        {0, true, true, true, kLayoutA},    {11, true, false, true, kLayoutE}, {10, false, true, true, kLayoutD},
        {10, true, false, false, kLayoutH}, {2, false, true, true, -1},       {6, true, true, true, -1},
        {5, false, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << c.tangents << c.lighting << c.darkMap);
        AssertRecorder asserts;
        const KQVertexAttributeFormat* format = FindVertexDeclaration(c.format, c.tangents, c.lighting, c.darkMap);
        if (c.layout < 0) {
            EXPECT_EQ(format, nullptr);
            EXPECT_EQ(asserts.Count(), 1u);
        } else {
            // Compares addresses: the lookup has to return the shared layout object itself and not
            // an equal copy.
            EXPECT_EQ(format, &KQGetVertexLayout(static_cast<KQVertexLayout>(c.layout)));
        }
    }
}

TEST_F(ShaderConstantsTest, LayoutsPlaceEachInputInItsStreamAtItsOffset) {
    // The stream numbers depend on what else a layout holds. Tangents are in stream 1 of layout F,
    // but in stream 2 of layout K, where stream 1 already carries the lighting input at register
    // 5.
    struct Input {
        KQVertexLayout layout;
        std::uint32_t reg, stream, offset;
    } inputs[] = {
        {kLayoutA, 5, 0, 12}, {kLayoutA, 9, 0, 16},  {kLayoutD, 3, 0, 12}, {kLayoutD, 9, 0, 20},
        {kLayoutD, 6, 0, 28}, {kLayoutD, 7, 0, 36},  {kLayoutE, 10, 0, 24}, {kLayoutF, 1, 1, 0},
        {kLayoutF, 2, 1, 4},  {kLayoutI, 12, 0, 16}, {kLayoutI, 5, 1, 0},  {kLayoutK, 5, 1, 0},
        {kLayoutK, 1, 2, 0},  {kLayoutK, 2, 2, 4},   {kLayoutN, 11, 0, 36}, {kLayoutN, 8, 1, 0},
        {kLayoutP, 1, 2, 0},
    };
    for (const Input& in : inputs) {
        SCOPED_TRACE(testing::Message() << "layout " << in.layout << " register " << in.reg);
        const plat::GfxVertexAttribute& slot = KQGetVertexLayout(in.layout).input[in.reg];
        EXPECT_EQ(slot.stream, in.stream);
        EXPECT_EQ(slot.offset, in.offset);
        // Needed beside the stream and offset checks, because the type is what marks an input as
        // present.
        EXPECT_NE(slot.type, plat::kVdtNone);
    }
    EXPECT_EQ(KQGetVertexLayout(kLayoutB).input[1].type, plat::kVdtNone) << "B has no tangents";
}

}  // namespace
