#include "platform/kernel/KernelDevMonitor.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <thread>

namespace plat {

namespace {

constexpr int kMaxClients = 4;
constexpr int kMaxProcessors = 4;
constexpr std::size_t kMaxProcessorName = 31;
constexpr std::size_t kOutputCapacity = 64 * 1024;
constexpr int kPollMs = 50;

struct Client {
    int socket = -1;
    char line[kDmMaxLineLength + 1];
    std::size_t lineLength = 0;
    bool lineCut = false;  // the current line overflowed; its rest is being dropped
    char output[kOutputCapacity];
    std::size_t outputLength = 0;  // guarded by gLock
    bool dropping = false;         // its output queue overflowed: the monitor's thread closes it
};

struct Processor {
    char name[kMaxProcessorName + 1] = "";
    DmCommandProcessor callback = nullptr;
};

struct Monitor {
    int listener = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    Client clients[kMaxClients];
    Processor processors[kMaxProcessors];
    std::thread thread;
};

std::mutex gLock;
Monitor* gMonitor = nullptr;  // guarded by gLock for the other threads
std::uint32_t gDroppedTools = 0;  // guarded by gLock

void Wake(Monitor& monitor) {
    const char byte = 1;
    ssize_t ignored = write(monitor.wakeWrite, &byte, 1);
    (void)ignored;
}

// Appends text and a line end to a client's output; the caller holds gLock.
bool Queue(Client& client, const char* text, std::size_t length) {
    const bool needsEnd = length == 0 || text[length - 1] != '\n';
    const std::size_t total = length + (needsEnd ? 1 : 0);
    if (client.outputLength + total > kOutputCapacity) return false;
    std::memcpy(client.output + client.outputLength, text, length);
    client.outputLength += length;
    if (needsEnd) client.output[client.outputLength++] = '\n';
    return true;
}

// Closes a connection; the caller holds gLock.
void CloseClientLocked(Client& client) {
    if (client.socket >= 0) close(client.socket);
    client.socket = -1;
    client.lineLength = 0;
    client.lineCut = false;
    client.outputLength = 0;
    client.dropping = false;
}

void CloseClient(Client& client) {
    std::lock_guard<std::mutex> hold(gLock);
    CloseClientLocked(client);
}

// Queues a line for one tool, or marks a tool whose queue has no room for it to be
// dropped: one tool that does not read must not hold up the others. The caller holds
// gLock.
bool QueueOrDrop(Client& client, const char* text, std::size_t length) {
    if (client.socket < 0 || client.dropping) return false;
    if (Queue(client, text, length)) return true;
    client.dropping = true;
    client.outputLength = 0;
    ++gDroppedTools;
    return false;
}

void RunLine(Monitor& monitor, Client& client) {
    char* line = client.line;
    std::size_t length = client.lineLength;
    if (length > 0 && line[length - 1] == '\r') --length;
    line[length] = '\0';
    if (length == 0) return;

    DmCommandProcessor callback = nullptr;
    const char* bang = std::strchr(line, '!');
    if (bang) {
        const std::size_t nameLength = static_cast<std::size_t>(bang - line);
        std::lock_guard<std::mutex> hold(gLock);
        for (const Processor& processor : monitor.processors) {
            if (processor.callback && std::strlen(processor.name) == nameLength &&
                strncasecmp(processor.name, line, nameLength) == 0) {
                callback = processor.callback;
                break;
            }
        }
    }

    char reply[kDmResponseSize + 16];
    if (!callback) {
        std::snprintf(reply, sizeof reply, "404- unknown processor");
    } else {
        char response[kDmResponseSize];
        response[0] = '\0';
        const std::uint32_t status = callback(line, response, sizeof response);
        response[sizeof response - 1] = '\0';
        std::snprintf(reply, sizeof reply, "%s%s", status == kDmSuccess ? "200- " : "400- ", response);
    }
    std::lock_guard<std::mutex> hold(gLock);
    QueueOrDrop(client, reply, std::strlen(reply));
}

void ReadFrom(Monitor& monitor, Client& client) {
    char buffer[4096];
    const ssize_t got = recv(client.socket, buffer, sizeof buffer, 0);
    if (got <= 0) {
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
        CloseClient(client);
        return;
    }
    for (ssize_t i = 0; i < got; ++i) {
        const char c = buffer[i];
        if (c == '\n') {
            RunLine(monitor, client);
            client.lineLength = 0;
            client.lineCut = false;
        } else if (client.lineLength < kDmMaxLineLength) {
            client.line[client.lineLength++] = c;
        } else {
            client.lineCut = true;  // keep the first kDmMaxLineLength characters only
        }
    }
}

void WriteTo(Client& client) {
    std::lock_guard<std::mutex> hold(gLock);
    if (client.outputLength == 0 || client.dropping) return;
    const ssize_t sent = send(client.socket, client.output, client.outputLength, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent <= 0) {
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        close(client.socket);
        client.socket = -1;
        client.outputLength = 0;
        return;
    }
    std::memmove(client.output, client.output + sent, client.outputLength - static_cast<std::size_t>(sent));
    client.outputLength -= static_cast<std::size_t>(sent);
}

void Accept(Monitor& monitor) {
    const int socket = accept4(monitor.listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) return;
    std::lock_guard<std::mutex> hold(gLock);
    for (Client& client : monitor.clients) {
        if (client.socket < 0) {
            client.socket = socket;
            client.lineLength = 0;
            client.lineCut = false;
            client.outputLength = 0;
            client.dropping = false;
            return;
        }
    }
    close(socket);  // every slot is taken
}

void Run(Monitor* monitor) {
    for (;;) {
        pollfd fds[2 + kMaxClients];
        int slotOf[2 + kMaxClients];
        int count = 0;
        fds[count] = {monitor->wakeRead, POLLIN, 0};
        slotOf[count++] = -1;
        fds[count] = {monitor->listener, POLLIN, 0};
        slotOf[count++] = -1;
        {
            std::lock_guard<std::mutex> hold(gLock);
            for (int i = 0; i < kMaxClients; ++i) {
                Client& client = monitor->clients[i];
                if (client.dropping) CloseClientLocked(client);
                if (client.socket < 0) continue;
                short events = POLLIN;
                if (client.outputLength > 0) events |= POLLOUT;
                fds[count] = {client.socket, events, 0};
                slotOf[count++] = i;
            }
        }
        if (poll(fds, static_cast<nfds_t>(count), kPollMs) < 0 && errno != EINTR) break;

        {
            std::lock_guard<std::mutex> hold(gLock);
            for (Client& client : monitor->clients)
                if (client.dropping) CloseClientLocked(client);
        }
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char drain[64];
            ssize_t n = read(monitor->wakeRead, drain, sizeof drain);
            // A zero-length read means the write end was closed: time to stop.
            if (n == 0) break;
        }
        if (fds[1].revents & POLLIN) Accept(*monitor);
        for (int i = 2; i < count; ++i) {
            Client& client = monitor->clients[slotOf[i]];
            if (client.socket != fds[i].fd) continue;
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) ReadFrom(*monitor, client);
            if (client.socket >= 0 && (fds[i].revents & POLLOUT)) WriteTo(client);
        }
    }
}

}  // namespace

