#pragma once
// A component that records the lifecycle calls it receives ("a.Awake", "a.Update", ...)
// into a shared list, with optional hooks so a test can act from inside a callback.

#include <functional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Physics.h"
#include "platform/Scene.h"

namespace probe {

using Calls = std::vector<std::string>;

class Probe : public pf::Component {
public:
    Probe(std::string name, Calls* calls) : name_(std::move(name)), calls_(calls) {}

    std::function<void(Probe&)> onAwake, onEnable, onStart, onUpdate, onLateUpdate, onFixedUpdate, onDisable,
        onDestroy;
    bool recordUpdates = true;  // Update / LateUpdate / FixedUpdate lines
    int triggerCount = 0;

    void Method() { Record("Method"); }
    void Other() { Record("Other"); }

protected:
    void Awake() override { Call("Awake", onAwake); }
    void OnEnable() override { Call("OnEnable", onEnable); }
    void Start() override { Call("Start", onStart); }
    void Update() override { Call("Update", onUpdate, recordUpdates); }
    void LateUpdate() override { Call("LateUpdate", onLateUpdate, recordUpdates); }
    void FixedUpdate() override { Call("FixedUpdate", onFixedUpdate, recordUpdates); }
    void OnTriggerEnter(pf::Collider&) override { ++triggerCount; }
    void OnDisable() override { Call("OnDisable", onDisable); }
    void OnDestroy() override { Call("OnDestroy", onDestroy); }

private:
    void Record(const std::string& what) {
        if (calls_) calls_->push_back(name_ + "." + what);
    }
    void Call(const char* what, const std::function<void(Probe&)>& hook, bool record = true) {
        if (record) Record(what);
        if (hook) hook(*this);
    }

    std::string name_;
    Calls* calls_;
};

// A quiet scene: log lines are kept but not echoed.
struct QuietScene {
    pf::Log log;
    pf::Scene scene;
    QuietScene() : scene(pf::Services{nullptr, nullptr, &log}) { log.SetEchoToStderr(false); }
};

}  // namespace probe
