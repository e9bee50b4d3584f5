/*
 * Turns script text into a list of commands and plays them on a GameHost through the same input
 * frames a player would cause. ParseScript checks the whole text before anything runs, so a
 * mistake on the last line stops the script before its first frame. RunScript then takes the
 * commands in order: pointer, key and focus commands become RunFrame calls, while dump, screenshot
 * and expect look at the host without advancing it. Both stages stop at the first failure with a
 * message that starts with the script's line number.
 */
#include "app/ScriptDriver.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Ui.h"

namespace {

// A value as text for a message: JSON in plain ASCII (bytes that are not UTF-8 replaced
// rather than thrown about), cut to one readable line.
std::string Shown(const nlohmann::json& v) {
    // Escaped output is ASCII only, so a cut at any byte cannot split a character. A longer value
    // ends up as 200 bytes plus the dots.
    constexpr std::size_t kShownBytes = 200;
    std::string text = v.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    if (text.size() > kShownBytes) text = text.substr(0, kShownBytes) + "...";
    return text;
}

// Thrown out of the JSON parser's callback. It is not a JSON exception, so ParseValue can tell
// "too deep", which is an error, from "not JSON", which falls back to a bare word.
struct TooDeep {};

// The value of an expect line: JSON nested at most kMaxValueDepth deep, or else a bare
// word taken as a string. False with `why` set when it can be neither.
bool ParseValue(const std::string& text, nlohmann::json& out, std::string& why) {
    try {
        // The outermost object or array starts at depth 0, so a value with exactly kMaxValueDepth
        // levels passes and one more level throws. Stopping inside the callback means the deeper
        // levels are never built.
        out = nlohmann::json::parse(text, [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
            if ((event == nlohmann::json::parse_event_t::object_start ||
                 event == nlohmann::json::parse_event_t::array_start) &&
                depth >= kMaxValueDepth)
                throw TooDeep{};
            return true;
        });
        return true;
    } catch (const TooDeep&) {
        why = "expect's value is nested deeper than " + std::to_string(kMaxValueDepth) + " levels";
        return false;
    } catch (const nlohmann::json::exception&) {
    }
    // A bare word is a string; it must be text, so that it can be compared and shown.
    if (!pf::IsUtf8(text)) {
        why = "expect's value is not valid UTF-8 text";
        return false;
    }
    // JSON gets the first try: 3, true and "3" in quotes become a number, a boolean and a string,
    // while an unquoted word such as ready lands here.
    out = text;
    return true;
}

// Splits on any run of white space, with no quoting. No word is ever empty, which ParsePoint
// relies on when it reads a word's first character.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

bool ParseFloat(const std::string& s, float& out) {
    try {
        std::size_t used = 0;
        out = std::stof(s, &used);
        // stof stops at the first character it cannot use and accepts "inf" and "nan"; these two
        // tests refuse "0.5x" and values that are not finite. `out` may have been written even
        // when the result is false.
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

bool ParseInt(const std::string& s, int& out, int min, int max) {
    try {
        std::size_t used = 0;
        long v = std::stol(s, &used);
        // The range is tested on the long, before narrowing to int, and `out` stays untouched on
        // failure. Text that is no number, or too big for a long, throws and is caught below.
        if (used != s.size() || v < min || v > max) return false;
        out = static_cast<int>(v);
        return true;
    } catch (...) {
        return false;
    }
}

// Reads a point starting at words[i]; advances i.
bool ParsePoint(const std::vector<std::string>& w, std::size_t& i, ScriptPoint& p, std::string& error) {
    if (i >= w.size()) {
        error = "a point is missing (X Y in 0..1, or @Name)";
        return false;
    }
    if (w[i][0] == '@') {
        if (w[i].size() < 2) {
            error = "'@' needs an object name";
            return false;
        }
        p.name = w[i].substr(1);
        ++i;
        return true;
    }
    if (i + 1 >= w.size() || !ParseFloat(w[i], p.x) || !ParseFloat(w[i + 1], p.y) || p.x < 0 || p.x > 1 || p.y < 0 ||
        p.y > 1) {
        error = "a point is X Y with both in 0..1, or @Name";
        return false;
    }
    i += 2;
    return true;
}

}  // namespace

// Appends to `out` without clearing it. After a failure the commands of the earlier lines are
// still there, so the caller has to go by the result. Blank and comment lines give no command but
// are counted, which keeps line numbers equal to those of the file.
bool ParseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        if (raw.size() > kMaxLineBytes) {
            error = "line " + std::to_string(lineNo) + ": longer than " + std::to_string(kMaxLineBytes) +
                    " bytes, in '" + pf::Printable(raw, 60) + "'";
            return false;
        }
        // A '#' starts a comment wherever it stands, even inside a quoted value. Without one, find
        // gives npos and substr keeps the whole line.
        std::string line = raw.substr(0, raw.find('#'));
        auto w = Words(line);
        if (w.empty()) continue;
        ScriptCommand c;
        c.line = lineNo;
        std::string why;
        const std::string& verb = w[0];
        // Returns false so that a branch can set the message and leave in one statement. It quotes
        // the raw line, comment included, as the script has it.
        auto fail = [&](const std::string& msg) {
            error = "line " + std::to_string(lineNo) + ": " + msg + " in '" + pf::Printable(raw, 120) + "'";
            return false;
        };
        auto argc = w.size() - 1;
        std::size_t i = 1;
        if (verb == "frames") {
            c.verb = ScriptCommand::Verb::Frames;
            if (argc != 1 || !ParseInt(w[1], c.count, 0, 10000000)) return fail("frames needs a whole number of frames");
        } else if (verb == "wait") {
            c.verb = ScriptCommand::Verb::Wait;
            if (argc != 1 || !ParseFloat(w[1], c.seconds) || c.seconds < 0 || c.seconds > 100000)
                return fail("wait needs a number of seconds");
        } else if (verb == "press" || verb == "move" || verb == "tap") {
            c.verb = verb == "press" ? ScriptCommand::Verb::Press
                     : verb == "move" ? ScriptCommand::Verb::Move
                                      : ScriptCommand::Verb::Tap;
            if (!ParsePoint(w, i, c.p, why)) return fail(why);
            if (i != w.size()) return fail(verb + " takes one point");
        } else if (verb == "release") {
            c.verb = ScriptCommand::Verb::Release;
            if (argc != 0) return fail("release takes nothing");
        } else if (verb == "drag") {
            c.verb = ScriptCommand::Verb::Drag;
            // The default number of moving frames; the optional third argument overwrites it.
            c.count = 10;
            if (!ParsePoint(w, i, c.p, why) || !ParsePoint(w, i, c.q, why)) return fail(why);
            if (i + 1 == w.size()) {
                if (!ParseInt(w[i], c.count, 1, 100000)) return fail("drag's frame count must be a whole number from 1");
            } else if (i != w.size()) {
                return fail("drag takes two points and an optional frame count");
            }
        } else if (verb == "click" || verb == "key" || verb == "dump" || verb == "screenshot") {
            c.verb = verb == "click" ? ScriptCommand::Verb::Click
                     : verb == "key" ? ScriptCommand::Verb::Key
                     : verb == "dump" ? ScriptCommand::Verb::Dump
                                      : ScriptCommand::Verb::Screenshot;
            if (argc != 1) return fail(verb + " takes one word");
            c.word = w[1];
        } else if (verb == "focus") {
            c.verb = ScriptCommand::Verb::Focus;
            if (argc != 1 || (w[1] != "on" && w[1] != "off")) return fail("focus takes on or off");
            // Focus has no field of its own: count carries 1 for on and 0 for off, and RunOne
            // reads it back that way.
            c.count = w[1] == "on" ? 1 : 0;
        } else if (verb == "expect") {
            c.verb = ScriptCommand::Verb::Expect;
            if (argc < 3) return fail("expect needs PATH OP VALUE");
            c.path = w[1];
            c.op = w[2];
            static const char* ops[] = {"==", "!=", "<", "<=", ">", ">="};
            bool known = false;
            for (const char* o : ops) known = known || c.op == o;
            if (!known) return fail("unknown comparison '" + pf::Printable(c.op, 20) + "' (== != < <= > >=)");
            std::string rest;
            // The value may hold spaces, so the remaining words are joined again with single ones.
            // A longer run of spaces in the script, even inside a JSON string, therefore arrives
            // as one space.
            for (std::size_t k = 3; k < w.size(); ++k) rest += (k > 3 ? " " : "") + w[k];
            if (!ParseValue(rest, c.value, why)) return fail(why);
        } else {
            return fail("unknown command '" + pf::Printable(verb, 40) + "'");
        }
        out.push_back(std::move(c));
    }
    return true;
}

