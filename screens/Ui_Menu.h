#pragma once
// The title screen: shown at launch until the first tap.

#include "screens/UiBase.h"

class Ui_Menu : public UiBase {
public:
    void ShowUi() override;  // scales up to 1 over 0.4 s
    void HideUi() override;  // scale 0 at once
};
