// ITeamBehaviors: what a fire team sets on, tells or asks of the team behaviours it makes or
// finds at the head of its script. The behaviour classes implement them; a class without one
// is left as it is made.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

class FireTeamAI;
class IHumanAI;

// A running investigation: the spot the team goes to look at. Its SetLocation hides the
// reported location's Behavior::SetLocation, which is then called qualified.
class ITeamInvestigation {
public:
    virtual const KQVector3& GetSpot() const = 0;
    virtual void SetLocation(const KQVector3& spot) = 0;

protected:
    ~ITeamInvestigation() = default;
};

// A move of the player's squad: its orders given again after a hold.
class ITeamLocation {
public:
    virtual void ReissueOrders() = 0;

protected:
    ~ITeamLocation() = default;
};

// A hold: taking cover where each member is, or (false) keeping each member's progress point.
class ITeamHold {
public:
    virtual void SetTakeCover(bool on) = 0;

protected:
    ~ITeamHold() = default;
};

// The scatter from a grenade: where it landed, where to take cover after, until when.
class IScatter {
public:
    virtual void SetScatter(const KQVector3& explosive, const KQVector3& coverFrom, float endTime) = 0;
    // True: the members run from the explosion; false: they run for cover.
    virtual void SetRunFromExplosion(bool on) = 0;

protected:
    ~IScatter() = default;
};

// A member's watch over a sector: its centre, facing and half angle; whether his stance
// follows his suppression, and whether he never glances behind him.
class ICoverArea {
public:
    virtual void SetArea(const KQVector3& point, const KQVector3& direction, float halfAngle) = 0;
    virtual void SetAdjustStance(bool on) = 0;
    virtual void SetNoLookAround(bool on) = 0;

protected:
    ~ICoverArea() = default;
};

// The team's cover of the way it looks.
class ITeamCover {
public:
    virtual void SetThreatDirection(const KQVector3& direction) = 0;

protected:
    ~ITeamCover() = default;
};

// The player's wingmen: told of their team's scatter and of a member's shots.
class ITeamWingman {
public:
    virtual void OnScatter(FireTeamAI& team) = 0;
    virtual void OnMemberFired(FireTeamAI& team, IHumanAI* member) = 0;

protected:
    ~ITeamWingman() = default;
};

// A patrol of a zone: whether a point is near enough for the patrol to respond.
class ITeamPatrolZone {
public:
    virtual bool IsInResponseRange(const KQVector3& point) const = 0;

protected:
    ~ITeamPatrolZone() = default;
};

// A plan step changing the team's state: the movement rule it carries, and whether that rule
// is advance at all costs.
class ITeamStateChange {
public:
    // True for a change of the movement rule to advance at all costs (kind 2, value 2).
    virtual bool IsMoveROEChangeTo2() const = 0;
    // True, with the rule, when the step sets the movement rule of engagement.
    virtual bool GetMoveROE(std::int32_t& roe) const = 0;

protected:
    ~ITeamStateChange() = default;
};

// An engagement: lets the vehicle it defends drive on when the team is gone.
class ITeamEngagement {
public:
    virtual void ReleaseDefendedVehicle() = 0;

protected:
    ~ITeamEngagement() = default;
};
