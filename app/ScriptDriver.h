#pragma once
// Scripts that drive the game: one command per line, '#' starts a comment.
//
//   frames N | wait S | press P | move P | release | tap P | drag P Q [N] | click Name
//   key Name | dump FILE | screenshot FILE | expect PATH OP VALUE | focus on|off
//
// P is "X Y" in 0..1 of the screen (origin top left) or "@Name", the named object's world
// position seen through the main camera. press, move, release and key each run one frame;
// tap is press + one frame + release + one frame; drag presses at P, moves to Q over N
// frames (default 10) and releases. click taps the centre of the named UI element through
// normal hit testing; it is an error when the element is not visible. focus off is the
// window or page losing the focus (the game pauses) and focus on its return; each runs one
// frame, and the focus stays as set for the frames that follow.
// The whole script is checked before the first frame runs, so a bad line changes nothing.
// A line is at most kMaxLineBytes long and an expect value nests at most kMaxValueDepth
// deep; text from the script is quoted in messages with bytes that are not UTF-8 escaped.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameHost.h"

constexpr std::size_t kMaxLineBytes = 4096;
constexpr int kMaxValueDepth = 32;

struct ScriptPoint {
    std::string name;  // "@Name" without the '@'; empty for a screen point
    float x = 0.0f;
    float y = 0.0f;
};

struct ScriptCommand {
    enum class Verb { Frames, Wait, Press, Move, Release, Tap, Drag, Click, Key, Dump, Screenshot, Expect, Focus };
    int line = 0;
    Verb verb = Verb::Frames;
    int count = 0;        // frames, drag frames; focus: 1 on, 0 off
    float seconds = 0.0f; // wait
    ScriptPoint p, q;
    std::string word;     // click name, key name, file
    std::string path, op; // expect
    nlohmann::json value; // expect
};

// Parses a script; on the first bad line returns false with `error` = "line N: ...".
bool ParseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);

// Runs the commands; false with `error` = "line N: ..." on a failed expect or command.
bool RunScript(const std::vector<ScriptCommand>& commands, GameHost& host, std::string& error);

// The value at a dotted PATH ("record.gunLevelsList.0.x") of a dump, or null when absent.
const nlohmann::json* LookUpPath(const nlohmann::json& dump, const std::string& path);

// Compares with one of == != < <= > >=; numbers compare as numbers (== within 1e-4).
bool CompareValues(const nlohmann::json& actual, const std::string& op, const nlohmann::json& expected);
