#pragma once

#include "platform/engine/Event.h"

namespace tromo::platform {

// The one instance of an output the front end installs for the whole app (the speakers, the video
// decoder), or none. Installing another hides the one before until its subscription is dropped.
template <class T> class InstalledOutput {
public:
    static T* current() { return slot(); }

    static Subscription install(T& output) {
        T* previous = slot();
        slot() = &output;
        return Subscription([previous, &output] {
            if (slot() == &output)
                slot() = previous;
        });
    }

private:
    static T*& slot() {
        static T* output = nullptr;
        return output;
    }
};

} // namespace tromo::platform
