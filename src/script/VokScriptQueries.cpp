// The query table and its evaluation, with the queries on plain values: script flags and counters,
// arithmetic and conversions, comparisons and logic, random numbers, game settings and the tests
// whether a script id is bound. Every other family's id pops its listed arguments and reports
// itself unbuilt.
#include "script/VokScriptQueries.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQRandom.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptTable.h"
#include "state/IVokStateMgr.h"
#include "state/records/VokGameInfo.h"
#include "state/rules/VokRulesMgr.h"

namespace {

using F = VokScriptQueryFamily;

// An id is an index into this array, so rows keep their places and unused ids keep an empty kNone
// row; removing one would shift every later id. The letters of a row must match what its function
// pops, since a mismatch would leave the operand stack out of step for the rest of the script. A
// row missing at the end would be zero-filled, with null strings in place of empty ones. Integer
// and float variants of one operation, such as the two GetSum rows, differ by the suffix in their
// names and by their letters.
const VokScriptQueryInfo kQueries[kScriptQueryCount] = {
    {"GetFlag", "i", F::kValues},  // 0
    {"GetCounter", "i", F::kValues},  // 1
    {"GetSum (integer)", "ii", F::kValues},  // 2
    {"GetDifference (integer)", "ii", F::kValues},  // 3
    {"GetProduct (integer)", "ii", F::kValues},  // 4
    {"GetQuotient (integer)", "ii", F::kValues},  // 5
    {"GetSum (floating point)", "ff", F::kValues},  // 6
    {"GetDifference (floating point)", "ff", F::kValues},  // 7
    {"GetProduct (floating point)", "ff", F::kValues},  // 8
    {"GetQuotient (floating point)", "ff", F::kValues},  // 9
    {"ConvertToFloat", "i", F::kValues},  // 10
    {"ConvertToInteger", "f", F::kValues},  // 11
    {"CompareIntegers", "iii", F::kValues},  // 12
    {"CompareFloats", "ffi", F::kValues},  // 13
    {"CompareThings", "iii", F::kValues},  // 14
    {"And", "bb", F::kValues},  // 15
    {"Or", "bb", F::kValues},  // 16
    {"Not", "b", F::kValues},  // 17
    {"DiscardInteger", "i", F::kValues},  // 18
    {"GetKillsCompany", "i", F::kOrganisations},  // 19
    {"", "", F::kNone},  // 20
    {"", "", F::kNone},  // 21
    {"GetZero", "", F::kValues},  // 22
    {"GetCompanyWithMostKills", "", F::kOrganisations},  // 23
    {"IsDifficultyNormal", "", F::kValues},  // 24
    {"IsDifficultyHard", "", F::kValues},  // 25
    {"", "", F::kNone},  // 26
    {"GetRandomInteger", "ii", F::kValues},  // 27
    {"GetRandomFloat", "ff", F::kValues},  // 28
    {"ActorActive", "i", F::kOrganisations},  // 29
    {"GetNumberOfActiveActors", "", F::kOrganisations},  // 30
    {"GetFirstActiveActor", "", F::kOrganisations},  // 31
    {"GetNumberOfActiveCompanies", "", F::kOrganisations},  // 32
    {"GetFirstActiveCompany", "", F::kOrganisations},  // 33
    {"GetCurrentTeamSize", "i", F::kOrganisations},  // 34
    {"GetCurrentCompanySize", "i", F::kOrganisations},  // 35
    {"GetActorTeam", "i", F::kOrganisations},  // 36
    {"GetActorCompany", "i", F::kOrganisations},  // 37
    {"GetVehicleCompany", "i", F::kOrganisations},  // 38
    {"GetActorShooter", "i", F::kOrganisations},  // 39
    {"GetVehicleShooter", "i", F::kOrganisations},  // 40
    {"", "", F::kNone},  // 41
    {"", "", F::kNone},  // 42
    {"ActorSeen", "ii", F::kPerception},  // 43
    {"ActorHeard", "ii", F::kPerception},  // 44
    {"GetRange", "ii", F::kPerception},  // 45
    {"GetNearestActor", "i", F::kPerception},  // 46
    {"ActorTagInitialized", "i", F::kValues},  // 47
    {"GetPlayerActor", "", F::kOrganisations},  // 48
    {"GetPlayerPlatoon", "", F::kOrganisations},  // 49
    {"GetPlayerCompany", "", F::kOrganisations},  // 50
    {"", "", F::kNone},  // 51
    {"", "", F::kNone},  // 52
    {"IsHidden", "i", F::kMapObjects},  // 53
    {"IsShown", "i", F::kMapObjects},  // 54
    {"", "", F::kNone},  // 55
    {"", "", F::kNone},  // 56
    {"GetRoom", "i", F::kPerception},  // 57
    {"MapObjectDestroyed", "i", F::kMapObjects},  // 58
    {"", "", F::kNone},  // 59
    {"", "", F::kNone},  // 60
    {"IsBeingEscorted", "i", F::kOrganisations},  // 61
    {"GetEscortCompany", "i", F::kOrganisations},  // 62
    {"TeamSeen", "ii", F::kPerception},  // 63
    {"TeamHeard", "ii", F::kPerception},  // 64
    {"PlatoonSeen", "ii", F::kPerception},  // 65
    {"PlatoonHeard", "ii", F::kPerception},  // 66
    {"CompanySeen", "ii", F::kPerception},  // 67
    {"CompanyHeard", "ii", F::kPerception},  // 68
    {"TeamTagInitialized", "i", F::kValues},  // 69
    {"PlatoonTagInitialized", "i", F::kValues},  // 70
    {"CompanyTagInitialized", "i", F::kValues},  // 71
    {"VehicleTagInitialized", "i", F::kValues},  // 72
    {"IntegerToString", "i", F::kTexts},  // 73
    {"FloatToString", "f", F::kTexts},  // 74
    {"GetActorOwnerName", "i", F::kTexts},  // 75
    {"ConcatenateStrings", "ii", F::kTexts},  // 76
    {"GetCurrentPlatoonSize", "i", F::kOrganisations},  // 77
    {"TeamMembersAtLocation", "iif", F::kPerception},  // 78
    {"PlatoonMembersAtLocation", "iif", F::kPerception},  // 79
    {"CompanyMembersAtLocation", "iif", F::kPerception},  // 80
    {"PlatoonDemoChargeCount", "i", F::kOrganisations},  // 81
    {"PlatoonAntiTankRocketCount", "i", F::kOrganisations},  // 82
    {"ActorSeenByActor", "ii", F::kPerception},  // 83
    {"ActorHeardByActor", "ii", F::kPerception},  // 84
    {"PlatoonSeenByPlatoon", "ii", F::kPerception},  // 85
    {"PlatoonHeardByPlatoon", "ii", F::kPerception},  // 86
    {"ActorWounded", "i", F::kOrganisations},  // 87
    {"GetCentralArea", "", F::kMapObjects},  // 88
    {"GetValeInsertion", "", F::kMapObjects},  // 89
    {"GetValeExtraction", "", F::kMapObjects},  // 90
    {"GetBase", "i", F::kMapObjects},  // 91
    {"SpotlightHasTarget", "i", F::kMapObjects},  // 92
    {"SpotlightGetTarget", "i", F::kMapObjects},  // 93
    {"ZoneTagInitialized", "i", F::kValues},  // 94
    {"GetCompanyScore", "i", F::kOrganisations},  // 95
    {"GetActorPlatoon", "i", F::kOrganisations},  // 96
    {"CompanyPresent", "i", F::kOrganisations},  // 97
    {"GetKillLimit", "", F::kValues},  // 98
    {"GetCompanyColor", "i", F::kOrganisations},  // 99
    {"IsSinglePlayerGame", "", F::kValues},  // 100
    {"IsCoopGame", "", F::kValues},  // 101
    {"IsSoloGame", "", F::kValues},  // 102
    {"IsTeamGame", "", F::kValues},  // 103
    {"", "", F::kNone},  // 104
    {"", "", F::kNone},  // 105
    {"", "", F::kNone},  // 106
    {"", "", F::kNone},  // 107
    {"GetSpawnZoneSetSize", "i", F::kMapObjects},  // 108
    {"SpawnZoneSetEmpty", "i", F::kMapObjects},  // 109
    {"ActorInRange", "iif", F::kPerception},  // 110
    {"EffectTagInitialized", "i", F::kValues},  // 111
    {"IntegerToLString", "i", F::kTexts},  // 112
    {"FloatToLString", "f", F::kTexts},  // 113
    {"GetActorOwnerLName", "i", F::kTexts},  // 114
    {"ConcatenateLStrings", "ii", F::kTexts},  // 115
    {"IntegerToFString", "i", F::kTexts},  // 116
    {"FloatToFString", "f", F::kTexts},  // 117
    {"GetActorOwnerFName", "i", F::kTexts},  // 118
    {"ConcatenateFStrings", "ii", F::kTexts},  // 119
    {"IntegerToSString", "i", F::kTexts},  // 120
    {"FloatToSString", "f", F::kTexts},  // 121
    {"GetActorOwnerSName", "i", F::kTexts},  // 122
    {"ConcatenateSStrings", "ii", F::kTexts},  // 123
    {"PlatoonHasOrder", "i", F::kOrganisations},  // 124
    {"PlatoonOrderCompleted", "i", F::kOrganisations},  // 125
    {"PlatoonRespawnsUsed", "i", F::kOrganisations},  // 126
    {"GetActorByName", "i", F::kOrganisations},  // 127
    {"GetZoneRadius", "i", F::kMapObjects},  // 128
    {"GetZoneRadiusInteger", "i", F::kMapObjects},  // 129
};

// Values of the game description's lobby configuration that MultiplayerLobby is asked about; with
// any other configuration the three lobby queries all answer false.
constexpr std::int32_t kLobbyCoop = 2;
constexpr std::int32_t kLobbySolo = 3;
constexpr std::int32_t kLobbyTeam = 4;
// Divisors of this magnitude or smaller count as zero in FloatQuotient, so 5e-7 and -5e-7 do too.
constexpr float kNearZero = 1e-6f;

using vok_script::Word;

// The two operands, the second popped first.
struct Ints {
    // Here a is the operand pushed first, the left-hand one: a script that pushes 10 and then 3
    // gets a = 10 and b = 3, and its difference is 7.
    std::int32_t a, b;
};
Ints PopInts(VokScriptMgr& s) {
    // The pop of b needs a statement of its own ahead of the return, because the last operand
    // pushed is on top of the stack. Popping in the other order would turn every difference,
    // quotient and ordered comparison around.
    const std::int32_t b = s.PopInt();
    return {s.PopInt(), b};
}
struct Floats {
    float a, b;
};
Floats PopFloats(VokScriptMgr& s) {
    // Same order as PopInts: the top of the stack is the right-hand operand.
    const float b = s.PopFloat();
    return {s.PopFloat(), b};
}

// Sums, differences and products wrap at 32 bits.
std::int32_t Wrapped(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

// Division by zero yields the dividend; so does the one quotient 32 bits cannot hold.
std::uint32_t IntegerQuotient(VokScriptMgr& s) {
    const Ints v = PopInts(s);
    // Tested after both pops, so the stack is balanced on this path too. 7 divided by 0 logs the
    // line and answers 7.
    if (v.b == 0) {
        KQChannelLine(0, "Scripting query GetQuotient (integer) was asked to perform division by zero!");
        return Word(v.a);
    }
    // The lowest int32 divided by -1 would overflow, which is undefined in C++. Negating in 64
    // bits gives 2147483648, which Wrapped turns back into -2147483648; ordinary values are just
    // negated, 7 becoming -7.
    if (v.b == -1) return Word(Wrapped(-static_cast<std::int64_t>(v.a)));
    // Truncates toward zero, so -7 divided by 2 is -3.
    return Word(v.a / v.b);
}

std::uint32_t FloatQuotient(VokScriptMgr& s) {
    const Floats v = PopFloats(s);
    // The bound is inclusive and ignores the sign. A NaN divisor fails the test and goes on to the
    // division, which then yields NaN.
    if (std::fabs(v.b) <= kNearZero) {
        KQChannelLine(0, "Scripting query GetQuotient (floating point) was asked to perform division by zero!");
        return Word(v.a);
    }
    return Word(v.a / v.b);
}

// Truncated toward zero; a NaN is 0 and a value past the int32 range its nearest bound.
std::int32_t ToInteger(float value) {
    // Must come first: a NaN makes both range tests below false and would reach the cast, where
    // converting it is undefined.
    if (std::isnan(value)) return 0;
    // The int32 maximum, 2147483647, has no exact float, so the test uses the next power of two
    // with >=. The largest float below it is 2147483520, which still converts.
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    // Strictly less, because -2147483648 is exact as a float and is itself a valid int32.
    if (value < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    // In range by now, so the cast is defined: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<std::int32_t>(value);
}

std::uint32_t CompareIntegers(VokScriptMgr& s) {
    // The operator code is the last argument pushed, so it comes off before the two operands.
    // Pushing 3, 5, 1 asks whether 3 < 5 and answers 1.
    const std::int32_t op = s.PopInt();
    const Ints v = PopInts(s);
    switch (op) {
    case 0: return Word(v.a == v.b);
    case 1: return Word(v.a < v.b);
    case 2: return Word(v.a > v.b);
    case 3: return Word(v.a <= v.b);
    case 4: return Word(v.a >= v.b);
    case 5: return Word(v.a != v.b);
    // The operands are already popped when an unknown code gets here, so the stack stays in step
    // and the answer is false.
    default: KQASSERT(0); return Word(false);
    }
}

std::uint32_t CompareFloats(VokScriptMgr& s) {
    const std::int32_t op = s.PopInt();
    const Floats v = PopFloats(s);
    // These codes are not those of CompareIntegers: 0 is less-than here but equality there, and
    // floats have no equality test. With a NaN operand both orderings answer false.
    switch (op) {
    case 0: return Word(v.a < v.b);
    case 1: return Word(v.a > v.b);
    default: KQASSERT(0); return Word(false);
    }
}

// Objects by their game object, units by their unit id, zones and effects by what their variables
// stand for.
bool SameThing(const VokScriptMgr& s, std::int32_t thing1, std::int32_t thing2) {
    // An id always equals itself, even when it is bound to nothing.
    if (thing1 == thing2) return true;
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    // Once the first id resolves as an object the answer is settled here: the second must resolve
    // as an object too, and to the same value. Units follow the same rule on the next line.
    if (s.LookupObject(thing1, first)) return s.LookupObject(thing2, second) && first == second;
    if (s.LookupUnit(thing1, first)) return s.LookupUnit(thing2, second) && first == second;
    const auto resolved = [&s](std::int32_t thing) {
        // Starts as the id itself, which stands when neither lookup supplies a value. A variable
        // 12 that stands for 5 therefore matches a plain 5 that is bound to nothing, while two
        // different unbound ids stay different.
        std::int32_t value = thing;
        // The zone lookup is tried only when the effect lookup fails, so an effect binding takes
        // precedence.
        if (!s.LookupEffect(thing, value)) s.LookupZone(thing, value);
        return value;
    };
    return resolved(thing1) == resolved(thing2);
}

std::uint32_t CompareThings(VokScriptMgr& s) {
    const std::int32_t op = s.PopInt();
    const Ints v = PopInts(s);
    // Unlike the other comparisons, an unknown code answers false without an assertion; all three
    // arguments have been popped by then.
    if (op != 0 && op != 1) return Word(false);
    // Code 0 asks for sameness and code 1 for difference. With code 1 and two different things,
    // SameThing is false and (op == 0) is false; the two agree, so the answer is true.
    return Word(SameThing(s, v.a, v.b) == (op == 0));
}

std::int32_t Difficulty() {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    // Without a rules manager the level is 0, which query 24 reports as normal. A level other than
    // 0 or 1 makes both difficulty queries false.
    return rules ? rules->GetDifficultyLevel() : 0;
}

const VokGameInfo* GameDescription() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    // Null when there is no state manager, and callers also check for a null description, so the
    // queries built on it fall back to false or 0.
    return state ? state->GetGameDescription() : nullptr;
}

bool SinglePlayer() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state && state->InSinglePlayerMode();
}

// The lobby configuration is read only in a multiplayer game.
bool MultiplayerLobby(std::int32_t lobby) {
    const IVokStateMgr* state = IVokStateMgr::Get();
    // Outside a multiplayer game the coop, solo and team queries are therefore all false, whatever
    // the description holds.
    if (!state || !state->InMultiplayerMode()) return false;
    const VokGameInfo* game = GameDescription();
    return game && game->GetLobbyConfig() == lobby;
}

using Query = std::uint32_t (*)(VokScriptMgr& s);

// Gives the function for a kValues id, or null for an id it has no case for. The lambdas capture
// nothing, which lets them convert to the plain function pointer. The type handed to Word matters:
// a bool becomes 1 or 0, an integer keeps its bits and a float is stored as its bit pattern, so a
// changed expression type can change the word a script receives.
Query ValueQuery(std::int32_t id) {
    switch (id) {
    case 0: return [](VokScriptMgr& s) {
        // The outcome of Lookup is not tested; the initial false is the answer unless it writes a
        // value. Counters work the same way with 0.
        bool value = false;
        s.GetFlags().Lookup(s.PopInt(), value);
        return Word(value);
    };
    case 1: return [](VokScriptMgr& s) {
        std::int32_t value = 0;
        s.GetCounters().Lookup(s.PopInt(), value);
        return Word(value);
    };
    // One operand is widened first so that the sum is formed in 64 bits, where it cannot overflow;
    // Wrapped then cuts it down. 2147483647 plus 1 gives -2147483648.
    case 2: return [](VokScriptMgr& s) { const Ints v = PopInts(s); return Word(Wrapped(std::int64_t{v.a} + v.b)); };
    case 3: return [](VokScriptMgr& s) { const Ints v = PopInts(s); return Word(Wrapped(std::int64_t{v.a} - v.b)); };
    // The 64-bit product holds any pair of int32 values before it is cut: 65536 times 65536 is 2
    // to the 32nd and wraps to 0.
    case 4: return [](VokScriptMgr& s) { const Ints v = PopInts(s); return Word(Wrapped(std::int64_t{v.a} * v.b)); };
    case 5: return &IntegerQuotient;
    case 6: return [](VokScriptMgr& s) { const Floats v = PopFloats(s); return Word(v.a + v.b); };
    case 7: return [](VokScriptMgr& s) { const Floats v = PopFloats(s); return Word(v.a - v.b); };
    case 8: return [](VokScriptMgr& s) { const Floats v = PopFloats(s); return Word(v.a * v.b); };
    case 9: return &FloatQuotient;
    // Large integers are rounded, as a float has 24 significant bits: 16777217 becomes 16777216.
    case 10: return [](VokScriptMgr& s) { return Word(static_cast<float>(s.PopInt())); };
    case 11: return [](VokScriptMgr& s) { return Word(ToInteger(s.PopFloat())); };
    case 12: return &CompareIntegers;
    case 13: return &CompareFloats;
    case 14: return &CompareThings;
    case 15: return [](VokScriptMgr& s) {
        // Popped into a local before the && so that both operands always leave the stack. With
        // this pop on the right of the operator, a false first operand would skip it and strand a
        // word.
        const bool b = s.PopBool();
        return Word(s.PopBool() && b);
    };
    case 16: return [](VokScriptMgr& s) {
        // Same precaution as for And: a pop to the right of || would be skipped whenever the other
        // operand is true.
        const bool b = s.PopBool();
        return Word(s.PopBool() || b);
    };
    case 17: return [](VokScriptMgr& s) { return Word(!s.PopBool()); };
    // The comma runs the pop for its effect alone, then answers 0.
    case 18: return [](VokScriptMgr& s) { return s.PopInt(), Word(0); };
    case 22: return [](VokScriptMgr&) { return Word(0); };
    case 24: return [](VokScriptMgr&) { return Word(Difficulty() == 0); };
    case 25: return [](VokScriptMgr&) { return Word(Difficulty() == 1); };
    // The bounds go to the script manager's own generator in the order they were pushed.
    case 27: return [](VokScriptMgr& s) { const Ints v = PopInts(s); return Word(s.Random().IntRange(v.a, v.b)); };
    case 28: return [](VokScriptMgr& s) { const Floats v = PopFloats(s); return Word(s.Random().FloatRange(v.a, v.b)); };
    // Both ids share one function, which asks only whether the id resolves to an object; it does
    // not tell an actor from a vehicle. The object found is discarded.
    case 47:
    case 72: return [](VokScriptMgr& s) {
        std::uint32_t object = 0;
        return Word(s.LookupObject(s.PopInt(), object));
    };
    // Teams, platoons and companies are all looked up as units, so these three ids give the same
    // answer for the same argument.
    case 69:
    case 70:
    case 71: return [](VokScriptMgr& s) {
        std::uint32_t unit = 0;
        return Word(s.LookupUnit(s.PopInt(), unit));
    };
    case 94: return [](VokScriptMgr& s) {
        std::int32_t zone = 0;
        return Word(s.LookupZone(s.PopInt(), zone));
    };
    case 111: return [](VokScriptMgr& s) {
        std::int32_t effect = 0;
        return Word(s.LookupEffect(s.PopInt(), effect));
    };
    case 98: return [](VokScriptMgr&) {
        const VokGameInfo* game = GameDescription();
        // 0 when there is no state manager or no game description.
        return Word(game ? game->GetKillLimit() : 0);
    };
    case 100: return [](VokScriptMgr&) { return Word(SinglePlayer()); };
    case 101: return [](VokScriptMgr&) { return Word(MultiplayerLobby(kLobbyCoop)); };
    case 102: return [](VokScriptMgr&) { return Word(MultiplayerLobby(kLobbySolo)); };
    case 103: return [](VokScriptMgr&) { return Word(MultiplayerLobby(kLobbyTeam)); };
    // A null here is not an error by itself: EvaluateQuery takes it as unbuilt and drops the
    // listed arguments.
    default: return nullptr;
    }
}

// The query of the id in its family's file.
Query FamilyQuery(std::int32_t id, F family) {
    switch (family) {
    case F::kValues: return ValueQuery(id);
    case F::kTexts: return FindTextQuery(id);
    case F::kOrganisations: return FindOrganisationQuery(id);
    case F::kPerception: return FindPerceptionQuery(id);
    case F::kMapObjects: return FindMapObjectQuery(id);
    // Reached for kNone, though EvaluateQuery has turned such ids away before calling.
    default: return nullptr;
    }
}

}  // namespace

