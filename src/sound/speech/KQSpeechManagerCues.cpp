// The speech manager's cue tables: the squad, enemy and dialogue matrices, the named cues and
// the spot lines, and the lookups on them.
#include <cstdio>

#include "core/debug/KQAssert.h"
#include "core/math/KQRandom.h"
#include "sound/speech/KQSpeechManager.h"
#include "state/IVokStateMgr.h"

namespace {

// One cell's run: first and last id (last -1: the first alone; first -1: unset).
struct Run {
    std::int32_t mFirst;
    std::int32_t mLast;
};
// The soldiers' table uses this once, in row 7 at cue type 17. BuildSquadCues skips such a cell,
// so the matrix entry stays as it was constructed.
constexpr Run kNone{-1, -1};

// The soldiers' rows end at cue type 17; types 18 to 33 are filled for the command voice alone.
// Widening this needs a new run in each of the eleven rows: a cell left out would be
// zero-initialized, and its first id of 0 passes the -1 test as a real line.
constexpr std::int32_t kSquadColumns = 18;
// One priority for each cue type, shared by the eleven soldier rows. The command voice and rows 12
// and up do not read it; BuildSquadCues gives them their priorities directly.
constexpr std::int32_t kSquadPriorities[kSquadColumns] = {3, 2, 2, 6, 0, 5, 5, 0, 2, 2, 2, 2, 2, 2, 2, 0, 4, 3};

// The squad soldiers' voices, rows 0 to 10, cue types 0 to 17.
constexpr Run kSquadRowsTable[11][kSquadColumns] = {
    {{762, 763}, {784, 785}, {786, 787}, {795, 796}, {797, 806}, {812, 819}, {837, 842}, {845, 847}, {851, 852},
     {853, 854}, {855, -1}, {857, -1}, {858, -1}, {859, -1}, {860, -1}, {861, 872}, {875, 880}, {832, -1}},
    {{917, 918}, {939, 940}, {941, 942}, {950, 951}, {952, 961}, {966, 973}, {987, 992}, {995, 997}, {1001, 1002},
     {1003, 1004}, {1005, -1}, {1007, -1}, {1008, -1}, {1010, -1}, {1011, -1}, {1012, 1023}, {1024, 1029}, {978, -1}},
    {{1063, 1064}, {1085, 1086}, {1087, 1088}, {1096, 1097}, {1098, 1107}, {1113, 1120}, {1138, 1143}, {1146, 1148},
     {1152, 1153}, {1154, 1155}, {1156, -1}, {1158, -1}, {1159, -1}, {1161, -1}, {1162, -1}, {1163, 1174},
     {1175, 1180}, {1125, -1}},
    {{1248, 1249}, {1270, 1271}, {1272, 1273}, {1281, 1282}, {1283, 1292}, {1296, 1299}, {1309, 1314}, {1317, 1319},
     {1323, 1324}, {1325, 1326}, {1327, -1}, {1329, -1}, {1330, -1}, {1332, -1}, {1333, -1}, {1334, 1339},
     {1340, 1345}, {1304, -1}},
    {{1365, 1366}, {1387, 1388}, {1389, 1390}, {1398, 1399}, {1400, 1409}, {1415, 1422}, {1440, 1445}, {1448, 1450},
     {1454, 1455}, {1456, 1457}, {1458, -1}, {1460, -1}, {1461, -1}, {1462, -1}, {1463, -1}, {1464, 1475},
     {1476, 1481}, {1435, -1}},
    {{1517, 1518}, {1539, 1540}, {1541, 1542}, {1550, 1551}, {1552, 1561}, {1565, 1568}, {1578, 1583}, {1586, 1588},
     {1592, 1593}, {1594, 1595}, {1596, -1}, {1598, -1}, {1599, -1}, {1601, -1}, {1602, -1}, {1603, 1608},
     {1609, 1614}, {1577, -1}},
    {{1634, 1635}, {1656, 1657}, {1658, 1659}, {1667, 1668}, {1669, 1678}, {1684, 1691}, {1709, 1714}, {1717, 1719},
     {1723, 1724}, {1725, 1726}, {1727, -1}, {1729, -1}, {1730, -1}, {1731, -1}, {1732, -1}, {1733, 1744},
     {1745, 1750}, {1704, -1}},
    {{1847, 1848}, {1869, 1870}, {1871, 1872}, {1880, 1881}, {1882, 1891}, {1897, 1900}, {1917, 1922}, {1925, 1927},
     {1931, 1932}, {1933, 1934}, {1935, -1}, {1937, -1}, {1938, -1}, {1940, -1}, {1941, -1}, {1942, 1953},
     {1954, 1959}, kNone},
    {{1995, 1996}, {2017, 2018}, {2019, 2020}, {2028, 2029}, {2030, 2039}, {2045, 2048}, {2066, 2071}, {2074, 2076},
     {2080, 2081}, {2082, 2083}, {2084, -1}, {2086, -1}, {2087, -1}, {2089, -1}, {2090, -1}, {2091, 2102},
     {2105, 2110}, {2065, -1}},
    {{2188, 2189}, {2210, 2211}, {2212, 2213}, {2221, 2222}, {2223, 2232}, {2237, 2244}, {2258, 2263}, {2266, 2268},
     {2272, 2273}, {2274, 2275}, {2276, -1}, {2278, -1}, {2279, -1}, {2281, -1}, {2282, -1}, {2283, 2294},
     {2295, 2300}, {2253, -1}},
    {{2320, 2321}, {2342, 2343}, {2344, 2345}, {2353, 2354}, {2355, 2364}, {2368, 2371}, {2381, 2386}, {2389, 2391},
     {2395, 2396}, {2397, 2398}, {2399, -1}, {2401, -1}, {2402, -1}, {2403, -1}, {2404, -1}, {2405, 2410},
     {2413, 2418}, {2376, -1}},
};

// The command voice's orders, cue types 18 to 33.
constexpr Run kCommandOrders[16] = {
    {2819, 2820}, {2821, 2822}, {2823, 2824}, {2825, 2826}, {2827, 2828}, {2829, 2830}, {2831, 2832}, {2833, 2834},
    {2838, 2839}, {2840, 2841}, {2842, 2843}, {2844, 2845}, {2846, 2847}, {2848, 2849}, {2850, 2851}, {2852, 2853},
};

// Rows 12 to 15: the death and the pain cry.
constexpr Run kFriendlyCries[4][2] = {
    {{2902, 2903}, {2904, 2909}},
    {{2515, 2516}, {2517, 2522}},
    {{2874, 2875}, {2876, 2881}},
    {{2961, 2962}, {2963, 2968}},
};

// A pair has a direction: {0, 4} is row 0 speaking about row 4, and {4, 0} is another entry with
// its own ids. A pair without an entry, such as {0, 1}, is not set by BuildDialogueCues.
struct DialogueRow {
    std::int32_t mSpeaker;
    std::int32_t mSubject;
    Run mKilled;  // type 1
    Run mDown;    // type 0
};
// Speakers 6 and 8 each have one set of ids for both subjects 0 and 3 (1681 with 1696 to 1699, and
// 2042 with 2053 to 2056). Both subjects still need an entry, because GetDialogueCue looks at the
// exact pair.
constexpr DialogueRow kDialogue[] = {
    {0, 4, {808, -1}, {820, 823}},     {0, 5, {809, -1}, {824, 827}},     {0, 6, {810, -1}, {828, 831}},
    {0, 8, {811, -1}, {833, 836}},     {1, 2, {963, -1}, {974, 977}},     {1, 7, {964, -1}, {979, 982}},
    {1, 9, {965, -1}, {983, 986}},     {2, 1, {1109, -1}, {1121, 1124}},  {2, 7, {1110, -1}, {1126, 1129}},
    {2, 9, {1111, -1}, {1130, 1133}},  {2, 10, {1112, -1}, {1134, 1137}}, {3, 6, {1294, -1}, {1300, 1303}},
    {3, 8, {1295, -1}, {1305, 1308}},  {4, 0, {1411, -1}, {1423, 1426}},  {4, 5, {1412, -1}, {1427, 1430}},
    {4, 6, {1413, -1}, {1431, 1434}},  {4, 8, {1414, -1}, {1436, 1439}},  {5, 0, {1563, -1}, {1569, 1572}},
    {5, 4, {1564, -1}, {1573, 1576}},  {6, 0, {1681, -1}, {1696, 1699}},  {6, 3, {1681, -1}, {1696, 1699}},
    {6, 4, {1682, -1}, {1700, 1703}},  {6, 8, {1683, -1}, {1705, 1708}},  {7, 1, {1893, -1}, {1901, 1904}},
    {7, 2, {1894, -1}, {1905, 1908}},  {7, 9, {1895, -1}, {1909, 1912}},  {7, 10, {1896, -1}, {1913, 1916}},
    {8, 0, {2042, -1}, {2053, 2056}},  {8, 3, {2042, -1}, {2053, 2056}},  {8, 4, {2043, -1}, {2057, 2060}},
    {8, 6, {2061, 2064}, {2044, -1}},  {9, 1, {2234, -1}, {2245, 2248}},  {9, 2, {2235, -1}, {2249, 2252}},
    {9, 7, {2236, -1}, {2254, 2257}},  {10, 2, {2366, -1}, {2375, -1}},   {10, 7, {2367, -1}, {2377, 2380}},
};

struct EnemyRow {
    std::int32_t mPriority;
    // Indexed by enemy voice set. BuildEnemyCues reads it with a set number below kEnemySets, so
    // that constant must not grow past three without a new column here.
    Run mSets[3];
};
// A row's position is its cue type. HandleHumanDamaged asks for 8, 10, 11 and 12 by number, so a
// row inserted in the middle would give those events other lines.
constexpr EnemyRow kEnemy[KQSpeechManager::kEnemyCueTypes] = {
    {3, {{2533, 2536}, {2630, 2633}, {2727, 2730}}}, {3, {{2531, -1}, {2628, -1}, {2725, -1}}},
    {3, {{2530, -1}, {2627, -1}, {2724, -1}}},       {3, {{2553, 2556}, {2650, 2653}, {2747, 2750}}},
    {3, {{2583, 2586}, {2680, 2683}, {2777, 2780}}}, {3, {{2537, 2540}, {2634, 2637}, {2731, 2734}}},
    {3, {{2541, 2544}, {2638, 2641}, {2735, 2738}}}, {3, {{2545, 2550}, {2642, 2647}, {2739, 2744}}},
    {4, {{2615, 2620}, {2712, 2717}, {2809, 2814}}}, {4, {{2621, 2622}, {2718, 2719}, {2815, 2816}}},
    {4, {{2623, 2624}, {2720, 2721}, {2817, 2818}}}, {6, {{2557, 2562}, {2654, 2659}, {2751, 2756}}},
    {6, {{2566, 2569}, {2666, 2667}, {2763, 2764}}}, {2, {{2579, 2582}, {2676, 2679}, {2773, 2776}}},
    {0, {{2595, 2606}, {2692, 2703}, {2789, 2800}}}, {2, {{2551, 2552}, {2648, 2649}, {2745, 2746}}},
    {0, {{2607, 2614}, {2704, 2711}, {2801, 2808}}}, {2, {{2587, 2590}, {2684, 2687}, {2781, 2784}}},
    {2, {{2567, 2568}, {2664, 2665}, {2761, 2762}}}, {2, {{2569, 2570}, {2666, 2667}, {2763, 2764}}},
    {2, {{2571, 2572}, {2668, 2669}, {2765, 2766}}}, {2, {{2591, 2594}, {2688, 2691}, {2785, 2788}}},
    {2, {{2573, 2578}, {2670, 2675}, {2767, 2772}}}, {2, {{2529, -1}, {2626, -1}, {2723, -1}}},
};

// Named cues: runs of a pattern with a number from first to last, consecutive ids.
struct NamedRun {
    // Used as the snprintf format, so it may hold one int conversion at most. A pattern without
    // one, like the greetings, ignores the number. Keep new names in upper case, since
    // SpeakNamedCue upper-cases a request before it looks it up.
    const char* mPattern;
    std::int32_t mFirst;
    std::int32_t mLast;
    std::int32_t mFirstID;
};
// Order matters where a name repeats. The run 1 to 5 from 2457 puts M07_COMMAND_CUE_05 at 2461,
// and the three later rows for number 5 do not replace it.
constexpr NamedRun kNamedRuns[] = {
    {"M01_COMMAND_CUE_%02d", 1, 7, 2420},   {"M02_COMMAND_CUE_%02d", 1, 4, 2427},
    {"M03_COMMAND_CUE_%02d", 1, 6, 2431},   {"M04_COMMAND_CUE_%02d", 1, 9, 2437},
    {"M05_COMMAND_CUE_%02d", 1, 9, 2446},   {"M06_COMMAND_CUE_%02d", 1, 2, 2455},
    {"M07_COMMAND_CUE_%02d", 1, 5, 2457},   {"M07_COMMAND_CUE_%02d", 5, 5, 2462},
    {"M07_COMMAND_CUE_%02d", 5, 5, 2463},   {"M07_COMMAND_CUE_%02d", 5, 5, 2464},
    {"M07_COMMAND_CUE_%02d", 6, 6, 2465},   {"M08_COMMAND_CUE_%02d", 1, 6, 2466},
    {"M09_COMMAND_CUE_%02d", 1, 6, 2472},   {"M10_COMMAND_CUE_%02d", 1, 5, 2478},
    {"M11_COMMAND_CUE_%02d", 1, 5, 2483},   {"M12_COMMAND_CUE_%02d", 1, 8, 2488},
    {"M13_COMMAND_CUE_%02d", 1, 1, 2496},   {"M14_COMMAND_CUE_%02d", 1, 9, 2497},
    {"M15_COMMAND_CUE_%02d", 1, 6, 2506},   {"DORRIK_GREETING ", 0, 0, 2301},
    {"QL_GREETING ", 0, 0, 1615},           {"SALTEN_GREETING ", 0, 0, 1346},
    {"M06_GERMAN_CUE_%02d", 1, 5, 2523},    {"M02_PILOT_CUE_%02d ", 1, 1, 2866},
    {"M07_PILOT_CUE_%02d ", 1, 5, 2867},    {"M12_PILOT_CUE_%02d ", 1, 2, 2872},
    {"M01_BRITISH_CUE_%02d ", 1, 4, 2910},  {"M02_BRITISH_CUE_%02d ", 1, 1, 2914},
    {"BRITISH_CUE_%02d ", 1, 2, 2900},      {"M08_US_CUE_%02d ", 1, 4, 2949},
    {"M10_US_CUE_%02d ", 1, 2, 2953},       {"M13_US_CUE_%02d ", 1, 6, 2955},
};

// The index is the spot type. kSpotVariantCounts and kGenericSpotOffset are read with the same
// index, so the three tables must change together.
constexpr const char* kGenericSpots[KQSpeechManager::kGenericSpotTypes] = {
    "SPOT_01_FOLLOW_ALLIES",         "SPOT_02_INCOMING_ALLIES",  "SPOT_03_GOOD_COVER_HERE",
    "SPOT_04_ENEMY_ADVANCING",       "SPOT_05_MUST_CLEAR_LZ",    "SPOT_06_ENEMY_IN_COVER",
    "SPOT_07_GET_BEHIND_COVER",      "SPOT_08_ENEMY_HELO",       "SPOT_09_ENEMY_HAS_MG",
    "SPOT_10_ENEMY_SHOOTING_MG",     "SPOT_11_ENEMY_HERE",       "SPOT_12_ENEMY_NEAR",
    "SPOT_13_ENEMY_VEHICLE_TO_REAR", "SPOT_14_ENEMY_RPGS",       "SPOT_15_ENEMY_SNIPERS",
    "SPOT_16_ENEMY_VEHICLES",        "SPOT_17_ENEMY_WARNING",    "SPOT_18_ENEMY_HELO_DOWN",
    "SPOT_19_KILL_DRIVER",           "SPOT_20_KILL_OBJECT",      "SPOT_21_KILL_ARMORED_VEHICLES",
    "SPOT_22_KILL_VEHICLE",          "SPOT_23_MOVE_TO_OBJECTIVE",
};

// The missions' spot lines: the mission, how many, in value order from 23.
struct SpotMission {
    std::int32_t mMission;
    std::int32_t mCount;
};
// Types are dealt out by running total: mission 1 has 23 to 61, mission 2 has 62 to 66, mission 3
// has 67 to 72. BuildSpotTypes and MissionSpotStart both walk this table in order, which keeps
// names and sounds on the same numbers when a row is added.
constexpr SpotMission kSpotMissions[] = {{1, 39}, {2, 5}, {3, 6}, {5, 6}, {6, 5}, {7, 6},
                                         {8, 6},  {10, 6}, {11, 5}, {12, 6}, {13, 5}, {15, 6}};

// The first mission spot type of a mission (-1: it has none).
std::int32_t MissionSpotStart(std::int32_t mission) {
    // Adds up the lines of the missions listed before the wanted one. For mission 5 that is 23 +
    // 39 + 5 + 6 = 73.
    std::int32_t type = KQSpeechManager::kGenericSpotTypes;
    for (const SpotMission& row : kSpotMissions) {
        if (row.mMission == mission) return type;
        type += row.mCount;
    }
    return -1;
}

// How many consecutive ids a spot type has from its first one. SpeakSpotCue adds a random offset
// below this count to what GenericSpotSound returns.
constexpr std::int32_t kSpotVariantCounts[KQSpeechManager::kGenericSpotTypes] = {2, 2, 2, 1, 2, 2, 1, 2, 2, 2, 2, 2,
                                                                                  1, 2, 2, 2, 2, 2, 1, 2, 1, 1, 3};
constexpr std::int32_t kGenericSpotRowBase[KQSpeechManager::kSpotVoiceRows] = {750,  905,  1051, 1236, 1353, 1505,
                                                                               1622, 1835, 1983, 2176, 2308};
// Distance from the row's base to the first id of a type. The values do not rise throughout: type
// 12 sits at 23, before type 11 at 24, so the variant count cannot be worked out from the next
// entry. The last generic type has no offset because its ids lie outside this block.
constexpr std::int32_t kGenericSpotOffset[KQSpeechManager::kGenericSpotTypes - 1] = {
    0, 2, 4, 6, 7, 9, 11, 14, 16, 18, 20, 24, 23, 26, 28, 30, 32, 38, 40, 41, 43, 44};
// The first of three consecutive ids for the last generic type, by voice row: 848 to 850 for row
// 0.
constexpr std::int32_t kMoveToObjectiveSpot[KQSpeechManager::kSpotVoiceRows] = {848,  998,  1149, 1320, 1451, 1589,
                                                                                1720, 1928, 2077, 2269, 2392};

// The mission spot lines each voice row has: the mission and the first id of its run.
struct SpotBankRun {
    std::int32_t mRow;
    std::int32_t mMission;
    std::int32_t mFirstID;
};
// A run's length is not stored here but comes from kSpotMissions: {0, 5, 881} covers 881 to 886
// because mission 5 has six lines. A row without an entry for a mission has no line for its spots.
constexpr SpotBankRun kMissionSpotBankRuns[] = {
    {0, 5, 881},   {0, 10, 887},  {0, 12, 893},  {0, 15, 899},  {1, 6, 1030},  {1, 8, 1035},  {1, 11, 1041},
    {1, 13, 1046}, {2, 1, 1181},  {2, 3, 1220},  {2, 6, 1226},  {2, 11, 1231}, {3, 7, 1347},  {4, 2, 1482},
    {4, 10, 1487}, {4, 12, 1493}, {4, 15, 1499}, {5, 12, 1616}, {6, 2, 1751},  {6, 5, 1756},  {6, 7, 1762},
    {6, 15, 1768}, {7, 1, 1774},  {7, 3, 1813},  {7, 6, 1819},  {7, 8, 1824},  {7, 13, 1830}, {8, 2, 1960},
    {8, 5, 1965},  {8, 7, 1971},  {8, 10, 1977}, {9, 1, 2121},  {9, 8, 2160},  {9, 11, 2166}, {9, 13, 2171},
    {10, 3, 2302},
};

// One rotation for the whole program, not for each manager or speaker. GetEnemyCue advances it
// before use, so from the initial 0 the first cue comes from set 1.
std::int32_t sEnemyVoiceSet = 0;

// Without a state manager the answer is false, which sends GetSquadCue to the fallback row.
bool InSinglePlayer() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state && state->InSinglePlayerMode();
}

}  // namespace

