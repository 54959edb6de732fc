/*
 * Finds the drive, directory, file name and extension of a path as index ranges, then copies or
 * splices those ranges. Small finders answer a position or kNone; getters turn one range into a
 * new string through Make, while the in-place edits hand a list of ranges to Join. Two name checks
 * turn away names that carry a drive or a parent step, and two calls ask the platform's file
 * search. The character-buffer forms at the end share the finders but write into the caller's
 * array.
 */
#include "core/files/KQPath.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/debug/KQAssert.h"
#include "platform/kernel/KernelFiles.h"

namespace {

// Not found is the largest size_t because 0 is a valid position. Test for it before doing
// arithmetic: kNone + 1 wraps to 0.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// Fits in an unsigned short, so the length casts that follow Join's check lose nothing.
constexpr std::size_t kMaxStringLength = 65534;

// A run of characters inside a string that outlives it.
struct Piece {
    // No terminator stands at the piece's end, so read it by length. It goes stale once its string
    // is changed.
    const char* chars;
    std::size_t length;
};

Piece Whole(const KQString& s) { return {s.CStr(), std::strlen(s.CStr())}; }
Piece Whole(const char* s) { return {s, std::strlen(s)}; }
// begin must not exceed end: the subtraction is unsigned and would wrap to a huge length.
Piece Range(const KQString& s, std::size_t begin, std::size_t end) { return {s.CStr() + begin, end - begin}; }

std::size_t FirstOf(const char* s, std::size_t n, char c) {
    const void* hit = std::memchr(s, c, n);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - s) : kNone;
}

std::size_t LastOf(const char* s, std::size_t n, char c) {
    // Keeping i one above the index lets the loop stop at 0 without an unsigned wrap; an empty run
    // answers kNone.
    for (std::size_t i = n; i > 0; --i) {
        if (s[i - 1] == c) return i - 1;
    }
    return kNone;
}

// Where the drive ends: just past the first colon, or 0.
std::size_t DriveEnd(const char* s, std::size_t n) {
    const std::size_t colon = FirstOf(s, n, ':');
    return colon == kNone ? 0 : colon + 1;
}

std::size_t LastSeparator(const char* s, std::size_t n) { return LastOf(s, n, '\\'); }

// The path's last dot, unless another dot stands right before it.
std::size_t ExtensionDot(const char* s, std::size_t n) {
    const std::size_t dot = LastOf(s, n, '.');
    // In a..b the last dot is at 2 with another at 1, so there is no extension.
    if (dot == kNone || (dot > 0 && s[dot - 1] == '.')) return kNone;
    return dot;
}

// Where the file name begins: after the last separator, or 0.
std::size_t FileNameStart(const char* s, std::size_t n) {
    const std::size_t sep = LastSeparator(s, n);
    return sep == kNone ? 0 : sep + 1;
}

// The extension dot when it lies in the file name. Edits cut only there: a dot in a
// directory name must not cost the path its file name.
std::size_t FileNameDot(const char* s, std::size_t n) {
    // For a.x\b the last dot is at 1 but the name starts at 4, so there is nothing to cut.
    const std::size_t dot = ExtensionDot(s, n);
    return (dot != kNone && dot >= FileNameStart(s, n)) ? dot : kNone;
}

KQString Make(Piece piece) {
    KQString result;
    if (piece.length > 0) result.Set(piece.chars, static_cast<unsigned short>(piece.length));
    return result;
}

// Replaces path with the pieces joined. The pieces may point into path itself: the
// result is built apart and assigned at the end. A result longer than a string can
// hold is refused, leaving path as it was.
bool Join(KQString& path, std::initializer_list<Piece> pieces) {
    std::size_t total = 0;
    for (const Piece& piece : pieces) total += piece.length;
    if (!KQVERIFY(total <= kMaxStringLength)) return false;
    KQString result(static_cast<int>(total));
    for (const Piece& piece : pieces) {
        if (piece.length == 0) continue;
        // Empty pieces are skipped above, so an empty result means this is the first piece with
        // characters; later ones are appended.
        if (result.IsEmpty()) {
            result.Set(piece.chars, static_cast<unsigned short>(piece.length));
        } else {
            KQString part = Make(piece);
            result += part;
        }
    }
    path = result;
    return true;
}

}  // namespace

KQString KQStripPathToDrive(const KQString& path) {
    const Piece p = Whole(path);
    return Make({p.chars, DriveEnd(p.chars, p.length)});
}

