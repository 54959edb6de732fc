/*
 * Starts the competition searches and the lookup by id, finds single values inside the packed
 * result items, and runs the create operation from request to new id. Each Start passes its
 * query's spec list to the service and stores the task in the query. The shared Process in the
 * header then pumps that task and fills the results buffer, which the item readers search through
 * FindCompetitionItemValue. The create operation keeps its own task and state, so its owner has to
 * call Process until the state is idle again.
 */
#include "online/competitions/CompetitionQueries.h"

#include "core/debug/KQAssertText.h"
#include "platform/online/LiveWire.h"

namespace {

// The procedures and the data set of the title's competitions.
constexpr std::uint32_t kProcedure_AllCompetitions = 3;
constexpr std::uint32_t kProcedure_AvailableByName = 1;
constexpr std::uint32_t kDataSet = 1;

XOnlineAttribute Integer(std::uint32_t id, std::uint64_t value) {
    XOnlineAttribute attribute{};
    attribute.dwAttributeID = id;
    attribute.info.integer = value;
    return attribute;
}
// Only the pointer is stored, so the text has to outlive the attribute.
XOnlineAttribute Text(std::uint32_t id, const char16_t* value) {
    XOnlineAttribute attribute{};
    attribute.dwAttributeID = id;
    attribute.info.string = value;
    return attribute;
}

}  // namespace

// Values lie packed in spec order, so an offset is the sum of the sizes before it. In the details
// specs, 0x8011000E follows two integers and a 16-unit text: 8 + 8 + 32 = offset 48. When the id
// is absent, size stays unwritten.
const std::uint8_t* FindCompetitionItemValue(const XOnlineAttributeSpec* specs, std::size_t count,
                                             const std::uint8_t* item, std::uint32_t id, std::size_t* size) {
    std::size_t offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t bytes = plat::OnlineAttributeSpecSize(specs[i]);
        if (specs[i].type == id) {
            if (size) *size = bytes;
            return item + offset;
        }
        offset += bytes;
    }
    return nullptr;
}

std::int32_t CTeamCompetitionsCompetitionsAllCompetitionsQuery::Start(std::uint32_t value) {
    // A finished query is closed and reused here; a running one is refused, which keeps its task
    // handle from being overwritten.
    if (!ReadyToStart()) return kCompetition_E_FAIL;
    return Started(plat::OnlineCompetitionSearch(0, kProcedure_AllCompetitions, kDataSet, value, kCompetitionPageItems,
                                                 0, nullptr, 39, kAllCompetitionsSpecs, &m_task));
}

std::int32_t CTeamCompetitionsCompetitionsAvailableCompetitionsByNameQuery::Start(
    std::uint64_t time, const char16_t* nameLow, const char16_t* nameHigh, const char16_t* creatorLow,
    const char16_t* creatorHigh, std::uint32_t value) {
    if (!ReadyToStart()) return kCompetition_E_FAIL;
    // The count of 5 and the spec count of 25 in the call below must follow any change to these
    // lists.
    const XOnlineAttribute attributes[5] = {Integer(0x82000003, time), Text(0x8211000E, nameLow),
                                            Text(0x8211FFFF, nameHigh), Text(0x02110002, creatorLow),
                                            Text(0x0211FFFE, creatorHigh)};
    return Started(plat::OnlineCompetitionSearch(0, kProcedure_AvailableByName, kDataSet, value, kCompetitionPageItems,
                                                 5, attributes, 25, kAvailableCompetitionsByNameSpecs, &m_task));
}

std::int32_t CTeamCompetitionsCompetitionsCompetitionDetailsQuery::Start(std::uint64_t competitionID) {
    if (!ReadyToStart()) return kCompetition_E_FAIL;
    // Set only after the check, so a refused call leaves the running query's id alone.
    mID = competitionID;
    return Started(plat::OnlineQueryFindFromIds(0, kDataSet, 29, kCompetitionDetailsSpecs, 1, &mID, &m_task));
}

std::int32_t CompetitionCreateOperation::Create(std::uint32_t userIndex, const std::uint8_t* record,
                                                const char16_t* name, const char16_t* description,
                                                const char16_t* webAddress, std::uint64_t teamID,
                                                std::uint64_t creatorID, const char16_t* creatorGamertag,
                                                std::uint64_t value3, std::uint64_t value4, const char16_t* text5,
                                                const char16_t* kitRestriction, std::uint16_t blobSize,
                                                const void* blob) {
    // Restarting at zero lets the object be reused. Three optional and seven fixed entries fill
    // the array's ten slots exactly, so another attribute needs a larger array.
    mAttributeCount = 0;
    if (name) mAttributes[mAttributeCount++] = Text(0x8011000E, name);
    if (description) mAttributes[mAttributeCount++] = Text(0x8011001E, description);
    if (webAddress) mAttributes[mAttributeCount++] = Text(0x8011001F, webAddress);
    mAttributes[mAttributeCount++] = Integer(0x00010001, creatorID);
    mAttributes[mAttributeCount++] = Text(0x00110002, creatorGamertag);
    mAttributes[mAttributeCount++] = Integer(0x00010003, value3);
    mAttributes[mAttributeCount++] = Integer(0x00010004, value4);
    mAttributes[mAttributeCount++] = Text(0x00110005, text5);
    mAttributes[mAttributeCount++] = Text(0x00110006, kitRestriction);
    XOnlineAttribute& settings = mAttributes[mAttributeCount++];
    // The slot is filled in place and may hold values from an earlier Create, so it is cleared
    // first.
    settings = XOnlineAttribute{};
    settings.dwAttributeID = 0x00210007;
    settings.info.blob.pvData = blob;
    settings.info.blob.length = blobSize;
    const std::int32_t hr = plat::OnlineCompetitionCreateSingleElimination(
        userIndex, 1, static_cast<std::uint32_t>(teamID), static_cast<std::uint32_t>(teamID >> 32), record,
        mAttributeCount, mAttributes, &m_task);
    // After a failed start the state stays as it was, so an idle operation remains idle.
    if (hr >= 0) m_operationState = kCreating;
    return hr;
}

// Returns 1 when idle, 0 while the task runs, and a negative code on failure. A finished create
// can also return 0, so GetState tells the two apart.
std::int32_t CompetitionCreateOperation::Process() {
    if (m_operationState == kIdle) return kCompetition_S_FALSE;
    std::int32_t hr = plat::OnlineTaskContinue(m_task);
    if (hr < 0) {
        Close();
        return hr;
    }
    if (hr == XONLINETASK_S_RUNNING) return 0;
    KQASSERT_TEXT(hr == XONLINETASK_S_SUCCESS || hr == XONLINETASK_S_RESULTS_AVAIL || hr == XONLINETASK_S_RUNNING_IDLE,
                  "hr == XONLINETASK_S_SUCCESS || hr == XONLINETASK_S_RESULTS_AVAIL || hr == XONLINETASK_S_RUNNING_IDLE");
    if (m_operationState == kCreating) {
        // The id is read from the task, so this must come before Close.
        hr = plat::OnlineCompetitionCreateGetResults(m_task, &m_result);
        Close();
        return hr;
    }
    if (m_operationState <= 5) Close();
    return hr;
}

// Leaves m_result alone, so the id can still be read afterwards. Without a task it returns 1,
// which lets the destructor call it after Process has closed.
std::int32_t CompetitionCreateOperation::Close() {
    if (!m_task) {
        m_operationState = kIdle;
        return kCompetition_S_FALSE;
    }
    plat::OnlineTaskClose(m_task);
    m_task = nullptr;
    m_operationState = kIdle;
    return 0;
}
