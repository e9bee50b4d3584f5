/*
 * Switches off the whole object, not just this component.
 */
#include "runner/ObjectDisabler.h"

#include "platform/GameObject.h"

void ObjectDisabler::DisableThis() { gameObject().SetActive(false); }
