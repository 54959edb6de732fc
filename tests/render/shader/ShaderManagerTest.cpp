// The shader manager on the recording backend: the load order of the four kinds of shader
// file and the override line, refused program files, constant tokens, the program caches,
// lookups by name, "ReloadShaders", and attribute formats built from declarations.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/console/ConsoleTestSupport.h"
#include "core/files/KQModSystem.h"
#include "render/RecordingRendererFixture.h"
#include "render/shader/KQShaderDevice.h"
#include "render/shader/KQShaderManager.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::AssertRecorder;
using tavrin::test::ChannelCapture;
using tavrin::test::RecordingRendererTest;
using plat::GfxOp;

// Copies the words in the host's byte order, four bytes each. The string is sized up front and
// filled by memcpy, so zero bytes inside it count as content: a leading 0u still gives four bytes.
std::string Words(std::initializer_list<std::uint32_t> words) {
    std::string bytes(words.size() * 4, '\0');
    std::memcpy(bytes.data(), std::data(words), bytes.size());
    return bytes;
}

// Floats go in bit for bit, so the four values of one constant register make 16 bytes, ready to
// stand behind a token made by Words().
std::string Floats(std::initializer_list<float> values) {
    std::string bytes(values.size() * 4, '\0');
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

// A vertex program file: header word, text length, text.
std::string VertexProgramFile(const std::string& text, std::uint32_t claimed) {
    // The claimed length is written as given and never compared with text.size(), which lets a
    // test claim 6 bytes for "12345". The text starts at byte 8.
    return Words({KQShaderManager::kVertexProgramHeader, claimed}) + text;
}

// Unlike the vertex form, a zero word comes before the header word, so the text starts at byte 12.
std::string PixelProgramFile(const std::string& text, std::uint32_t claimed) {
    return Words({0u, KQShaderManager::kPixelProgramHeader, claimed}) + text;
}

// Fixture for the tests that need a started device. A test writes its files, mounts them, then
// loads them through the manager.
class ShaderManagerTest : public RecordingRendererTest {
protected:
    // The base SetUp() and Start() must come first, since Get() is expected to give a manager only
    // after them. Clear() then empties it, so that exact counts such as 2 vertex shaders hold
    // whatever was loaded before.
    void SetUp() override {
        RecordingRendererTest::SetUp();
        ASSERT_TRUE(Start());
        manager = KQShaderManager::Get();
        ASSERT_NE(manager, nullptr);
        manager->Clear();
    }
    // Each test's files in a directory of its own (the drive outlives the test).
    std::string Dir() const {
        // The directory follows from the running test's name in lower case, so Write() and
        // LoadShaders(Dir().c_str()) agree on it without passing it around. The cast to unsigned
        // char is needed because std::tolower is undefined for negative values.
        std::string dir = std::string("shadertest_") + testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : dir) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return dir;
    }
    // ASSERT_TRUE in a helper returns from the helper alone: a failed write marks the test as
    // failed, but its body carries on.
    void Write(const std::string& path, const std::string& bytes) {
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', Dir() + "/" + path, bytes));
    }
    // Called after the test's files are written and before LoadShaders().
    void Mount() { mods.AddDiscMod(); }
    // Goes from the program set on the device to its id and from there to its name, so it tells
    // what the device holds and not what the manager believes.
    const char* CurrentVertexProgram() const {
        return device->GetProgramName(plat::RecordingGfxDevice::GetProgramId(device->GetVertexProgram()));
    }

    KQModSystem mods;
    KQShaderManager* manager = nullptr;
};

