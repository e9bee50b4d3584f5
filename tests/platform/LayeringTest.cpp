// The layers point one way: app -> content -> game folders -> platform. The engine layer
// never includes the game, and the game never includes SDL, GL or Bullet.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Rule {
    const char* what;
    std::vector<const char*> folders;    // relative to the source tree
    std::vector<const char*> forbidden;  // path prefixes; one ending in '*' matches any path component start
    bool backendsMayUse = false;         // platform/backends is where the engine meets those libraries
};

// The path named by an #include line, or empty.
std::string IncludedPath(const std::string& line) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return {};
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return {};
    i = line.find_first_of("<\"", i + 7);
    if (i == std::string::npos) return {};
    std::size_t end = line.find_first_of(">\"", i + 1);
    return end == std::string::npos ? std::string() : line.substr(i + 1, end - i - 1);
}

// True when `path` or one of its components starts with `prefix`.
bool Names(const std::string& path, const std::string& prefix) {
    for (std::size_t at = 0; at != std::string::npos; at = path.find('/', at), at = at == std::string::npos ? at : at + 1)
        if (path.compare(at, prefix.size(), prefix) == 0) return true;
    return false;
}

void PrintTo(const Rule& r, std::ostream* os) { *os << r.what; }

std::vector<std::string> Violations(const Rule& rule) {
    std::vector<std::string> out;
    for (const char* folder : rule.folders) {
        fs::path dir = fs::path(ARMORY_SOURCE_DIR) / folder;
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            auto ext = entry.path().extension();
            if (ext != ".h" && ext != ".cpp") continue;
            if (rule.backendsMayUse && entry.path().parent_path().filename() == "backends") continue;
            std::ifstream in(entry.path());
            std::string line;
            int n = 0;
            while (std::getline(in, line)) {
                ++n;
                const std::string path = IncludedPath(line);
                if (path.empty()) continue;
                for (const char* bad : rule.forbidden)
                    if (Names(path, bad))
                        out.push_back(fs::relative(entry.path(), ARMORY_SOURCE_DIR).string() + ":" +
                                      std::to_string(n) + ": " + line);
            }
        }
    }
    return out;
}

class Layering : public ::testing::TestWithParam<Rule> {};

TEST_P(Layering, NoIncludeCrossesTheLine) {
    for (const auto& v : Violations(GetParam())) ADD_FAILURE() << v;
}

const std::vector<const char*> kGameFolders = {"flow/", "runner/", "gun/", "armory/", "screens/", "content/", "app/", "player/"};
const std::vector<const char*> kLibraries = {"SDL", "GL/", "epoxy/", "bullet/", "btBullet", "LinearMath/",
                                             "BulletCollision/", "BulletDynamics/"};

INSTANTIATE_TEST_SUITE_P(
    Rules, Layering,
    ::testing::Values(
        Rule{"the engine layer includes no game, content or program header", {"platform"}, kGameFolders},
        Rule{"the game, its content and the built-in player include no SDL, GL or Bullet header",
             {"flow", "runner", "gun", "armory", "screens", "content", "player"},
             kLibraries},
        Rule{"the engine layer's core headers include no SDL, GL or Bullet header", {"platform"}, kLibraries, true},
        Rule{"the game includes no program or built-in player header",
             {"flow", "runner", "gun", "armory", "screens", "content"},
             {"app/", "player/"}}));

}  // namespace
