/*
 * Sets all six tutorial flags on a first-run record and leaves its other fields, gold included,
 * untouched.
 */
#include "support/Records.h"

namespace test_support {

PlayerProgress PastTheTutorials() {
    PlayerProgress p = FirstRunProgress();
    p.isTutorialDone = p.buyTutorialDone = p.openCaseTutorialDone = p.mergeTutorialDone = p.battleTutorialDone =
        p.equipTutorialDone = true;
    return p;
}

}  // namespace test_support
