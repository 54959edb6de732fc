// The explosion payload's stream form: its bytes with and without the water distance, the
// medium its flags give, an unset room, and payloads cut short or out of range.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "sim/effects/DisplaySceneExplosionEffectData.h"
#include "support/AssertRecorder.h"

namespace {

using Data = DisplaySceneExplosionEffectData;

std::string Bytes(const Data& data) {
    std::ostringstream out;
    data.Write(out);
    return out.str();
}

Data Filled() {
    Data data;
    data.SetPosition(KQVector3(1.999f, -2.0f, 3.0f));
    data.SetCollisionNormal(KQVector3(0.0f, 0.0f, -1.0f));
    data.SetVisualType(5);
    data.SetRoomID(7);
    data.SetSurfaceProperty(42);
    return data;
}

TEST(DisplaySceneExplosionEffectDataTest, TravelsIn14BytesOr18WithTheWaterDistance) {
    Data ground = Filled();
    const std::string bytes = Bytes(ground);
    ASSERT_EQ(bytes.size(), 14u);
    std::int16_t x = 0;
    std::uint16_t wx = 0, wy = 0;
    std::memcpy(&x, bytes.data(), 2);
    std::memcpy(&wx, bytes.data() + 6, 2);
    std::memcpy(&wy, bytes.data() + 8, 2);
    EXPECT_EQ(x, 127) << "1.999 truncates to 127/64";
    EXPECT_EQ(wx, 32766);
    EXPECT_EQ(wy, 32767);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[10]), 5);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[11]), 7);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[12]), 0);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[13]), 42) << "the surface right after the flags";

    Data read;
    std::istringstream in(bytes);
    read.Read(in);
    ASSERT_FALSE(in.fail());
    EXPECT_FLOAT_EQ(read.GetPosition().x, 127.0f / 64.0f);
    EXPECT_NEAR(read.GetCollisionNormal().z, -1.0f, 1e-3f);
    EXPECT_EQ(read.GetVisualType(), 5u);
    EXPECT_EQ(read.GetRoomID(), 7u);
    EXPECT_EQ(read.GetSurfaceProperty(), 42u);
    EXPECT_EQ(read.GetMedium(), Data::kMedium_Ground);

    // Both flags: shown in the air, the water distance still carried.
    Data both = Filled();
    both.SetInAir(3);  // the low bit only
    both.SetWaterDistance(2.5f);
    const std::string wet = Bytes(both);
    ASSERT_EQ(wet.size(), 18u);
    Data readBoth;
    std::istringstream wetIn(wet);
    readBoth.Read(wetIn);
    ASSERT_FALSE(wetIn.fail());
    EXPECT_EQ(readBoth.GetFlags(), Data::kFlag_InAir | Data::kFlag_Water);
    EXPECT_EQ(readBoth.GetMedium(), Data::kMedium_Air);
    EXPECT_FLOAT_EQ(readBoth.GetWaterDistance(), 2.5f);
    EXPECT_EQ(readBoth.GetSurfaceProperty(), 42u);
    both.SetInAir(0);
    EXPECT_EQ(both.GetMedium(), Data::kMedium_Water);
}

TEST(DisplaySceneExplosionEffectDataTest, AnUnsetRoomTravelsAs255WithItsReport) {
    tavrin::test::AssertRecorder asserts;
    Data data;
    data.SetCollisionNormal(KQVector3(0.0f, 0.0f, 1.0f));
    const std::string bytes = Bytes(data);
    EXPECT_TRUE(asserts.Fired("mRoomID < 256"));
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[11]), 255);
    data.SetRoomID(300);
    EXPECT_TRUE(asserts.Fired("value < 256"));
    data.SetCollisionNormal(KQVector3(0.0f, 0.0f, 2.0f));
    EXPECT_TRUE(asserts.Fired("value.IsUnit()"));
}

TEST(DisplaySceneExplosionEffectDataTest, ACutPayloadChangesNothingAndFailsTheStream) {
    Data wetData = Filled();
    wetData.SetWaterDistance(1.0f);
    for (const std::string& whole : {Bytes(Filled()), Bytes(wetData)}) {
        for (std::size_t length = 0; length < whole.size(); ++length) {
            Data read;
            std::istringstream in(whole.substr(0, length));
            read.Read(in);
            EXPECT_TRUE(in.fail()) << length;
            EXPECT_EQ(read.GetRoomID(), Data::kNoRoom) << length;
            EXPECT_EQ(read.GetVisualType(), 0u) << length;
        }
    }
    // Out of range from a peer: reported and kept as read, for the receiver to refuse.
    std::string bytes = Bytes(Filled());
    bytes[10] = 14;
    bytes[13] = static_cast<char>(200);
    tavrin::test::AssertRecorder asserts;
    Data read;
    std::istringstream in(bytes);
    read.Read(in);
    EXPECT_FALSE(in.fail());
    EXPECT_TRUE(asserts.Fired("temp8 < ExplosionData::kNumberOfVisualTypes"));
    EXPECT_TRUE(asserts.Fired("temp8 < spNumProperties"));
    EXPECT_EQ(read.GetVisualType(), 14u);
    EXPECT_EQ(read.GetSurfaceProperty(), 200u);
}

}  // namespace

namespace {

// Every impact makes a record: a released one is made again with its first values, and one
// the class registry made (a plain new) is deleted as before (the sanitizer sees either fault).
TEST(DisplaySceneExplosionEffectDataTest, APooledRecordComesBackAsNew) {
    Data* first = Data::Create();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetRefCount(), 1);
    first->SetPosition(KQVector3(1.0f, 2.0f, 3.0f));
    first->SetWaterDistance(4.0f);
    first->SetRoomID(9);
    first->Release();
    Data* again = Data::Create();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again, first) << "the pool hands the last one back";
    EXPECT_EQ(again->GetRefCount(), 1);
    EXPECT_EQ(again->GetFlags(), 0);
    EXPECT_EQ(again->GetRoomID(), Data::kNoRoom);
    EXPECT_EQ(again->GetPosition().x, 0.0f);
    Data* other = Data::Create();
    EXPECT_NE(other, again);
    other->Release();
    again->Release();

    Data* plain = new Data;
    plain->InitRefCount();
    plain->Release();
}

}  // namespace