TEST_F(ShaderManagerTest, ALaterKindOfTheSameNameOverridesWithItsLine) {
    Write("glow.vsh", "vertex source");
    Write("glow.xvu", VertexProgramFile("program text", 12));
    // One token for register -80 followed by its four floats. Setting "glow" must bring these to
    // the device, which is why ambient[1] reads 0.25 further down.
    Write("glow.xvc", Words({KQVsdConst(-80, 1)}) + Floats({0.5f, 0.25f, 0.125f, 1.0f}));
    Write("glow.psh", "pixel source");
    Write("glow.xpu", PixelProgramFile("pixel program", 13));
    Write("plain.xvu", VertexProgramFile("no constants", 12));
    Mount();
    ChannelCapture channel;
    manager->LoadShaders(Dir().c_str());
    EXPECT_NE(channel.Text().find("Already loaded a VShader with name glow. Overriding with new VShader.\n"),
              std::string::npos);
    EXPECT_NE(channel.Text().find("Already loaded a PShader with name glow. Overriding with new PShader.\n"),
              std::string::npos);
    // "glow" came from two kinds of file but takes one entry, and "plain" is the second.
    EXPECT_EQ(manager->GetVertexShaderCount(), 2u);
    EXPECT_EQ(manager->GetPixelShaderCount(), 1u);

    // Drops the calls recorded while loading, so the count of 1 below belongs to SetVertexShader()
    // alone.
    device->Forget();
    ASSERT_EQ(manager->SetVertexShader("GLOW", nullptr), plat::kGfxOk) << "names match in any letter case";
    ASSERT_EQ(device->CountCalls(GfxOp::SetVertexProgram), 1u);
    // The program object made from the xvu file is the one set: the source's (the first
    // program made) was replaced.
    EXPECT_STREQ(CurrentVertexProgram(), "glow");
    // Source and program file share the base name "glow", so the name by itself could not tell
    // which of the two is set; the id does.
    EXPECT_NE(plat::RecordingGfxDevice::GetProgramId(device->GetVertexProgram()), 1u);
    float ambient[4];
    device->GetVertexShaderConstant(-80, ambient);
    EXPECT_FLOAT_EQ(ambient[1], 0.25f);
    EXPECT_EQ(manager->SetVertexShader("plain", nullptr), plat::kGfxOk) << "a missing constant file is no error";
}

TEST_F(ShaderManagerTest, ProgramFilesShorterThanTheirTextAreRefused) {
    // Each bad file fails for one reason: 5 bytes of text where 6 are claimed, a wrong header word
    // with a correct length, 4 bytes where 100 are claimed, and 3 bytes in all, fewer than the 12
    // that precede a pixel program's text. "fine" claims exactly its 4 bytes.
    Write("short.xvu", VertexProgramFile("12345", 6));
    Write("wrong.xvu", Words({0x12345678u, 1u}) + "x");
    Write("short.xpu", PixelProgramFile("1234", 100));
    Write("tiny.xpu", "abc");
    Write("fine.xpu", PixelProgramFile("1234", 4));
    Mount();
    ChannelCapture channel;
    AssertRecorder asserts;
    manager->LoadShaders(Dir().c_str());
    EXPECT_EQ(manager->FindVertexShader("short"), kShaderFail);
    EXPECT_EQ(manager->FindVertexShader("wrong"), kShaderFail);
    EXPECT_EQ(manager->FindPixelShader("short"), kShaderFail);
    EXPECT_EQ(manager->FindPixelShader("tiny"), kShaderFail);
    // A refused file does not end the load: the good one is still found under its name.
    EXPECT_EQ(manager->FindPixelShader("fine"), plat::kGfxOk);
    EXPECT_NE(channel.Text().find("FAIL_ASSERT: (hr="), std::string::npos);
}

