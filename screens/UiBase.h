#pragma once
// The base of every screen. Screens hide by scaling to zero and are never deactivated, so
// their components keep running while hidden.

#include "platform/Component.h"

class UiBase : public pf::Component {
public:
    // Makes the screen visible and refreshes it.
    virtual void ShowUi() {}
    // Makes the screen invisible.
    virtual void HideUi() {}
};
