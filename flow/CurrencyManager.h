#pragma once
// Gold is changed only here; both operations save and start the gold counter animation.

#include <cstdint>

class CurrencyManager {
public:
    // False, changing nothing, when the gold is less than `amount`. Otherwise subtracts it,
    // saves, then animates the change.
    static bool SpendGold(std::int32_t amount);
    // Adds `amount` (saturating), animates the change, then saves.
    static void GainGold(std::int32_t amount);

private:
    static std::int32_t gold();
    static void setGold(std::int32_t value);
};
