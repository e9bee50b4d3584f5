#pragma once
// Marks an object placed as an obstacle. It has no behaviour: the character reacts to the
// tag "Obstacle", not to this component.

#include "platform/Component.h"

class Obstacle : public pf::Component {};