// Walks dot-separated parts, keys in objects and indexes from 0 in arrays: "items.2.name" takes
// the third item's name. A key that itself contains a dot cannot be reached. The result points
// into `dump`, so it must not outlive it.
const nlohmann::json* LookUpPath(const nlohmann::json& dump, const std::string& path) {
    const nlohmann::json* at = &dump;
    std::istringstream in(path);
    std::string part;
    while (std::getline(in, part, '.')) {
        if (at->is_object()) {
            auto it = at->find(part);
            if (it == at->end()) return nullptr;
            at = &*it;
        } else if (at->is_array()) {
            int index = 0;
            if (!ParseInt(part, index, 0, 1 << 30) || static_cast<std::size_t>(index) >= at->size()) return nullptr;
            at = &(*at)[static_cast<std::size_t>(index)];
        } else {
            return nullptr;
        }
    }
    return at;
}

bool CompareValues(const nlohmann::json& a, const std::string& op, const nlohmann::json& b) {
    if (a.is_number() && b.is_number()) {
        double x = a.get<double>(), y = b.get<double>();
        // The tolerance grows with the right-hand value: against 2000 it is 0.2, so 2000.1 counts
        // as equal; against 0.5 it stays 0.0001. The strict comparisons exclude that band and the
        // inclusive ones take it in, so < and == never both hold.
        double tol = 1e-4 * std::max(1.0, std::fabs(y));
        bool eq = std::fabs(x - y) <= tol;
        if (op == "==") return eq;
        if (op == "!=") return !eq;
        if (op == "<") return x < y && !eq;
        if (op == "<=") return x < y || eq;
        if (op == ">") return x > y && !eq;
        if (op == ">=") return x > y || eq;
        return false;
    }
    // Values of different kinds, such as a string and a number, are simply unequal; ordering them
    // is false whichever way it is asked. Strings are ordered by their characters, so "10" comes
    // before "9".
    if (op == "==") return a == b;
    if (op == "!=") return a != b;
    if (a.is_string() && b.is_string()) {
        auto x = a.get<std::string>(), y = b.get<std::string>();
        if (op == "<") return x < y;
        if (op == "<=") return x <= y;
        if (op == ">") return x > y;
        if (op == ">=") return x >= y;
    }
    return false;
}