// --- Building

void KQSpeechManager::SetSquadEntry(std::int32_t row, std::int32_t cueType, std::int32_t first, std::int32_t last,
                                    std::int32_t priority, std::int32_t channel) {
    // No bounds check here or in the two setters below: the indices go straight into the matrices,
    // so callers must keep them in range.
    mSquadCues[row][cueType].Set(first, last, priority, channel);
}

void KQSpeechManager::SetEnemyEntry(std::int32_t set, std::int32_t cueType, std::int32_t first, std::int32_t last,
                                    std::int32_t priority) {
    mEnemyCues[set][cueType].Set(first, last, priority, kSpeechChannel_Voice);
}

void KQSpeechManager::SetDialogueEntry(std::int32_t speakerRow, std::int32_t subjectRow, std::int32_t type,
                                       std::int32_t first, std::int32_t last, std::int32_t channel,
                                       std::int32_t priority) {
    mDialogueCues[speakerRow][subjectRow][type].Set(first, last, priority, channel);
}

// Must run before the lookups. The five builders fill separate tables and do not read each other's
// results, so their order among themselves is free.
void KQSpeechManager::BuildCueTables() {
    BuildSquadCues();
    BuildDialogueCues();
    BuildEnemyCues();
    BuildNamedCues();
    BuildSpotTypes();
}

