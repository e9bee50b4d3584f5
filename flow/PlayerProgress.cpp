/*
 * Converts the progress record to JSON text and back, and supplies the first-run record and the
 * saturating arithmetic. Reading starts from a first-run record and lays each usable field over
 * it, so a damaged field costs only itself. MakeConsistent then repairs fields that contradict
 * each other. Only text that is not a JSON object makes the read fail, and the caller's record is
 * then left as it was. What was repaired or skipped is reported as notes, if the caller passes a
 * list for them.
 */
#include "flow/PlayerProgress.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Held in 64 bits so that one below the minimum and one above the maximum can still be written;
// Int uses those two values to mark numbers that are out of range.
constexpr std::int64_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();
// The upper bound for each of the four components of a gunLevelsList entry.
constexpr int kMaxPartLevel = 5;
constexpr int kMaxCaseLevel = 4;

std::int32_t Clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(v < kIntMin ? kIntMin : (v > kIntMax ? kIntMax : v));
}

// A float written with the fewest digits that read back as the same float, so 0.1f is
// stored as 0.1 rather than as the digits of its double widening.
double ShortestDouble(float f) {
    char buf[64];
    // to_chars writes no terminating zero and strtod needs one, so the last byte of the buffer is
    // held back for it.
    auto res = std::to_chars(buf, buf + sizeof buf - 1, f);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}

ordered_json Vec2Json(const pf::Vec2& v) {
    // An ordered object keeps the keys in the order they are added, so the saved text has the same
    // layout each time.
    ordered_json o = ordered_json::object();
    o["x"] = ShortestDouble(v.x);
    o["y"] = ShortestDouble(v.y);
    return o;
}

ordered_json Vec4Json(const pf::Vec4& v) {
    ordered_json o = ordered_json::object();
    o["x"] = ShortestDouble(v.x);
    o["y"] = ShortestDouble(v.y);
    o["z"] = ShortestDouble(v.z);
    o["w"] = ShortestDouble(v.w);
    return o;
}

// Reading: every helper leaves `out` alone (it already holds the first-run value) when the
// JSON value cannot serve, and notes why.
class Reader {
public:
    explicit Reader(std::vector<std::string>* problems) : problems_(problems) {}

    void Note(const std::string& what) {
        if (problems_) problems_->push_back(what);
    }

    // Any JSON number, saturated to 32 bits (fractions cut), then brought into [lo, hi].
    bool Int(const json& v, std::int32_t& out, std::int64_t lo, std::int64_t hi, const std::string& name) {
        std::int64_t raw = 0;
        // The library counts unsigned numbers as integers too, so they are excluded here and get
        // their own branch, where values too large for a signed 64-bit number can be handled.
        if (v.is_number_integer() && !v.is_number_unsigned()) {
            raw = v.get<std::int64_t>();
        } else if (v.is_number_unsigned()) {
            std::uint64_t u = v.get<std::uint64_t>();
            // One above the maximum stands for anything larger: 3000000000 becomes 2147483648,
            // which the range step below then cuts to `hi` and notes.
            raw = u > static_cast<std::uint64_t>(kIntMax) ? kIntMax + 1 : static_cast<std::int64_t>(u);
        } else if (v.is_number_float()) {
            double d = v.get<double>();
            if (!std::isfinite(d)) {
                Note(name + ": not a finite number");
                return false;
            }
            // The limits are tested before the cast because casting a double that does not fit the
            // integer type is undefined. Within them the fraction is cut towards zero, so 12.7
            // becomes 12 and is noted.
            raw = d < static_cast<double>(kIntMin) ? kIntMin - 1
                : d > static_cast<double>(kIntMax) ? kIntMax + 1
                                                    : static_cast<std::int64_t>(d);
            if (static_cast<double>(raw) != d) Note(name + ": fraction dropped");
        } else {
            Note(name + ": not a number");
            return false;
        }
        // A case level of 9, read with the range 0..4, is kept as 4 rather than rejected.
        std::int64_t kept = raw < lo ? lo : (raw > hi ? hi : raw);
        if (kept != raw) Note(name + ": " + std::to_string(raw) + " brought into " + std::to_string(lo) + ".." + std::to_string(hi));
        out = Clamp32(kept);
        return true;
    }

