/*
 * Turns pad and script messages into the state of the command map, then draws the map in layers:
 * the view's picture, the static frame, objectives, soldiers and the teammate boxes. Open only
 * marks a refresh as pending; the next Update centres the view and may ask for team data, which
 * UpdateTeamInfo must supply before Draw for the boxes to be current. LoadMap binds the
 * user-interface components that the overlay moves and draws by hand, so without a bound "REF_MAP"
 * the overlay draws nothing. Reset separates the phases of a mission, and only leaving the action
 * phase drops the lists, the map image and the teammates. The lists of actors and zones and the
 * private clock also travel through the saved game, where Write and ReadSaved must agree byte for
 * byte.
 */
#include "presentation/hud/CommandMap.h"

#include <cmath>
#include <cstdlib>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQPath.h"
#include "core/streams/KQStreamIO.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/messages/VokStreamReader.h"
#include "hud/ICommandMapView.h"
#include "presentation/hud/HUDLayout.h"
#include "render/KQColor.h"
#include "state/IVokStateMgr.h"
#include "ui/component/KQComponent.h"
#include "ui/component/KQContainer.h"
#include "ui/component/KQRootContainer.h"
#include "ui/text/KQTextComponent.h"

// Set by the constructor and cleared by the destructor of the same object; a second map made
// meanwhile takes the pointer over.
CommandMap* CommandMap::sInstance = nullptr;

namespace {

constexpr float kPi = 3.14159265f;
// Half the width of an outline's edge, in pixels of the 640 x 480 screen.
constexpr float kOutlineHalfWidth = 1.0f;
// Icon colour ids: a teammate alive and dead, the player alive and dead.
constexpr std::uint32_t kMateColour = 84, kDeadMateColour = 87, kOwnColour = 25, kDeadOwnColour = 90;
// State bit that keeps an icon's geometry as built. It has to be lifted before the render node is
// created or the colour changes, and is set again afterwards on the avatar and team icons.
constexpr std::uint32_t kFrozenGeometry = 0x20000;
// The teammate boxes' weapon models (x, y, width, height in 640 x 480 pixels).
constexpr std::int32_t kWeaponRects[CommandMap::kTeamBoxes][4] = {{109, 375, 112, 48}, {289, 375, 112, 48}, {469, 375, 111, 48}};

// The ids UnregisterHandlers walks through. It must list each id that RegisterHandlers registers:
// one left out would keep a handler pointing at this object and trip the assertion there.
constexpr std::uint16_t kHandledIDs[] = {kMsgID_CommandInterfaceLock, kMsgID_CommandMapToggleZoom,
                                         kMsgID_CommandMapShowActor,  kMsgID_CommandMapHideActor,
                                         kMsgID_CommandMapShowZone,   kMsgID_CommandMapHideZone,
                                         kMsgID_CloseCommandMap,      kMsgID_CommandMapPanVert,
                                         kMsgID_CommandMapPanHorz};

// Without a clock manager the time is 0, so the map can be built and reset before the clock
// exists.
std::uint32_t Ticks() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTicks() : 0;
}

bool AutoServe() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state && state->IsLaunchFlagSet(kLaunchFlag_AutoServe);
}

// Counts the active ones among controllers 0 to 3. Without a state manager the loop ends at once
// and the count is 0, which HandleInterfaceLock treats like a single player.
std::uint32_t ActiveLocalPlayers() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    std::uint32_t players = 0;
    for (std::uint32_t c = 0; state && c < 4; ++c) players += state->IsPlayerActive(c) ? 1u : 0u;
    return players;
}

// Tells the simulation channel which bindings are wanted: true for the map's, false for the
// game's. Open and Close send it only on a real change of state, so the requests come in pairs.
void SendInputRequest(bool commandMap) {
    KQSendMessage(kMsgID_CommandMapInputRequest, KQMessageRoute::SendScope0(kSystemChannel_Sim),
                  [&](KQGameMessage* out) { out->AddPayload(commandMap); });
}

}  // namespace

