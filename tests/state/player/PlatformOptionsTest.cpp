/*
 * Writes the platform options to a test drive, reads them back, and checks that damaged files and
 * values out of range leave usable settings. The options travel as XML text behind a 28-byte
 * header: the total size in 4 bytes, a 20-byte signature, and the text's length in 4. The
 * signature covers that length and the text, and is made with a key kept on the drive. Some tests
 * go through the whole file, while others call ReadText or WriteText directly and need no header.
 * A refused file must leave the defaults in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/kernel/KernelSavedGames.h"
#include "state/player/PlatformOptions.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ChannelCapture;

// The header's numbers are stored lowest byte first: 28 is 1C 00 00 00 in hex.
std::string Le32(std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

class PlatformOptionsTest : public ::testing::Test {
protected:
    // Gives the path as the host sees it, so a test can inspect or replace the file without going
    // through the options.
    std::string HostFile(const char* name = PlatformOptions::kFileName) const { return mDrive.Root() + "/" + name; }
    std::string ReadFile() const { return tavrin::test::ReadHostFile(HostFile()); }
    // Replaces the file completely, as opening with "wb" empties it. The options' own writing is
    // bypassed, so bytes that WriteToDisk would not produce can be stored.
    void WriteFile(const std::string& bytes) {
        std::FILE* f = std::fopen(HostFile().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // A file holding the text, signed with this drive's key.
    static std::string SignedFile(const std::string& text) {
        // The length is signed ahead of the text, so changing either one breaks the signature. The
        // total in front is not signed and is checked by comparison with the file's size.
        const std::string length = Le32(static_cast<std::uint32_t>(text.size()));
        plat::SignatureContext* context = plat::SignatureBegin("U:\\", plat::SignatureUse::Sign);
        // EXPECT is used because ASSERT returns without a value and so can't stand in a function
        // that returns a string.
        EXPECT_NE(context, nullptr);
        plat::SignatureUpdate(context, length.data(), length.size());
        plat::SignatureUpdate(context, text.data(), text.size());
        std::uint8_t signature[plat::kSignatureSize];
        EXPECT_TRUE(plat::SignatureEnd(context, signature));
        // 28 is 4 for the total, 20 for the signature and 4 for the text's length. A text of 100
        // bytes gives a total of 128.
        return Le32(static_cast<std::uint32_t>(28 + text.size())) +
               std::string(reinterpret_cast<char*>(signature), sizeof signature) + length + text;
    }
    // Checks a few fields of different kinds in place of all of them. For a field to prove
    // anything, the test's file or earlier assignment must hold another value for it.
    static void ExpectDefaults(const PlatformOptions& options) {
        EXPECT_TRUE(options.mLastDossier.IsEmpty());
        EXPECT_EQ(options.mVideoWidth, 640);
        EXPECT_EQ(options.mZBufferBits, 16);
        EXPECT_FLOAT_EQ(options.mGammaSetting, 0.5f);
        EXPECT_EQ(options.mShowBlood, 1);
        EXPECT_EQ(options.mBehindFirewall, 0);
    }

    // A new fixture is built for every test, so files and keys do not carry over from one to the
    // next.
    tavrin::test::TestUserDrive mDrive;
};

TEST_F(PlatformOptionsTest, WritesAndReadsBackEverySetting) {
    PlatformOptions missing;
    // Not the default, which shows that a failed read resets the fields and does not just leave
    // them alone.
    missing.mVideoWidth = 1;
    EXPECT_FALSE(missing.ReadFromDisk());
    ExpectDefaults(missing);

    PlatformOptions written;
    written.SetLastDossier("Rook");
    // These characters have a meaning in XML, so they come back unchanged only if they are escaped
    // on writing and restored on reading.
    written.mLastAcct = u"acct<&>";
    written.mLastAcctKnown = 1;
    written.mFullScreen = 0;
    written.mVideoWidth = 1280;
    written.mGammaSetting = 0.25f;
    // Like the other numbers here, this lies inside the accepted range and is exact in six
    // decimals, so neither clamping nor the text form alters it.
    written.mMipMapLODBias = -2.5f;
    written.mLevelTextureDetail = 0;
    written.mZBufferBits = 24;
    written.mVoiceVolume = 0.5f;
    written.mShowBlood = 0;
    written.mShellBackgroundIndex = 3;
    written.mBehindFirewall = 1;
    ASSERT_TRUE(written.WriteToDisk());

    const std::string file = ReadFile();
    ASSERT_GT(file.size(), 28u);
    // The total includes the header and the text's length does not, so the two differ by 28.
    EXPECT_EQ(file.substr(0, 4), Le32(static_cast<std::uint32_t>(file.size())));
    EXPECT_EQ(file.substr(24, 4), Le32(static_cast<std::uint32_t>(file.size() - 28)));
    EXPECT_EQ(file.substr(28, 17), "<PlatformOptions>");
    // The text goes through a temporary file, which must be gone once the write has succeeded.
    EXPECT_FALSE(std::filesystem::exists(HostFile(PlatformOptions::kTempFileName)));

    PlatformOptions read;
    ASSERT_TRUE(read.ReadFromDisk());
    EXPECT_EQ(read.GetLastDossier(), "Rook");
    EXPECT_TRUE(read.mLastAcct == u"acct<&>");
    EXPECT_EQ(read.mLastAcctKnown, 1);
    EXPECT_EQ(read.mFullScreen, 0);
    EXPECT_EQ(read.mVideoWidth, 1280);
    EXPECT_FLOAT_EQ(read.mGammaSetting, 0.25f);
    EXPECT_FLOAT_EQ(read.mMipMapLODBias, -2.5f);
    EXPECT_EQ(read.mLevelTextureDetail, 0);
    EXPECT_EQ(read.mZBufferBits, 24);
    EXPECT_FLOAT_EQ(read.mVoiceVolume, 0.5f);
    EXPECT_EQ(read.mShowBlood, 0);
    EXPECT_EQ(read.mShellBackgroundIndex, 3);
    EXPECT_EQ(read.mBehindFirewall, 1);

    PlatformOptions copy;
    // Copies between objects without touching the disk.
    copy.Copy(read);
    EXPECT_EQ(copy.mVideoWidth, 1280);
    EXPECT_EQ(copy.GetLastDossier(), "Rook");
}

TEST_F(PlatformOptionsTest, DamagedFilesAreRefusedAndTheDefaultsStay) {
    PlatformOptions good;
    good.mVideoWidth = 800;
    ASSERT_TRUE(good.WriteToDisk());
    const std::string file = ReadFile();
    // The text alone, without the header, to be signed again below.
    const std::string text = file.substr(28);

    std::string changedText = file;
    // Byte 40 is the text's byte 12, the i of "Options" in the root tag, which becomes h. The
    // sizes still agree, so it falls to the signature to refuse the file.
    changedText[40] ^= 1;
    std::string changedLength = file;
    // Raises the low byte of the text's length, which is both signed and bound to the total.
    changedLength[24] = static_cast<char>(changedLength[24] + 1);
    std::string wrongTotal = file;
    // Raises the low byte of the total, which then no longer matches the file's size.
    wrongTotal[0] = static_cast<char>(wrongTotal[0] + 1);
    // The cut file gets a corrected total: 4 + (size - 14) bytes make size - 10, so the first
    // check passes and the text's own length is what disagrees. The last case is padded with
    // spaces to 2001 bytes and signed properly, so the limit of 2000 is the one reason left to
    // refuse it.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"header only", file.substr(0, 24)},
        {"cut inside the text", Le32(static_cast<std::uint32_t>(file.size() - 10)) + file.substr(4, file.size() - 14)},
        {"a byte past the stored length", file + "x"},
        {"stored length off by one", wrongTotal},
        {"text changed by one bit", changedText},
        {"text length changed", changedLength},
        {"text over 2000 bytes", SignedFile(text + std::string(2001 - text.size(), ' '))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(c.bytes);
        PlatformOptions options;
        EXPECT_FALSE(options.ReadFromDisk());
        ExpectDefaults(options);
    }

    // Another install's key refuses the file too.
    WriteFile(file);
    // The good file is back in place and only the key is replaced, so the refusal comes from the
    // key alone.
    const std::string key = mDrive.Root() + "/" + plat::kSaveKeyFileName;
    // Makes sure that a key in use is being replaced; otherwise writing to a wrong name would go
    // unnoticed.
    ASSERT_TRUE(std::filesystem::exists(key));
    std::FILE* f = std::fopen(key.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(std::string(32, 'k').data(), 1, 32, f);
    std::fclose(f);
    PlatformOptions options;
    EXPECT_FALSE(options.ReadFromDisk());
    ExpectDefaults(options);
}

TEST_F(PlatformOptionsTest, ValuesAreHeldToTheirRanges) {
    // Each row sets one of the two member pointers and leaves the other null, which tells the loop
    // how to compare. The integers are small enough for a float to hold them exactly.
    const struct {
        const char* element;  // inside its section
        const char* section;
        const char* value;
        float expected;
        float PlatformOptionsFields::*real;
        std::int32_t PlatformOptionsFields::*integer;
    } cases[] = {
        {"GammaSetting", "Graphics", "1.5", 0.9f, &PlatformOptionsFields::mGammaSetting, nullptr},
        {"GammaSetting", "Graphics", "0", 0.1f, &PlatformOptionsFields::mGammaSetting, nullptr},
        {"GammaSetting", "Graphics", "nan", 0.5f, &PlatformOptionsFields::mGammaSetting, nullptr},
        {"MipMapLODBias", "Graphics", "-20", -10.0f, &PlatformOptionsFields::mMipMapLODBias, nullptr},
        {"MipMapLODBias", "Graphics", "3", 0.0f, &PlatformOptionsFields::mMipMapLODBias, nullptr},
        {"MusicVolume", "Sound", "7", 1.0f, &PlatformOptionsFields::mMusicVolume, nullptr},
        {"VoiceVolume", "Sound", "-1", 0.0f, &PlatformOptionsFields::mVoiceVolume, nullptr},
        {"ZBufferBits", "Graphics", "20", 16, nullptr, &PlatformOptionsFields::mZBufferBits},
        {"ZBufferBits", "Graphics", "24", 24, nullptr, &PlatformOptionsFields::mZBufferBits},
        {"ZBufferBits", "Graphics", "-1", 32, nullptr, &PlatformOptionsFields::mZBufferBits},
        {"ZBufferBits", "Graphics", "8", 16, nullptr, &PlatformOptionsFields::mZBufferBits},
        {"UITextureDetail", "Graphics", "-1", 2, nullptr, &PlatformOptionsFields::mUITextureDetail},
        {"EffectTextureDetail", "Graphics", "1", 1, nullptr, &PlatformOptionsFields::mEffectTextureDetail},
        {"ShellBackgroundIndex", "UI", "5", 4, nullptr, &PlatformOptionsFields::mShellBackgroundIndex},
        {"ShellBackgroundIndex", "UI", "6", 4, nullptr, &PlatformOptionsFields::mShellBackgroundIndex},
        {"ShellBackgroundIndex", "UI", "-3", 0, nullptr, &PlatformOptionsFields::mShellBackgroundIndex},
    };
    for (const auto& c : cases) {
        // The smallest document that holds the value: root, one section, one element. Everything
        // left out keeps its default.
        const std::string text = std::string("<PlatformOptions><") + c.section + "><" + c.element + ">" + c.value +
                                 "</" + c.element + "></" + c.section + "></PlatformOptions>";
        PlatformOptions options;
        // A value out of range does not make the read fail; it is corrected and the document still
        // counts as good.
        ASSERT_TRUE(options.ReadText(text.c_str(), static_cast<std::uint32_t>(text.size()))) << text;
        if (c.real) {
            EXPECT_FLOAT_EQ(options.*c.real, c.expected) << text;
        } else {
            EXPECT_EQ(options.*c.integer, static_cast<std::int32_t>(c.expected)) << text;
        }
    }

    // Booleans are true only as "TRUE"; sections come in any order; unknown names and a
    // 16-bit value out of range change nothing.
    const std::string text =
        "<PlatformOptions><Effects><ShowBlood>true</ShowBlood><ShowDeadBodies>FALSE</ShowDeadBodies></Effects>"
        "<Unknown><FullScreen>FALSE</FullScreen></Unknown>"
        "<Graphics><VideoWidth>70000</VideoWidth><VideoHeight>600</VideoHeight><Mystery>1</Mystery></Graphics>"
        "<Multiplayer><BehindFirewall>TRUE</BehindFirewall></Multiplayer>"
        "<LastDossier>Castle</LastDossier></PlatformOptions>";
    PlatformOptions options;
    ASSERT_TRUE(options.ReadText(text.c_str(), static_cast<std::uint32_t>(text.size())));
    // The lowercase "true" is not skipped but read as false, which is why the default of 1 is
    // gone.
    EXPECT_EQ(options.mShowBlood, 0);
    EXPECT_EQ(options.mShowDeadBodies, 0);
    // FullScreen is a known name, but here it stands inside an unknown section and so is not
    // applied.
    EXPECT_EQ(options.mFullScreen, 1);
    // 70000 does not fit in 16 bits. The default stays, where a plain cast would give 70000 -
    // 65536 = 4464. The height next to it is still taken.
    EXPECT_EQ(options.mVideoWidth, 640);
    EXPECT_EQ(options.mVideoHeight, 600);
    EXPECT_EQ(options.mBehindFirewall, 1);
    EXPECT_EQ(options.GetLastDossier(), "Castle");
}

TEST_F(PlatformOptionsTest, TextThatIsNoPlatformOptionsDocumentIsLogged) {
    ChannelCapture log;
    // The first text is cut off and can't be parsed; the second is well-formed XML whose root has
    // the wrong name. Each has a log line of its own.
    const struct {
        std::string text;
        const char* line;
    } cases[] = {
        {"<PlatformOptions><UI>", "PlatformOptions: XML Parse Error"},
        {"<Options><UI/></Options>", "PlatformOptions: Invalid XML root node\n"},
    };
    for (const auto& c : cases) {
        // Empties the log so that a line from the case before can't satisfy this one.
        log.Clear();
        // The header and signature are correct, so the file gets as far as the parser and the
        // failure comes from the text.
        WriteFile(SignedFile(c.text));
        PlatformOptions options;
        EXPECT_FALSE(options.ReadFromDisk()) << c.text;
        EXPECT_NE(log.Text().find(c.line), std::string::npos) << log.Text();
        ExpectDefaults(options);
    }
}

TEST_F(PlatformOptionsTest, ATooLongTextFailsTheWriteAndAShorterOneLeavesNoTail) {
    PlatformOptions options;
    options.SetLastDossier(KQString(std::string(300, 'a').c_str()));
    ASSERT_TRUE(options.WriteToDisk());
    const std::string longFile = ReadFile();

    // The name alone is longer than the 2000 bytes allowed for the whole text, so the write must
    // fail before the stored file is replaced.
    options.SetLastDossier(KQString(std::string(2100, 'b').c_str()));
    EXPECT_FALSE(options.WriteToDisk());
    // The earlier file is still there byte for byte, and the temporary one has not been left
    // behind.
    EXPECT_EQ(ReadFile(), longFile);
    EXPECT_FALSE(std::filesystem::exists(HostFile(PlatformOptions::kTempFileName)));

    options.SetLastDossier("c");
    ASSERT_TRUE(options.WriteToDisk());
    const std::string shortFile = ReadFile();
    // The name shrinks from 300 characters to 1, and nothing else changes, so the file must be
    // exactly 299 bytes shorter. Writing over the old file without shortening it would keep its
    // size.
    EXPECT_EQ(shortFile.size(), longFile.size() - 299);
    EXPECT_EQ(shortFile.substr(0, 4), Le32(static_cast<std::uint32_t>(shortFile.size())));
    PlatformOptions read;
    EXPECT_TRUE(read.ReadFromDisk());
    EXPECT_EQ(read.GetLastDossier(), "c");
}

TEST_F(PlatformOptionsTest, TheShellBackgroundGoesRound) {
    PlatformOptions options;
    std::string seen;
    // Starts at 0 and goes 1, 2, 3, 4, then back to 0 and 1. Six steps are enough to pass the
    // wrap, and the highest value agrees with the limit of 4 applied on reading.
    for (int i = 0; i < 6; ++i) {
        options.AdvanceShellBackground();
        seen += static_cast<char>('0' + options.mShellBackgroundIndex);
    }
    EXPECT_EQ(seen, "123401");
}

}  // namespace

// Every element, its section and the spelling of each kind of value, as the file holds them.
TEST_F(PlatformOptionsTest, TheTextKeepsItsStoredForm) {
    // Sets one value of each kind and leaves the rest, because defaults are written out as well
    // and belong to the expected text.
    PlatformOptions options;
    options.SetLastDossier("Rook");
    options.mLastAcct = u"acct<&>";
    options.mVideoWidth = 1280;
    options.mGammaSetting = 0.25f;
    options.mZBufferBits = 24;
    options.mShowBlood = 0;
    KQString text;
    ASSERT_TRUE(options.WriteText(text));
    // Compares the whole text, so a change in order, indentation or spelling fails here even if
    // ReadText would accept it. Booleans are TRUE or FALSE in capitals, real numbers have six
    // decimals, an empty text becomes a self-closed element, and the text ends with a line break.
    EXPECT_STREQ(text.CStr(),
        "<PlatformOptions>\n"
        "\t<LastDossier>Rook</LastDossier>\n"
        "\t<OnlineInfo>\n"
        "\t\t<LastAcct>acct&lt;&amp;&gt;</LastAcct>\n"
        "\t\t<LastAcctLocation/>\n"
        "\t\t<LastAcctFromHardDisk>FALSE</LastAcctFromHardDisk>\n"
        "\t\t<LastAcctKnown>FALSE</LastAcctKnown>\n"
        "\t</OnlineInfo>\n"
        "\t<Graphics>\n"
        "\t\t<FullScreen>TRUE</FullScreen>\n"
        "\t\t<VideoWidth>1280</VideoWidth>\n"
        "\t\t<VideoHeight>480</VideoHeight>\n"
        "\t\t<BitDepth>16</BitDepth>\n"
        "\t\t<ShowFrameRate>FALSE</ShowFrameRate>\n"
        "\t\t<ShowRendererCounters>FALSE</ShowRendererCounters>\n"
        "\t\t<ShowPlayerPosition>FALSE</ShowPlayerPosition>\n"
        "\t\t<CompressTextures>FALSE</CompressTextures>\n"
        "\t\t<UsePrimaryDisplay>FALSE</UsePrimaryDisplay>\n"
        "\t\t<UseDisplayDeviceGuid>FALSE</UseDisplayDeviceGuid>\n"
        "\t\t<ShowGameCounters>FALSE</ShowGameCounters>\n"
        "\t\t<GammaSetting>0.250000</GammaSetting>\n"
        "\t\t<DefaultMipMapping>FALSE</DefaultMipMapping>\n"
        "\t\t<MipMapLODBias>-0.750000</MipMapLODBias>\n"
        "\t\t<UITextureDetail>2</UITextureDetail>\n"
        "\t\t<LevelTextureDetail>2</LevelTextureDetail>\n"
        "\t\t<CharacterTextureDetail>2</CharacterTextureDetail>\n"
        "\t\t<EffectTextureDetail>2</EffectTextureDetail>\n"
        "\t\t<ZBufferBits>24</ZBufferBits>\n"
        "\t</Graphics>\n"
        "\t<Sound>\n"
        "\t\t<MusicVolume>1.000000</MusicVolume>\n"
        "\t\t<EffectsVolume>1.000000</EffectsVolume>\n"
        "\t\t<EnvironmentVolume>1.000000</EnvironmentVolume>\n"
        "\t\t<VoiceVolume>1.000000</VoiceVolume>\n"
        "\t\t<UseHeadphones>TRUE</UseHeadphones>\n"
        "\t\t<ListeningVolumeHigh>TRUE</ListeningVolumeHigh>\n"
        "\t</Sound>\n"
        "\t<Effects>\n"
        "\t\t<ShowDeadBodies>TRUE</ShowDeadBodies>\n"
        "\t\t<ShowBlood>FALSE</ShowBlood>\n"
        "\t</Effects>\n"
        "\t<UI>\n"
        "\t\t<ShellBackgroundIndex>0</ShellBackgroundIndex>\n"
        "\t</UI>\n"
        "\t<Multiplayer>\n"
        "\t\t<BehindFirewall>FALSE</BehindFirewall>\n"
        "\t</Multiplayer>\n"
        "</PlatformOptions>\n");
}
