#pragma once
// A track-building tool: each press of the key A lays `groundCount` ground pieces in a row
// along +z, continuing after the last piece laid.

#include "platform/Component.h"
#include "platform/Scene.h"

class GroundSpawner : public pf::Component {
public:
    pf::Prefab groundPartPrefab;
    pf::Transform* parent = nullptr;  // parent of the pieces
    int groundCount = 0;              // pieces per press
    float zPos = 0.0f;                // world z of the next piece
    float zPosChangeValue = 0.0f;     // z step between pieces

    void SpawnGround();

protected:
    void Update() override;
};