CommandMap::CommandMap(ICommandMapView* view) : mView(view) {
    mClock.Reset(Ticks());
    // The clock starts paused and runs only once Reset(true) resumes it.
    mClock.Pause();
    // One quad per edge of an outline of at most 32 points.
    HUDCreateQuadModel(mZoneOutline, kMaxOutlinePoints, nullptr);
    mZoneOutline.SetColor(KQColor(0.8f, 0.8f, 0.0f, 0.3f));
    for (std::uint32_t k = 0; k < kTeamBoxes; ++k)
        mWeaponViews[k].SetRect(kWeaponRects[k][0], kWeaponRects[k][1], kWeaponRects[k][2], kWeaponRects[k][3]);
    sInstance = this;
    RegisterHandlers();
}

CommandMap::~CommandMap() {
    // The handlers hold a pointer to this object, so they go before anything is torn down.
    UnregisterHandlers();
    // A map made later may have taken the pointer over, and then it must stay.
    if (sInstance == this) sInstance = nullptr;
    delete mView;
}

// Does nothing when already registered, when the run serves automatically, or when there is no
// message manager. In the last case mRegistered stays false, so a later call can still succeed.
void CommandMap::RegisterHandlers() {
    if (mRegistered || AutoServe() || !IKQGameMessageMgr::Get()) return;
    using Handler = KQGameMessageHandler<CommandMap>;
    // The pad's messages are this console's own; the scripts' requests come from the
    // simulation's master.
    Handler::Register(this, kMsgID_CommandInterfaceLock, &CommandMap::HandleInterfaceLock);
    Handler::Register(this, kMsgID_CommandMapToggleZoom, &CommandMap::HandleToggleZoom);
    Handler::Register(this, kMsgID_CommandMapShowActor, &CommandMap::HandleShowActor, KQSenderRights::Host());
    Handler::Register(this, kMsgID_CommandMapHideActor, &CommandMap::HandleHideActor, KQSenderRights::Host());
    Handler::Register(this, kMsgID_CommandMapShowZone, &CommandMap::HandleShowZone, KQSenderRights::Host());
    Handler::Register(this, kMsgID_CommandMapHideZone, &CommandMap::HandleHideZone, KQSenderRights::Host());
    Handler::Register(this, kMsgID_CloseCommandMap, &CommandMap::HandleClose);
    Handler::Register(this, kMsgID_CommandMapPanVert, &CommandMap::HandlePan);
    Handler::Register(this, kMsgID_CommandMapPanHorz, &CommandMap::HandlePan);
    mRegistered = true;
}

// Keeps mRegistered set when the message manager is absent, since nothing was removed then.
void CommandMap::UnregisterHandlers() {
    IKQGameMessageMgr* messages = IKQGameMessageMgr::Get();
    if (!mRegistered || !messages) return;
    for (const std::uint16_t id : kHandledIDs) messages->UnregisterProcessor(id, this);
    KQASSERT_TEXT(!messages->IsProcessorRegistered(this), "!IKQGameMessageMgr::Get()->IsProcessorRegistered(this)");
    mRegistered = false;
}

// Does nothing when already open, so a repeated message neither resets the zoom nor sends a second
// request. The centring waits for Update because only that call brings the player's position.
void CommandMap::Open() {
    if (mOpen) return;
    mRefreshPending = true;
    mOpen = true;
    if (mView) {
        mView->StopScrolling();
        // The map always opens at the nearer zoom level.
        if (mView->GetZoomLevel() == 0) mView->ZoomIn();
    }
    SendInputRequest(true);
}

void CommandMap::Close() {
    if (!mOpen) return;
    mOpen = false;
    // Team data asked for but not yet delivered is no longer wanted; the next opening asks again
    // through mRefreshPending.
    mTeamInfoPending = false;
    // The weapon models are released while the map is closed; UpdateTeamInfo sets them again after
    // the next opening.
    for (WeaponModelView& view : mWeaponViews) view.Release();
    SendInputRequest(false);
}

void CommandMap::HandleInterfaceLock(KQGameMessage* msg) {
    if (!KQHasPayloads(msg, {kClassID_KQBool}, "CommandMap::HandleInterfaceLock")) return;
    // Not in split screen, nor in the vehicle missions.
    if (ActiveLocalPlayers() > 1) return;
    // These checks come before the payload is read, so they hold back the closing message as well
    // as the opening one.
    if (mVehicleMission) return;
    if (msg->GetPayloadBool(0)) {
        Open();
    } else {
        Close();
    }
}

