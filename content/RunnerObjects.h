#pragma once
// The runner's part of the game scene: the character with its gun holder, the camera rig
// with its two anchors, and the ground under the start with the ground tool.

#include "content/DataReader.h"
#include "platform/Scene.h"

class PlayerController;
class CameraController;

struct RunnerParts {
    PlayerController& player;
    pf::Transform& gunHolder;    // where the current gun sits during a run
    CameraController& cameraRig;
    pf::Transform& mergeAnchor;  // the camera's place over the armory ("MergePos")
};

// Also checks the enemies' and friends' figures, which the levels build.
RunnerParts BuildRunner(pf::Scene& scene, const DataReader& tuning);