void KQSpeechManager::BuildSquadCues() {
    for (std::int32_t row = 0; row < 11; ++row) {
        for (std::int32_t cue = 0; cue < kSquadColumns; ++cue) {
            const Run& run = kSquadRowsTable[row][cue];
            // The test is on the first id only. A last id of -1 is a valid single line and is
            // passed on as it is.
            if (run.mFirst != -1)
                SetSquadEntry(row, cue, run.mFirst, run.mLast, kSquadPriorities[cue], kSpeechChannel_Radio);
        }
    }
    // These rows get a death and a pain cry and nothing else. The index row - 12 reaches into a
    // table of four, so kSquadRows may not exceed 16 unless kFriendlyCries grows too.
    for (std::int32_t row = 12; row < kSquadRows; ++row) {
        const Run* cries = kFriendlyCries[row - 12];
        SetSquadEntry(row, kCue_Death, cries[0].mFirst, cries[0].mLast, 6, kSpeechChannel_Radio);
        SetSquadEntry(row, kCue_Pain, cries[1].mFirst, cries[1].mLast, 4, kSpeechChannel_Radio);
    }
    SetSquadEntry(kCommandVoiceSet, kCue_Death, 2835, 2837, 6, kSpeechChannel_Own);
    SetSquadEntry(kCommandVoiceSet, kCue_Pain, 2854, 2865, 4, kSpeechChannel_Own);
    // The table index plus 18 is the cue type that OrderCommandCue returns. A flank to the left is
    // type 20, index 2, ids 2823 and 2824.
    for (std::int32_t i = 0; i < 16; ++i)
        SetSquadEntry(kCommandVoiceSet, 18 + i, kCommandOrders[i].mFirst, kCommandOrders[i].mLast, 2,
                      kSpeechChannel_Own);
}