void CommandMap::HandleToggleZoom(KQGameMessage* msg) {
    if (!KQHasPayloads(msg, {kClassID_KQBool}, "CommandMap::HandleToggleZoom")) return;
    // A payload of false is ignored, so a press and its release together change the zoom once.
    // Zoom levels other than 0 and 1 are left alone.
    if (!mOpen || !msg->GetPayloadBool(0) || !mView) return;
    if (mView->GetZoomLevel() == 1) {
        mView->ZoomOut();
    } else if (mView->GetZoomLevel() == 0) {
        mView->ZoomIn();
    }
}

// Each message carries one axis, and the other keeps its last value, so both scroll directions are
// set again every time. Only the sign reaches the view, not how far the stick is pushed: with a
// dead zone of 20, a horizontal value of 19 gives 0, 20 gives 1 and -75 gives -1.
void CommandMap::HandlePan(KQGameMessage* msg) {
    if (!KQHasPayloads(msg, {kClassID_KQLong}, "CommandMap::HandlePan")) return;
    if (!mOpen) return;
    (msg->GetMessageID() == kMsgID_CommandMapPanHorz ? mPanX : mPanY) = msg->GetPayloadLong(0);
    // The dead zone holds on both axes at every stick message.
    if (std::abs(static_cast<long>(mPanX)) < kPanDeadZone) mPanX = 0;
    if (std::abs(static_cast<long>(mPanY)) < kPanDeadZone) mPanY = 0;
    if (!mView) return;
    mView->SetScrollX(mPanX == 0 ? 0 : mPanX < 0 ? -1 : 1);
    // The stick pushed up (negative) moves the view up the map, to larger world y.
    mView->SetScrollY(mPanY == 0 ? 0 : mPanY < 0 ? 1 : -1);
}

void CommandMap::HandleShowActor(KQGameMessage* msg) {
    if (!KQHasPayloads(msg, {kClassID_KQUInt}, "CommandMap::HandleShowActor")) return;
    // The limit is the one ReadSaved applies, so a list built here can be read back from a saved
    // game.
    if (mShownActors.size() >= kMaxStreamEntries) {
        KQChannelLine(0, "CommandMap::HandleShowActor: the list is full; ", msg->GetPayloadUInt(0), " not shown");
        return;
    }
    // Ids are not compared with those already listed. An actor shown twice is held twice, and
    // needs two hide messages to go.
    mShownActors.push_back(msg->GetPayloadUInt(0));
}

void CommandMap::HandleHideActor(KQGameMessage* msg) {
    if (!KQHasPayloads(msg, {kClassID_KQUInt}, "CommandMap::HandleHideActor")) return;
    const std::uint32_t id = msg->GetPayloadUInt(0);
    for (auto it = mShownActors.begin(); it != mShownActors.end(); ++it) {
        if (*it != id) continue;
        // Erasing invalidates the iterator, so the loop has to end here. Only the first match
        // goes.
        mShownActors.erase(it);
        return;
    }
}

// Updates the zone's marker if there is one, otherwise adds it. From a marker highlighted with
// colour 2, a message (false, 0) gives not highlighted with colour 2, while (false, 1) gives
// highlighted with colour 1, because the flag is ignored when a colour comes along.
void CommandMap::HandleShowZone(KQGameMessage* msg) {
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQBool, kClassID_KQUInt}, "CommandMap::HandleShowZone")) return;
    const std::uint32_t zone = msg->GetPayloadUInt(0);
    const bool highlighted = msg->GetPayloadBool(1);
    const std::uint32_t colour = msg->GetPayloadUInt(2);
    for (CommandMapZoneMarker& marker : mShownZones) {
        if (marker.zoneID != zone) continue;
        // A colour changes the colour only; colour 0 changes the highlight only.
        if (colour != 0) {
            marker.colourIndex = colour;
        } else {
            marker.highlighted = highlighted;
        }
        return;
    }
    // Checked after the search, so a full list still accepts changes to the zones it holds.
    if (mShownZones.size() >= kMaxStreamEntries) {
        KQChannelLine(0, "CommandMap::HandleShowZone: the list is full; zone ", zone, " not shown");
        return;
    }
    // A new marker takes both values as sent, colour 0 included.
    mShownZones.push_back(CommandMapZoneMarker{zone, highlighted, colour});
}

