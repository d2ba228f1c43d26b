/*
 * Forwards each building call to the SequenceCore behind the handle and returns the same Sequence
 * for chaining; on a null Sequence the calls do nothing, so a chain after a failed Create still
 * runs through.
 */
#include "platform/tween/Sequence.h"

#include "platform/engine/Log.h"
#include "platform/tween/SequenceCore.h"

namespace tromo::platform {

Sequence Sequence::Create() {
    auto core = std::make_shared<detail::SequenceCore>();
    if (!detail::adopt(core)) {
        Log::warning("Sequence::Create called with no engine running");
        return {};
    }
    return Sequence(std::move(core));
}

// Only Create makes a non-null Sequence, always around a SequenceCore.
detail::SequenceCore* Sequence::timeline() const {
    return static_cast<detail::SequenceCore*>(core_.get());
}

Sequence& Sequence::Append(Tween tween) {
    if (auto* t = timeline())
        t->append(tween.core_);
    return *this;
}

Sequence& Sequence::Join(Tween tween) {
    if (auto* t = timeline())
        t->join(tween.core_);
    return *this;
}

Sequence& Sequence::Insert(float atTime, Tween tween) {
    if (auto* t = timeline())
        t->insert(atTime, tween.core_);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (auto* t = timeline())
        t->appendInterval(seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (auto* t = timeline())
        t->appendCallback(std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float atTime, std::function<void()> callback) {
    if (auto* t = timeline())
        t->insertCallback(atTime, std::move(callback));
    return *this;
}

} // namespace tromo::platform
