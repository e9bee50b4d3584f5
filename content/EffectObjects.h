#pragma once
// The run's feedback effects: the rising "+$N" labels, the gate flashes and the numbers of
// every effect, from the "effects" section of data/tuning.json.

#include "content/DataReader.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

class RunEffects;

// `reward` is the end card's reward label, which the reward popup rises from.
RunEffects& BuildEffects(pf::Scene& scene, const DataReader& tuning, const pf::UiText& reward);
