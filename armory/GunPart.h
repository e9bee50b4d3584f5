#pragma once
// Data of one part model of a gun, set by the scene: where it sits on the gun when fitted
// and the gains it gives when won from a case.

#include "platform/Component.h"
#include "platform/Math.h"

class GunPart : public pf::Component {
public:
    pf::Vec3 endPosition{0.0f};  // local position on the gun
    pf::Vec3 rotation{0.0f};     // not read
    int fireRate = 0;
    int fireRange = 0;
    int partLevel = 0;           // not read
};
