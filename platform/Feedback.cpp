/*
 * Counts every play, even with haptics off, then forwards the pattern.
 */
#include "platform/Feedback.h"

#include "platform/Scene.h"

namespace pf {

void HapticFeedback::Play() {
    ++playCount_;
    scene().haptics().Play(pattern);
}

}  // namespace pf