    bool Float(const json& v, float& out, float lo, float hi, const std::string& name) {
        if (!v.is_number()) {
            Note(name + ": not a number");
            return false;
        }
        double d = v.get<double>();
        // A number too large for a float is rejected and the old value stays, while one that fits
        // but lies outside the range is clamped below. For a part level, 1e300 leaves the
        // first-run 0 and 7 becomes 5.
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
            Note(name + ": not a finite 32-bit float");
            return false;
        }
        double kept = d < lo ? lo : (d > hi ? hi : d);
        if (kept != d) Note(name + " brought into range");
        out = static_cast<float>(kept);
        return true;
    }

    bool Bool(const json& v, bool& out, const std::string& name) {
        if (!v.is_boolean()) {
            Note(name + ": not true or false");
            return false;
        }
        out = v.get<bool>();
        return true;
    }

    // The elements of a list, each read by `read` into the first-run element of the same
    // position; a list of another length is padded with first-run values or cut.
    template <class T, class Read>
    void List(const json& obj, const char* key, std::vector<T>& out, Read read) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            Note(std::string(key) + ": missing");
            return;
        }
        if (!it->is_array()) {
            Note(std::string(key) + ": not a list");
            return;
        }
        if (it->size() != out.size())
            Note(std::string(key) + ": " + std::to_string(it->size()) + " entries instead of " + std::to_string(out.size()));
        // `out` keeps its length, which other code can then index by gun or case count. With 4
        // first-run entries and 2 saved ones, entries 2 and 3 stay as they were; saved entries
        // beyond the fourth would be ignored.
        for (std::size_t i = 0; i < out.size() && i < it->size(); ++i) {
            // The read works on a copy, so an entry whose read returns false is left untouched.
            T element = out[i];
            if (read((*it)[i], element, std::string(key) + "[" + std::to_string(i) + "]")) out[i] = element;
        }
    }

    template <class Read>
    void Field(const json& obj, const char* key, Read read) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            Note(std::string(key) + ": missing");
            return;
        }
        // The result of the read needs no check, since the helpers leave the field alone when the
        // value cannot serve.
        read(*it, std::string(key));
    }

    // {"x":..,"y":..} into the components given; a missing or bad component keeps its value.
    template <std::size_t N>
    bool Components(const json& v, float* (&parts)[N], const char* const (&names)[N], float lo, float hi,
                    const std::string& name) {
        if (!v.is_object()) {
            Note(name + ": not an object");
            return false;
        }
        for (std::size_t c = 0; c < N; ++c) {
            auto it = v.find(names[c]);
            if (it == v.end()) {
                Note(name + "." + names[c] + ": missing");
                continue;
            }
            // A bad component does not fail the whole object. For a gunLevelsList entry,
            // {"x":2,"y":"a"} gives x = 2 and leaves y, z and w at the first-run 0.
            Float(*it, *parts[c], lo, hi, name + "." + names[c]);
        }
        return true;
    }

private:
    // Not owned, and may be null; notes are then dropped.
    std::vector<std::string>* problems_;
};

// Fields that are each in range but do not fit together.
void MakeConsistent(PlayerProgress& p, Reader& r) {
    // Ownership is repaired before the active gun, because the search for a replacement needs at
    // least one owned gun; without one, `best` would stay -1. The lists must already have their
    // first-run length and activeGunIndex must be in range, which ProgressFromJson ensures before
    // it calls this.
    std::vector<bool>& bought = p.isGunBoughtList;
    if (std::find(bought.begin(), bought.end(), true) == bought.end()) {
        bought[0] = true;
        r.Note("isGunBoughtList: no gun owned; the first gun is owned again");
    }
    const int active = p.activeGunIndex;
    if (!bought[static_cast<std::size_t>(active)]) {
        // Finds the owned gun nearest to the active one. Only a strictly smaller distance replaces
        // the best so far, so a tie goes to the lower index: with guns 0 and 2 owned and gun 1
        // active, gun 0 is chosen.
        int best = -1;
        for (int i = 0; i < kGunCount; ++i)
            if (bought[static_cast<std::size_t>(i)] && (best < 0 || std::abs(i - active) < std::abs(best - active))) best = i;
        p.activeGunIndex = best;
        r.Note("activeGunIndex: gun " + std::to_string(active) + " is not owned; gun " + std::to_string(best) +
               " is active instead");
    }
}

}  // namespace

