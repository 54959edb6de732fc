/*
 * Exercises socket version negotiation, the conversion between console and IPv4 addresses, and the
 * table of registered keys. The bind host and the key table are shared by the whole process, so
 * the tests put back what they change: the host is emptied at the end, and each key registered
 * here is removed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel/KernelNetStack.h"

namespace {

bool AllZero(const void* bytes, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < size; ++i)
        if (p[i]) return false;
    return true;
}

TEST(NetStack, SocketLayerGrantsOnlyVersionsFromOnePointOne) {
    // The low byte is the major version and the high byte the minor: 0x0001 asks for 1.0 and is
    // refused, while 0x0202 asks for 2.2 and is granted 1.1.
    const std::pair<std::uint16_t, bool> asks[] = {{0x0101, true}, {0x0202, true}, {0x0001, false}, {0x0000, false}};
    for (const auto& [asked, granted] : asks) {
        std::uint16_t version = 0;
        EXPECT_EQ(plat::SocketLayerStartup(asked, &version) == 0, granted) << asked;
        if (granted) {
            EXPECT_EQ(version, plat::kSocketVersion11);
        }
    }
    EXPECT_EQ(plat::NetStackStartup(false), 0);
    EXPECT_FALSE(plat::NetStackSecure());
    EXPECT_EQ(plat::NetStackCleanup(), 0);
    EXPECT_FALSE(plat::NetStackStarted());
}

TEST(NetStack, TheBindHostIsTheConsolesAddressAndConvertsExactly) {
    EXPECT_FALSE(plat::SetNetBindHost("10.0.0.300"));
    EXPECT_FALSE(plat::SetNetBindHost("localhost"));
    ASSERT_TRUE(plat::SetNetBindHost("127.0.0.5"));
    EXPECT_STREQ(plat::GetNetBindHost(), "127.0.0.5");
    EXPECT_TRUE(plat::IsLinkActive()) << "bound to loopback";

    plat::ConsoleAddress own{};
    ASSERT_TRUE(plat::GetTitleAddress(&own));
    EXPECT_EQ(own.bytes[0], 127);
    EXPECT_EQ(own.bytes[3], 5);
    // The IPv4 address fills the first four bytes in written order, and the 32 after them stay
    // zero.
    EXPECT_TRUE(AllZero(own.bytes + 4, 32));

    plat::Ipv4Address ip{};
    plat::KeyId key{};
    ASSERT_TRUE(plat::ConsoleAddressToIpv4(own, key, &ip));
    plat::ConsoleAddress back{};
    ASSERT_TRUE(plat::Ipv4ToConsoleAddress(ip, &back, &key));
    EXPECT_EQ(std::memcmp(&back, &own, sizeof(own)), 0);
    EXPECT_TRUE(AllZero(key.bytes, 8));

    const plat::ConsoleAddress none{};
    EXPECT_FALSE(plat::ConsoleAddressToIpv4(none, key, &ip));
    EXPECT_FALSE(plat::Ipv4ToConsoleAddress(plat::Ipv4Address{}, &back, &key));
    plat::ConsoleAddress foreign = own;
    // One nonzero byte beyond the first four is enough to make the address unconvertible.
    foreign.bytes[20] = 1;
    EXPECT_FALSE(plat::ConsoleAddressToIpv4(foreign, key, &ip));
    ASSERT_TRUE(plat::SetNetBindHost(""));
    EXPECT_STREQ(plat::GetNetBindHost(), "");
}

TEST(NetStack, KeysAreRandomAndAtMost64AreRegistered) {
    plat::KeyId first{};
    plat::KeyId second{};
    plat::Key key{};
    ASSERT_EQ(plat::CreateKey(&first, &key), 0);
    ASSERT_EQ(plat::CreateKey(&second, &key), 0);
    EXPECT_NE(std::memcmp(&first, &second, sizeof(first)), 0);
    EXPECT_FALSE(AllZero(key.bytes, sizeof(key.bytes)));

    const int before = plat::RegisteredKeyCount();
    // One id more than the table holds, so at least the last is refused even when the table starts
    // empty.
    plat::KeyId ids[plat::kMaxRegisteredKeys + 1];
    int registered = 0;
    for (plat::KeyId& id : ids) {
        ASSERT_EQ(plat::CreateKey(&id, &key), 0);
        if (plat::RegisterKey(id, key) == 0) ++registered;
    }
    EXPECT_EQ(registered, plat::kMaxRegisteredKeys - before);
    EXPECT_EQ(plat::RegisterKey(ids[plat::kMaxRegisteredKeys], key), plat::kKeyTableFull);
    EXPECT_EQ(plat::RegisterKey(ids[0], key), 0) << "a registered id again replaces its key";
    // Registrations succeed until the table is full, so the accepted ids are the first ones in the
    // array.
    for (int i = 0; i < registered; ++i) EXPECT_EQ(plat::UnregisterKey(ids[i]), 0);
    EXPECT_EQ(plat::UnregisterKey(ids[0]), plat::kKeyNotRegistered);
    EXPECT_EQ(plat::RegisteredKeyCount(), before);
}

}  // namespace