const VokScriptQueryInfo* GetScriptQueryInfo(std::int32_t id) { return vok_script::TableEntry(kQueries, id); }

std::int32_t FindScriptQuery(const char* name) { return vok_script::TableID(kQueries, name); }

const std::uint32_t* VokScriptMgr::EvaluateQuery(std::uint32_t& result, std::int32_t id) {
    // Set first so that the fault and unbuilt paths answer 0. The pointer returned is always to
    // the caller's own result, never null.
    result = 0;
    // An installed function takes precedence over the table and is tried before the id is checked
    // against it. It receives the stack untouched, so popping the arguments is its job.
    if (const QueryFunction installed = InstalledQuery(id)) {
        result = installed(*this);
        return &result;
    }
    const VokScriptQueryInfo* info = GetScriptQueryInfo(id);
    // An id outside the table and an empty row are treated alike. Nothing is popped, since no
    // argument list is known for them.
    if (!info || info->mFamily == F::kNone) {
        Fault("a query the interpreter does not know");
        return &result;
    }
    // Built queries pop their own arguments, so this path must return before the loop below, which
    // would otherwise take them off a second time.
    if (const Query query = FamilyQuery(id, info->mFamily)) {
        result = query(*this);
        return &result;
    }
    // One pop for each letter, whatever its type, because the values are thrown away: "iif" makes
    // three pops. This keeps the stack in step for the code that follows, which sees a result of
    // 0.
    for (std::size_t n = std::strlen(info->mArgs); n > 0; --n) PopInt();
    KQChannelLine(0, "Scripting query ", info->mName, " is not available yet: its arguments are dropped");
    return &result;
}