void KQSpeechManager::BuildDialogueCues() {
    for (const DialogueRow& row : kDialogue) {
        SetDialogueEntry(row.mSpeaker, row.mSubject, 1, row.mKilled.mFirst, row.mKilled.mLast, kSpeechChannel_Radio, 3);
        SetDialogueEntry(row.mSpeaker, row.mSubject, 0, row.mDown.mFirst, row.mDown.mLast, kSpeechChannel_Radio, 3);
    }
}

void KQSpeechManager::BuildEnemyCues() {
    for (std::int32_t cue = 0; cue < kEnemyCueTypes; ++cue) {
        for (std::int32_t set = 0; set < kEnemySets; ++set)
            SetEnemyEntry(set, cue, kEnemy[cue].mSets[set].mFirst, kEnemy[cue].mSets[set].mLast, kEnemy[cue].mPriority);
    }
}

void KQSpeechManager::AddNamedCue(const KQString& name, std::int32_t soundID) {
    // The first insertion of a name holds.
    std::int32_t existing = -1;
    if (mNamedCues.Lookup(name, existing)) return;
    mNamedCues.Insert(name, soundID);
}

// Both ends are included and the ids follow the numbers. The run 1 to 6 from 2472 gives
// M09_COMMAND_CUE_04 the id 2472 + (4 - 1) = 2475.
void KQSpeechManager::AddNamedRun(const char* pattern, std::int32_t first, std::int32_t last, std::int32_t firstID) {
    for (std::int32_t n = first; n <= last; ++n) {
        char name[40];
        // snprintf cuts a name at 39 characters. A longer one would be stored shortened, and a
        // lookup by its full name would miss it.
        std::snprintf(name, sizeof name, pattern, n);
        AddNamedCue(KQString(name), firstID + (n - first));
    }
}

