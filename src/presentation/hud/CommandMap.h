// CommandMap: the full-screen tactical map of the single local player's HUD: the map view's
// pane with a static-noise frame, the objectives' outlines or markers, the teammates' and the
// player's own icons over it, and below it a box for each of three teammates (his head shot,
// name, health in the head's colour and the model of the weapon in his hands); opened while
// the command button is held, zoomed and panned by the pad. It keeps the actors and zones the
// mission scripts asked to show, in the saved game's stream.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "frame/clock/KQClock.h"
#include "presentation/hud/WeaponModelView.h"
#include "render/model/KQScreenSpaceModel.h"

class ICommandMapView;
class KQComponent;
class KQGameMessage;
class KQTextComponent;

// A zone a script asked the map to show: highlighted or not, and its colour (0, 1 or 2).
struct CommandMapZoneMarker {
    std::uint32_t zoneID = 0;
    bool highlighted = false;
    std::uint32_t colourIndex = 0;
    bool operator==(const CommandMapZoneMarker&) const = default;
};

// What one draw of the overlay shows, gathered by the display for the player's view: the
// player, his platoon's other members and the objectives (a zone of points, a box of two
// corners, or a marker position).
struct CommandMapScene {
    struct Soldier {
        KQVector2 position{0.0f, 0.0f};
        float facing = 0.0f;
        bool dead = false;
    };
    struct Objective {
        enum Kind : std::uint8_t { kPolygon, kBox, kCircle, kMarker } kind = kMarker;
        // The zone's radius: one of 2.0 or less shows the marker instead.
        float radius = 0.0f;
        std::vector<KQVector2> points;
        bool hasMarker = false;
        KQVector2 marker{0.0f, 0.0f};
    };
    bool hasPlayer = false;
    Soldier player;
    std::vector<Soldier> mates;
    std::vector<Objective> objectives;
    void Clear() {
        hasPlayer = false;
        mates.clear();
        objectives.clear();
    }
};

// The first three other members of the player's platoon as the teammate boxes show them,
// gathered by the display when the map asks (once each time it opens).
struct CommandMapTeammate {
    std::uint32_t id = 0;
    KQUnicodeString name;
    // The file name of his body model (the head shot is named after it).
    KQString characterModel;
    // The model of the item in his hands; empty without one.
    KQString weaponModel;
    bool dead = false;
    bool incapacitated = false;
    bool wounded = false;
};
struct CommandMapTeam {
    // The boxes show in a single-player game only.
    bool singlePlayer = true;
    std::uint32_t count = 0;
    CommandMapTeammate mates[3];
};

class CommandMap {
public:
    static constexpr std::int32_t kPanDeadZone = 20;
    static constexpr std::uint32_t kMaxOutlinePoints = 32;
    // More entries than a stream may hold of either list.
    static constexpr std::uint32_t kMaxStreamEntries = 256;
    static constexpr float kStaticFrameSeconds = 0.1666f;
    static constexpr std::int32_t kPanelX = 46, kPanelY = 38, kPanelWidth = 548, kPanelHeight = 413;
    static constexpr std::uint32_t kTeamBoxes = 3;
    // The head's colours: healthy, wounded, incapacitated, dead.
    static constexpr std::int32_t kHealthyColour = 114, kWoundedColour = 115, kIncapacitatedColour = 116,
                                  kDeadColour = 117;

    // The map takes the view (owns it; null draws no map) and registers its handlers unless
    // the run serves automatically.
    explicit CommandMap(ICommandMapView* view);
    ~CommandMap();
    CommandMap(const CommandMap&) = delete;
    CommandMap& operator=(const CommandMap&) = delete;

    // The one command map, null before it is made.
    static CommandMap* Get() { return sInstance; }

    bool IsOpen() const { return mOpen; }
    // The vehicle missions ("sp_vehicle_") have no command map.
    void SetVehicleMission(bool on) { mVehicleMission = on; }
    // Shows the map at zoom level 1 and asks for the map's bindings (kMsgID_CommandMapInputRequest
    // true); Close hides it and gives the game bindings back (false).
    void Open();
    void Close();

    // kMsgID_LoadCommandMap: the map image and its world rectangle go to the view, then the
    // root's "REF_MAP" children are bound.
    void LoadMap(KQGameMessage* msg);
    // Per view: the private clock, the refresh after opening (centred on the player), the pan.
    void Update(const KQVector2* playerPosition);
    // After the update that follows the map's opening: the teammate boxes want filling
    // (UpdateTeamInfo) before the map is drawn.
    bool WantsTeamInfo() const { return mTeamInfoPending; }
    // Fills the boxes: the teammates found again after a reset (their head shots named after
    // their body models, "<base>_hs.kqb"), then each one's name, health colour and weapon.
    // Outside a single-player game no box shows.
    void UpdateTeamInfo(const CommandMapTeam& team);
    // The open map with its overlay for the scene, and the teammate boxes.
    void Draw(const CommandMapScene& scene);
    // True entering the action phase, false leaving it: closed; leaving also forgets the
    // scripts' actors and zones, the map and the clock.
    void Reset(bool enteringAction);

