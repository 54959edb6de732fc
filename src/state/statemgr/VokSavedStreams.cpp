/*
 * Moves keyed random streams into a saved game and back. Loading takes two steps: Read fills a
 * scratch list and leaves the running streams alone, then Apply finds a stream by its key and
 * installs the state. The bytes carry no field tags, so Write and Read must keep the same order.
 */
#include "state/statemgr/VokSavedStreams.h"

#include "core/debug/KQDebugger.h"
#include "core/math/KQRandomStreams.h"
#include "frame/messages/VokStreamReader.h"

namespace {

// A key of one character at least, its seed, index and ring.
constexpr std::uint32_t kMinStreamBytes = 4 + 1 + 4 + 4 + 4 * KQRandom::kStateSize;

}  // namespace

void VokSavedStreams::Write(std::ostream& out) {
    const std::uint32_t count = KQRandomStreams::Count();
    VokPut<std::uint32_t>(out, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const KQRandom& stream = KQRandomStreams::StreamAt(i);
        VokPutText(out, KQString(KQRandomStreams::KeyAt(i)));
        VokPut<std::uint32_t>(out, stream.GetSeed());
        VokPut<std::uint32_t>(out, stream.GetIndex());
        for (int w = 0; w < KQRandom::kStateSize; ++w) VokPut<std::uint32_t>(out, stream.GetState(w));
    }
}

bool VokSavedStreams::Read(VokStreamReader& in) {
    mSaved.clear();
    // With 55 ring words the smallest entry is 4 + 1 + 4 + 4 + 220 = 233 bytes.
    const std::uint32_t count = in.Count<std::uint32_t>(kMinStreamBytes, KQRandomStreams::kMaxStreams, "random stream count");
    for (std::uint32_t i = 0; i < count && in.Ok(); ++i) {
        Saved saved;
        const KQString key = in.Text(KQRandomStreams::kMaxKeyLength);
        saved.seed = in.Get<std::uint32_t>();
        saved.index = in.Get<std::uint32_t>();
        for (std::uint32_t& word : saved.words) word = in.Get<std::uint32_t>();
        if (!in.Ok()) break;
        if (saved.index >= static_cast<std::uint32_t>(KQRandom::kStateSize)) {
            in.Fail("random stream ring index", saved.index);
            break;
        }
        saved.key.assign(key.CStr(), key.Length());
        // The kind is the text before the first slash: "abc/7" passes a length of 3. A zero byte
        // inside is refused because a C string would end there.
        const std::size_t slash = saved.key.find('/');
        if (slash == std::string::npos || saved.key.find('\0') != std::string::npos ||
            !KQRandomStreams::IsKnownKind(saved.key.c_str(), static_cast<std::uint32_t>(slash))) {
            KQChannelLine(0, "VokStateMgr::Read - the random stream of unknown owner \"", key.CStr(), "\" skipped");
            // The entry's words are already consumed, so the next key still starts in the right
            // place.
            continue;
        }
        mSaved.push_back(saved);
    }
    if (!in.Ok()) mSaved.clear();
    return in.Ok();
}

void VokSavedStreams::Apply() {
    for (const Saved& saved : mSaved) {
        KQRandom* stream = KQRandomStreams::ForKey(saved.key.c_str(), static_cast<std::uint32_t>(saved.key.size()));
        // gRandom itself is refused as a target, so a saved owner's state cannot overwrite it.
        if (!stream || stream == &gRandom || !stream->SetState(saved.seed, saved.words, saved.index))
            KQChannelLine(0, "VokStateMgr::Read - the random stream of \"", saved.key.c_str(), "\" not restored");
    }
    mSaved.clear();
}
