// SimTrainCar: one car of a train that rolls through a mission, a model in the outdoor room on
// a heavy rigid body driven at a constant velocity toward its stop point. The cars after the
// first are set hinge to hinge behind the car ahead and jointed to it on their first update.
// Local objects, not game objects: the simulation manager keeps and updates them in order.
#pragma once

#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/casings/ISimTrainCars.h"

class Actor;
class DynamicObjectShape;
class KQNode;
namespace plat::phys {
class Constraint;
class RigidBody;
class World;
}  // namespace plat::phys

class SimTrainCar : public VokSimulationMgr::TrainCar {
public:
    static constexpr float kMass = 10000.0f;
    static constexpr std::uint32_t kModelBlock = 2;

    SimTrainCar();
    ~SimTrainCar() override;
    SimTrainCar(const SimTrainCar&) = delete;
    SimTrainCar& operator=(const SimTrainCar&) = delete;

    // Loads the model and builds the body at the position; false (and nothing built) when the
    // model does not load.
    bool Initialize(const KQVector3& position, const KQString& modelFile, const KQString& actorName, float speed,
                    bool firstCar, const KQVector3& stopPoint);
    // The same over a node of the caller's (the car takes it over).
    bool Initialize(KQNode* node, const KQVector3& position, const KQString& actorName, float speed, bool firstCar,
                    const KQVector3& stopPoint);
    void Update() override;
    KQVector3 GetPosition() const override;
    const KQString& GetName() const override { return mName; }

    void GetStopPoint(KQVector3& out) const { out = mStopPoint; }
    const KQVector3& GetVelocity() const { return mVelocity; }
    plat::phys::RigidBody* GetRigidBody() const { return mRigidBody; }
    DynamicObjectShape* GetShape() const { return mShape; }
    KQNode* GetNode() const { return mNode; }
    const plat::phys::Constraint* GetJoint() const { return mJoint; }
    bool IsFirstCar() const { return mIsFirstCar != 0; }
    // The hinge helpers in world space and in the model's space; (0, 0, 0) when missing.
    KQVector3 GetFrontHinge() const;
    KQVector3 GetBackHinge() const;
    KQVector3 GetFrontHingeLocal() const;
    KQVector3 GetBackHingeLocal() const;

protected:
    // The car before this one in its train and the train's first car, as the simulation
    // manager's list answers.
    virtual const SimTrainCar* FindCarAhead() const;
    virtual const SimTrainCar* FindFirstCar() const;

private:
    void Connect();
    KQVector3 Hinge(const char* name, bool world) const;
    void PlaceNode();

    KQVector3 mStopPoint{0.0f, 0.0f, 0.0f};
    KQVector3 mVelocity{0.0f, 0.0f, 0.0f};
    std::uint8_t mNeedsConnect = 1;
    std::uint8_t mIsFirstCar = 0;
    KQNode* mNode = nullptr;
    plat::phys::RigidBody* mRigidBody = nullptr;
    Actor* mActor = nullptr;
    DynamicObjectShape* mShape = nullptr;
    plat::phys::Constraint* mJoint = nullptr;
    plat::phys::World* mWorld = nullptr;
    KQString mName;
};

// Fills the train-car slot: each car made is initialised and appended to the simulation's list.
class TrainCarMaker : public ISimTrainCars {
public:
    static TrainCarMaker* Create();
    static void Destroy();
    ~TrainCarMaker() override;

    bool CreateTrainCar(const KQVector3& position, const KQString& model, const KQString& name, float speed,
                        bool firstCar, const KQVector3& stopPoint) override;
};