void KQSpeechManager::BuildNamedCues() {
    for (const NamedRun& run : kNamedRuns) AddNamedRun(run.mPattern, run.mFirst, run.mLast, run.mFirstID);
}

// Line numbers start at 1 and types at firstType, hence the - 1. M02_SPOT_03 becomes 62 + 3 - 1 =
// 64.
void KQSpeechManager::AddSpotRun(const char* prefix, std::int32_t count, std::int32_t firstType) {
    for (std::int32_t n = 1; n <= count; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%02d", prefix, n);
        mSpotTypes.Insert(KQString(name), firstType + n - 1);
    }
}

void KQSpeechManager::BuildSpotTypes() {
    for (std::int32_t type = 0; type < kGenericSpotTypes; ++type) mSpotTypes.Insert(KQString(kGenericSpots[type]), type);
    // Mission types begin right after the generic ones, as in MissionSpotStart. Starting anywhere
    // else would make MissionSpotSound pick lines of another spot.
    std::int32_t type = kGenericSpotTypes;
    for (const SpotMission& row : kSpotMissions) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "M%02d_SPOT_", row.mMission);
        AddSpotRun(prefix, row.mCount, type);
        type += row.mCount;
    }
}

// --- Lookups

std::int32_t KQSpeechManager::GetVoiceRow(std::int32_t voiceSet) {
    // Up to and including the command voice, a voice set is its own row.
    if (voiceSet >= 0 && voiceSet <= kCommandVoiceSet) return voiceSet;
    // 18, 20 and 22 go to rows that hold only the two cries, so other cue types find a cell the
    // builder did not set. 23 to 25 share the fallback row quietly, while a negative or other
    // number reaches it through the assertion.
    switch (voiceSet) {
        case 18: return 13;
        case 20: return 12;
        case 22: return 14;
        case 23:
        case 24:
        case 25: return kFallbackRow;
        default: KQASSERT(false); return kFallbackRow;
    }
}