bool StartDevMonitor(std::uint16_t port, std::uint16_t* boundPort) {
    std::unique_lock<std::mutex> hold(gLock);
    if (gMonitor) return false;
    hold.unlock();

    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return false;
    const int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 4) != 0) {
        close(listener);
        return false;
    }
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    if (boundPort) *boundPort = ntohs(address.sin_port);

    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(listener);
        return false;
    }
    auto* monitor = new Monitor;
    monitor->listener = listener;
    monitor->wakeRead = wake[0];
    monitor->wakeWrite = wake[1];
    hold.lock();
    gMonitor = monitor;
    hold.unlock();
    monitor->thread = std::thread(Run, monitor);
    return true;
}

void StopDevMonitor() {
    Monitor* monitor;
    {
        std::lock_guard<std::mutex> hold(gLock);
        monitor = gMonitor;
        gMonitor = nullptr;
    }
    if (!monitor) return;
    close(monitor->wakeWrite);  // the thread reads the end of the pipe and stops
    if (monitor->thread.joinable()) monitor->thread.join();
    close(monitor->wakeRead);
    close(monitor->listener);
    for (Client& client : monitor->clients) {
        if (client.socket >= 0) close(client.socket);
    }
    delete monitor;
}

bool IsDevMonitorRunning() {
    std::lock_guard<std::mutex> hold(gLock);
    return gMonitor != nullptr;
}

std::int32_t RegisterCommandProcessor(const char* name, DmCommandProcessor processor) {
    if (!name || !name[0] || !processor || std::strlen(name) > kMaxProcessorName || std::strchr(name, '!')) return -1;
    std::lock_guard<std::mutex> hold(gLock);
    if (!gMonitor) return -1;
    Processor* free = nullptr;
    for (Processor& entry : gMonitor->processors) {
        if (entry.callback && strcasecmp(entry.name, name) == 0) {
            entry.callback = processor;
            return 0;
        }
        if (!entry.callback && !free) free = &entry;
    }
    if (!free) return -1;
    std::snprintf(free->name, sizeof free->name, "%s", name);
    free->callback = processor;
    return 0;
}

std::uint32_t SendNotification(const char* text) {
    if (!text) return kDmSuccess;
    std::size_t length = std::strlen(text);
    if (length > kDmMaxLineLength) length = kDmMaxLineLength;
    std::lock_guard<std::mutex> hold(gLock);
    if (!gMonitor) return kDmNotRunning;
    const std::uint32_t droppedBefore = gDroppedTools;
    bool any = false;
    for (Client& client : gMonitor->clients) any = QueueOrDrop(client, text, length) || any;
    if (any || gDroppedTools != droppedBefore) Wake(*gMonitor);
    return kDmSuccess;
}

std::uint32_t TakeDroppedTools() {
    std::lock_guard<std::mutex> hold(gLock);
    const std::uint32_t dropped = gDroppedTools;
    gDroppedTools = 0;
    return dropped;
}

}  // namespace plat