TEST_F(ShaderManagerTest, ConstantTokensStopAtATruncatedTokenOrOnePastRegister95) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> tokens;
        plat::GfxResult result;
        // Counts device calls, one per accepted token however many registers it covers: tokens for
        // 2 and 1 registers make 2 calls.
        std::size_t constantCalls;
    };
    // Data for n registers, four words each, every word being the bits of 1.0f.
    auto floatWords = [](int n) { return std::vector<std::uint32_t>(static_cast<std::size_t>(n) * 4, 0x3F800000u); };
    auto join = [](std::vector<std::vector<std::uint32_t>> parts) {
        std::vector<std::uint32_t> all;
        for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // Tokens are applied as they are read, and nothing is taken back on failure. In the second
    // case the first token is sent, then the next wants 2 * 4 = 8 words where 4 remain, giving a
    // failure after 1 call. A token at 94 for 2 registers ends on 95 and passes; for 3 it would
    // reach 96 and is refused whole, with no call. Empty input succeeds.
    const Case cases[] = {
        {"two complete tokens", join({{KQVsdConst(-96, 2)}, floatWords(2), {KQVsdConst(10, 1)}, floatWords(1)}),
         plat::kGfxOk, 2},
        {"the last token claims more than remains", join({{KQVsdConst(0, 1)}, floatWords(1), {KQVsdConst(4, 2)},
                                                          floatWords(1)}),
         kShaderFail, 1},
        {"registers up to 95", join({{KQVsdConst(94, 2)}, floatWords(2)}), plat::kGfxOk, 1},
        {"registers past 95", join({{KQVsdConst(94, 3)}, floatWords(3)}), kShaderFail, 0},
        {"nothing", {}, plat::kGfxOk, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recording would otherwise add up over the cases and spoil the counts.
        device->Forget();
        ChannelCapture channel;
        EXPECT_EQ(KQLoadVertexShaderConstants(c.tokens.data(), static_cast<std::uint32_t>(c.tokens.size())), c.result);
        EXPECT_EQ(device->CountCalls(GfxOp::SetVertexShaderConstant), c.constantCalls);
    }
}

TEST_F(ShaderManagerTest, SettingTheSameProgramTwiceLoadsItOnce) {
    // One token and its four data words, hence the count of 5 passed to AddVertexShader(). It sets
    // x of register -80 to 1.0.
    const std::uint32_t tokens[] = {KQVsdConst(-80, 1), 0x3F800000u, 0, 0, 0};
    manager->AddVertexShader(device->CreateProgram(plat::GfxProgramKind::Vertex, "a", "a", 1, nullptr), tokens, 5, "a");
    manager->AddPixelShader(device->CreateProgram(plat::GfxProgramKind::Pixel, "p", "p", 1, nullptr), "p");
    device->Forget();
    ASSERT_EQ(manager->SetVertexShader("a", nullptr), plat::kGfxOk);
    const float other[4] = {2.0f, 2.0f, 2.0f, 2.0f};
    // Written straight to the device, past the manager. If the second SetVertexShader() sent its
    // constants again, ambient[0] would read 1.0 instead of 2.0.
    device->SetVertexShaderConstant(-80, other, 1);
    ASSERT_EQ(manager->SetVertexShader("a", nullptr), plat::kGfxOk);
    EXPECT_EQ(device->CountCalls(GfxOp::SetVertexProgram), 1u);
    float ambient[4];
    device->GetVertexShaderConstant(-80, ambient);
    EXPECT_FLOAT_EQ(ambient[0], 2.0f) << "constants changed in between are not restored";
    ASSERT_EQ(manager->SetPixelShader("p"), plat::kGfxOk);
    ASSERT_EQ(manager->SetPixelShader("p"), plat::kGfxOk);
    EXPECT_EQ(device->CountCalls(GfxOp::SetPixelProgram), 1u);
    // Setting no program goes around the manager, yet the next SetVertexShader("a") must notice it
    // and load again. The total is 1 from the first set, 1 for none and 1 for the reload.
    KQSetVertexShaderProgram(nullptr, nullptr, 0);
    ASSERT_EQ(manager->SetVertexShader("a", nullptr), plat::kGfxOk);
    EXPECT_EQ(device->CountCalls(GfxOp::SetVertexProgram), 3u) << "none, then the program again";
}

TEST_F(ShaderManagerTest, UnknownNamesFailWithTheirLineAndKeepTheDeviceProgram) {
    ChannelCapture channel;
    EXPECT_EQ(manager->SetVertexShader("nope", nullptr), kShaderFail);
    EXPECT_EQ(manager->SetPixelShader("nada"), kShaderFail);
    // The search stops at "(hr=", so the result value printed after it is not pinned down.
    EXPECT_NE(channel.Text().find("ShaderManagerXbox: Failed to find VShader 'nope' (hr="), std::string::npos);
    EXPECT_NE(channel.Text().find("ShaderManagerXbox: Failed to find PShader 'nada' (hr="), std::string::npos);
    EXPECT_EQ(device->CountCalls(GfxOp::SetVertexProgram), 0u);
}

TEST_F(ShaderManagerTest, ReloadShadersReadsEveryFileAgainUnderTheSameNames) {
    Write("wave.vsh", "one");
    Mount();
    manager->LoadShaders(nullptr);
    const std::uint32_t before = plat::RecordingGfxDevice::GetProgramId(manager->GetVertexProgram("wave"));
    // The load was given no directory and the drive keeps files of other tests, so the count is
    // compared with itself before the reload and not with a fixed number.
    const std::size_t count = manager->GetVertexShaderCount();
    tavrin::test::ReadyConsole();
    KQConsole::Instance()->Execute(false, "%s", "ReloadShaders");
    EXPECT_EQ(manager->GetVertexShaderCount(), count);
    // A higher id means the program object was made anew; an equal one would mean the old object
    // had been kept.
    EXPECT_GT(plat::RecordingGfxDevice::GetProgramId(manager->GetVertexProgram("wave")), before);
}

TEST(AttributeFormatTest, DeclarationsGiveStreamsOffsetsAndTypes) {
    // Offsets run on within a stream. Float3 takes bytes 0 to 11, the skip of 2 words (8 bytes)
    // leads to 20, the packed normal takes 4 and the skip of 3 bytes leads to 27. Stream 1 starts
    // at 0 again, and after the 8 bytes of Short4 comes Float2 at 8, the word 0x10000000 between
    // them adding nothing.
    const std::uint32_t declaration[] = {
        KQVsdStream(0),     KQVsdReg(0, plat::kVdtFloat3), KQVsdSkip(2),  KQVsdReg(3, plat::kVdtNormPacked3),
        KQVsdSkipBytes(3),  KQVsdReg(5, plat::kVdtColor),  KQVsdStream(1), KQVsdReg(1, plat::kVdtShort4),
        0x10000000u,        KQVsdReg(2, plat::kVdtFloat2), kVsdEnd,       KQVsdReg(7, plat::kVdtFloat1)};
    KQVertexAttributeFormat format;
    KQBuildAttributeFormat(&format, declaration);
    struct Slot {
        std::uint32_t reg, stream, offset, type;
    } slots[] = {{0, 0, 0, plat::kVdtFloat3}, {3, 0, 20, plat::kVdtNormPacked3}, {5, 0, 27, plat::kVdtColor},
                 {1, 1, 0, plat::kVdtShort4}, {2, 1, 8, plat::kVdtFloat2}};
    for (const Slot& s : slots) {
        SCOPED_TRACE(s.reg);
        EXPECT_EQ(format.input[s.reg].stream, s.stream);
        EXPECT_EQ(format.input[s.reg].offset, s.offset);
        EXPECT_EQ(format.input[s.reg].type, s.type);
    }
    // Registers 4, 6 and 15 are never declared, and 7 is declared after kVsdEnd, where reading has
    // already stopped.
    for (std::uint32_t reg : {4u, 6u, 7u, 15u}) EXPECT_EQ(format.input[reg].type, plat::kVdtNone) << reg;

    // The position with its fourth value takes 16 bytes, which puts the colour (register 5) at 16;
    // its 4 bytes put the texture coordinates (register 9) at 20.
    KQBuildAttributeFormatFromFVF(&format, plat::kFvfXyzRhw | plat::kFvfDiffuse | plat::kFvfTex1);
    EXPECT_EQ(format.input[5].offset, 16u);
    EXPECT_EQ(format.input[9].offset, 20u);
    // Types are listed by register and packed without gaps: 12 bytes and 4 bytes put register 2 at
    // 16, and register 3 follows 2 bytes later.
    const std::uint32_t types[16] = {plat::kVdtFloat3, plat::kVdtByte4, plat::kVdtFloat2H, plat::kVdtFloat1,
                                     2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    KQBuildAttributeFormatFromTypes(&format, types);
    EXPECT_EQ(format.input[2].offset, 16u);
    EXPECT_EQ(format.input[3].offset, 18u);
}

TEST(AttributeFormatTest, ElementsUnpackByTheirType) {
    // Bytes are in memory order, low byte first. A colour is stored blue, green, red, alpha, so x
    // comes from the third byte (0xFF gives 1) and z from the first. NormShort2 divides by 32767:
    // 0x7FFF gives 1 and 0x8001 gives -1. Short4 keeps its integers as they are. Types with fewer
    // than four parts fill up with z = 0 and w = 1.
    struct Case {
        std::uint32_t type;
        std::vector<std::uint8_t> bytes;
        float x, y, z, w;
    } cases[] = {
        {plat::kVdtColor, {0x00, 0x80, 0xFF, 0x40}, 1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f},
        // x +1023 (11 bits), y -1023, z +511 (10 bits).
        {plat::kVdtNormPacked3, {0xFF, 0x0B, 0xE0, 0x7F}, 1.0f, -1.0f, 1.0f, 1.0f},
        {plat::kVdtNormShort2, {0xFF, 0x7F, 0x01, 0x80}, 1.0f, -1.0f, 0.0f, 1.0f},
        {plat::kVdtShort4, {0x02, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00}, 2.0f, -1.0f, 0.0f, 7.0f},
        {plat::kVdtByte2, {0xFF, 0x00}, 1.0f, 0.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        float out[4];
        ASSERT_TRUE(plat::GfxUnpackVertexElement(c.type, c.bytes.data(), out));
        EXPECT_NEAR(out[0], c.x, 1e-3f);
        EXPECT_NEAR(out[1], c.y, 1e-3f);
        EXPECT_NEAR(out[2], c.z, 1e-3f);
        EXPECT_NEAR(out[3], c.w, 1e-3f);
    }
    float out[4];
    // The source is null here, so an unknown type has to be turned down before any byte is read.
    EXPECT_FALSE(plat::GfxUnpackVertexElement(0x99, nullptr, out));
    EXPECT_EQ(KQGetVertexElementSize(0x99), 0u);
}

// A run of elements (stride apart, written beside another input) unpacks each as one element
// does, the types with loops of their own and the others alike.
TEST(AttributeFormatTest, RunsUnpackAsTheirElements) {
    constexpr std::uint32_t kCount = 5;
    // An odd stride puts elements on unaligned addresses. With the start at byte 3, the largest
    // element, Float4, ends at 3 + 4 * 19 + 16 = 95, exactly the size of the buffer; a larger type
    // or start would read past it.
    constexpr std::size_t kStride = 19;
    std::vector<std::uint8_t> bytes(kCount * kStride);
    // The factor is odd, so no value repeats within 256 bytes, and an element read from the wrong
    // place shows up as a difference.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (std::uint32_t type : {plat::kVdtFloat1, plat::kVdtFloat2, plat::kVdtFloat3, plat::kVdtFloat4, plat::kVdtColor,
                               plat::kVdtNormPacked3, plat::kVdtShort4, plat::kVdtNormShort2, plat::kVdtFloat2H}) {
        SCOPED_TRACE(type);
        // Each vertex has 8 floats: the first 4 stand for the other input and keep -7, the last 4
        // receive the element. The source stride counts bytes, while the output stride of 8 counts
        // floats.
        std::vector<float> run(kCount * 8, -7.0f);
        ASSERT_TRUE(plat::GfxUnpackVertexElements(type, bytes.data() + 3, kStride, kCount, run.data() + 4, 8));
        for (std::uint32_t v = 0; v < kCount; ++v) {
            float one[4];
            ASSERT_TRUE(plat::GfxUnpackVertexElement(type, bytes.data() + 3 + v * kStride, one));
            // Compared as bytes because the pattern may form a NaN, which is unequal even to
            // itself; it also holds the run to the very same bits as the single call.
            EXPECT_EQ(std::memcmp(one, &run[v * 8 + 4], sizeof one), 0) << v;
            EXPECT_EQ(run[v * 8], -7.0f) << v;  // the input beside it is left alone
        }
    }
    float out[4];
    // The run form refuses an unknown type just as the single one does.
    EXPECT_FALSE(plat::GfxUnpackVertexElements(0x99, bytes.data(), kStride, 1, out, 4));
}

}  // namespace