SpeechCue KQSpeechManager::GetSquadCue(std::int32_t voiceSet, std::int32_t cueType) {
    SpeechCue cue;
    if (cueType < 0 || cueType >= kSquadCueTypes) {
        KQASSERT(false);
        return cue;
    }
    // Outside single player the voice set is ignored: everyone uses the fallback row and the voice
    // channel instead of the cell's own. GetVoiceRow is not called then, so an unknown voice set
    // raises no assertion.
    const bool single = InSinglePlayer();
    const CueMatrixEntry& cell = mSquadCues[single ? GetVoiceRow(voiceSet) : kFallbackRow][cueType];
    cue.mSoundID = cell.PickBankID(mRandom);
    cue.mChannel = single ? cell.GetChannel() : kSpeechChannel_Voice;
    cue.mPriority = cell.GetPriority();
    return cue;
}

SpeechCue KQSpeechManager::GetEnemyCue(std::int32_t cueType) {
    SpeechCue cue;
    if (cueType < 0 || cueType >= kEnemyCueTypes) {
        KQASSERT(false);
        return cue;
    }
    // The set moves on with each valid request, even if the caller then drops the line. A cue type
    // out of range has already returned above and does not advance it.
    sEnemyVoiceSet = (sEnemyVoiceSet + 1) % kEnemySets;
    const CueMatrixEntry& cell = mEnemyCues[sEnemyVoiceSet][cueType];
    cue.mSoundID = cell.PickBankID(mRandom);
    cue.mChannel = cell.GetChannel();
    cue.mPriority = cell.GetPriority();
    return cue;
}