void ApplyFirstRunSteps(PlayerProgress& p) {
    for (int i = 0; i < kGunCount; ++i) {
        // The lists are appended to, not reset, so the record must come in with empty lists or
        // they end up too long.
        p.gunLevelsList.push_back(pf::Vec4(0.0f));
        p.currentGunIncreaseValues.push_back(pf::Vec2(0.0f));
    }
    for (int i = 0; i < kCaseCount; ++i) {
        p.mergeItemLevels.push_back(0);
        p.mergeItemActiveList.push_back(false);
    }
    for (int i = 0; i < kGunCount; ++i) p.isGunBoughtList.push_back(false);
    p.gold = 50;
    p.mergeItemCost = 50;
    p.buyGunCost = 400;
    // Has to follow the loop that creates the entries. With this gun owned and activeGunIndex at
    // its default, a new game has a gun to use.
    p.isGunBoughtList[0] = true;
}

PlayerProgress FirstRunProgress() {
    PlayerProgress p;
    ApplyFirstRunSteps(p);
    return p;
}

std::string ProgressToJson(const PlayerProgress& p) {
    ordered_json o = ordered_json::object();
    // The keys are the save format and must match those in ProgressFromJson letter for letter,
    // "curentLevel" included. A key changed on one side only would read as missing and put that
    // field back to its first-run value.
    o["curentLevel"] = p.curentLevel;
    o["gold"] = p.gold;
    o["activeGunIndex"] = p.activeGunIndex;
    o["gunPartCount"] = p.gunPartCount;
    o["mergeItemCost"] = p.mergeItemCost;
    o["buyGunCost"] = p.buyGunCost;
    ordered_json increase = ordered_json::array();
    for (const auto& v : p.currentGunIncreaseValues) increase.push_back(Vec2Json(v));
    o["currentGunIncreaseValues"] = std::move(increase);
    ordered_json levels = ordered_json::array();
    for (const auto& v : p.gunLevelsList) levels.push_back(Vec4Json(v));
    o["gunLevelsList"] = std::move(levels);
    ordered_json bought = ordered_json::array();
    for (bool b : p.isGunBoughtList) bought.push_back(b);
    o["isGunBoughtList"] = std::move(bought);
    o["mergeItemLevels"] = p.mergeItemLevels;
    ordered_json active = ordered_json::array();
    for (bool b : p.mergeItemActiveList) active.push_back(b);
    o["mergeItemActiveList"] = std::move(active);
    o["isTutorialDone"] = p.isTutorialDone;
    o["buyTutorialDone"] = p.buyTutorialDone;
    o["openCaseTutorialDone"] = p.openCaseTutorialDone;
    o["mergeTutorialDone"] = p.mergeTutorialDone;
    o["battleTutorialDone"] = p.battleTutorialDone;
    o["equipTutorialDone"] = p.equipTutorialDone;
    return o.dump();
}