void CommandMap::HandleHideZone(KQGameMessage* msg) {
    if (!KQHasPayloads(msg, {kClassID_KQUInt}, "CommandMap::HandleHideZone")) return;
    const std::uint32_t zone = msg->GetPayloadUInt(0);
    for (auto it = mShownZones.begin(); it != mShownZones.end(); ++it) {
        if (it->zoneID != zone) continue;
        // HandleShowZone keeps one marker per zone, so one erase removes what it added.
        mShownZones.erase(it);
        return;
    }
}

void CommandMap::HandleClose(KQGameMessage*) { Close(); }

// Not among the ids registered above, so the message has to be passed in by a caller. The
// components are bound even when there is no view to take the image.
void CommandMap::LoadMap(KQGameMessage* msg) {
    static constexpr const char* kWho = "CommandMap::LoadMap";
    if (!KQHasPayloads(msg, {kClassID_KQStr, kClassID_KQFloat2, kClassID_KQFloat2}, kWho)) return;
    if (mView) {
        const KQVector2 topLeft = msg->GetPayloadFloat2(1);
        const KQVector2 bottomRight = msg->GetPayloadFloat2(2);
        mView->SetMap(msg->GetPayloadString(0), topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    Bind();
}

// Looks the components up afresh and clears the old pointers first, so a child missing from the
// present tree leaves null and not a pointer from an earlier one. The drawing code therefore tests
// each pointer before use.
void CommandMap::Bind() {
    KQRootContainer* root = KQRootContainer::Get();
    mRefMap = root ? root->FindChild("REF_MAP") : nullptr;
    mAvatarIcon = mTeamIcon = mObjectiveIcon = nullptr;
    for (std::uint32_t k = 0; k < kTeamBoxes; ++k) {
        mInfoBox[k] = mHeadBox[k] = nullptr;
        mNameBox[k] = nullptr;
    }
    // From here on a non-null mRefMap is known to be a container, which the static_cast in
    // DrawOverlay relies on.
    if (!mRefMap || !mRefMap->IsContainer()) {
        mRefMap = nullptr;
        return;
    }
    auto* frame = static_cast<KQContainer*>(mRefMap);
    // The icons stay hidden in the tree: the overlay places and draws them by hand, their
    // geometry frozen so that moving them costs no rebuild.
    mAvatarIcon = frame->FindChild("AVA");
    mTeamIcon = frame->FindChild("TEAM");
    for (KQComponent* icon : {mAvatarIcon, mTeamIcon}) {
        if (!icon) continue;
        icon->SetStateBits(kFrozenGeometry, false);
        icon->CreateRenderNode();
        icon->SetStateBits(kFrozenGeometry, true);
        icon->Show(false);
    }
    // Unlike the two soldier icons, this one is left unfrozen after its node is made.
    mObjectiveIcon = frame->FindChild("OBJ");
    if (mObjectiveIcon) {
        mObjectiveIcon->SetStateBits(kFrozenGeometry, false);
        mObjectiveIcon->CreateRenderNode();
        mObjectiveIcon->Show(false);
    }
    // The three boxes are taken as consecutive children starting at "INFO0", so their order in the
    // layout matters. Without "INFO0" the index is negative and no box is bound.
    const std::int32_t info = frame->FindChildIndex("INFO0");
    for (std::uint32_t k = 0; info >= 0 && k < kTeamBoxes; ++k) {
        KQComponent* box = frame->GetChild(static_cast<std::uint32_t>(info) + k);
        mInfoBox[k] = box;
        if (!box) continue;
        box->Show(false);
        if (!box->IsContainer()) continue;
        mHeadBox[k] = static_cast<KQContainer*>(box)->FindChild("HEAD");
        // The cast gives null when "NAME" is missing or is not a text component, and the box then
        // goes without a name.
        mNameBox[k] = dynamic_cast<KQTextComponent*>(static_cast<KQContainer*>(box)->FindChild("NAME"));
    }
}

// A model whose base name is "Soldier" gives "soldier_hs.kqb". An empty model stays empty instead
// of becoming a bare "_hs.kqb".
KQString CommandMap::HeadShotName(const KQString& characterModel) {
    if (characterModel.IsEmpty()) return KQString();
    KQString name = KQGetFileBaseName(characterModel);
    name += "_hs.kqb";
    name.ToLower();
    return name;
}

// The gravest state is tested first, because the flags may be set together: a teammate both
// wounded and dead gets 117, not 115.
std::int32_t CommandMap::HealthColour(const CommandMapTeammate& mate) {
    if (mate.dead) return kDeadColour;
    if (mate.incapacitated) return kIncapacitatedColour;
    if (mate.wounded) return kWoundedColour;
    return kHealthyColour;
}

// Works in two stages. After a reset, the boxes are assigned to teammates by id; on every call
// each assigned box is then refreshed by looking its id up again, so a teammate keeps his box even
// if the order of team.mates changes.
void CommandMap::UpdateTeamInfo(const CommandMapTeam& team) {
    mTeamInfoPending = false;
    if (!team.singlePlayer) {
        mTeammateSearchPending = false;
        mTeammatesFound = false;
        return;
    }
    // Keeps the index within team.mates, which has room for three.
    const std::uint32_t count = team.count < kTeamBoxes ? team.count : kTeamBoxes;
    if (mTeammateSearchPending) {
        // The boxes take the teammates of this search until the next reset.
        mTeammateSearchPending = false;
        for (std::uint32_t k = 0; k < kTeamBoxes; ++k) {
            // With a count of 2, boxes 0 and 1 are taken and box 2 is marked empty with id 0. The
            // boxes fill from the front, so mHasTeammate[0] alone tells Update whether there is
            // anyone to show.
            mHasTeammate[k] = k < count;
            mTeammates[k] = k < count ? team.mates[k].id : 0;
            if (k >= count || !mHeadBox[k]) continue;
            const KQString head = HeadShotName(team.mates[k].characterModel);
            mHeadBox[k]->CreateRenderNode();
            mHeadBox[k]->SetTexture(head.CStr(), true);
        }
        mTeammatesFound = count != 0;
    }
    for (std::uint32_t k = 0; k < kTeamBoxes; ++k) {
        if (!mHasTeammate[k]) continue;
        const CommandMapTeammate* mate = nullptr;
        for (std::uint32_t i = 0; i < count && !mate; ++i)
            if (team.mates[i].id == mTeammates[k]) mate = &team.mates[i];
        // One who left the platoon keeps what his box last showed.
        if (!mate) continue;
        if (mNameBox[k]) mNameBox[k]->SetText(mate->name);
        if (mHeadBox[k]) mHeadBox[k]->SetIndexedValue(0, static_cast<std::uint32_t>(HealthColour(*mate)));
        if (!mate->weaponModel.IsEmpty()) mWeaponViews[k].SetModel(mate->weaponModel);
    }
}

void CommandMap::Update(const KQVector2* playerPosition) {
    // The private clock is updated on each call, whether the map is open or not.
    mClock.Update(Ticks());
    if (mRefreshPending) {
        mRefreshPending = false;
        // Asks for team data only if a teammate is already assigned or a search is still due. With
        // an earlier search that found nobody, opening the map again asks for nothing.
        if (mHasTeammate[0] || mTeammateSearchPending) mTeamInfoPending = true;
        if (mView && playerPosition) mView->SetCenter(playerPosition->x, playerPosition->y, false);
    }
    if (mOpen && mView) mView->Update(mClock.GetFrameTime());
}

// In both directions the map closes and a new teammate search becomes due, which hides the boxes
// until UpdateTeamInfo has run. Entering the action phase then only resumes the clock and keeps
// the scripts' lists and the map image.
void CommandMap::Reset(bool enteringAction) {
    Close();
    // Zero lets the next drawn overlay step the static at once instead of waiting for a time set
    // earlier.
    mNextStaticTime = 0.0f;
    mPanX = mPanY = 0;
    mTeammatesFound = false;
    mTeammateSearchPending = true;
    if (enteringAction) {
        mClock.Resume();
        return;
    }
    // A mission's script markers do not carry into the next one, nor its teammates.
    for (std::uint32_t k = 0; k < kTeamBoxes; ++k) {
        mHasTeammate[k] = false;
        mTeammates[k] = 0;
    }
    ClearLists();
    if (mView) mView->ClearMap();
    mClock.Reset(Ticks());
    mClock.Pause();
}

// Moves the point into x 46 to 593 and y 38 to 450, and returns true if at least one axis was
// already in range. (10, 100) becomes (46, 100) and returns true; (10, 10) becomes (46, 38) and
// returns false.
bool CommandMap::ClampToPanel(std::int32_t& x, std::int32_t& y) {
    bool inside = false;
    if (x < kPanelX) {
        x = kPanelX;
    } else if (x >= kPanelX + kPanelWidth) {
        x = kPanelX + kPanelWidth - 1;
    } else {
        inside = true;
    }
    if (y < kPanelY) {
        y = kPanelY;
    } else if (y >= kPanelY + kPanelHeight) {
        y = kPanelY + kPanelHeight - 1;
    } else {
        inside = true;
    }
    return inside;
}

bool CommandMap::BuildZoneOutline(KQScreenSpaceModel& outline, const std::int32_t (*points)[2], std::uint32_t count) {
    const std::uint32_t n = count < kMaxOutlinePoints ? count : kMaxOutlinePoints;
    // Four vertices make one edge, so the model's own size also limits how many edges can be
    // written.
    const std::uint32_t room = outline.GetNumberOfVertices() / 4;
    std::int32_t clamped[kMaxOutlinePoints][2];
    bool visible = false;
    for (std::uint32_t j = 0; j < n; ++j) {
        clamped[j][0] = points[j][0];
        clamped[j][1] = points[j][1];
        // The call stands to the left of the || so that it runs for each point. The other way
        // round, the points after the first visible one would stay unclamped.
        visible = ClampToPanel(clamped[j][0], clamped[j][1]) || visible;
    }
    // A closed line: one quad along each edge, the last back to the first point.
    const std::uint32_t edges = n >= 2 ? (n < room ? n : room) : 0;
    // The index wraps with % n: for four points, edge 3 runs from point 3 back to point 0.
    for (std::uint32_t e = 0; e < edges; ++e) {
        const float ax = static_cast<float>(clamped[e][0]), ay = static_cast<float>(clamped[e][1]);
        const float bx = static_cast<float>(clamped[(e + 1) % n][0]), by = static_cast<float>(clamped[(e + 1) % n][1]);
        const float dx = bx - ax, dy = by - ay;
        const float length = std::sqrt(dx * dx + dy * dy);
        // The edge's normal, one pixel long. From (100, 100) to (200, 100) it is (0, 1), so the
        // quad covers y 99 to 101. Clamping can make two points coincide; the test on the length
        // then avoids a division by zero.
        const float nx = length > 0.0f ? -dy / length * kOutlineHalfWidth : 0.0f;
        const float ny = length > 0.0f ? dx / length * kOutlineHalfWidth : kOutlineHalfWidth;
        // Vertices as a quad's: (a - n), (b - n), (a + n), (b + n), in user-interface pixels
        // turned into screen fractions.
        const float corners[4][2] = {{ax - nx, ay - ny}, {bx - nx, by - ny}, {ax + nx, ay + ny}, {bx + nx, by + ny}};
        for (std::uint32_t c = 0; c < 4; ++c) {
            const float sx = corners[c][0] * KQComponent::GetUIFactorX() - KQComponent::GetUIOffsetX();
            const float sy = corners[c][1] * KQComponent::GetUIFactorY() - KQComponent::GetUIOffsetY();
            outline.SetVertexPosition(e * 4 + c, KQVector3(sx, sy, 0.01f));
        }
    }
    // Four edges give 16 vertices and 8 triangles. With no edges both counts become 0, so an
    // earlier zone's shape does not linger in the shared model.
    outline.SetActiveVertexCount(edges * 4);
    outline.SetActiveFaceCount(edges * 2);
    return visible && edges > 0;
}

void CommandMap::DrawIcon(KQComponent* icon, const CommandMapScene::Soldier& soldier, std::uint32_t colourID) {
    if (!icon || !mView) return;
    std::int32_t sx = 0, sy = 0;
    mView->WorldToScreen(soldier.position.x, soldier.position.y, sx, sy);
    // Tested before the narrowing to 16 bits below, so only coordinates inside the panel are
    // converted. A soldier outside is left out, not moved to the border.
    if (!PanelContains(sx, sy)) return;
    // Geometry is rebuilt only when the colour differs from that of the last soldier drawn with
    // this icon. One icon serves all the teammates, so its colour can change within a frame.
    if (icon->GetColorID() != static_cast<std::int32_t>(colourID)) {
        icon->SetStateBits(kFrozenGeometry, false);
        icon->SetColorID(static_cast<std::int32_t>(colourID));
        icon->UpdateGeometry();
        icon->SetStateBits(kFrozenGeometry, true);
    }
    // Half the size is taken off to put the icon's centre, not its corner, on the soldier.
    icon->SetRelativePosition(static_cast<std::int16_t>(sx - icon->GetWidth() / 2),
                              static_cast<std::int16_t>(sy - icon->GetHeight() / 2));
    icon->UpdatePosition();
    // A facing of 0 turns the icon by a quarter turn, and a facing of pi / 2 leaves it unturned.
    icon->Rotate(kPi / 2.0f - soldier.facing);
    icon->Update();
}

void CommandMap::DrawOverlay(const CommandMapScene& scene) {
    if (!mRefMap) return;
    auto* frame = static_cast<KQContainer*>(mRefMap);
    const KQClockMgr* clock = KQClockMgr::Get();
    const float now = clock ? clock->GetCurrentTime() : 0.0f;
    if (now >= mNextStaticTime) {
        mNextStaticTime = now + kStaticFrameSeconds;
        KQComponent* noise[3] = {frame->FindChild("STATIC0"), frame->FindChild("STATIC1"), frame->FindChild("STATIC2")};
        // Steps to the next of three noise pictures: if number 1 is visible, it is hidden and
        // number 2 shown, and after 2 comes 0. Starting from 2 means that picture 0 comes first
        // when none is visible.
        std::uint32_t shown = 2;
        for (std::uint32_t i = 0; i < 3; ++i)
            if (noise[i] && noise[i]->IsVisible()) {
                shown = i;
                break;
            }
        if (noise[shown]) noise[shown]->Show(false);
        if (noise[(shown + 1) % 3]) noise[(shown + 1) % 3]->Show(true);
    }
    mRefMap->CreateRenderNode();
    mRefMap->Update();
    if (!mView) return;
    std::int32_t points[kMaxOutlinePoints][2];
    for (const CommandMapScene::Objective& objective : scene.objectives) {
        // A zone with a radius of 2.0 or less falls through to the marker branch below. A larger
        // circle draws neither outline nor marker.
        const bool zone = objective.kind != CommandMapScene::Objective::kMarker && objective.radius > 2.0f;
        if (zone) {
            if (objective.kind == CommandMapScene::Objective::kCircle) continue;
            std::uint32_t n = 0;
            if (objective.kind == CommandMapScene::Objective::kBox && objective.points.size() >= 2) {
                const KQVector2& a = objective.points[0];
                const KQVector2& b = objective.points[1];
                // Two opposite corners become four, in order around the box so that the edges do
                // not cross: (0, 0) and (10, 5) give (0, 0), (10, 0), (10, 5), (0, 5).
                const KQVector2 corners[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
                for (const KQVector2& c : corners) mView->WorldToScreen(c.x, c.y, points[n][0], points[n][1]), ++n;
            } else if (objective.kind == CommandMapScene::Objective::kPolygon) {
                for (const KQVector2& p : objective.points) {
                    // The points array holds 32 entries; further points of the polygon are dropped
                    // and the outline closes from the last one kept.
                    if (n == kMaxOutlinePoints) break;
                    mView->WorldToScreen(p.x, p.y, points[n][0], points[n][1]);
                    ++n;
                }
            }
            // One model serves every zone, so each outline is drawn before the next one overwrites
            // its vertices. A zone without usable points has n at 0 and is skipped here.
            if (BuildZoneOutline(mZoneOutline, points, n)) mZoneOutline.Draw();
            continue;
        }
        if (!objective.hasMarker || !mObjectiveIcon) continue;
        std::int32_t sx = 0, sy = 0;
        mView->WorldToScreen(objective.marker.x, objective.marker.y, sx, sy);
        if (!PanelContains(sx, sy)) continue;
        mObjectiveIcon->SetRelativePosition(static_cast<std::int16_t>(sx - mObjectiveIcon->GetWidth() / 2),
                                            static_cast<std::int16_t>(sy - mObjectiveIcon->GetHeight() / 2));
        mObjectiveIcon->UpdatePosition();
        mObjectiveIcon->Update();
    }
    for (const CommandMapScene::Soldier& mate : scene.mates)
        DrawIcon(mTeamIcon, mate, mate.dead ? kDeadMateColour : kMateColour);
    // Drawn after the teammates, so the player's own icon comes last.
    if (scene.hasPlayer) DrawIcon(mAvatarIcon, scene.player, scene.player.dead ? kDeadOwnColour : kOwnColour);
}

void CommandMap::Draw(const CommandMapScene& scene) {
    if (!mOpen) return;
    if (mView) mView->Draw();
    DrawOverlay(scene);
    if (!mTeammatesFound) return;
    for (std::uint32_t k = 0; k < kTeamBoxes; ++k) {
        if (!mHasTeammate[k]) continue;
        // Bind hid the boxes in the tree, so they are updated by hand here, and only for boxes
        // with a teammate.
        if (mInfoBox[k]) mInfoBox[k]->Update();
        mWeaponViews[k].Draw();
    }
}

// The order and widths are the stream's format. A marker takes 9 bytes: one for the highlight,
// then four each for the zone id and the colour. A change here needs the same change in ReadSaved.
void CommandMap::Write(std::ostream& out) const {
    const auto actors = static_cast<std::uint32_t>(mShownActors.size());
    KQWriteUInt32(out, &actors);
    for (const std::uint32_t id : mShownActors) KQWriteUInt32(out, &id);
    const auto zones = static_cast<std::uint32_t>(mShownZones.size());
    KQWriteUInt32(out, &zones);
    for (const CommandMapZoneMarker& marker : mShownZones) {
        const std::uint8_t highlighted = marker.highlighted ? 1 : 0;
        KQWriteByte(out, &highlighted);
        KQWriteUInt32(out, &marker.zoneID);
        KQWriteUInt32(out, &marker.colourIndex);
    }
    mClock.Write(out);
}

bool CommandMap::ReadSaved(std::istream& in, Saved& saved) {
    VokStreamReader r(in, "CommandMap::Read");
    // The sizes 4 and 9 passed to Count are the bytes of one entry as Write puts them out, and
    // must follow any change to the entry.
    saved.actors.resize(r.Count<std::uint32_t>(4, kMaxStreamEntries, "shown actors"));
    for (std::uint32_t& id : saved.actors) id = r.Get<std::uint32_t>();
    saved.zones.resize(r.Count<std::uint32_t>(9, kMaxStreamEntries, "shown zones"));
    for (CommandMapZoneMarker& marker : saved.zones) {
        marker.highlighted = r.Get<std::uint8_t>() != 0;
        marker.zoneID = r.Get<std::uint32_t>();
        marker.colourIndex = r.Get<std::uint32_t>();
    }
    if (r.Ok() && r.Left() < kClockStreamSize) r.Fail("clock bytes", r.Left());
    // The clock is read only if the lists came through, as the || stops at the first failure. Any
    // failure empties the copy and sets the stream's fail bit, so the caller never gets half a
    // state.
    if (!r.Ok() || !saved.clock.Read(in, Ticks())) {
        saved = Saved();
        in.setstate(std::ios::failbit);
        return false;
    }
    return true;
}

// The one step that touches the live map, meant for a copy that ReadSaved accepted. The copy is
// emptied afterwards, so it holds nothing stale once its lists are moved out.
void CommandMap::ApplySaved(Saved&& saved) {
    mShownActors = std::move(saved.actors);
    mShownZones = std::move(saved.zones);
    mClock = saved.clock;
    saved = Saved();
}

bool CommandMap::Read(std::istream& in) {
    // What was shown before the load is the stream's to say: nothing stays twice.
    ClearLists();
    Saved saved;
    // A refused stream leaves the live clock as it was, since only ApplySaved replaces it.
    if (!ReadSaved(in, saved)) return false;
    ApplySaved(std::move(saved));
    return true;
}