SpeechCue KQSpeechManager::GetDialogueCue(std::int32_t speakerVoiceSet, std::int32_t subjectVoiceSet,
                                          std::int32_t type) {
    SpeechCue cue;
    const std::int32_t speaker = GetVoiceRow(speakerVoiceSet);
    const std::int32_t subject = GetVoiceRow(subjectVoiceSet);
    // Only the squad soldiers' voices talk about each other.
    if (speaker >= kDialogueRows || subject >= kDialogueRows || type < 0 || type >= kDialogueTypes) return cue;
    // A pair that kDialogue does not list still reads its cell here, so the caller must be ready
    // for a cue without a sound.
    const CueMatrixEntry& cell = mDialogueCues[speaker][subject][type];
    cue.mSoundID = cell.PickBankID(mRandom);
    cue.mChannel = cell.GetChannel();
    cue.mPriority = cell.GetPriority();
    return cue;
}

std::int32_t KQSpeechManager::GetEnemyVoiceSet() { return sEnemyVoiceSet; }

// Remainders take the sign of the dividend in C++, so a negative set needs the second step: with
// three sets, -1 gives -1, then 2, then 2. The next GetEnemyCue uses the set after the one given
// here.
void KQSpeechManager::SetEnemyVoiceSet(std::int32_t set) { sEnemyVoiceSet = ((set % kEnemySets) + kEnemySets) % kEnemySets; }

