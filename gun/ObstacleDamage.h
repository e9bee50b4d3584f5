#pragma once
// How a bullet counts down a numbered obstacle (barrel, bridge, hexagon platform, safe).
//
// The bullet's float damage is rounded to the nearest integer, a tie going to the even one
// (0.5 -> 0, 1.5 -> 2, 2.5 -> 2), and taken off the count; a negative damage raises it. The
// label shows every new count, whatever its value, and the obstacle gives way when the new
// count is 0 or less. A count that starts at 0 or below therefore waits for the first hit.
// The arithmetic saturates at the ends of int, so no damage value can overflow the count.

#include "platform/Render.h"

// The damage a bullet takes off a count. Not-a-number counts as 0.
int RoundDamage(float damage);

// count -= damage (saturating), shown on `label`; true when the obstacle gives way.
bool LowerCount(int& count, int damage, pf::TextLabel& label);

// Shows a count on its label.
void ShowCount(int count, pf::TextLabel& label);
