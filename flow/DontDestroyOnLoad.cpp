#include "flow/DontDestroyOnLoad.h"

#include <memory>

#include "platform/GameObject.h"
#include "platform/Scene.h"

DontDestroyOnLoad* DontDestroyOnLoad::I = nullptr;

namespace {
// Whether I still names a live object (a scene torn down without its OnDestroy calls, as
// between tests, must not leave a stale survivor behind).
std::weak_ptr<pf::GameObject> survivor;
}  // namespace

void DontDestroyOnLoad::Awake() {
    auto live = survivor.lock();
    if (I == nullptr || !live || live->destroyed()) {
        I = this;
        survivor = gameObject().weak();
        scene().DontDestroyOnLoad(gameObject());
    } else {
        scene().Destroy(gameObject());
    }
}

void DontDestroyOnLoad::OnDestroy() {
    if (I == this) {
        I = nullptr;
        survivor.reset();
    }
}
