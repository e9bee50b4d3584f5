// The layers point one way: app -> content -> game folders -> platform. The engine layer
// never includes the game, and the game never includes SDL, GL or Bullet.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Rule {
    const char* what;
    std::vector<const char*> folders;  // relative to the source tree
    const char* forbidden;             // regex on the included path
};

void PrintTo(const Rule& r, std::ostream* os) { *os << r.what; }

std::vector<std::string> Violations(const Rule& rule) {
    std::vector<std::string> out;
    const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    const std::regex forbidden(rule.forbidden);
    for (const char* folder : rule.folders) {
        fs::path dir = fs::path(ARMORY_SOURCE_DIR) / folder;
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            auto ext = entry.path().extension();
            if (ext != ".h" && ext != ".cpp") continue;
            // The backends are where the engine layer meets SDL, GL and Bullet.
            if (std::string(folder) == "platform" && entry.path().parent_path().filename() == "backends" &&
                std::string(rule.forbidden).find("SDL") != std::string::npos)
                continue;
            std::ifstream in(entry.path());
            std::string line;
            int n = 0;
            while (std::getline(in, line)) {
                ++n;
                std::smatch m;
                if (std::regex_search(line, m, include) && std::regex_search(m[1].str(), forbidden))
                    out.push_back(fs::relative(entry.path(), ARMORY_SOURCE_DIR).string() + ":" + std::to_string(n) +
                                  ": " + line);
            }
        }
    }
    return out;
}

class Layering : public ::testing::TestWithParam<Rule> {};

TEST_P(Layering, NoIncludeCrossesTheLine) {
    for (const auto& v : Violations(GetParam())) ADD_FAILURE() << v;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Layering,
    ::testing::Values(
        Rule{"the engine layer includes no game, content or program header",
             {"platform"},
             R"(^(flow|runner|gun|armory|screens|content|app)/)"},
        Rule{"the game and its content include no SDL, GL or Bullet header",
             {"flow", "runner", "gun", "armory", "screens", "content"},
             R"((^|/)(SDL|GL|epoxy|bullet|bt[A-Z]|LinearMath|BulletCollision|BulletDynamics))"},
        Rule{"the engine layer's core headers include no SDL, GL or Bullet header",
             {"platform"},
             R"((^|/)(SDL|GL|epoxy|bt[A-Z]|LinearMath|BulletCollision|BulletDynamics))"},
        Rule{"the game includes no program header",
             {"flow", "runner", "gun", "armory", "screens", "content"},
             R"(^app/)"}));

}  // namespace
