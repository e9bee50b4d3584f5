#include "screens/Ui_Menu.h"

#include "platform/Tween.h"

void Ui_Menu::ShowUi() { pf::tween::Scale(transform(), 1.0f, 0.4f); }

void Ui_Menu::HideUi() {
    pf::tween::Kill(transform());  // a show still growing must not undo the hide
    pf::tween::Scale(transform(), 0.0f, 0.0f);
}