namespace {

// Keeps the pointer and focus state between commands, since each command supplies only what
// changes and every frame needs the full input.
class Runner {
public:
    explicit Runner(GameHost& host) : host_(host) {}

    bool Run(const std::vector<ScriptCommand>& commands, std::string& error) {
        for (const auto& c : commands) {
            std::string why;
            bool ok = false;
            try {
                ok = RunOne(c, why);
            } catch (const std::exception& e) {
                // Whatever a line meets, the script ends with one message naming it.
                why = pf::Printable(e.what(), 200);
            }
            if (!ok) {
                error = "line " + std::to_string(c.line) + ": " + why;
                return false;
            }
        }
        return true;
    }

private:
    using Verb = ScriptCommand::Verb;

    // Runs one frame. Down, up and the key last for this frame only, while held, position and
    // focus come from the members; callers must update those first.
    void Frame(bool down, bool up, const std::string& key = {}) {
        pf::InputState in;
        in.screenWidth = host_.screenWidth();
        in.screenHeight = host_.screenHeight();
        in.pointerDown = down;
        in.pointerUp = up;
        in.pointerHeld = held_;
        in.pointerPosition = position_;
        in.appVisible = focused_;
        if (!key.empty()) in.keysDown.insert(key);
        host_.RunFrame(in);
    }

    // Gives a position in screen units: on a 540 by 960 screen, "0.5 0.25" becomes 270, 240. A
    // named object is projected from where it is now, so later movement is not followed. `out` is
    // written only on success, which leaves the pointer in place after a failed lookup.
    bool Resolve(const ScriptPoint& p, pf::Vec2& out, std::string& why) {
        const float w = static_cast<float>(host_.screenWidth()), h = static_cast<float>(host_.screenHeight());
        if (p.name.empty()) {
            out = {p.x * w, p.y * h};
            return true;
        }
        pf::GameObject* obj = host_.scene().Find(p.name);
        if (!obj) {
            why = "no object named '" + pf::Printable(p.name, 80) + "'";
            return false;
        }
        pf::Camera* cam = host_.scene().mainCamera();
        if (!cam) {
            why = "there is no camera to see '" + pf::Printable(p.name, 80) + "' through";
            return false;
        }
        pf::Vec3 s = cam->WorldToScreenPoint(obj->transform().position(), host_.screenWidth(), host_.screenHeight());
        if (s.z <= 0) {
            why = "'" + pf::Printable(p.name, 80) + "' is behind the camera";
            return false;
        }
        out = {s.x, s.y};
        return true;
    }

