/*
 * Turns the text of a JSON data file into checked values, and any problem into a DataError that
 * says where it lies. ParseText builds the whole document while a ParsePath follows the parser to
 * place repeated keys and excessive depth. DataReader objects are then light views: each holds a
 * pointer into that document and a growing `where_` text, and Object and Objects make further
 * views of the same document. The typed accessors fetch their field through At and report through
 * Fail, which does not return, so the code after a failed check can rely on the check. The
 * document must outlive every reader made from it.
 */
#include "content/DataReader.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/Log.h"

// Keeps the address of `value`, not a copy. A reader built on a temporary, such as the direct
// result of LoadFile, would dangle, so store the document in a variable first.
DataReader::DataReader(const nlohmann::json& value, std::string where) : value_(&value), where_(std::move(where)) {}

nlohmann::json DataReader::LoadFile(const std::string& path) { return ParseText(ReadText(path), path); }

std::string DataReader::ReadText(const std::string& path) {
    std::error_code ec;
    // A folder can open as a stream on some platforms and fail only when read, so it is refused by
    // name first. With `ec`, a missing path does not throw here; it gives false and is reported by
    // the open below.
    if (std::filesystem::is_directory(path, ec)) throw DataError(path + ": cannot be read (it is a folder)");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError(path + ": cannot be read");
    std::stringstream ss;
    // An empty file gives an empty string here without an error; ParseText then refuses it as
    // invalid JSON.
    ss << in.rdbuf();
    if (in.bad()) throw DataError(path + ": cannot be read");
    return ss.str();
}

namespace {

// Where the parser is, as the loader names places: "Gun.guns[0]", "objects[3]".
class ParsePath {
public:
    // The name is worked out before the push, because ChildName reads the frame that is to become
    // the parent. The root has no parent and gets an empty name, which Where skips.
    void Open(bool isObject) {
        std::string name = frames_.empty() ? std::string() : ChildName();
        frames_.push_back({isObject, std::move(name), {}, {}, 0});
    }
    void Close() {
        if (!frames_.empty()) frames_.pop_back();
    }
    // Counts plain values in an array. Nested objects and arrays are counted by ChildName when
    // they open, so each element moves the index exactly once.
    void Value() {
        if (!frames_.empty() && !frames_.back().isObject) ++frames_.back().index;
    }
    // False when the current object already has this key.
    bool Key(const std::string& key) {
        // Needs an open frame. That holds because the parser reports a key only inside an object
        // it has already announced.
        Frame& f = frames_.back();
        f.key = key;
        return f.keys.insert(key).second;
    }
    // Joins the frame names from the outside in, with a dot only before a name that is not an
    // index. For {"guns":[1,{"a":1,"a":2}]} the frames at the second "a" are "", "guns" and "[1]",
    // giving "guns[1]".
    std::string Where() const {
        std::string out;
        for (const Frame& f : frames_) {
            if (f.name.empty()) continue;
            if (!out.empty() && f.name[0] != '[') out += '.';
            out += f.name;
        }
        return out;
    }

private:
    struct Frame {
        bool isObject;
        std::string name;
        std::set<std::string> keys;
        std::string key;
        std::size_t index;
    };
    std::string ChildName() {
        Frame& parent = frames_.back();
        if (parent.isObject) return pf::Printable(parent.key, 80);
        // The index is used first and raised afterwards, so the first element is [0] and the next
        // value or container finds its own number ready.
        return "[" + std::to_string(parent.index++) + "]";
    }
    std::vector<Frame> frames_;
};

}  // namespace

nlohmann::json DataReader::ParseText(const std::string& text, const std::string& name) {
    using Event = nlohmann::json::parse_event_t;
    ParsePath path;
    // Runs for each parser event while the document is being built, so it sees a second copy of a
    // key before that copy's value can replace the first.
    auto check = [&](int depth, Event event, nlohmann::json& parsed) {
        switch (event) {
            case Event::object_start:
            case Event::array_start:
                // The outermost container arrives with depth 0, so 64 nested levels pass and the
                // 65th is refused.
                if (depth >= kMaxDepth) {
                    const std::string where = path.Where();
                    throw DataError(name + ": " + (where.empty() ? "" : where + ": ") + "nested deeper than " +
                                    std::to_string(kMaxDepth) + " levels");
                }
                path.Open(event == Event::object_start);
                break;
            case Event::object_end:
            case Event::array_end: path.Close(); break;
            case Event::key: {
                const std::string key = parsed.get<std::string>();
                if (!path.Key(key)) {
                    const std::string where = path.Where();
                    throw DataError(name + ": " + (where.empty() ? "" : where + ": ") + "field '" +
                                    pf::Printable(key, 80) + "': given twice (which one counts would be a guess)");
                }
                break;
            }
            case Event::value: path.Value(); break;
        }
        // True tells the parser to keep the value; false would drop it from the document.
        return true;
    };
    // The DataErrors thrown by the callback are not nlohmann exceptions, so they pass the catch
    // below with their own message intact.
    try {
        return nlohmann::json::parse(text, check);
    } catch (const nlohmann::json::exception& e) {
        // A syntax error, or a number too large for a double (1e400), which the reader
        // reports as out of range rather than as a parse error.
        throw DataError(name + ": not valid JSON (" + pf::Printable(e.what(), 200) + ")");
    }
}