bool ProgressFromJson(const std::string& text, PlayerProgress& out, std::vector<std::string>* problems) {
    // With exceptions off, text that cannot be parsed comes back as a discarded value, which the
    // next test catches.
    json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        if (problems) problems->push_back("not JSON text");
        return false;
    }
    if (!root.is_object()) {
        if (problems) problems->push_back("not a JSON object");
        return false;
    }

    // Supplies the fallback for every field and gives the lists the length that List reads into.
    // Working on this local record keeps `out` unchanged until all reading is done.
    PlayerProgress p = FirstRunProgress();
    Reader r(problems);
    auto intField = [&](const char* key, std::int32_t& field, std::int64_t lo, std::int64_t hi) {
        r.Field(root, key, [&](const json& v, const std::string& name) { r.Int(v, field, lo, hi, name); });
    };
    auto boolField = [&](const char* key, bool& field) {
        r.Field(root, key, [&](const json& v, const std::string& name) { r.Bool(v, field, name); });
    };
    constexpr float kFloatMax = std::numeric_limits<float>::max();

    intField("curentLevel", p.curentLevel, 0, kIntMax);
    intField("gold", p.gold, 0, kIntMax);
    intField("activeGunIndex", p.activeGunIndex, 0, kGunCount - 1);
    intField("gunPartCount", p.gunPartCount, 0, kIntMax);
    // A stored price below the first one is raised to it, so a save cannot make cases cheaper than
    // at the start.
    intField("mergeItemCost", p.mergeItemCost, kFirstCaseCost, kIntMax);
    intField("buyGunCost", p.buyGunCost, kFirstGunCost, kIntMax);
    r.List(root, "currentGunIncreaseValues", p.currentGunIncreaseValues,
           [&](const json& v, pf::Vec2& e, const std::string& name) {
               float* parts[] = {&e.x, &e.y};
               static const char* const names[] = {"x", "y"};
               // The range is that of a float itself, so negative values are kept and nothing is
               // clamped.
               return r.Components(v, parts, names, -kFloatMax, kFloatMax, name);
           });
    r.List(root, "gunLevelsList", p.gunLevelsList, [&](const json& v, pf::Vec4& e, const std::string& name) {
        float* parts[] = {&e.x, &e.y, &e.z, &e.w};
        static const char* const names[] = {"x", "y", "z", "w"};
        return r.Components(v, parts, names, 0.0f, static_cast<float>(kMaxPartLevel), name);
    });
    // std::vector<bool> hands out proxies, so booleans go through a plain bool.
    auto readBools = [&](const char* key, std::vector<bool>& list) {
        std::vector<char> tmp(list.begin(), list.end());
        r.List(root, key, tmp, [&](const json& v, char& e, const std::string& name) {
            bool b = e != 0;
            if (!r.Bool(v, b, name)) return false;
            e = b ? 1 : 0;
            return true;
        });
        // List never changes the length of `tmp`, so both lists match index for index.
        for (std::size_t i = 0; i < list.size(); ++i) list[i] = tmp[i] != 0;
    };
    readBools("isGunBoughtList", p.isGunBoughtList);
    r.List(root, "mergeItemLevels", p.mergeItemLevels, [&](const json& v, std::int32_t& e, const std::string& name) {
        return r.Int(v, e, 0, kMaxCaseLevel, name);
    });
    readBools("mergeItemActiveList", p.mergeItemActiveList);
    boolField("isTutorialDone", p.isTutorialDone);
    boolField("buyTutorialDone", p.buyTutorialDone);
    boolField("openCaseTutorialDone", p.openCaseTutorialDone);
    boolField("mergeTutorialDone", p.mergeTutorialDone);
    boolField("battleTutorialDone", p.battleTutorialDone);
    boolField("equipTutorialDone", p.equipTutorialDone);
    // Runs after all the fields are read, since it compares isGunBoughtList with activeGunIndex.
    MakeConsistent(p, r);

    out = std::move(p);
    return true;
}

// The count starts again at 0 instead of overflowing, and a negative one is also reset: 4 gives 5,
// -3 gives 0, and 2147483647 gives 0.
std::int32_t NextPartCount(std::int32_t count) {
    if (count < 0) return 0;
    return count == std::numeric_limits<std::int32_t>::max() ? 0 : count + 1;
}

std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
    // The 64-bit sum cannot overflow, so 2147483647 + 1 is computed exactly and then cut back to
    // 2147483647.
    return Clamp32(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(b));
}

std::int32_t SaturatingMul(std::int32_t a, std::int32_t b) {
    // The product of two 32-bit numbers fits in 64 bits: 100000 * 100000 is computed in full and
    // then cut to 2147483647.
    return Clamp32(static_cast<std::int64_t>(a) * static_cast<std::int64_t>(b));
}
