// IProbeReport: a soldier's probe toward a point as his AI asks it: whether it is done (a
// soldier of the player's squad whose probe is done drops it and takes up the fight).
#pragma once

class IProbeReport {
public:
    virtual ~IProbeReport() = default;
    virtual bool IsProbeDone() const = 0;
};
