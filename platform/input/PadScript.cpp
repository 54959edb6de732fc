/*
 * Turns the text of a pad script into two lists sorted by frame, one of pad changes and one of
 * typed keys. Load reads the file and hands its text to Parse, which cuts it into lines and words,
 * checks a whole line before keeping anything from it, and mirrors each accepted change in a local
 * copy of the pads. That copy tells Parse at the end which pads need steps that let them go.
 * Apply, the code that moves the mirror, is also what playback uses, so both agree on what a step
 * does.
 */
#include "platform/input/PadScript.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/kernel/KernelFileIO.h"

namespace plat {

namespace {

using Control = PadScriptStep::Control;

// Ties a script word to the control kind and index stored in a step. Names must be lower case,
// because Words lower-cases what it reads before FindControl compares.
struct NamedControl {
    const char* name;
    Control control;
    std::uint8_t index;
};
// Read both ways: Parse looks a control up by name, Describe by kind and index. Each pair of kind
// and index must therefore stay unique, or Describe would name the first match.
constexpr NamedControl kControls[] = {
    {"lx", Control::Stick, 0},
    {"ly", Control::Stick, 1},
    {"rx", Control::Stick, 2},
    {"ry", Control::Stick, 3},
    {"a", Control::Analog, kPadA},
    {"b", Control::Analog, kPadB},
    {"x", Control::Analog, kPadX},
    {"y", Control::Analog, kPadY},
    {"black", Control::Analog, kPadBlack},
    {"white", Control::Analog, kPadWhite},
    {"lt", Control::Analog, kPadLeftTrigger},
    {"rt", Control::Analog, kPadRightTrigger},
    {"up", Control::Digital, 0},  // bit numbers of PadDigitalButton
    {"down", Control::Digital, 1},
    {"left", Control::Digital, 2},
    {"right", Control::Digital, 3},
    {"start", Control::Digital, 4},
    {"back", Control::Digital, 5},
    {"ls", Control::Digital, 6},
    {"rs", Control::Digital, 7},
};

// The answer points into the static table, so it stays valid after the word's buffer is reused;
// null means no control has that name.
const NamedControl* FindControl(std::string_view word) {
    for (const NamedControl& c : kControls)
        if (word == c.name) return &c;
    return nullptr;
}

// The words of one line, lower-cased, up to a "#".
class Words {
public:
    // Keeps pointers into the caller's text and copies nothing but the current word, so the text
    // must outlive this object.
    Words(const char* begin, const char* end) : mNext(begin), mEnd(end) {}

    // The rest of the line after one space, its line end taken off.
    std::string_view Rest() {
        // Only one separator goes, so further spaces belong to the typed text: two spaces after
        // "type" type one space.
        if (mNext < mEnd && (*mNext == ' ' || *mNext == '\t')) ++mNext;
        // A file with CRLF line ends leaves '\r' here; left in, it would make KeystrokeOf refuse
        // the whole 'type' line, since 13 is below 32.
        const char* end = mEnd;
        while (end > mNext && (end[-1] == '\r' || end[-1] == '\n')) --end;
        const std::string_view rest(mNext, static_cast<std::size_t>(end - mNext));
        mNext = mEnd;
        return rest;
    }

