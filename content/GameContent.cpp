#include "content/GameContent.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "content/DataReader.h"
#include "content/GameRefs.h"
#include "flow/DontDestroyOnLoad.h"
#include "flow/GlobalGameManager.h"
#include "flow/KelvaneManager.h"
#include "flow/LevelManager.h"
#include "platform/Sdk.h"
#include "platform/Store.h"

namespace fs = std::filesystem;

std::string DefaultContentDir() { return ARMORY_DATA_DIR; }

namespace {

constexpr int kLevelFileVersion = 1;

void CheckLevel(const LevelTemplate& level, const LevelKindTable& kinds) {
    DataReader root(level.json, level.file);
    int version = root.Int("version");
    if (version != kLevelFileVersion)
        root.Fail("version", "is " + std::to_string(version) + ", this game reads version " +
                                 std::to_string(kLevelFileVersion));
    root.String("name");
    auto objects = root.Objects("objects");
    if (objects.empty()) root.Fail("objects", "the level has no objects");

    std::vector<std::string> names;
    for (const auto& o : objects) {
        if (!o.Has("name")) continue;
        std::string n = o.String("name");
        if (std::find(names.begin(), names.end(), n) != names.end()) o.Fail("name", "'" + n + "' is used twice");
        names.push_back(n);
    }
    bool hasEnd = false;
    for (const auto& o : objects) {
        std::string kind = o.String("kind");
        auto it = kinds.find(kind);
        if (it == kinds.end()) o.Fail("kind", "unknown object kind '" + kind + "'");
        DataReader named(o.json(), o.where() + " (" + kind + (o.Has("name") ? " '" + o.String("name") + "'" : "") + ")");
        named.Vec3("position");
        it->second.check(named, names);
        hasEnd = hasEnd || kind == "End";
    }
    if (!hasEnd) root.Fail("objects", "the level has no End trigger, so a run could never end");
}

}  // namespace

GameContent LoadGameContent(const std::string& dir) {
    GameContent content;
    AddRunnerKinds(content.kinds);
    AddObstacleKinds(content.kinds);

    fs::path tuning = fs::path(dir) / "tuning.json";
    if (!fs::exists(tuning)) tuning = fs::path(DefaultContentDir()) / "tuning.json";
    content.tuningFile = tuning.string();
    content.tuning = DataReader::LoadFile(content.tuningFile);
    if (!content.tuning.is_object()) throw DataError(content.tuningFile + ": expected an object");

    fs::path levels = fs::path(dir) / "levels";
    std::error_code ec;
    if (!fs::is_directory(levels, ec)) throw DataError(levels.string() + ": no levels folder");
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(levels, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    if (files.empty()) throw DataError(levels.string() + ": no level files (*.json)");
    for (const auto& f : files) {
        LevelTemplate t;
        t.file = f.string();
        t.id = f.stem().string();
        t.json = DataReader::LoadFile(t.file);
        CheckLevel(t, content.kinds);
        CheckRoadGaps(DataReader(t.json, t.file), DataReader(content.tuning, content.tuningFile));
        content.levels.push_back(std::move(t));
    }
    return content;
}

pf::Prefab MakeLevelPrefab(const GameContent& content, std::size_t levelIndex) {
    const GameContent* c = &content;
    return [c, levelIndex](pf::Scene& scene, pf::Transform* parent) -> pf::GameObject& {
        const LevelTemplate& level = c->levels[levelIndex];
        DataReader tuning(c->tuning, c->tuningFile);
        pf::GameObject& root = scene.CreateObject(level.id, parent);
        std::map<std::string, pf::GameObject*> named;
        std::vector<std::function<void()>> afterBuild;
        LevelBuildContext ctx{scene, &root.transform(), tuning, named, afterBuild};
        DataReader file(level.json, level.file);
        for (const auto& o : file.Objects("objects")) {
            std::string kind = o.String("kind");
            DataReader obj(o.json(), o.where() + " (" + kind + ")");
            pf::GameObject& made = c->kinds.at(kind).build(obj, ctx);
            if (obj.Has("name")) named[obj.String("name")] = &made;
        }
        for (auto& fn : afterBuild) fn();
        return root;
    };
}

namespace {

void BuildBootstrapScene(pf::Scene& scene) {
    pf::GameObject& root = scene.CreateObject("GlobalGameManager");
    root.AddComponent<DontDestroyOnLoad>();
    root.AddComponent<GlobalGameManager>();
    root.AddComponent<KelvaneManager>();
}

void BuildGameScene(pf::Scene& scene, const GameContent& content) {
    DataReader tuning(content.tuning, content.tuningFile);
    GameRefs refs;
    refs.scene = &scene;
    refs.tuning = &tuning;
    BuildFlowObjects(refs);
    BuildRunnerObjects(refs);
    BuildGunObjects(refs);
    BuildArmoryObjects(refs);
    BuildScreenObjects(refs);
    LinkFlowObjects(refs);
    LinkRunnerObjects(refs);
    LinkGunObjects(refs);
    LinkArmoryObjects(refs);
    LinkScreenObjects(refs);
    for (std::size_t i = 0; i < content.levels.size(); ++i)
        refs.levelManager->runnerLevels.push_back(MakeLevelPrefab(content, i));
}

}  // namespace

void RegisterGameScenes(pf::Scene& scene, const GameContent& content) {
    scene.RegisterScene(0, [](pf::Scene& s) { BuildBootstrapScene(s); });
    const GameContent* c = &content;
    scene.RegisterScene(1, [c](pf::Scene& s) { BuildGameScene(s, *c); });
}

namespace {
// The check builds scenes that must not touch the player's files.
class SilentSdk : public pf::PublisherSdk {
public:
    void SetReadyListener(std::function<void()>) override {}
    void Initialize() override {}
    void LevelStarted(std::int64_t) override {}
    void LevelCompleted(std::int64_t) override {}
    void LevelFailed(std::int64_t) override {}
};
}  // namespace

void CheckGameContent(const GameContent& content) {
    pf::Log log;
    log.SetEchoToStderr(false);
    pf::StoreFileOps noWrites{
        [](const std::string&, const std::string&) { return true; },
        [](const std::string&) { return true; },
        [](const std::string&, const std::string&) { return true; },
        [](const std::string&) { return true; },
    };
    pf::KeyValueStore store((fs::temp_directory_path() / "armory-run-check" / "store.json").string(), &log, noWrites);
    SilentSdk sdk;
    pf::Scene scene(pf::Services{&store, &sdk, &log});
    RegisterGameScenes(scene, content);
    scene.LoadScene(1);
    scene.Frame(1.0f / 60.0f);
    // One level copy at a time, as the game holds them.
    for (std::size_t i = 0; i < content.levels.size(); ++i) {
        pf::GameObject& copy = scene.Instantiate(MakeLevelPrefab(content, i));
        scene.Frame(1.0f / 60.0f);
        scene.Destroy(copy);
        scene.Frame(1.0f / 60.0f);
    }
}
