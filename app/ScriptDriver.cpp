#include "app/ScriptDriver.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/GameObject.h"
#include "platform/Render.h"
#include "platform/Ui.h"

namespace {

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
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

bool ParseInt(const std::string& s, int& out, int min, int max) {
    try {
        std::size_t used = 0;
        long v = std::stol(s, &used);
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

bool ParseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = raw.substr(0, raw.find('#'));
        auto w = Words(line);
        if (w.empty()) continue;
        ScriptCommand c;
        c.line = lineNo;
        std::string why;
        const std::string& verb = w[0];
        auto fail = [&](const std::string& msg) {
            error = "line " + std::to_string(lineNo) + ": " + msg + " in '" + raw + "'";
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
            c.count = w[1] == "on" ? 1 : 0;
        } else if (verb == "expect") {
            c.verb = ScriptCommand::Verb::Expect;
            if (argc < 3) return fail("expect needs PATH OP VALUE");
            c.path = w[1];
            c.op = w[2];
            static const char* ops[] = {"==", "!=", "<", "<=", ">", ">="};
            bool known = false;
            for (const char* o : ops) known = known || c.op == o;
            if (!known) return fail("unknown comparison '" + c.op + "' (== != < <= > >=)");
            std::string rest;
            for (std::size_t k = 3; k < w.size(); ++k) rest += (k > 3 ? " " : "") + w[k];
            try {
                c.value = nlohmann::json::parse(rest);
            } catch (...) {
                c.value = rest;  // a bare word is a string
            }
        } else {
            return fail("unknown command '" + verb + "'");
        }
        out.push_back(std::move(c));
    }
    return true;
}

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

class Runner {
public:
    explicit Runner(GameHost& host) : host_(host) {}

    bool Run(const std::vector<ScriptCommand>& commands, std::string& error) {
        for (const auto& c : commands) {
            std::string why;
            if (!RunOne(c, why)) {
                error = "line " + std::to_string(c.line) + ": " + why;
                return false;
            }
        }
        return true;
    }

private:
    using Verb = ScriptCommand::Verb;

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

    bool Resolve(const ScriptPoint& p, pf::Vec2& out, std::string& why) {
        const float w = static_cast<float>(host_.screenWidth()), h = static_cast<float>(host_.screenHeight());
        if (p.name.empty()) {
            out = {p.x * w, p.y * h};
            return true;
        }
        pf::GameObject* obj = host_.scene().Find(p.name);
        if (!obj) {
            why = "no object named '" + p.name + "'";
            return false;
        }
        pf::Camera* cam = host_.scene().mainCamera();
        if (!cam) {
            why = "there is no camera to see '" + p.name + "' through";
            return false;
        }
        pf::Vec3 s = cam->WorldToScreenPoint(obj->transform().position(), host_.screenWidth(), host_.screenHeight());
        if (s.z <= 0) {
            why = "'" + p.name + "' is behind the camera";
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
                if (!Resolve(c.p, from, why) || !Resolve(c.q, to, why)) return false;
                position_ = from;
                held_ = true;
                Frame(true, false);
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
                    why = "no UI element named '" + c.word + "'";
                    return false;
                }
                auto* rect = obj->GetComponent<pf::UiRect>();
                if (!rect) {
                    why = "'" + c.word + "' is not a UI element";
                    return false;
                }
                if (!rect->Visible()) {
                    why = "'" + c.word + "' is not on screen";
                    return false;
                }
                position_ = rect->Rect(host_.screenWidth(), host_.screenHeight()).center();
                return Tap();
            }
            case Verb::Key:
                Frame(false, false, c.word);
                return true;
            case Verb::Focus:
                focused_ = c.count == 1;
                Frame(false, false);
                return true;
            case Verb::Dump: {
                std::ofstream out(c.word);
                if (!out) {
                    why = "cannot write '" + c.word + "'";
                    return false;
                }
                out << host_.Dump().dump(2) << "\n";
                return true;
            }
            case Verb::Screenshot:
                return host_.Screenshot(c.word, why);
            case Verb::Expect: {
                nlohmann::json dump = host_.Dump();
                const nlohmann::json* v = LookUpPath(dump, c.path);
                if (!v) {
                    why = "expect " + c.path + ": no such value in the state";
                    return false;
                }
                if (!CompareValues(*v, c.op, c.value)) {
                    why = "expect " + c.path + " " + c.op + " " + c.value.dump() + " failed: it is " + v->dump();
                    return false;
                }
                return true;
            }
        }
        return true;
    }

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

bool RunScript(const std::vector<ScriptCommand>& commands, GameHost& host, std::string& error) {
    Runner runner(host);
    return runner.Run(commands, error);
}
