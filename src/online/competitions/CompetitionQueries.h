// CompetitionQueries: the title's three competition queries (all competitions, the open ones by
// name, one competition's details), each with its spec list and a results buffer of 50 items,
// and the single-elimination create operation; they pump their own service tasks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "online/competitions/ICompetitionQuery.h"
#include "platform/online/OnlineCompetitions.h"
#include "platform/online/OnlineService.h"

inline constexpr std::int32_t kCompetition_E_FAIL = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t kCompetition_S_FALSE = 1;
inline constexpr std::uint32_t kCompetitionPageItems = 50;

// The bytes an item of the specs takes: 8 an integer, 2 a unit of a text, a blob its length,
// then 2.
template <std::size_t N>
constexpr std::size_t CompetitionItemSize(const XOnlineAttributeSpec (&specs)[N]) {
    std::size_t size = 2;
    for (const XOnlineAttributeSpec& spec : specs) {
        const std::uint32_t type = spec.type & plat::kOnlineAttributeTypeMask;
        size += type == plat::kOnlineAttributeInteger ? 8 : type == plat::kOnlineAttributeString ? 2 * spec.length : spec.length;
    }
    return size;
}

// The value of an attribute id in an item laid out by the specs: its bytes and their size;
// null when the specs do not ask for it.
const std::uint8_t* FindCompetitionItemValue(const XOnlineAttributeSpec* specs, std::size_t count,
                                             const std::uint8_t* item, std::uint32_t id, std::size_t* size);

// What the three queries share: the results buffer, the counts, the task and its state.
template <std::size_t SpecCount, std::size_t ItemSize>
class CompetitionQuery : public ICompetitionQuery {
public:
    enum : std::uint32_t { kIdle = 0, kRunning = 1, kDone = 2 };
    struct ResultItem {
        std::uint8_t bytes[ItemSize];
    };
    struct ResultBuffer {
        ResultItem items[kCompetitionPageItems];
        std::uint32_t size;
        std::uint32_t GetSize() const { return size; }
        const ResultItem& operator[](std::uint32_t i) const { return items[i]; }
    };
    static constexpr std::size_t kItemSize = ItemSize;
    static constexpr std::uint32_t kCapacity = sizeof(ResultItem) * kCompetitionPageItems;

    CompetitionQuery(const XOnlineAttributeSpec (&specs)[SpecCount], bool findFromIds)
        : mSpecs(specs), mFindFromIds(findFromIds) {
        Results.size = 0;
    }
    ~CompetitionQuery() override { Close(); }
    CompetitionQuery(const CompetitionQuery&) = delete;
    CompetitionQuery& operator=(const CompetitionQuery&) = delete;

    std::int32_t Process() override {
        if (m_taskState != kRunning) return kCompetition_S_FALSE;
        std::int32_t hr = plat::OnlineTaskContinue(m_task);
        if (hr < 0) {
            Close();
            return hr;
        }
        if (hr == XONLINETASK_S_RUNNING) return 0;
        Results.size = kCapacity;
        if (mFindFromIds) {
            hr = plat::OnlineQueryFindFromIdsGetResults(m_task, &dwTotalItemsInResult, Results.items, Results.size);
            if (hr >= 0) dwItemsReturned = dwTotalItemsInResult;
        } else {
            hr = plat::OnlineCompetitionSearchGetResults(m_task, &dwTotalItemsInResult, &dwItemsReturned, &Results.size,
                                                         Results.items);
        }
        if (hr < 0) {
            Results.size = 0;
            Close();
            return hr;
        }
        Results.size = dwItemsReturned;
        Close();
        m_taskState = kDone;
        return hr;
    }
    std::int32_t Close() override {
        if (!m_task) {
            m_taskState = kIdle;
            return kCompetition_S_FALSE;
        }
        plat::OnlineTaskClose(m_task);
        m_task = nullptr;
        m_taskState = kIdle;
        return 0;
    }
    void ClearResults() override { Results.size = 0; }
    bool IsDone() const override { return m_taskState == kDone; }
    bool IsRunning() const override { return m_taskState == kRunning; }

    const XOnlineAttributeSpec* Specs() const { return mSpecs; }
    // An item's integer (0 when not asked for) and text value by attribute id.
    std::uint64_t ItemInteger(std::uint32_t index, std::uint32_t id) const;
    std::u16string ItemText(std::uint32_t index, std::uint32_t id) const;

