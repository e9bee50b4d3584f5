#pragma once
// The program's own GameApp driven frame by frame, with the frames of each run timed apart
// from the drawing: the load of FrameBench and LevelScaleBench. During a run the gun fires
// triple volleys and the level number is held on the chosen template.

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/GameHost.h"
#include "armory/GunManager.h"
#include "bench/Figures.h"
#include "content/GameContent.h"
#include "flow/GameManager.h"
#include "flow/SaveLoad.h"
#include "gun/BulletPool.h"
#include "gun/Gun.h"
#include "platform/Skeleton.h"
#include "platform/Store.h"
#include "platform/Window.h"

namespace bench {

inline double ThreadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e9 + ts.tv_nsec;
}

// Plays through the program's own GameApp, but advances the scene itself so that the
// frame and the drawing can be timed apart. During the run the gun fires triple volleys
// and the level number is held on the chosen template.
class TimedHost : public GameHost {
public:
    TimedHost(GameApp& app, pf::Window* window, int levelIndex) : app_(app), window_(window), level_(levelIndex) {}

    void RunFrame(const pf::InputState& input) override {
        pf::InputState in = input;
        if (window_) {
            pf::InputState ignored = input;
            window_->PollEvents(ignored);
        }
        in.screenWidth = screenWidth();
        in.screenHeight = screenHeight();
        const bool running = GameManager::I && GameManager::I->currentGamePhase == GamePhase::Game;
        if (running) {
            if (GunManager::I && GunManager::I->currentGun) GunManager::I->currentGun->isTriple = true;
            if (duringRun) duringRun();
        } else if (SaveLoad::I) {
            // Every run plays the chosen template (the manager picks it by the level number).
            SaveLoad::I->playerProgress.curentLevel = level_;
        }
        pf::Scene& scene = app_.scene();
        const std::uint64_t waitsBefore = scene.store() ? scene.store()->health().diskWaits : 0;
        const std::uint64_t savesBefore = scene.store() ? scene.store()->health().saves : 0;
        scene.SetInput(in);
        const double w0 = WallNs(), c0 = ThreadCpuNs();
        scene.Frame(1.0f / 60.0f);
        const double c1 = ThreadCpuNs(), w1 = WallNs();
        if (window_) window_->Render(scene);
        const double w2 = WallNs();
        if (running && window_) drawCalls.push_back(window_->drawCalls());
        if (running && !window_ && timeAnimation) TimeAnimation(scene);
        if (running) {
            frameWall.push_back(w1 - w0);
            frameCpu.push_back(c1 - c0);
            // A frame waits for the disk when the store's thread had to (an inline write, or a
            // wait for the writer); a frame that only saves hands the bytes over.
            if (scene.store() && scene.store()->health().diskWaits != waitsBefore) waitingFrameWall.push_back(w1 - w0);
            if (scene.store() && scene.store()->health().saves != savesBefore) savingFrameWall.push_back(w1 - w0);
            else quietFrameWall.push_back(w1 - w0);
            renderWall.push_back(w2 - w1);
            if (runStart_ < 0) runStart_ = w0;
            runEnd_ = w2;
            peakObjects = std::max(peakObjects, scene.objectCount());
            if (BulletPool::I) peakBullets = std::max(peakBullets, BulletPool::I->activeCount());
            peakBodies = std::max(peakBodies, scene.physics().bodyCount());
            peakColliders = std::max(peakColliders, scene.physics().colliderCount());
            peakCollidersInReach = std::max(peakCollidersInReach, scene.physics().collidersInReach());
            peakBodiesInReach = std::max(peakBodiesInReach, scene.physics().bodiesInReach());
            peakBodiesAwake = std::max(peakBodiesAwake, scene.physics().bodiesAwake());
            peakOverlapPairs = std::max(peakOverlapPairs, scene.physics().overlapPairCount());
        } else if (runStart_ >= 0) {
            runWallNs += runEnd_ - runStart_;
            runStart_ = -1;
        }
    }
    pf::Scene& scene() override { return app_.scene(); }
    nlohmann::json Dump() override { return app_.Dump(); }
    bool Screenshot(const std::string& path, std::string& error) override {
        if (!window_) {
            error = "no window";
            return false;
        }
        return window_->SaveScreenshot(path, &error);
    }
    int screenWidth() const override { return window_ ? window_->width() : 540; }
    int screenHeight() const override { return window_ ? window_->height() : 960; }

    // Called before each frame of a run (LevelScaleBench keeps the gun's stats per stretch).
    std::function<void()> duringRun;
    // Whether each run frame also poses every figure once more, timed apart (FrameBench).
    bool timeAnimation = true;

    std::vector<double> frameWall, frameCpu, renderWall;  // ns, frames of the runs only
    std::vector<double> drawCalls;                         // per drawn frame of the runs
    std::vector<double> animationWall;                     // ns: posing every live figure once
    std::vector<double> figuresPosed;                      // live figures in that frame
    std::vector<double> savingFrameWall;                   // ns, those of them that saved the record
    std::vector<double> waitingFrameWall;                  // ns, those of them that waited for the disk
    std::vector<double> quietFrameWall;                    // ns, the ones that did not save
    double runWallNs = 0.0;                                // wall time of the runs' frames
    int peakObjects = 0;
    int peakBullets = 0;
    int peakBodies = 0;
    int peakColliders = 0;
    int peakCollidersInReach = 0;  // taking part in the step
    int peakBodiesInReach = 0;
    int peakBodiesAwake = 0;
    int peakOverlapPairs = 0;

private:
    // The animation's share of the frame: every figure posed again from the state its
    // skeleton is in (posing is idempotent within a frame), timed apart from the frame.
    void TimeAnimation(pf::Scene& scene) {
        skeletons_.clear();
        for (pf::GameObject* root : scene.roots())
            for (pf::Skeleton* s : root->GetComponentsInChildren<pf::Skeleton>())
                if (s->isActiveAndEnabled()) skeletons_.push_back(s);
        const double t0 = WallNs();
        for (pf::Skeleton* s : skeletons_) s->Apply(0.0f);
        animationWall.push_back(WallNs() - t0);
        figuresPosed.push_back(static_cast<double>(skeletons_.size()));
    }

    std::vector<pf::Skeleton*> skeletons_;
    GameApp& app_;
    pf::Window* window_;
    int level_;
    double runStart_ = -1.0;
    double runEnd_ = 0.0;
};

// The template with the most objects (the later one on a tie: levels rise in difficulty).
inline int BusiestLevel(const GameContent& content) {
    int best = 0;
    std::size_t most = 0;
    for (std::size_t i = 0; i < content.levels.size(); ++i) {
        const auto& objects = content.levels[i].json.value("objects", nlohmann::json::array());
        if (objects.size() >= most) {
            most = objects.size();
            best = static_cast<int>(i);
        }
    }
    return best;
}


}  // namespace bench
