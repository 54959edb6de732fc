// LiveReplyFrames: the Live service's replies in arbitrary bytes, cut and read as a console
// cuts its stream from the service, for the fuzz targets of the replies' readers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/online/LiveWire.h"
#include "platform/online/OnlineTask.h"

namespace tavrin::fuzz {

// Calls `each(frame)` for every frame of the bytes that reads as a reply; the rest are passed
// over as the console passes them.
template <typename Each>
void ForEachLiveReply(const std::uint8_t* data, std::size_t size, Each&& each) {
    plat::LiveFrameBuffer buffer;
    buffer.Append(data, size);
    const std::uint8_t* body = nullptr;
    std::size_t length = 0;
    bool bad = false;
    while (buffer.Next(body, length, bad)) {
        plat::LiveFrame frame;
        if (plat::ReadLiveFrame(body, length, plat::LiveWireSide::kConsole, frame) != plat::LiveWireError::kNone ||
            !frame.IsReply())
            continue;
        each(frame);
    }
}

// The task a reply goes to: of its request's kind, on port 0.
inline void ReplyTask(plat::OnlineTask& task, const plat::LiveFrame& frame) {
    task.kind = static_cast<std::uint16_t>(frame.kind & ~plat::kLiveReplyBit);
    task.port = 0;
}

}  // namespace tavrin::fuzz
