#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Operation.h"

namespace tromo::platform {

// Progress of a download: the bytes it fetches in all, those already here, and their fraction (0 to 1;
// 1 for a download with nothing to fetch).
struct DownloadStatus {
    std::uint64_t totalBytes = 0;
    std::uint64_t downloadedBytes = 0;
    float fraction = 0;
    bool isDone = false;
};

// A request to the content catalogue that is not a load: an update check, a catalogue update, a size
// question or a download. The holder releases it when done with it; releasing never stops the work
// behind it (a download goes on into the cache), it only lets go of the result.
template <class T> class ContentRequest {
public:
    ContentRequest() = default;

    bool isValid() const { return state_ && !state_->released; }
    bool isDone() const { return state_ && state_->operation.isDone(); }
    bool succeeded() const { return state_ && state_->operation.succeeded(); }
    bool failed() const { return state_ && state_->operation.failed(); }
    const T& value() const { return state_->operation.value(); }
    const Error& error() const { return state_ ? state_->operation.error() : Operation<T>().error(); }
    Operation<T> operation() const { return state_ ? state_->operation : Operation<T>(); }
    // Downloads report their progress; other requests read as done once they are.
    DownloadStatus status() const {
        if (state_ && state_->status) return state_->status();
        DownloadStatus s;
        s.isDone = isDone();
        s.fraction = s.isDone ? 1.0f : 0.0f;
        return s;
    }
    void release() {
        if (state_) state_->released = true;
    }

private:
    friend class ContentCatalogue;
    struct State {
        Operation<T> operation;
        std::function<DownloadStatus()> status;
        bool released = false;
    };
    static ContentRequest of(Operation<T> operation, std::function<DownloadStatus()> status = {}) {
        ContentRequest r;
        r.state_ = std::make_shared<State>();
        r.state_->operation = std::move(operation);
        r.state_->status = std::move(status);
        return r;
    }
    std::shared_ptr<State> state_;
};

} // namespace tromo::platform
