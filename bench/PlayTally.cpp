// What the built-in player achieves, level by level, for one seed: the yardstick for changes
// to the engine that must not change the game (physics culling, sleeping, pair filters).
//
//   PlayTally [--content DIR] [--levels N] [--seed N]
//
// Plays N levels headless from a fresh save (the same way `armory-run --headless --autoplay`
// does) and prints one line per level on standard output: the record's gold after the end
// screen, the gold picked up in the run, the numbered obstacles that gave way and the enemies
// down, each of all that the level copy holds, and the game seconds. Two builds that play the
// same game print the same lines.

#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

#include "app/AutoPlayer.h"
#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "content/GameContent.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "gun/Barrel.h"
#include "gun/BridgeObstacle.h"
#include "gun/Platform.h"
#include "gun/SafeObstacle.h"
#include "platform/Log.h"
#include "runner/EnemyController.h"

namespace fs = std::filesystem;

namespace {

struct Tally {
    int obstacles = 0, obstaclesDown = 0, enemies = 0, enemiesDown = 0;
};

// A numbered obstacle has given way when its count label is switched off.
Tally Count(pf::Transform& level) {
    Tally t;
    auto obstacle = [&t](pf::GameObject* label) {
        ++t.obstacles;
        if (label && !label->activeSelf()) ++t.obstaclesDown;
    };
    std::vector<pf::Transform*> stack{&level};
    while (!stack.empty()) {
        pf::Transform* tr = stack.back();
        stack.pop_back();
        for (pf::Transform* c : tr->children()) stack.push_back(c);
        pf::GameObject& o = tr->gameObject();
        if (auto* b = o.GetComponent<Barrel>()) obstacle(b->canvas);
        else if (auto* br = o.GetComponent<BridgeObstacle>()) obstacle(br->canvas);
        else if (auto* p = o.GetComponent<Platform>()) obstacle(p->platformCanvas);
        else if (auto* s = o.GetComponent<SafeObstacle>()) obstacle(s->canvas);
        else if (auto* e = o.GetComponent<EnemyController>()) {
            ++t.enemies;
            if (e->isDead) ++t.enemiesDown;
        }
    }
    return t;
}

// The program's own frame, plus a look at the level copy when its run reaches the end.
class TallyHost : public GameHost {
public:
    explicit TallyHost(GameApp& app) : app_(app) {}
    void RunFrame(const pf::InputState& input) override {
        const bool before = GameManager::I && GameManager::I->currentGamePhase == GamePhase::Game;
        app_.RunFrame(input);
        const bool after = GameManager::I && GameManager::I->currentGamePhase == GamePhase::Game;
        if (before && !after && LevelManager::I && LevelManager::I->currentLevel)
            tallies.push_back(Count(LevelManager::I->currentLevel->transform()));
    }
    pf::Scene& scene() override { return app_.scene(); }
    nlohmann::json Dump() override { return app_.Dump(); }
    bool Screenshot(const std::string& path, std::string& error) override { return app_.Screenshot(path, error); }
    int screenWidth() const override { return app_.screenWidth(); }
    int screenHeight() const override { return app_.screenHeight(); }

    std::vector<Tally> tallies;

private:
    GameApp& app_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string contentDir = DefaultContentDir();
    int levels = 12;
    std::uint64_t seed = 12345;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--content" && i + 1 < argc) contentDir = argv[++i];
        else if (a == "--levels" && i + 1 < argc) levels = std::atoi(argv[++i]);
        else if (a == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
        else {
            std::cerr << "usage: PlayTally [--content DIR] [--levels N] [--seed N]\n";
            return a == "--help" ? 0 : 2;
        }
    }
    GameContent content;
    try {
        content = LoadGameContent(contentDir);
    } catch (const DataError& e) {
        std::cerr << "PlayTally: " << e.what() << "\n";
        return 1;
    }
    std::string dir = (fs::temp_directory_path() / "armory-tally-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        std::perror("PlayTally: mkdtemp");
        return 1;
    }
    Options options;
    options.headless = true;
    options.dataDir = dir;
    options.seed = seed;
    pf::Log log;
    log.SetEchoToStderr(false);
    int code = 0;
    {
        GameApp app(options, content, log, nullptr);
        TallyHost host(app);
        AutoPlayer player(host);
        std::ostringstream lines;
        std::string error;
        if (!player.Play(levels, lines, error)) {
            std::cerr << "PlayTally: autoplay: " << error << "\n";
            code = 1;
        }
        const auto& reports = player.reports();
        for (std::size_t i = 0; i < reports.size(); ++i) {
            const Tally t = i < host.tallies.size() ? host.tallies[i] : Tally{};
            std::cout << "level " << reports[i].level << "  gold " << reports[i].gold << "  run gold "
                      << reports[i].runGold << "  obstacles " << t.obstaclesDown << "/" << t.obstacles << "  enemies "
                      << t.enemiesDown << "/" << t.enemies << "  seconds " << std::fixed << std::setprecision(1)
                      << reports[i].seconds << "\n";
        }
    }
    fs::remove_all(dir);
    return code;
}