KQString KQGetDirectory(const KQString& path) {
    const Piece p = Whole(path);
    // For d:\a\b begin is 2 and the rest has its last backslash at 2, so the range from 2 to 5
    // gives "\a\".
    const std::size_t begin = DriveEnd(p.chars, p.length);
    const std::size_t sep = LastSeparator(p.chars + begin, p.length - begin);
    if (sep == kNone) return KQString();
    return Make(Range(path, begin, begin + sep + 1));
}

bool KQIsBareFileName(const KQString& name) {
    // Two dots are refused anywhere here, even inside a..b, while KQIsGameDataName refuses them
    // only as a whole part.
    if (name.IsEmpty() || name.Find(KQString("..")) != KQString::kNotFound) return false;
    for (const char* c = name.CStr(); *c; ++c) {
        if (*c == '\\' || *c == '/' || *c == ':') return false;
    }
    return true;
}

bool KQIsGameDataName(const KQString& name) {
    const char* text = name.CStr();
    const std::size_t length = name.Length();
    if (length == 0 || text[0] == '\\' || text[0] == '/') return false;
    std::size_t partStart = 0;
    // Runs one step past the end with a made-up backslash, so the last part is checked like the
    // others. In a\.. partStart is 2 and i reaches 4, a part of two dots, which is refused; a\..b
    // passes.
    for (std::size_t i = 0; i <= length; ++i) {
        const char c = i < length ? text[i] : '\\';
        if (c == ':') return false;
        if (c == '\\' || c == '/') {
            if (i - partStart == 2 && text[partStart] == '.' && text[partStart + 1] == '.') return false;
            partStart = i + 1;
        }
    }
    return true;
}

KQString KQGetFileName(const KQString& path) {
    const Piece p = Whole(path);
    return Make(Range(path, FileNameStart(p.chars, p.length), p.length));
}

KQString KQGetFileBaseName(const KQString& path) { return KQGetFileBaseName(path.CStr()); }

KQString KQGetFileBaseName(const char* path) {
    const KQPathPiece base = KQFindFileBaseName(path);
    return Make({base.chars, base.length});
}

KQPathPiece KQFindFileBaseName(const char* path) {
    const Piece p = Whole(path);
    const std::size_t begin = FileNameStart(p.chars, p.length);
    // Takes the plain last dot, not ExtensionDot, so a..b gives "a.". Searching from the name's
    // start keeps directory dots out.
    const std::size_t dot = LastOf(p.chars + begin, p.length - begin, '.');
    return {p.chars + begin, (dot == kNone ? p.length : begin + dot) - begin};
}

KQString KQGetFileExtension(const KQString& path) {
    const Piece p = Whole(path);
    const std::size_t dot = ExtensionDot(p.chars, p.length);
    if (dot == kNone) return KQString();
    return Make(Range(path, dot + 1, p.length));
}

void KQChangeFileExtension(KQString& path, const KQString& extension) {
    // An empty extension changes nothing; it does not remove the old one.
    if (extension.IsEmpty()) return;
    const Piece p = Whole(path);
    const std::size_t dot = FileNameDot(p.chars, p.length);
    // The dot is supplied here, so extension comes without one: b.old with txt gives b.txt, and a
    // name without an extension gets it appended.
    Join(path, {Range(path, 0, dot == kNone ? p.length : dot), Whole("."), Whole(extension)});
}

void KQSetFileName(KQString& path, const KQString& name) {
    const Piece p = Whole(path);
    // An empty name leaves just the part up to the last backslash.
    Join(path, {Range(path, 0, FileNameStart(p.chars, p.length)), Whole(name)});
}

void KQSetFileBaseName(KQString& path, const KQString& baseName) {
    if (baseName.IsEmpty()) return;
    if (path.IsEmpty()) {
        path = baseName;
        return;
    }
    const Piece p = Whole(path);
    const std::size_t dot = FileNameDot(p.chars, p.length);
    // The kept extension includes its dot, so d:\a\b.txt with base name c becomes d:\a\c.txt.
    const Piece extension = dot != kNone ? Range(path, dot, p.length) : Piece{"", 0};
    Join(path, {Range(path, 0, FileNameStart(p.chars, p.length)), Whole(baseName), extension});
}

void KQStripToFileBaseName(KQString& path) {
    const Piece p = Whole(path);
    const std::size_t dot = FileNameDot(p.chars, p.length);
    const std::size_t end = dot == kNone ? p.length : dot;
    Join(path, {Range(path, FileNameStart(p.chars, end), end)});
}