    ResultBuffer Results;
    std::uint32_t dwTotalItemsInResult = 0;
    std::uint32_t dwItemsReturned = 0;
    std::uint32_t m_taskState = kIdle;
    plat::OnlineTaskHandle m_task = nullptr;

protected:
    // A done query is closed first; a running one refuses.
    bool ReadyToStart() {
        if (m_taskState == kDone) Close();
        return m_taskState == kIdle;
    }
    std::int32_t Started(std::int32_t hr) {
        if (hr >= 0) m_taskState = kRunning;
        return hr;
    }

private:
    const XOnlineAttributeSpec* mSpecs;
    bool mFindFromIds;
};

template <std::size_t SpecCount, std::size_t ItemSize>
std::uint64_t CompetitionQuery<SpecCount, ItemSize>::ItemInteger(std::uint32_t index, std::uint32_t id) const {
    std::size_t size = 0;
    const std::uint8_t* at =
        index < kCompetitionPageItems ? FindCompetitionItemValue(mSpecs, SpecCount, Results.items[index].bytes, id, &size)
                                      : nullptr;
    std::uint64_t value = 0;
    for (std::size_t i = 0; at && i < 8 && i < size; ++i) value |= static_cast<std::uint64_t>(at[i]) << (8 * i);
    return value;
}

template <std::size_t SpecCount, std::size_t ItemSize>
std::u16string CompetitionQuery<SpecCount, ItemSize>::ItemText(std::uint32_t index, std::uint32_t id) const {
    std::size_t size = 0;
    const std::uint8_t* at =
        index < kCompetitionPageItems ? FindCompetitionItemValue(mSpecs, SpecCount, Results.items[index].bytes, id, &size)
                                      : nullptr;
    std::u16string text;
    for (std::size_t i = 0; at && i + 1 < size; i += 2) {
        const char16_t c = static_cast<char16_t>(at[i] | (at[i + 1] << 8));
        if (!c) break;
        text.push_back(c);
    }
    return text;
}

// The spec lists of the three queries, as the title's service configuration gives them.
inline constexpr XOnlineAttributeSpec kAllCompetitionsSpecs[39] = {
    {0x00000000, 8}, {0x80000000, 8}, {0x80000001, 8}, {0x81100001, 16}, {0x80010001, 8},
    {0x80010002, 8}, {0x80010003, 8}, {0x80010004, 8}, {0x80010005, 8}, {0x80010006, 8},
    {0x80010007, 8}, {0x8001000C, 8}, {0x8001000D, 8}, {0x80010010, 8}, {0x80010011, 8},
    {0x80010012, 8}, {0x80010013, 8}, {0x80010014, 8}, {0x8001001A, 8}, {0x8011000E, 32},
    {0x80010008, 8}, {0x80010009, 8}, {0x8001000A, 8}, {0x8001000B, 8}, {0x80010018, 8},
    {0x80010019, 8}, {0x8001001D, 8}, {0x80010020, 8}, {0x80010021, 8}, {0x80010022, 8},
    {0x8011001E, 400}, {0x8011001F, 400}, {0x00010001, 8}, {0x00110002, 16}, {0x00010003, 8},
    {0x00010004, 8}, {0x00110005, 40}, {0x00110006, 40}, {0x00210007, 64},
};
inline constexpr XOnlineAttributeSpec kAvailableCompetitionsByNameSpecs[25] = {
    {0x00000000, 8}, {0x80000000, 8}, {0x80000001, 8}, {0x81100001, 16}, {0x8011000E, 32},
    {0x80010003, 8}, {0x80010005, 8}, {0x80010006, 8}, {0x80010007, 8}, {0x8001000C, 8},
    {0x8001000D, 8}, {0x80010010, 8}, {0x80010011, 8}, {0x80010012, 8}, {0x80010013, 8},
    {0x80010018, 8}, {0x80010019, 8}, {0x8001001D, 8}, {0x00010001, 8}, {0x00110002, 16},
    {0x00010003, 8}, {0x00010004, 8}, {0x00110005, 40}, {0x00110006, 40}, {0x00210007, 64},
};
inline constexpr XOnlineAttributeSpec kCompetitionDetailsSpecs[29] = {
    {0x00000000, 8}, {0x80000001, 8}, {0x81100001, 16}, {0x8011000E, 32}, {0x80010003, 8},
    {0x80010004, 8}, {0x80010005, 8}, {0x80010006, 8}, {0x80010007, 8}, {0x80010010, 8},
    {0x80010011, 8}, {0x8001001A, 8}, {0x80010008, 8}, {0x80010009, 8}, {0x8001000A, 8},
    {0x8001000B, 8}, {0x80010018, 8}, {0x80010019, 8}, {0x8001001D, 8}, {0x80010020, 8},
    {0x80010021, 8}, {0x80010022, 8}, {0x00010001, 8}, {0x00110002, 16}, {0x00010003, 8},
    {0x00010004, 8}, {0x00110005, 40}, {0x00110006, 40}, {0x00210007, 64},
};
static_assert(CompetitionItemSize(kAllCompetitionsSpecs) == 2202);
static_assert(CompetitionItemSize(kAvailableCompetitionsByNameSpecs) == 506);
static_assert(CompetitionItemSize(kCompetitionDetailsSpecs) == 538);

