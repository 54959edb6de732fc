// ISimTrainCars: the maker of a mission's train cars, local objects the simulation keeps in its
// train-car list. The object subsystem, above the simulation, fills the slot; empty, a mission
// loads without its trains.
#pragma once

#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "frame/manager/KQServiceSlot.h"

class ISimTrainCars : public KQServiceSlot<ISimTrainCars> {
public:
    virtual ~ISimTrainCars() = default;
    // A car of the model at the position, heading for the stop point at its speed, made and
    // appended to the simulation's train-car list; false when none was made. The first car
    // leads its train; the cars after it join the car before them on their first update.
    virtual bool CreateTrainCar(const KQVector3& position, const KQString& model, const KQString& name, float speed,
                                bool firstCar, const KQVector3& stopPoint) = 0;
};
