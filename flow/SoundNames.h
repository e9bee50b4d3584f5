#pragma once
// The names of the game's sound effects, as the game plays them
// (scene().audio().Play(sound::Coin)) and as data/tuning.json "sounds" defines them. The
// data must define exactly these: the content check names any that is missing or unknown.

#include <array>
#include <string_view>

namespace sound {

inline constexpr const char* Shot = "shot";              // the gun fires a volley
inline constexpr const char* Hit = "hit";                // a bullet counts an obstacle down
inline constexpr const char* CountZero = "countZero";    // an obstacle's count reaches zero
inline constexpr const char* Blast = "blast";            // a barrel explodes
inline constexpr const char* GateGood = "gateGood";      // a gate with a positive value
inline constexpr const char* GateBad = "gateBad";        // a gate with a negative value
inline constexpr const char* Coin = "coin";              // a money pickup
inline constexpr const char* EnemyDown = "enemyDown";    // an enemy dies
inline constexpr const char* FriendJoin = "friendJoin";  // a friend starts running along
inline constexpr const char* Bump = "bump";              // the runner knocks into an obstacle
inline constexpr const char* Finish = "finish";          // the runner crosses the finish line
inline constexpr const char* Upgrade = "upgrade";        // an income or fire-rate upgrade bought
inline constexpr const char* CaseBought = "caseBought";  // a case bought onto the board
inline constexpr const char* Merge = "merge";            // two cases merged
inline constexpr const char* CaseOpen = "caseOpen";      // a case opens on the platform
inline constexpr const char* PartWon = "partWon";        // the part from a case is shown
inline constexpr const char* GunBought = "gunBought";    // a gun bought
inline constexpr const char* Button = "button";          // any other button press
inline constexpr const char* Locked = "locked";          // a purchase refused (too little gold)

inline constexpr std::array<std::string_view, 19> kAll = {
    Shot, Hit, CountZero, Blast, GateGood, GateBad, Coin, EnemyDown, FriendJoin, Bump,
    Finish, Upgrade, CaseBought, Merge, CaseOpen, PartWon, GunBought, Button, Locked};

}  // namespace sound
