/*
 * Takes loopback sockets through listen, connect, accept, send, receive and close on one thread.
 * That works because the system completes a connection for a listening socket before it is
 * accepted. A receive gives the byte count, 0 on a timeout and -1 once the peer has closed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/kernel/KernelSockets.h"
#include "platform/kernel/KernelTime.h"

namespace {

TEST(Sockets, ConnectsSendsAndReceivesOnLoopback) {
    std::uint16_t port = 0;
    // Port 0 lets the system choose a free port, which is written back for the client to use.
    plat::SocketHandle listener = plat::ListenLoopback(0, &port);
    ASSERT_NE(listener, plat::kInvalidSocket);
    ASSERT_NE(port, 0);
    plat::SocketHandle client = plat::ConnectLoopback(port, 1000);
    ASSERT_NE(client, plat::kInvalidSocket);
    plat::SocketHandle server = plat::AcceptConnection(listener, 1000);
    ASSERT_NE(server, plat::kInvalidSocket);

    ASSERT_TRUE(plat::SocketSendAll(client, "hello", 5, 1000));
    char buffer[16] = {};
    EXPECT_EQ(plat::SocketReceive(server, buffer, sizeof buffer, 1000), 5);
    // The zeroed buffer supplies the terminator, as only five bytes were sent.
    EXPECT_STREQ(buffer, "hello");

    // Nothing more comes: a receive times out with 0, in about its time.
    const std::uint32_t start = plat::TickCountMs();
    EXPECT_EQ(plat::SocketReceive(client, buffer, sizeof buffer, 50), 0);
    const std::uint32_t spent = plat::TickCountMs() - start;
    // Ten milliseconds of slack allow for a coarse clock.
    EXPECT_GE(spent, 40u);
    EXPECT_LT(spent, 1000u);

    plat::CloseSocket(server);
    EXPECT_EQ(plat::SocketReceive(client, buffer, sizeof buffer, 1000), -1) << "the peer closed";
    plat::CloseSocket(client);
    EXPECT_EQ(plat::AcceptConnection(listener, 20), plat::kInvalidSocket);
    plat::CloseSocket(listener);
}

TEST(Sockets, ConnectFailsAtOnceWithoutAListener) {
    std::uint16_t port = 0;
    plat::SocketHandle listener = plat::ListenLoopback(0, &port);
    ASSERT_NE(listener, plat::kInvalidSocket);
    plat::CloseSocket(listener);  // the port is now free and nobody listens
    const std::uint32_t start = plat::TickCountMs();
    EXPECT_EQ(plat::ConnectLoopback(port, 2000), plat::kInvalidSocket);
    // Staying well under the 2000 ms limit shows a refusal, not a timeout.
    EXPECT_LT(plat::TickCountMs() - start, 1000u);
}

}  // namespace