    // The stream form: the shown actors (a count, then ids), the zone markers (a count, then
    // highlighted byte, zone id and colour), then the private clock.
    void Write(std::ostream& out) const;
    // A saved game's part, in two steps: ReadSaved fills a copy (false, with a line and the
    // copy empty, for a stream that is short or holds more than 256 entries of a list);
    // ApplySaved puts it in place of the lists and the clock.
    struct Saved {
        std::vector<std::uint32_t> actors;
        std::vector<CommandMapZoneMarker> zones;
        KQClock clock;
    };
    static bool ReadSaved(std::istream& in, Saved& saved);
    void ApplySaved(Saved&& saved);
    // Both steps, the lists cleared first: after a refused stream they stay empty.
    bool Read(std::istream& in);

    void RegisterHandlers();
    void UnregisterHandlers();
    void HandleInterfaceLock(KQGameMessage* msg);
    void HandleToggleZoom(KQGameMessage* msg);
    void HandlePan(KQGameMessage* msg);
    void HandleShowActor(KQGameMessage* msg);
    void HandleHideActor(KQGameMessage* msg);
    void HandleShowZone(KQGameMessage* msg);
    void HandleHideZone(KQGameMessage* msg);
    void HandleClose(KQGameMessage* msg);

    const std::vector<std::uint32_t>& GetShownActors() const { return mShownActors; }
    const std::vector<CommandMapZoneMarker>& GetShownZones() const { return mShownZones; }
    std::int32_t GetPanX() const { return mPanX; }
    std::int32_t GetPanY() const { return mPanY; }
    const KQClock& GetClock() const { return mClock; }
    ICommandMapView* GetView() const { return mView; }
    const KQScreenSpaceModel& GetZoneOutline() const { return mZoneOutline; }

    bool HasTeammates() const { return mTeammatesFound; }
    std::uint32_t GetTeammate(std::uint32_t box) const { return box < kTeamBoxes && mHasTeammate[box] ? mTeammates[box] : 0; }
    const WeaponModelView& GetWeaponView(std::uint32_t box) const { return mWeaponViews[box % kTeamBoxes]; }
    static KQString HeadShotName(const KQString& characterModel);
    static std::int32_t HealthColour(const CommandMapTeammate& mate);

    // A pixel of the 640 x 480 screen held inside the panel; false when it lay outside on
    // either axis (then the point counts as not visible only when both were outside).
    static bool ClampToPanel(std::int32_t& x, std::int32_t& y);
    static bool PanelContains(std::int32_t x, std::int32_t y) {
        return x >= kPanelX && x < kPanelX + kPanelWidth && y >= kPanelY && y < kPanelY + kPanelHeight;
    }
    // The outline of a zone's first 32 points (screen pixels) as a closed strip of quads, one
    // per edge, clamped to the panel; false (nothing to draw) when no point lay inside.
    static bool BuildZoneOutline(KQScreenSpaceModel& outline, const std::int32_t (*points)[2], std::uint32_t count);

private:
    void Bind();
    void DrawOverlay(const CommandMapScene& scene);
    void DrawIcon(KQComponent* icon, const CommandMapScene::Soldier& soldier, std::uint32_t colourID);
    void ClearLists() {
        mShownActors.clear();
        mShownZones.clear();
    }

    static CommandMap* sInstance;
    std::vector<std::uint32_t> mShownActors;
    std::vector<CommandMapZoneMarker> mShownZones;
    std::int32_t mPanX = 0;
    std::int32_t mPanY = 0;
    bool mOpen = false;
    bool mRefreshPending = false;
    bool mRegistered = false;
    bool mVehicleMission = false;
    KQComponent* mRefMap = nullptr;
    KQComponent* mAvatarIcon = nullptr;
    KQComponent* mTeamIcon = nullptr;
    KQComponent* mObjectiveIcon = nullptr;
    KQComponent* mInfoBox[kTeamBoxes] = {};
    KQComponent* mHeadBox[kTeamBoxes] = {};
    KQTextComponent* mNameBox[kTeamBoxes] = {};
    WeaponModelView mWeaponViews[kTeamBoxes];
    std::uint32_t mTeammates[kTeamBoxes] = {};
    bool mHasTeammate[kTeamBoxes] = {};
    bool mTeammatesFound = false;
    bool mTeammateSearchPending = true;
    bool mTeamInfoPending = false;
    ICommandMapView* mView = nullptr;
    KQScreenSpaceModel mZoneOutline;
    KQClock mClock;
    float mNextStaticTime = 0.0f;
};
