#pragma once
// Templates of runner objects that other parts of the game scene copy at run time. Each
// reads its tuning once, when made, so the template does not keep the tuning reader.

#include "content/DataReader.h"
#include "platform/Scene.h"

// The money pickup thrown ahead of the runner (BulletPool::SpawnMoney): a rigid body with
// gravity, a small solid sphere to land with, a trigger sphere to be collected through and
// the Money component listing both. Reads tuning "Money".
pf::Prefab MakeThrownMoneyPrefab(const DataReader& tuning);

// One piece of track ground, tagged "Ground", centred on its origin along z; successive
// copies alternate the two deck tones. Reads tuning "GroundSpawner".
pf::Prefab MakeGroundPiecePrefab(const DataReader& tuning);
