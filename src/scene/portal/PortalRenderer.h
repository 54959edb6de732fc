// PortalRenderer: the one IPortalRenderer, made with the renderer (Create) and reached
// through Get. Map loads go to the converted loader when a converted twin of the path
// exists, else to the text-map loader; after a load the room and actor callbacks run.
#pragma once

#include "scene/portal/IPortalRenderer.h"

class PortalRenderer final : public IPortalRenderer {
public:
    // Asserts when one exists already (the existing one stays).
    static PortalRenderer* Create();
    static void Destroy();
    static PortalRenderer* Get();
    // The game manager may put another in its place; the caller keeps the old one.
    static void Set(PortalRenderer* renderer);

    // The loaders the asset layer supplies (either may be null: that kind of map then
    // fails to load with a line on channel 0).
    static void SetMapLoaders(KQTextMapLoaderMaker textMaker, KQConvertedMapLoad convertedLoad);

    // The loading screen's hook: called, when set, at the steps of a level load.
    using LoadProgressCallback = void (*)();
    static LoadProgressCallback SetLoadProgressCallback(LoadProgressCallback callback);
    static void ReportLoadProgress();

    PortalRenderer() = default;
    ~PortalRenderer() override;
    PortalRenderer(const PortalRenderer&) = delete;
    PortalRenderer& operator=(const PortalRenderer&) = delete;

    SceneEnvFile& LoadEnvironment(const KQString& path) override;
    SceneEnvFile& GetEnvironmentFile() override;
    IPortalRenderer* CreateMapLoader() override;
    IPortalRenderer* DestroyMapLoader() override;
    std::uint32_t GetMapFileCount() const override;
    KQString GetMapFileName(std::uint32_t index) const override;
    KQMapGuid GetMapFileGuid(std::uint32_t index) const override;
    bool HasMapGuid(const KQMapGuid& guid) const override;
    std::uint32_t GetCollisionInstanceCount() const override;
    KQCollisionHandle GetCollisionInstance(std::uint32_t index) const override;
    KQTransform GetCollisionInstanceTransform(std::uint32_t index) const override;
    IKQPlanningChunk* GetPlanningChunk() const override;
    IPortalRenderer* SetMapLoadedCallback(MapLoadedCallback callback) override;
    IPortalRenderer* SetActorCallback(ActorCallback callback) override;
    IPortalRenderer* SetRoomCallback(RoomCallback callback) override;
    MapLoadedCallback GetMapLoadedCallback() const { return mMapLoadedCallback; }
    bool LoadMapFromStream(const KQString& path, std::istream& in, std::int32_t loadArgument) override;
    bool LoadMap(const KQString& path, std::int32_t loadArgument) override;
    void UnloadMap() override;
    // Need a loaded scene; without one null and -1.
    Actor* CreateActor() override;
    std::int32_t DestroyActor(Actor* actor) override;
    // Room 0's sun direction; (0, 0, -1), the default sun's, without a scene or room.
    KQVector3 GetSunDirection() const override;
    void CreateSky() override;
    void LoadNearFieldDefinitions() override;

    bool HasMapLoader() const { return mMAPLoader != nullptr; }
    const KQArray<KQMapGuid>& GetMapGuids() const { return mMapGuids; }

private:
    bool LoadConverted(const KQString& fullPath, std::istream& in);
    // Room callback on room 0, actor callback on its actors.
    void PostLoad();
    void CopyLoaderGuids();

    IKQTextMapLoader* mMAPLoader = nullptr;
    ActorCallback mActorCallback = nullptr;
    RoomCallback mRoomCallback = nullptr;
    MapLoadedCallback mMapLoadedCallback = nullptr;
    KQArray<KQMapGuid> mMapGuids{4};
};