    // The next word; empty at the end of the line.
    std::string_view Next() {
        while (mNext < mEnd && std::isspace(static_cast<unsigned char>(*mNext))) ++mNext;
        // Jumping to the end makes every later call answer empty too, so a comment looks just like
        // the end of the line.
        if (mNext < mEnd && *mNext == '#') mNext = mEnd;
        mLength = 0;
        // A "#" ends a word even without a space before it: "a#b" gives "a", and the next call
        // finds the comment.
        while (mNext < mEnd && !std::isspace(static_cast<unsigned char>(*mNext)) && *mNext != '#') {
            // Characters past the buffer are counted but not stored, so a long word cannot overrun
            // it and is still consumed whole.
            if (mLength < sizeof mWord) mWord[mLength] = static_cast<char>(std::tolower(static_cast<unsigned char>(*mNext)));
            ++mLength;
            ++mNext;
        }
        // A word longer than any keyword or number reads as one that matches nothing.
        return std::string_view(mWord, mLength < sizeof mWord ? mLength : sizeof mWord);
    }

private:
    const char* mNext;
    const char* mEnd;
    // Every view Next returns points here, so the next call overwrites it; a caller that needs an
    // older word must copy it first.
    char mWord[24];
    std::size_t mLength = 0;
};

// Accepts a decimal number only if the whole word is one and it lies from low to high, both
// included. On false, value is left as it was.
bool ReadInt(std::string_view word, std::int64_t low, std::int64_t high, std::int64_t& value) {
    if (word.empty()) return false;
    const char* begin = word.data();
    // "+5" reads as 5. For "+-5" the plus stays in place, so from_chars fails on it instead of
    // reading -5.
    if (*begin == '+' && word.size() > 1 && begin[1] != '-') ++begin;  // from_chars takes '-' only
    std::int64_t parsed = 0;
    auto [end, error] = std::from_chars(begin, word.data() + word.size(), parsed);
    // The end check refuses a number with a tail, such as "12x", which from_chars alone would read
    // as 12. Digits too many for 64 bits come back as an error.
    if (error != std::errc() || end != word.data() + word.size() || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

// "name:line: what" through the log.
void Report(PadScriptLog log, const char* name, std::uint32_t line, const std::string& what) {
    if (!log) return;
    // snprintf cuts a message that does not fit, so a long name or word shortens the log line and
    // does no more.
    char text[640];
    std::snprintf(text, sizeof text, "input script %s:%u: %s", name, line, what.c_str());
    log(text);
}

std::string Quoted(std::string_view word) { return "'" + std::string(word) + "'"; }
std::string Quoted(const std::string& word) { return "'" + word + "'"; }

// True when no button is down and all four axes are zero. The packet number is left out, since it
// counts changes and says nothing about what is held.
bool AtRest(const PadState& state) {
    if (state.buttons || state.thumbLX || state.thumbLY || state.thumbRX || state.thumbRY) return false;
    for (std::uint8_t value : state.analogButtons)
        if (value) return false;
    return true;
}

}  // namespace

// Changes only what the step names and leaves packetNumber to the caller, which lets PlayUpTo
// count several steps of a frame as one packet. An index outside the sticks or analogue buttons
// changes nothing.
void PadScript::Apply(const PadScriptStep& step, PadState& state) {
    switch (step.control) {
        case Control::Stick: {
            const auto value = static_cast<std::int16_t>(step.value);
            // The order must match the stick indexes in kControls: 0 lx, 1 ly, 2 rx, 3 ry.
            std::int16_t* axes[] = {&state.thumbLX, &state.thumbLY, &state.thumbRX, &state.thumbRY};
            if (step.index < 4) *axes[step.index] = value;
            break;
        }
        case Control::Analog:
            if (step.index < kPadAnalogButtonCount) state.analogButtons[step.index] = static_cast<std::uint8_t>(step.value);
            break;
        case Control::Digital: {
            // The mask keeps the shift within 0 to 7. "back" has index 5, so its bit is 0x20: a
            // press ORs it in, a release clears it and leaves the other buttons alone.
            const auto bit = static_cast<std::uint16_t>(1u << (step.index & 7u));
            state.buttons = static_cast<std::uint16_t>(step.value ? (state.buttons | bit) : (state.buttons & ~bit));
            break;
        }
        case Control::Plug:
            // A pad pulled out or put back is at rest.
            state = PadState{state.packetNumber};
            break;
    }
}

// Works from the stored step, not from the script's words, so "press a" comes back as "a 255" and
// "release a" as "a 0"; only digital buttons read as press or release.
std::string PadScript::Describe(const PadScriptStep& step) {
    if (step.control == Control::Plug) return step.value ? "plug" : "unplug";
    for (const NamedControl& c : kControls) {
        if (c.control != step.control || c.index != step.index) continue;
        if (step.control == Control::Digital) return std::string(step.value ? "press " : "release ") + c.name;
        return std::string(c.name) + " " + std::to_string(step.value);
    }
    // Reached for a step whose kind and index are not in the table, such as a stick with index 4.
    return "?";
}

// Letters of either case share the upper-case virtual key while ascii keeps the case: 'n' gives
// key 'N' with ascii 'n'. Punctuation and space set ascii only. On false, stroke is not touched.
bool PadScript::KeystrokeOf(char c, Keystroke& stroke) {
    // Bytes above 126 are refused whether char is signed or not: they are then either negative,
    // and so below 32, or above 126.
    if (c < 32 || c > 126) return false;
    stroke = Keystroke();
    stroke.ascii = c;
    if (c >= 'a' && c <= 'z') stroke.virtualKey = static_cast<std::uint8_t>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z') stroke.virtualKey = static_cast<std::uint8_t>(c);
    else if (c >= '0' && c <= '9') stroke.virtualKey = static_cast<std::uint8_t>(c);
    return true;
}

// Names are compared exactly, so the caller passes them in lower case, as Words gives them. The
// arrow and page keys carry no character, and "grave" carries only its character.
bool PadScript::NamedKeystroke(std::string_view name, Keystroke& stroke) {
    static const struct {
        const char* name;
        std::uint8_t virtualKey;
        char ascii;
    } kKeys[] = {
        {"enter", 0x0D, '\r'}, {"backspace", 0x08, '\b'}, {"tab", 0x09, '\t'}, {"escape", 0x1B, 27},
        {"grave", 0, '`'},     {"left", 0x25, 0},         {"up", 0x26, 0},     {"right", 0x27, 0},
        {"down", 0x28, 0},     {"pageup", 0x21, 0},       {"pagedown", 0x22, 0},
    };
    for (const auto& k : kKeys) {
        if (name != k.name) continue;
        stroke = Keystroke();
        stroke.virtualKey = k.virtualKey;
        stroke.ascii = k.ascii;
        return true;
    }
    return false;
}

// Makes one pass over the lines. A refused line leaves no step, key, port bit or frame behind, so
// the lines after it are judged as if it were not there.
std::uint32_t PadScript::Parse(const char* text, std::size_t length, const char* name, PadScriptLog log) {
    mSteps.clear();
    mKeys.clear();
    mPortsUsed = 0;
    if (!name) name = "(script)";
    // With a length of zero the loop below does not run, so null text acts as an empty script.
    if (!text) length = 0;

    std::uint32_t refused = 0;
    std::uint32_t lastFrame = 0;
    PadState held[kMaxGamepadPorts];  // each pad's state after the lines read so far
    // Holds the changes of the current line until the whole line has proved good; declared out
    // here so its storage is reused.
    std::vector<PadScriptStep> line;
    const char* next = text;
    const char* end = text + length;
    for (std::uint32_t number = 1; next < end; ++number) {
        // The search is bounded by the length, so the text needs no terminating zero.
        const char* lineEnd = static_cast<const char*>(std::memchr(next, '\n', static_cast<std::size_t>(end - next)));
        if (!lineEnd) lineEnd = end;
        const char* begin = next;
        // A last line without a line end leaves next at end, which finishes the loop after that
        // line is handled.
        next = lineEnd < end ? lineEnd + 1 : end;

        auto refuse = [&](const std::string& what) {
            Report(log, name, number, what + ", line ignored");
            ++refused;
        };
        // The count leaves out '\n' but includes a '\r' before it.
        if (static_cast<std::size_t>(lineEnd - begin) > kMaxLineLength) {
            refuse("longer than " + std::to_string(kMaxLineLength) + " characters");
            continue;
        }
        Words words(begin, lineEnd);
        std::string_view word = words.Next();
        if (word.empty()) continue;  // blank or comment
        if (word != "frame") {
            refuse("starts with " + Quoted(word) + ", not 'frame'");
            continue;
        }
        std::int64_t frame = 0, port = 0;
        word = words.Next();
        if (!ReadInt(word, 0, kMaxFrame, frame)) {
            refuse("the frame must be a whole number from 0 to " + std::to_string(kMaxFrame) + ", not " + Quoted(word));
            continue;
        }
        // Keeps both lists in frame order, which playback relies on when it stops at the first
        // later entry. After frame 40 a line for frame 30 is refused, while a second line for
        // frame 40 is fine.
        if (static_cast<std::uint32_t>(frame) < lastFrame) {
            refuse("frame " + std::to_string(frame) + " comes before frame " + std::to_string(lastFrame) +
                   " of an earlier line");
            continue;
        }
        word = words.Next();
        if (word == "type" || word == "key") {
            // Gathered apart from mKeys so that one bad character late in the line drops all of
            // its keys.
            std::vector<PadScriptKey> keys;
            std::string error;
            PadScriptKey key;
            key.frame = static_cast<std::uint32_t>(frame);
            if (word == "type") {
                // Taken raw from the line, so case and "#" survive: "type nearClip 0.3" gives
                // twelve keys with a capital C, all due at the same frame. GetKeystroke then hands
                // them out one a call.
                const std::string_view typed = words.Rest();
                for (char c : typed) {
                    if (!KeystrokeOf(c, key.stroke)) {
                        error = "'type' takes printable characters only";
                        break;
                    }
                    keys.push_back(key);
                }
                if (error.empty() && keys.empty()) error = "nothing to type after 'type'";
            } else {
                word = words.Next();
                if (!NamedKeystroke(word, key.stroke)) error = "unknown key " + Quoted(word);
                else keys.push_back(key);
                // A comment after the key name is allowed, since Next answers empty at "#".
                // Testing error first keeps the unknown-key message from being replaced.
                if (error.empty() && !words.Next().empty()) error = "one key a 'key' line";
            }
            if (!error.empty()) {
                refuse(error);
                continue;
            }
            mKeys.insert(mKeys.end(), keys.begin(), keys.end());
            // Typed keys count towards the script's end as well: with a button pressed at frame 60
            // and a last 'type' line at frame 80, the pad is let go at 81.
            lastFrame = static_cast<std::uint32_t>(frame);
            continue;
        }
        if (word != "pad") {
            refuse("'pad N' must follow the frame, not " + Quoted(word));
            continue;
        }
        word = words.Next();
        // The range must hold before port is used below, both as an index into held and as a shift
        // count.
        if (!ReadInt(word, 0, kMaxGamepadPorts - 1, port)) {
            refuse("the pad must be 0 to " + std::to_string(kMaxGamepadPorts - 1) + ", not " + Quoted(word));
            continue;
        }

        line.clear();
        std::string error;
        for (word = words.Next(); !word.empty() && error.empty(); word = words.Next()) {
            PadScriptStep step;
            step.frame = static_cast<std::uint32_t>(frame);
            step.port = static_cast<std::uint8_t>(port);
            const bool press = word == "press";
            if (word == "plug" || word == "unplug") {
                step.control = Control::Plug;
                step.value = word == "plug" ? 1 : 0;
            } else if (press || word == "release") {
                const std::string verb(word);  // the next word reuses the buffer
                word = words.Next();
                const NamedControl* control = FindControl(word);
                // Sticks have no pressed position, so they take a number only; triggers and other
                // analogue buttons take either form.
                if (!control || control->control == Control::Stick) {
                    error = Quoted(verb) + " needs a button name, not " + Quoted(word);
                    break;
                }
                step.control = control->control;
                step.index = control->index;
                // "press a" stores 255, "press up" stores 1, and a release stores 0 for both.
                step.value = press ? (control->control == Control::Analog ? 255 : 1) : 0;
            } else {
                const NamedControl* control = FindControl(word);
                if (!control || control->control == Control::Digital) {
                    error = control ? Quoted(word) + " is a digital button: 'press " + std::string(word) + "' or 'release " +
                                          std::string(word) + "'"
                                    : "unknown control " + Quoted(word);
                    break;
                }
                // Copied for the error message, because reading the value overwrites the buffer
                // that word points to.
                const std::string what(word);
                const bool stick = control->control == Control::Stick;
                std::int64_t value = 0;
                word = words.Next();
                // A missing value reaches this as an empty word, which ReadInt refuses, so "lx" at
                // the end of a line is an error and not zero.
                if (!ReadInt(word, stick ? -32768 : 0, stick ? 32767 : 255, value)) {
                    error = Quoted(what) + " takes " + (stick ? "-32768 to 32767" : "0 to 255") + ", not " + Quoted(word);
                    break;
                }
                step.control = control->control;
                step.index = control->index;
                step.value = static_cast<std::int32_t>(value);
            }
            line.push_back(step);
        }
        if (error.empty() && line.empty()) error = "no change after 'pad " + std::to_string(port) + "'";
        if (!error.empty()) {
            refuse(error);
            continue;
        }
        // Only now does the line take effect. held follows the steps in file order, so "press a
        // release a" on one line ends at rest.
        for (const PadScriptStep& step : line) {
            Apply(step, held[step.port]);
            mSteps.push_back(step);
        }
        mPortsUsed |= 1u << port;
        lastFrame = static_cast<std::uint32_t>(frame);
    }

    // Whatever is still held when the script runs out is let go on the next frame.
    for (std::uint32_t port = 0; port < kMaxGamepadPorts; ++port) {
        // An unplugged pad counts as at rest, because Apply cleared it, so a script that ends by
        // pulling out a pad with a button down needs no release.
        if (AtRest(held[port])) continue;
        // NextFrame stops counting at kMaxFrame, so a step beyond it would not be reached; at that
        // limit the release shares the last frame.
        const std::uint32_t letGo = lastFrame < kMaxFrame ? lastFrame + 1 : lastFrame;
        if (log) {
            char text[256];
            std::snprintf(text, sizeof text,
                          "input script %s: ends with pad %u held or off centre; it is let go at frame %u", name, port,
                          letGo);
            log(text);
        }
        // value keeps its default of 0, so each step made from this one centres an axis or
        // releases a button. Controls already at rest get one too, which playback drops as no
        // change.
        PadScriptStep step;
        step.frame = letGo;
        step.port = static_cast<std::uint8_t>(port);
        for (std::uint8_t axis = 0; axis < 4; ++axis) {
            step.control = Control::Stick;
            step.index = axis;
            mSteps.push_back(step);
        }
        for (std::uint8_t button = 0; button < kPadAnalogButtonCount; ++button) {
            step.control = Control::Analog;
            step.index = button;
            mSteps.push_back(step);
        }
        for (std::uint8_t bit = 0; bit < 8; ++bit) {
            step.control = Control::Digital;
            step.index = bit;
            mSteps.push_back(step);
        }
    }
    return refused;
}

// True means the file was read, even if Parse refused some of its lines; those are reported
// through the log only.
bool PadScript::Load(const char* hostPath, PadScriptLog log) {
    mSteps.clear();
    mPortsUsed = 0;
    auto fail = [&](const char* what) {
        if (log) {
            char text[1200];
            std::snprintf(text, sizeof text, "input script %s: %s; no pad input is played", hostPath ? hostPath : "(none)",
                          what);
            log(text);
        }
        return false;
    };
    if (!hostPath || !*hostPath) return fail("no file named");
    std::ifstream in;
    // Binary mode keeps the bytes as they are on every host; the '\r' of a CRLF file is dealt with
    // in Words.
    if (!OpenRegularFileStream(hostPath, in, std::ios::in | std::ios::binary)) return fail("cannot be read");
    std::string text;
    char chunk[64 * 1024];
    // The last, short read fails the stream but still delivers bytes, hence the test on gcount.
    // Reading goes on at exactly kMaxFileBytes, so one more chunk tells a file of just that size
    // from a longer one.
    while (text.size() <= kMaxFileBytes && in.read(chunk, sizeof chunk).gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    // Reaching the end of the file sets other flags, so bad() singles out a real read error.
    if (in.bad()) return fail("cannot be read");
    if (text.size() > kMaxFileBytes) {
        text.resize(kMaxFileBytes);
        if (log) {
            char line[1200];
            std::snprintf(line, sizeof line, "input script %s: longer than %zu bytes; the rest is not read", hostPath,
                          kMaxFileBytes);
            log(line);
        }
    }
    Parse(text.data(), text.size(), hostPath, log);
    return true;
}

}  // namespace plat
