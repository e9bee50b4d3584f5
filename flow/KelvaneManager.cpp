#include "flow/KelvaneManager.h"

#include "platform/Ref.h"
#include "platform/Scene.h"
#include "platform/Sdk.h"

void KelvaneManager::OnOstrevoKelvaneReady() {}

void KelvaneManager::Awake() {
    if (pf::PublisherSdk* sdk = scene().sdk()) {
        // The SDK may call back at any time; after this object is gone the call is dropped.
        pf::Ref<KelvaneManager> self(this);
        sdk->SetReadyListener([self] {
            if (self) self->OnOstrevoKelvaneReady();
        });
    }
    if (pf::PublisherSdk* sdk = scene().sdk()) sdk->Initialize();
}
