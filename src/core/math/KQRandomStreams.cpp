/*
 * Keeps one table for the whole process that hands out a generator for each key, made on the first
 * request. ForOwner and ForKey check the kind and meet in Find, which looks the key up or appends
 * a stream seeded by OwnerSeed. Where Find yields nothing, ForOwner falls back on gRandom and
 * ForKey returns null. SetRunSeed belongs before the first request, since streams already made
 * keep their seed.
 */
#include "core/math/KQRandomStreams.h"

#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>

namespace {

struct Stream {
    std::string key;
    KQRandom random;
};

struct Table {
    std::uint32_t runSeed = 0;
    std::deque<Stream> streams;  // stable addresses: owners keep references
    // Points into streams, so the two are filled and cleared together.
    std::unordered_map<std::string, Stream*> byKey;
};

Table& Streams() {
    static Table table;
    return table;
}

std::uint32_t Fnv(std::uint32_t hash, const char* text) {
    // A null text leaves the hash unchanged.
    for (const char* c = text; c && *c; ++c) {
        hash ^= static_cast<unsigned char>(*c);
        hash *= 16777619u;
    }
    return hash;
}

// A 32-bit finaliser: nearby seeds and names give unrelated streams.
std::uint32_t Mix(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

KQRandom* Find(const std::string& key) {
    Table& table = Streams();
    const auto found = table.byKey.find(key);
    if (found != table.byKey.end()) return &found->second->random;
    // Tested after the lookup, so a full table still serves the keys it has.
    if (table.streams.size() >= KQRandomStreams::kMaxStreams) return nullptr;
    const std::size_t slash = key.find('/');
    if (slash == std::string::npos) return nullptr;
    Stream& made = table.streams.emplace_back();
    made.key = key;
    // Replaces the clock seed from KQRandom's constructor. The first slash splits the key:
    // "team/a/b" is kind "team", name "a/b".
    made.random.Seed(KQRandomStreams::OwnerSeed(table.runSeed, key.substr(0, slash).c_str(), key.c_str() + slash + 1));
    table.byKey.emplace(made.key, &made);
    return &made.random;
}

}  // namespace

void KQRandomStreams::SetRunSeed(std::uint32_t seed) { Streams().runSeed = seed; }

std::uint32_t KQRandomStreams::GetRunSeed() { return Streams().runSeed; }

std::uint32_t KQRandomStreams::OwnerSeed(std::uint32_t runSeed, const char* kind, const char* name) {
    std::uint32_t hash = Fnv(2166136261u, kind);
    hash = Fnv(hash, "/");
    hash = Fnv(hash, name);
    return Mix(hash ^ Mix(runSeed + 0x9E3779B9u));
}

// Takes a length so that ForKey can test the front of a key in place.
bool KQRandomStreams::IsKnownKind(const char* kind, std::uint32_t length) {
    for (const char* known : kKinds)
        if (std::strlen(known) == length && std::memcmp(known, kind, length) == 0) return true;
    return false;
}

KQRandom& KQRandomStreams::ForOwner(const char* kind, const char* name) {
    if (!kind || !IsKnownKind(kind, static_cast<std::uint32_t>(std::strlen(kind)))) return gRandom;
    std::string key(kind);
    key += '/';
    key += name ? name : "";
    // Cut to what ForKey accepts, so a saved key finds its stream again; names alike up to the cut
    // share one.
    if (key.size() > kMaxKeyLength) key.resize(kMaxKeyLength);
    KQRandom* found = Find(key);
    return found ? *found : gRandom;
}

std::uint32_t KQRandomStreams::Count() { return static_cast<std::uint32_t>(Streams().streams.size()); }

const char* KQRandomStreams::KeyAt(std::uint32_t index) { return Streams().streams[index].key.c_str(); }

const KQRandom& KQRandomStreams::StreamAt(std::uint32_t index) { return Streams().streams[index].random; }

KQRandom* KQRandomStreams::ForKey(const char* key, std::uint32_t length) {
    if (!key || length == 0 || length > kMaxKeyLength) return nullptr;
    const std::string text(key, length);
    const std::size_t slash = text.find('/');
    // A zero byte is refused because OwnerSeed and KeyAt handle the key as a C string, which would
    // end there.
    if (slash == std::string::npos || text.find('\0') != std::string::npos ||
        !IsKnownKind(text.c_str(), static_cast<std::uint32_t>(slash)))
        return nullptr;
    return Find(text);
}

// References handed out earlier dangle after this. The run seed stays, so the same keys start the
// same sequences again.
void KQRandomStreams::ForgetAll() {
    Table& table = Streams();
    table.byKey.clear();
    table.streams.clear();
}
