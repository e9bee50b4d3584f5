/*
 * Fills in the gate's look whenever it is enabled, then starts an endless side-to-side slide.
 */
#include "runner/SingleGate.h"

#include "platform/Tween.h"
#include "runner/Gate.h"

void SingleGate::OnEnable() {
    Gate::ShowGate(gateType, gateValue, typeTextList, typeText, valueText, renderer, redMaterial, greenMaterial);
    StartSequence(GateMovement());
}

pf::Sequence SingleGate::GateMovement() {
    for (;;) {
        co_await pf::WaitTween{pf::tween::MoveX(transform(), minValue, time)};
        co_await pf::WaitTween{pf::tween::MoveX(transform(), maxValue, time)};
        // Hands control back once per round, whatever the length of the legs.
        co_await pf::WaitPhysicsStep{};
    }
}
