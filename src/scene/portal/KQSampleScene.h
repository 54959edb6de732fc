// KQSampleScene: a small scene made by code for runs without a map: a hall and a yard joined
// through a doorway, lit by each room's sun and ambient light, with the camera the display
// draws it with. Needs a started renderer; Destroy takes the scene and its models away.
#pragma once

class SceneCamera;

class KQSampleScene {
public:
    // Builds the scene (Scene::Get) unless one exists; false without a started renderer
    // with shader programs, or when another scene is loaded.
    static bool Build();
    // Destroys the scene when it is the sample's, then the sample's models.
    static void Destroy();
    static bool IsBuilt();
    // Places the camera in the hall looking through the doorway, for a screen of that size.
    static void AimCamera(SceneCamera& camera, float width, float height);
};