std::int32_t KQSpeechManager::FindNamedCue(const KQString& name) const {
    std::int32_t sound = -1;
    return mNamedCues.Lookup(name, sound) ? sound : -1;
}

std::int32_t KQSpeechManager::FindSpotType(const KQString& name) const {
    std::int32_t type = -1;
    return mSpotTypes.Lookup(name, type) ? type : -1;
}

// Mission spots have no variants, so a type from 23 up yields 0, like a negative one.
std::int32_t KQSpeechManager::SpotVariants(std::int32_t spotType) {
    return spotType >= 0 && spotType < kGenericSpotTypes ? kSpotVariantCounts[spotType] : 0;
}

// Returns the first variant only; the caller adds the variant. Row 0 with type 4 gives 750 + 7 =
// 757, and its two variants are 757 and 758.
std::int32_t KQSpeechManager::GenericSpotSound(std::int32_t row, std::int32_t spotType) {
    if (row < 0 || row >= kSpotVoiceRows || spotType < 0 || spotType >= kGenericSpotTypes) return -1;
    if (spotType == kGenericSpotTypes - 1) return kMoveToObjectiveSpot[row];
    return kGenericSpotRowBase[row] + kGenericSpotOffset[spotType];
}

// spotIndex counts from the first mission spot, not from the first generic one. For row 0, index
// 51 is type 74; mission 5 starts at 73 with six lines, so the run from 881 gives 882.
std::int32_t KQSpeechManager::MissionSpotSound(std::int32_t row, std::int32_t spotIndex) {
    if (row < 0 || row >= kSpotVoiceRows || spotIndex < 0 || spotIndex >= kMissionSpotLines) return -1;
    const std::int32_t type = spotIndex + kGenericSpotTypes;
    for (const SpotBankRun& run : kMissionSpotBankRuns) {
        if (run.mRow != row) continue;
        const std::int32_t start = MissionSpotStart(run.mMission);
        std::int32_t count = 0;
        for (const SpotMission& m : kSpotMissions)
            if (m.mMission == run.mMission) count = m.mCount;
        // A mission missing from kSpotMissions would have start -1 and count 0, an empty range
        // that matches nothing.
        if (type >= start && type < start + count) return run.mFirstID + (type - start);
    }
    // Reached when this voice has no run for the spot's mission. SpeakSpotCue then lets the
    // soldier's turn pass.
    return -1;
}
