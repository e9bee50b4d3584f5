#pragma once
// Templates of runner objects that other parts of the game scene copy at run time. Each
// reads its tuning once, when made, so the template does not keep the tuning reader.

#include "content/DataReader.h"
#include "platform/Scene.h"

// The money pickup thrown ahead of the runner (BulletPool::SpawnMoney): a rigid body with
// gravity, a small solid sphere to land with, a trigger sphere to be collected through and
// the Money component listing both. Its mass and drag (tuning "Money" thrownMass and
// thrownDrag) bring the throw down on the deck where the runner can still reach it.
// Reads tuning "Money".
pf::Prefab MakeThrownMoneyPrefab(const DataReader& tuning);

// The same pickup for money lying on a hexagon platform or waiting in a safe: the body has
// tuning "Money" mass and no drag, so the hops and pops of those obstacles act on it as they are.
pf::Prefab MakeLooseMoneyPrefab(const DataReader& tuning);

// One piece of track ground, tagged "Ground", centred on its origin along z; successive
// copies alternate the two deck tones. Reads tuning "GroundSpawner".
pf::Prefab MakeGroundPiecePrefab(const DataReader& tuning);