// False also when the value is not an object, so the optional accessors then give their fallback.
// A field present as null counts as there and fails the type check instead.
bool DataReader::Has(const std::string& key) const { return value_->is_object() && value_->contains(key); }

void DataReader::Fail(const std::string& key, const std::string& what) const {
    // Names and values quoted from the file may hold any bytes; the message stays one line.
    throw DataError(pf::Printable(where_ + ": field '" + key + "': " + what, 1000, /*escapeBackslash=*/false));
}

// The returned reference points into the document. Callers bind it with `const auto&`, which
// avoids copying whole arrays and objects.
const nlohmann::json& DataReader::At(const std::string& key) const {
    if (!value_->is_object()) throw DataError(where_ + ": expected an object");
    auto it = value_->find(key);
    if (it == value_->end()) Fail(key, "missing");
    return *it;
}

namespace {

// Sizes and extents are drawn and collided with; zero or less gives an object nobody sees
// or a body the physics cannot carry.
bool IsExtentKey(const std::string& key) {
    static const char* const kWords[] = {"size", "width", "height", "length", "radius", "diameter", "scale"};
    for (const char* w : kWords) {
        const std::string word = w;
        if (key == word) return true;
        std::string cap = word;
        cap[0] = static_cast<char>(cap[0] - 'a' + 'A');
        // A longer name must end in the capitalised word, so "floorSize" counts as an extent while
        // "resize" does not.
        if (key.size() > cap.size() && key.compare(key.size() - cap.size(), cap.size(), cap) == 0) return true;
    }
    return false;
}

template <class T>
std::string Str(T v) {
    std::ostringstream os;
    os << v;
    return os.str();
}
}  // namespace

float DataReader::Float(const std::string& key) const {
    const auto& v = At(key);
    if (!v.is_number()) Fail(key, "expected a number");
    // Checked as a double before the narrowing, so a huge number is refused rather than turned
    // into an infinite float.
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e9) Fail(key, "number out of range");
    if (IsExtentKey(key) && !(d > 0.0)) Fail(key, Str(d) + " is a size and must be above 0");
    return static_cast<float>(d);
}

float DataReader::Float(const std::string& key, float min, float max) const {
    // The bounds are compared after rounding to float, the type they are given in. 0.1 in the file
    // becomes 0.1f and meets a minimum of 0.1f; as a double it would lie just below it and be
    // refused.
    float f = Float(key);
    if (f < min || f > max) Fail(key, Str(f) + " is outside " + Str(min) + " .. " + Str(max));
    return f;
}

int DataReader::Int(const std::string& key) const {
    const auto& v = At(key);
    // Goes by how the number is written: 3 passes, 3.0 does not.
    if (!v.is_number_integer()) Fail(key, "expected a whole number");
    // Large unsigned values must be caught before the signed conversion: 18446744073709551615
    // would turn into -1 there and pass the range check below.
    if (v.is_number_unsigned() && v.get<unsigned long long>() > 1000000000ULL) Fail(key, "number out of range");
    auto i = v.get<long long>();
    if (i < -1000000000LL || i > 1000000000LL) Fail(key, "number out of range");
    return static_cast<int>(i);
}

int DataReader::Int(const std::string& key, int min, int max) const {
    int i = Int(key);
    if (i < min || i > max) Fail(key, Str(i) + " is outside " + Str(min) + " .. " + Str(max));
    return i;
}

bool DataReader::Bool(const std::string& key) const {
    const auto& v = At(key);
    if (!v.is_boolean()) Fail(key, "expected true or false");
    return v.get<bool>();
}

