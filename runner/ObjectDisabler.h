#pragma once
// Deactivates its own object when asked; scene events bind to DisableThis.

#include "platform/Component.h"

class ObjectDisabler : public pf::Component {
public:
    void DisableThis();
};