class CTeamCompetitionsCompetitionsAllCompetitionsQuery : public CompetitionQuery<39, 2202> {
public:
    CTeamCompetitionsCompetitionsAllCompetitionsQuery() : CompetitionQuery(kAllCompetitionsSpecs, false) {}
    // A page of every competition (procedure 3 of data set 1).
    std::int32_t Start(std::uint32_t value);
};

class CTeamCompetitionsCompetitionsAvailableCompetitionsByNameQuery : public CompetitionQuery<25, 506> {
public:
    CTeamCompetitionsCompetitionsAvailableCompetitionsByNameQuery()
        : CompetitionQuery(kAvailableCompetitionsByNameSpecs, false) {}
    // The competitions open at the time whose name lies between the first two texts and whose
    // creator's gamertag between the last two (procedure 1).
    std::int32_t Start(std::uint64_t time, const char16_t* nameLow, const char16_t* nameHigh,
                       const char16_t* creatorLow, const char16_t* creatorHigh, std::uint32_t value);
};

class CTeamCompetitionsCompetitionsCompetitionDetailsQuery : public CompetitionQuery<29, 538> {
public:
    CTeamCompetitionsCompetitionsCompetitionDetailsQuery() : CompetitionQuery(kCompetitionDetailsSpecs, true) {}
    std::int32_t Start(std::uint64_t competitionID);

private:
    // The id's address goes to the service call.
    std::uint64_t mID = 0;
};

static_assert(sizeof(CTeamCompetitionsCompetitionsAllCompetitionsQuery::ResultItem) * kCompetitionPageItems == 110100);
static_assert(sizeof(CTeamCompetitionsCompetitionsAvailableCompetitionsByNameQuery::ResultItem) * kCompetitionPageItems ==
              25300);
static_assert(sizeof(CTeamCompetitionsCompetitionsCompetitionDetailsQuery::ResultItem) * kCompetitionPageItems == 26900);

// Creates a single-elimination competition and receives its id.
class CompetitionCreateOperation {
public:
    enum : std::uint32_t { kIdle = 0, kCreating = 1 };

    CompetitionCreateOperation(std::uint32_t low = 0, std::uint32_t high = 0)
        : m_result((static_cast<std::uint64_t>(high) << 32) | low) {}
    ~CompetitionCreateOperation() { Close(); }
    CompetitionCreateOperation(const CompetitionCreateOperation&) = delete;
    CompetitionCreateOperation& operator=(const CompetitionCreateOperation&) = delete;

    // The additional attributes built from the texts (a null one left out), the creator, the
    // two integers, the two texts and the blob, in that order.
    std::int32_t Create(std::uint32_t userIndex, const std::uint8_t* record, const char16_t* name,
                        const char16_t* description, const char16_t* webAddress, std::uint64_t teamID,
                        std::uint64_t creatorID, const char16_t* creatorGamertag, std::uint64_t value3,
                        std::uint64_t value4, const char16_t* text5, const char16_t* kitRestriction,
                        std::uint16_t blobSize, const void* blob);
    std::int32_t Process();
    std::int32_t Close();
    std::uint32_t GetState() const { return m_operationState; }
    std::uint64_t GetCompetitionID() const { return m_result; }
    // What Create last handed the service.
    std::uint32_t GetAttributeCount() const { return mAttributeCount; }
    const XOnlineAttribute* GetAttributes() const { return mAttributes; }

    std::uint32_t m_operationState = kIdle;
    std::uint64_t m_result;
    plat::OnlineTaskHandle m_task = nullptr;

private:
    XOnlineAttribute mAttributes[10] = {};
    std::uint32_t mAttributeCount = 0;
};