std::string DataReader::String(const std::string& key) const {
    const auto& v = At(key);
    if (!v.is_string()) Fail(key, "expected a string");
    return v.get<std::string>();
}

pf::Vec3 DataReader::Vec3(const std::string& key) const {
    const auto& v = At(key);
    if (!v.is_array() || v.size() != 3) Fail(key, "expected [x, y, z]");
    pf::Vec3 out;
    for (int i = 0; i < 3; ++i) {
        if (!v[i].is_number()) Fail(key, "expected [x, y, z] of numbers");
        double d = v[i].get<double>();
        // Components are held to one million either way, tighter than the 1e9 allowed for a single
        // Float.
        if (!std::isfinite(d) || std::fabs(d) > 1e6) Fail(key, "number out of range");
        if (IsExtentKey(key) && !(d > 0.0))
            Fail(key, "component " + std::to_string(i) + " is " + Str(d) + "; a size must be above 0 in every component");
        out[i] = static_cast<float>(d);
    }
    return out;
}

pf::Color DataReader::Color(const std::string& key) const {
    const auto& v = At(key);
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (s.size() != 7 || s[0] != '#') Fail(key, "expected \"#rrggbb\"");
        unsigned hex = 0;
        // Builds the number digit by digit, four bits each: "#ff8000" has reached 255 after "ff"
        // and ends as 0xff8000. Upper and lower case both count.
        for (std::size_t i = 1; i < 7; ++i) {
            char c = s[i];
            unsigned d;
            if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
            else Fail(key, "expected \"#rrggbb\"");
            hex = hex * 16 + d;
        }
        return pf::Rgb(hex);
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // Starts with every component at 1, so a list of three leaves the alpha opaque.
        pf::Color c{1.0f};
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) Fail(key, "expected colour components 0..1");
            double d = v[i].get<double>();
            if (d < 0.0 || d > 1.0) Fail(key, "expected colour components 0..1");
            c[static_cast<int>(i)] = static_cast<float>(d);
        }
        return c;
    }
    Fail(key, "expected \"#rrggbb\" or [r, g, b, a]");
}

// Keeps the file's order and any duplicates; an empty list gives an empty vector, not an error.
std::vector<std::string> DataReader::Strings(const std::string& key) const {
    const auto& v = At(key);
    if (!v.is_array()) Fail(key, "expected a list of strings");
    std::vector<std::string> out;
    for (const auto& e : v) {
        if (!e.is_string()) Fail(key, "expected a list of strings");
        out.push_back(e.get<std::string>());
    }
    return out;
}

std::vector<float> DataReader::Floats(const std::string& key) const {
    const auto& v = At(key);
    if (!v.is_array()) Fail(key, "expected a list of numbers");
    std::vector<float> out;
    for (const auto& e : v) {
        if (!e.is_number()) Fail(key, "expected a list of numbers");
        double d = e.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 1e9) Fail(key, "number out of range");
        out.push_back(static_cast<float>(d));
    }
    return out;
}

// The fallback is returned as it stands, without the range check. Mind the overloads: two numbers
// after the key are the bounds of a required field, and an optional one takes three.
float DataReader::Float(const std::string& key, float fallback, float min, float max) const {
    return Has(key) ? Float(key, min, max) : fallback;
}
int DataReader::Int(const std::string& key, int fallback, int min, int max) const {
    return Has(key) ? Int(key, min, max) : fallback;
}
bool DataReader::Bool(const std::string& key, bool fallback) const { return Has(key) ? Bool(key) : fallback; }
std::string DataReader::String(const std::string& key, const std::string& fallback) const {
    return Has(key) ? String(key) : fallback;
}
pf::Vec3 DataReader::Vec3(const std::string& key, const pf::Vec3& fallback) const {
    return Has(key) ? Vec3(key) : fallback;
}

DataReader DataReader::Object(const std::string& key) const {
    const auto& v = At(key);
    if (!v.is_object()) Fail(key, "expected an object");
    // The child's place text grows with each step: from "data/tuning.json", the objects "effects"
    // and then "moneyPopup" give "data/tuning.json: effects: moneyPopup".
    return DataReader(v, where_ + ": " + key);
}

std::vector<DataReader> DataReader::Objects(const std::string& key) const {
    const auto& v = At(key);
    if (!v.is_array()) Fail(key, "expected a list of objects");
    std::vector<DataReader> out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_object()) Fail(key, "element " + std::to_string(i) + " is not an object");
        out.emplace_back(v[i], where_ + ": " + key + "[" + std::to_string(i) + "]");
    }
    return out;
}
