/*
 * Pins down the exact bytes and texts of the control messages and of the server version message,
 * and which senders each creator accepts. Expected bytes are put together by hand from a header
 * and tagged fields, then compared with what a message encodes. The same helpers work the other
 * way, turning hand-made bytes into buffers for the decoding constructors. Those cannot return a
 * failure, so the tests ask IsInitialized after cut or mistyped input.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/AssertRecorder.h"
#include "support/TestBytes.h"
#include "support/TestDrives.h"
#include "transport/control/KQControlMessages.h"
#include "transport/control/ServerVersionMessage.h"
#include "transport/network/WendmarkMessageBundle.h"
#include "transport/qdp/QDPTestPipe.h"

namespace {

using namespace tavrin::test;

// The string is built with an explicit length, since encoded messages contain zero bytes that
// would end a C string early. A failed Encode is recorded, and whatever the buffer holds is still
// returned.
std::string EncodedBytes(const KQMessage& message) {
    KQCommBuffer buffer;
    EXPECT_TRUE(message.Encode(&buffer));
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.DataSize());
}
// The type is a 16-bit field behind tag 0x04, low byte first: 1008 is 0x03F0 and gives 04 F0 03.
std::string Header(std::uint16_t type) { return Bytes({0x04, static_cast<unsigned char>(type), static_cast<unsigned char>(type >> 8)}); }
std::string Describe(const KQMessage& message) {
    KQString text;
    message.Describe(&text);
    return text.CStr();
}
// The length is narrowed to 16 bits, so the bytes must number fewer than 65536.
KQCommBuffer BufferOf(const std::string& bytes) {
    KQCommBuffer buffer;
    buffer.Set(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint16_t>(bytes.size()), true);
    return buffer;
}

// The message is held by shared_ptr because a vector filled from a braced list copies its
// elements, which a unique_ptr would not allow.
struct EncodingCase {
    std::shared_ptr<KQMessage> message;
    std::uint16_t type;
    std::string fields;
};

TEST(ControlMessages, EachEncodesItsFieldsInOrderAfterTheHeader) {
    // In the fields, tag 0x00 precedes a flag, 0x01 a one-byte id, 0x02 the odds, 0x04 a 16-bit
    // rate or count and 0x06 a 32-bit lag. Values go low byte first: a lag of 70000 is 0x00011170
    // and becomes 70 11 01 00, and a rate of 300 is 0x012C and becomes 2C 01.
    const std::vector<EncodingCase> cases = {
        {std::make_shared<RequestMetricsMessage>(), 1, ""},
        {std::make_shared<SetLagMessage>(3, 500u), 3, Bytes({0x01, 0x03, 0x06, 0xF4, 0x01, 0x00, 0x00})},
        {std::make_shared<ReportServerCapabilitiesMessage>(true, true, true, false, true, 5), 4,
         Bytes({0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x04, 0x05, 0x00})},
        // The rate only with throttling: three items, then four.
        {std::make_shared<SetServerCapabilitiesMessage>(true, false, false, 7), 5,
         Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0x00})},
        {std::make_shared<SetServerCapabilitiesMessage>(true, true, true, 300), 5,
         Bytes({0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x04, 0x2C, 0x01})},
        {std::make_shared<SetUnreliableLagMessage>(70000), 6, Bytes({0x06, 0x70, 0x11, 0x01, 0x00})},
        // Odds above 100 are stored as 0.
        {std::make_shared<SetUnreliableFailureOddsMessage>(101), 7, Bytes({0x02, 0x00})},
        {std::make_shared<SetUnreliableFailureOddsMessage>(100), 7, Bytes({0x02, 0x64})},
        {std::make_shared<ReportUnreliableFailureOddsMessage>(140), 8, Bytes({0x02, 0x00})},
        {std::make_shared<DisconnectClientMessage>(4), 9, Bytes({0x01, 0x04})},
        {std::make_shared<SetClientDataThrottleMessage>(2, true, 1000), 10,
         Bytes({0x01, 0x02, 0x00, 0x01, 0x04, 0xE8, 0x03})},
        {std::make_shared<SetDataThrottleMessage>(false, 0), 11, Bytes({0x00, 0x00, 0x04, 0x00, 0x00})},
        {std::make_shared<RegisterUnreliablePortMessage>(3), 12, Bytes({0x01, 0x03})},
        {std::make_shared<RegisterNetworkSettingsMessage>(3, true), 13, Bytes({0x01, 0x03, 0x00, 0x01})},
        // The empty bundle: count 0 and an empty nested buffer.
        {std::make_shared<WendmarkMessageBundle>(), 14, Bytes({0x04, 0x00, 0x00, 0x07, 0x00, 0x00, 0x01})},
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(Describe(*c.message));
        // The type is also compared directly, so that a mismatch shows up apart from an error in
        // the fields.
        EXPECT_EQ(c.message->Type(), c.type);
        EXPECT_EQ(EncodedBytes(*c.message), Header(c.type) + c.fields);
        // Copies encode the same.
        std::unique_ptr<KQMessage> copy(c.message->Clone());
        // The clone belongs to the caller, hence the unique_ptr that holds it.
        EXPECT_EQ(EncodedBytes(*copy), Header(c.type) + c.fields);
    }
}

// One creator, a message whose bytes it is fed, and whether it should accept them from the
// diagnostic network, from a client, and from a sender known only by address.
struct SourceCase {
    KQMessageCreator create;
    std::shared_ptr<KQMessage> sample;
    bool fromDiagnostics, fromClient, fromAddress;
};

TEST(ControlMessages, CreatorsBuildOnlyFromTheSendersTheyMayComeFrom) {
    // The rows run from diagnostics only, through diagnostics or a client, to the port
    // registration, which comes from an address alone. The bundle is accepted from all three, and
    // the three reports from none of them.
    const std::vector<SourceCase> cases = {
        {&RequestMetricsMessage::Create, std::make_shared<RequestMetricsMessage>(), true, false, false},
        {&SetLagMessage::Create, std::make_shared<SetLagMessage>(1, 10u), true, false, false},
        {&SetServerCapabilitiesMessage::Create, std::make_shared<SetServerCapabilitiesMessage>(false, true, true, 9), true, false, false},
        {&SetUnreliableFailureOddsMessage::Create, std::make_shared<SetUnreliableFailureOddsMessage>(5), true, false, false},
        {&DisconnectClientMessage::Create, std::make_shared<DisconnectClientMessage>(2), true, false, false},
        {&SetClientDataThrottleMessage::Create, std::make_shared<SetClientDataThrottleMessage>(2, false, 0), true, false, false},
        {&SetUnreliableLagMessage::Create, std::make_shared<SetUnreliableLagMessage>(20), true, true, false},
        {&SetDataThrottleMessage::Create, std::make_shared<SetDataThrottleMessage>(true, 50), true, true, false},
        {&RegisterNetworkSettingsMessage::Create, std::make_shared<RegisterNetworkSettingsMessage>(2, false), true, true, false},
        {&RegisterUnreliablePortMessage::Create, std::make_shared<RegisterUnreliablePortMessage>(2), false, false, true},
        {&WendmarkMessageBundle::Create, std::make_shared<WendmarkMessageBundle>(), true, true, true},
        {&ReportMetricsMessage::Create, std::make_shared<ReportMetricsMessage>(KQArray<KQConnectionData>(1)), false, false, false},
        {&ReportServerCapabilitiesMessage::Create, std::make_shared<ReportServerCapabilitiesMessage>(false, false, true, true, false, 0), false, false, false},
        {&ReportUnreliableFailureOddsMessage::Create, std::make_shared<ReportUnreliableFailureOddsMessage>(3), false, false, false},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(Describe(*c.sample));
        // One buffer serves all three checks. For a message with several accepted senders, each
        // creation must therefore read it from the start again.
        KQCommBuffer buffer;
        ASSERT_TRUE(c.sample->Encode(&buffer));
        auto check = [&](std::int8_t source, bool withAddress, bool accepted) {
            // This test does not delete the address after handing it to the creator. A message
            // made with one gives it back through SourceAddress.
            KQAddress* address = withAddress ? new KQAddress(QDPAddress(1, kQDPUnreliable, 40)) : nullptr;
            std::unique_ptr<KQMessage> made(c.create(source, address, &buffer));
            // A failed ASSERT leaves only the lambda, so the checks for the other senders still
            // run.
            ASSERT_EQ(made != nullptr, accepted) << static_cast<int>(source);
            if (!made) return;
            EXPECT_TRUE(made->IsInitialized());
            EXPECT_EQ(made->Type(), c.sample->Type());
            EXPECT_EQ(made->Source(), source);
            EXPECT_EQ(made->SourceAddress() != nullptr, withAddress);
            // Encoding the result again compares all written fields at once, without an accessor
            // for each.
            EXPECT_EQ(EncodedBytes(*made), EncodedBytes(*c.sample));
        };
        // A client is stood for by the plain id 3. The last call has no known id and identifies
        // its sender by the address instead.
        check(kDiagnosticNetworkID, false, c.fromDiagnostics);
        check(3, false, c.fromClient);
        check(kUnknownNetworkID, true, c.fromAddress);
    }
}

TEST(ControlMessages, DescriptionsAndTruncatedFields) {
    EXPECT_EQ(Describe(SetLagMessage(1, 1u)), "SetLagMessage object");
    EXPECT_EQ(Describe(WendmarkMessageBundle()), "WendmarkMessageBundle object");
    // Network ids are signed, so -3 prints its own minus sign after the dash of the text.
    EXPECT_EQ(Describe(RegisterUnreliablePortMessage(-3)), "RegisterUnreliablePortMessage object: Network ID - -3");
    EXPECT_EQ(Describe(RegisterNetworkSettingsMessage(3, true)),
              "RegisterNetworkSettingsMessage object: Client ID - 3 Server Allows Unreliable Transmission - TRUE");
    EXPECT_EQ(Describe(RegisterNetworkSettingsMessage(12, false)),
              "RegisterNetworkSettingsMessage object: Client ID - 12 Server Allows Unreliable Transmission - FALSE");
    // A field missing, or of the wrong type, leaves the message uninitialised.
    KQCommBuffer lagWithoutMs = BufferOf(Header(3) + Bytes({0x01, 0x03}));
    // The bytes hold the header and the client id 3 but end before the lag, so the constructor
    // runs out of input at its second field.
    SetLagMessage lag(kDiagnosticNetworkID, &lagWithoutMs);
    EXPECT_FALSE(lag.IsInitialized());
    EXPECT_EQ(Describe(lag), "Uninitialized SetLagMessage object");
    // The id has the right value, 3, but tag 0x02 where this message writes 0x01. The tag alone
    // must make decoding fail.
    KQCommBuffer wrongType = BufferOf(Header(13) + Bytes({0x02, 0x03, 0x00, 0x01}));
    EXPECT_FALSE(RegisterNetworkSettingsMessage(kServerNetworkID, &wrongType).IsInitialized());
    // The rate promised by the throttle flag must follow.
    KQCommBuffer noRate = BufferOf(Header(5) + Bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x01}));
    EXPECT_FALSE(SetServerCapabilitiesMessage(kDiagnosticNetworkID, &noRate).IsInitialized());
}

TEST(ControlMessages, AMetricsReportRoundTripsAndACountBeyondItsBytesFails) {
    KQArray<KQConnectionData> entries(1);
    KQConnectionData entry;
    entry.networkID = 2;
    entry.description.Set("KQConnection[ ");
    entry.metrics.DataSent(300);
    entry.lag = 250;
    entry.throttled = true;
    entry.throttleRate = 800;
    entries.Add(entry);
    // The entry is reused for the second row. The first must keep network id 2, so the array needs
    // a copy of its own.
    entry.networkID = kOutputOnlyNetworkID;
    entry.description.Set("Unreliable Transmission Output Connection");
    entries.Add(entry);
    ReportMetricsMessage report(entries);
    KQCommBuffer buffer;
    ASSERT_TRUE(report.Encode(&buffer));
    // Decoded through the constructor, because the report's creator accepts none of the senders
    // tried above.
    ReportMetricsMessage decoded(kDiagnosticNetworkID, &buffer);
    ASSERT_TRUE(decoded.IsInitialized());
    ASSERT_EQ(decoded.ConnectionData().Size(), 2u);
    EXPECT_EQ(decoded.ConnectionData()[0].networkID, 2);
    EXPECT_EQ(decoded.ConnectionData()[0].metrics.BytesOutThisSecond(), 300);
    EXPECT_EQ(decoded.ConnectionData()[0].throttleRate, 800);
    EXPECT_STREQ(decoded.ConnectionData()[1].description.CStr(), "Unreliable Transmission Output Connection");

    // The count field reads FF FF, that is 65535 entries, with only two bytes behind it. Decoding
    // must fail when the input runs out, not trust the count.
    KQCommBuffer tooMany = BufferOf(Header(2) + Bytes({0x04, 0xFF, 0xFF, 0x01, 0x02}));
    ReportMetricsMessage truncated(kDiagnosticNetworkID, &tooMany);
    EXPECT_FALSE(truncated.IsInitialized());
}

TEST(ControlMessages, ReportsAreOnlySentAndSayNoSubclassProcessesThem) {
    // Processing a report raises an assert on purpose, so the recorder has to exist before Process
    // is called.
    AssertRecorder asserts;
    ChannelCapture log(1);
    ReportUnreliableFailureOddsMessage odds(5);
    odds.Process(nullptr);
    EXPECT_NE(log.Text().find("Process(): No subclass defined to process ReportUnreliableFailureOddsMessage object"),
              std::string::npos);
    EXPECT_TRUE(asserts.Fired("false"));
}

TEST(ServerVersion, TheTwoVersionsOnTheWireAndInText) {
    ServerVersionMessage message(KQGameVersion(1, 5, 'B'), KQGameVersion(1, 0, '\0'));
    // Each version is three one-byte values, each behind tag 0x02: major, minor and letter. 1.5B
    // gives 1, 5 and 0x42, and a version without a letter writes 0 there. With the 3-byte header
    // that makes 3 + 6 + 6 = 15.
    EXPECT_EQ(EncodedBytes(message),
              Header(1008) + Bytes({0x02, 0x01, 0x02, 0x05, 0x02, 0x42, 0x02, 0x01, 0x02, 0x00, 0x02, 0x00}));
    EXPECT_EQ(EncodedBytes(message).size(), 15u);
    // The text pads the major number to three digits and the minor to two, and leaves out a zero
    // letter.
    EXPECT_EQ(Describe(message), "ServerVersionMessage object: 001.05B, 001.00");

    KQCommBuffer full = BufferOf(EncodedBytes(message));
    ServerVersionMessage decoded(kServerNetworkID, &full);
    ASSERT_TRUE(decoded.IsInitialized());
    EXPECT_EQ(decoded.Version(), KQGameVersion(1, 5, 'B'));
    EXPECT_EQ(decoded.RequiredVersion(), KQGameVersion(1, 0, '\0'));
    // The first version is complete and the required one is missing. One good half is not enough:
    // the whole message counts as uninitialised.
    KQCommBuffer half = BufferOf(Header(1008) + Bytes({0x02, 0x01, 0x02, 0x05, 0x02, 0x42}));
    ServerVersionMessage truncated(kServerNetworkID, &half);
    EXPECT_FALSE(truncated.IsInitialized());
    EXPECT_EQ(Describe(truncated), "Uninitialized ServerVersionMessage object");
}

}  // namespace
