#pragma once
// Checked reading of the game's data files (data/tuning.json, data/levels/*.json).
// Every accessor throws DataError with a message that names the file, the object and the
// field, so a bad file gives one clear message and nothing half-built is used.

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Math.h"

class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DataReader {
public:
    // `where` names the file and the object, e.g. "levels/01-first.json: object 3 (Gate)".
    DataReader(const nlohmann::json& value, std::string where);

    // Parses a whole file; throws DataError when it cannot be read or is not JSON.
    static nlohmann::json LoadFile(const std::string& path);
    // The bytes of a file; throws DataError when it cannot be read (or is a folder).
    static std::string ReadText(const std::string& path);
    // Parses the text of the file `name`. Throws DataError naming the file (and, for a key
    // given twice in one object or nesting deeper than kMaxDepth, the object and the key):
    // a repeated key is refused rather than letting the last one silently win.
    static nlohmann::json ParseText(const std::string& text, const std::string& name);
    static constexpr int kMaxDepth = 64;

    const std::string& where() const { return where_; }
    const nlohmann::json& json() const { return *value_; }
    bool Has(const std::string& key) const;

    // Required fields; min/max bound the value (inclusive). A field named as a size or an
    // extent ("size", "width", "height", "length", "radius", "diameter", "scale", or ending
    // in one of them: "floorSize", "colliderRadius") must be above zero in every component.
    float Float(const std::string& key) const;
    float Float(const std::string& key, float min, float max) const;
    int Int(const std::string& key) const;
    int Int(const std::string& key, int min, int max) const;
    bool Bool(const std::string& key) const;
    std::string String(const std::string& key) const;
    pf::Vec3 Vec3(const std::string& key) const;   // [x, y, z]
    pf::Color Color(const std::string& key) const; // "#rrggbb" or [r, g, b, a]
    std::vector<std::string> Strings(const std::string& key) const;
    std::vector<float> Floats(const std::string& key) const;

    // Optional fields: the fallback when absent, checked like the required ones when present.
    float Float(const std::string& key, float fallback, float min, float max) const;
    int Int(const std::string& key, int fallback, int min, int max) const;
    bool Bool(const std::string& key, bool fallback) const;
    std::string String(const std::string& key, const std::string& fallback) const;
    pf::Vec3 Vec3(const std::string& key, const pf::Vec3& fallback) const;

    // A nested object, e.g. tuning.Object("PlayerController").
    DataReader Object(const std::string& key) const;
    // The elements of an array of objects, each named "<where>: <key>[i]".
    std::vector<DataReader> Objects(const std::string& key) const;

    // Throws DataError("<where>: field '<key>': <what>").
    [[noreturn]] void Fail(const std::string& key, const std::string& what) const;

private:
    const nlohmann::json& At(const std::string& key) const;
    const nlohmann::json* value_;
    std::string where_;
};