    bool RunOne(const ScriptCommand& c, std::string& why) {
        switch (c.verb) {
            case Verb::Frames:
                for (int i = 0; i < c.count; ++i) Frame(false, false);
                return true;
            case Verb::Wait: {
                // Rounds up to whole frames: 0.51 s is 30.6, so 31 frames. The small subtraction
                // keeps a product that lands just above a whole number through float rounding from
                // costing an extra frame; 0.5 s still gives 30 and 0 s gives none.
                int n = static_cast<int>(std::ceil(c.seconds * 60.0f - 1e-3f));
                for (int i = 0; i < n; ++i) Frame(false, false);
                return true;
            }
            case Verb::Press:
                if (!Resolve(c.p, position_, why)) return false;
                held_ = true;
                Frame(true, false);
                return true;
            case Verb::Move:
                if (!Resolve(c.p, position_, why)) return false;
                // held_ is left as it is, so a move after press drags and a move after release
                // only shifts the pointer.
                Frame(false, false);
                return true;
            case Verb::Release:
                held_ = false;
                Frame(false, true);
                return true;
            case Verb::Tap:
                if (!Resolve(c.p, position_, why)) return false;
                return Tap();
            case Verb::Drag: {
                pf::Vec2 from, to;
                // Both ends are resolved before the press: an unknown target fails without leaving
                // the pointer held, and an end object that moves during the drag is not chased.
                if (!Resolve(c.p, from, why) || !Resolve(c.q, to, why)) return false;
                position_ = from;
                held_ = true;
                Frame(true, false);
                // Starting at 1 and including count makes the last step land exactly on `to`. With
                // the press and release frames a drag takes count + 2 frames, 12 by default.
                for (int i = 1; i <= c.count; ++i) {
                    position_ = from + (to - from) * (static_cast<float>(i) / static_cast<float>(c.count));
                    Frame(false, false);
                }
                held_ = false;
                Frame(false, true);
                return true;
            }
            case Verb::Click: {
                pf::GameObject* obj = host_.scene().Find(c.word);
                if (!obj) {
                    why = "no UI element named '" + pf::Printable(c.word, 80) + "'";
                    return false;
                }
                auto* rect = obj->GetComponent<pf::UiRect>();
                if (!rect) {
                    why = "'" + pf::Printable(c.word, 80) + "' is not a UI element";
                    return false;
                }
                if (!rect->Visible()) {
                    why = "'" + pf::Printable(c.word, 80) + "' is not on screen";
                    return false;
                }
                // Aims at the element's centre and sends an ordinary tap, so the click passes
                // through the game's own pointer handling rather than calling the element
                // directly.
                position_ = rect->Rect(host_.screenWidth(), host_.screenHeight()).center();
                return Tap();
            }
            case Verb::Key:
                Frame(false, false, c.word);
                return true;
            case Verb::Focus:
                // Stays in force for later commands until the next focus line. The frame that
                // follows lets the host notice: GameApp pauses on off, but on alone does not
                // resume it; a press or tap must follow.
                focused_ = c.count == 1;
                Frame(false, false);
                return true;
            case Verb::Dump: {
                const std::string text =
                    host_.Dump().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
                // Cleared so that the message below cannot quote an error left over from an
                // earlier call.
                errno = 0;
                std::ofstream out(c.word, std::ios::binary | std::ios::trunc);
                if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
                // Closing flushes what the stream still buffers, so it has to come before the
                // final check for a late write error to be seen.
                if (out) out.close();
                if (!out) {
                    // Opening succeeds on a full disk or /dev/full; the write or the close fails.
                    why = "cannot write '" + pf::Printable(c.word, 120) + "'" + (errno ? std::string(": ") + std::strerror(errno) : "");
                    return false;
                }
                return true;
            }
            case Verb::Screenshot:
                if (!host_.Screenshot(c.word, why)) {
                    why = pf::Printable(why, 200);
                    return false;
                }
                return true;
            case Verb::Expect: {
                // Kept in a local because the looked-up pointer refers into it and is still used
                // for the failure message.
                nlohmann::json dump = host_.Dump();
                const nlohmann::json* v = LookUpPath(dump, c.path);
                if (!v) {
                    why = "expect " + pf::Printable(c.path, 120) + ": no such value in the state";
                    return false;
                }
                if (!CompareValues(*v, c.op, c.value)) {
                    why = "expect " + pf::Printable(c.path, 120) + " " + c.op + " " + Shown(c.value) + " failed: it is " + Shown(*v);
                    return false;
                }
                return true;
            }
        }
        return true;
    }

    // Press and release go in separate frames, so the game sees the pointer held for one frame
    // before it goes up. The position must be set beforehand.
    bool Tap() {
        held_ = true;
        Frame(true, false);
        held_ = false;
        Frame(false, true);
        return true;
    }

    GameHost& host_;
    bool held_ = false;
    bool focused_ = true;
    pf::Vec2 position_{0.0f};
};

}  // namespace

// Each call starts with a fresh Runner: pointer up, at the origin, and the game in focus, whatever
// an earlier script left behind.
bool RunScript(const std::vector<ScriptCommand>& commands, GameHost& host, std::string& error) {
    Runner runner(host);
    return runner.Run(commands, error);
}
