/*
 * Each activation schedules one delayed call that switches the object off.
 */
#include "runner/Disable.h"

#include "platform/GameObject.h"

void Disable::OnEnable() { Invoke(&Disable::DisableObject, delay); }

void Disable::DisableObject() { gameObject().SetActive(false); }
