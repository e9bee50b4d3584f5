/*
 * Lays ground pieces on a key press, with zPos carried over: from 0, with step 10 and count 3,
 * they stand at 0, 10 and 20, and the next press starts at 30.
 */
#include "runner/GroundSpawner.h"

void GroundSpawner::Update() {
    if (input().KeyDown("a")) SpawnGround();
}

void GroundSpawner::SpawnGround() {
    for (int i = 0; i < groundCount; ++i) {
        pf::GameObject& piece = scene().Instantiate(groundPartPrefab, parent);
        piece.transform().SetPosition(pf::Vec3(0.0f, 0.0f, zPos));
        zPos += zPosChangeValue;
    }
}
