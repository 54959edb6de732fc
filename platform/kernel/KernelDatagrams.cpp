#include "platform/kernel/KernelDatagrams.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {

namespace {

sockaddr_in ToSockaddr(const Ipv4Address& host, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    std::memcpy(&address.sin_addr.s_addr, host.bytes, 4);
    return address;
}

Ipv4Endpoint FromSockaddr(const sockaddr_in& address) {
    Ipv4Endpoint endpoint{};
    std::memcpy(endpoint.address.bytes, &address.sin_addr.s_addr, 4);
    endpoint.port = ntohs(address.sin_port);
    return endpoint;
}

// The oldest refusal on the error queue: the destination it names.
bool TakeRefusal(int fd, Ipv4Endpoint* peer) {
    sockaddr_in offender{};
    char control[512];
    char data[1];
    iovec io{data, sizeof data};
    msghdr message{};
    message.msg_name = &offender;
    message.msg_namelen = sizeof offender;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    if (recvmsg(fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) return false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
        sock_extended_err error{};
        std::memcpy(&error, CMSG_DATA(c), sizeof error);
        if (error.ee_origin == SO_EE_ORIGIN_ICMP && error.ee_errno == ECONNREFUSED) {
            *peer = FromSockaddr(offender);
            return true;
        }
    }
    return false;
}

}  // namespace

SocketHandle CreateDatagramSocket(int* error) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) {
        if (error) *error = errno;
        return kInvalidSocket;
    }
    // Refusals (an ICMP port unreachable) reach an unconnected socket only through its
    // error queue, which names the refused destination.
    const int on = 1;
    setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    if (error) *error = 0;
    return fd;
}

int SetDatagramNonBlocking(SocketHandle socket) {
    const int flags = fcntl(socket, F_GETFL, 0);
    if (flags < 0 || fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0) return errno;
    return 0;
}

int SetDatagramBroadcast(SocketHandle socket) {
    const int on = 1;
    if (setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) return errno;
    if (setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return errno;
    return 0;
}

int BindDatagramSocket(SocketHandle socket, const Ipv4Address& host, std::uint16_t port) {
    const sockaddr_in address = ToSockaddr(host, port);
    if (bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return errno;
    return 0;
}

int SendDatagramTo(SocketHandle socket, const void* data, std::size_t size, const Ipv4Endpoint& destination) {
    const sockaddr_in address = ToSockaddr(destination.address, destination.port);
    for (;;) {
        if (sendto(socket, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), sizeof address) >= 0)
            return 0;
        if (errno == EINTR) continue;
        // A refusal reported here belongs to an earlier datagram: this one went out.
        if (errno == ECONNREFUSED) return 0;
        return errno;
    }
}

DatagramResult ReceiveDatagram(SocketHandle socket, void* buffer, std::size_t capacity) {
    DatagramResult result;
    // A refusal waiting on the error queue makes the receive below fail with ECONNREFUSED
    // (and, once taken, the next one the queue still holds makes the next receive fail), so
    // the queue is read only then, not before every receive.
    sockaddr_in sender{};
    iovec io{buffer, capacity};
    msghdr message{};
    message.msg_name = &sender;
    message.msg_namelen = sizeof sender;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    for (;;) {
        const ssize_t n = recvmsg(socket, &message, MSG_DONTWAIT);
        if (n >= 0) {
            result.peer = FromSockaddr(sender);
            result.size = static_cast<std::size_t>(n);
            result.status = (message.msg_flags & MSG_TRUNC) ? DatagramStatus::kTruncated : DatagramStatus::kReceived;
            return result;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return result;
        if (errno == ECONNREFUSED) {
            result.status = TakeRefusal(socket, &result.peer) ? DatagramStatus::kRefused : DatagramStatus::kWouldBlock;
            return result;
        }
        result.status = DatagramStatus::kError;
        result.error = errno;
        return result;
    }
}

}  // namespace plat