void KQSetPathDirectory(KQString& path, const KQString& directory) {
    if (directory.IsEmpty()) return;
    const Piece d = Whole(directory);
    const bool directoryHasSeparator = d.chars[d.length - 1] == '\\';
    const Piece separator = directoryHasSeparator ? Piece{"", 0} : Whole("\\");
    if (path.IsEmpty()) {
        Join(path, {d, separator});
        return;
    }
    const Piece p = Whole(path);
    // A drive-less directory keeps the path's drive.
    const std::size_t keep = FirstOf(d.chars, d.length, ':') == kNone ? DriveEnd(p.chars, p.length) : 0;
    // For d:\a\b.txt and directory \x, keep is 2 and nameStart is 5, giving d:\x\b.txt. A
    // directory with its own drive sets keep to 0, and the old drive is dropped.
    const std::size_t nameStart = keep + FileNameStart(p.chars + keep, p.length - keep);
    Join(path, {Range(path, 0, keep), d, separator, Range(path, nameStart, p.length)});
}

void KQChangeRoot(KQString& path, const KQString& root) {
    if (root.IsEmpty()) return;
    if (path.IsEmpty()) {
        path = root;
        return;
    }
    const Piece p = Whole(path);
    const Piece r = Whole(root);
    std::size_t begin = DriveEnd(p.chars, p.length);
    const bool partStartsWithSeparator = begin < p.length && p.chars[begin] == '\\';
    // Exactly one separator between the root and the rest, judged at the root's end.
    const bool rootEndsWithSeparator = r.chars[r.length - 1] == '\\';
    Piece separator{"", 0};
    if (rootEndsWithSeparator && partStartsWithSeparator) {
        ++begin;
    } else if (!rootEndsWithSeparator && !partStartsWithSeparator) {
        separator = Whole("\\");
    }
    Join(path, {r, separator, Range(path, begin, p.length)});
}

bool KQFileExists(const KQString& path) { return plat::FindFile(path.CStr(), nullptr); }

bool KQIsFileOlder(const KQString& path, const KQString& otherPath) {
    std::uint64_t time = 0;
    std::uint64_t otherTime = 0;
    // The times are compared only after both searches succeed, since a missing file has none;
    // equal times count as not older.
    if (!plat::FindFile(path.CStr(), &time) || !plat::FindFile(otherPath.CStr(), &otherTime)) return false;
    return time < otherTime;
}

KQString KQToPlatformPath(const KQString& path) { return path; }

namespace {

// Copies [begin, begin + length) of source into out (which may overlap it) and
// terminates it; false, with out emptied, when it does not fit.
bool CopyOut(char* out, std::size_t outSize, const char* source, std::size_t length) {
    // The terminator needs a place too: a buffer of 4 holds at most 3 characters. outSize must not
    // be 0, which CheckArguments has ruled out.
    if (length >= outSize) {
        out[0] = '\0';
        return false;
    }
    // Move first, terminate second: when out is path itself, an early terminator could overwrite
    // characters still to be copied.
    std::memmove(out, source, length);
    out[length] = '\0';
    return true;
}

bool CheckArguments(char* out, std::size_t outSize, const char* path) {
    if (out == nullptr || outSize == 0) return false;
    // A null path still empties out, so a caller that ignores the answer reads no old text.
    if (path == nullptr) {
        out[0] = '\0';
        return false;
    }
    return true;
}

}  // namespace

bool KQGetFileNameFromPath(char* out, std::size_t outSize, const char* path) {
    if (!CheckArguments(out, outSize, path)) return false;
    const std::size_t n = std::strlen(path);
    const std::size_t sep = LastSeparator(path, n);
    const std::size_t begin = (sep == kNone || sep == 0) ? 0 : sep + 1;
    return CopyOut(out, outSize, path + begin, n - begin);
}

bool KQGetDirectoryFromPath(char* out, std::size_t outSize, const char* path) {
    if (!CheckArguments(out, outSize, path)) return false;
    const std::size_t n = std::strlen(path);
    const std::size_t sep = LastSeparator(path, n);
    // Without a directory the answer is the current one, ".", which needs two characters of room.
    // Otherwise the copy stops before the backslash: d:\a\b gives d:\a.
    if (sep == kNone || sep == 0) return CopyOut(out, outSize, ".", 1);
    return CopyOut(out, outSize, path, sep);
}

bool KQStripExtension(char* out, std::size_t outSize, const char* path) {
    if (!CheckArguments(out, outSize, path)) return false;
    const std::size_t n = std::strlen(path);
    // A dot at index 0 does not start an extension, so .cfg is copied whole rather than emptied.
    const std::size_t dot = LastOf(path, n, '.');
    return CopyOut(out, outSize, path, (dot == kNone || dot == 0) ? n : dot);
}
