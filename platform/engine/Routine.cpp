/*
 * Runs coroutines on behalf of components, resuming each when the thing it waits for has come.
 * start() and startChild() run a routine up to its first wait; after that runDue() and
 * runEndOfFrame() resume those that are ready. Finishing marks an entry and its children, while
 * removal and frame destruction wait until no pass is open and no routine is executing, as tracked
 * by passDepth_ and running_. Host components are held weakly, so a routine ends when its host is
 * gone.
 */
#include "platform/engine/Routine.h"

#include <algorithm>
#include <exception>

#include "platform/engine/Component.h"
#include "platform/engine/Log.h"

namespace tromo::platform {
namespace {
// Set while a step is executing and null otherwise, so code inside a routine can find its
// scheduler through current().
RoutineScheduler* runningScheduler = nullptr;
// Ids are unique across schedulers, so a handle kept from an earlier engine never names a new routine.
std::uint64_t nextRoutineId = 1;

// Restores the previous value rather than null, because a routine may start another one and
// continue afterwards.
struct RunningScope {
    RoutineScheduler* previous;
    explicit RunningScope(RoutineScheduler* s) : previous(runningScheduler) { runningScheduler = s; }
    ~RunningScope() { runningScheduler = previous; }
};
} // namespace

// Rethrows to sort the exception by type, logs it and lets it go no further. The routine then
// counts as done, and step() finishes it like one that returned.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string("routine failed: ") + e.what());
    } catch (...) {
        Log::error("routine failed with an unknown exception");
    }
}

RoutineScheduler* RoutineScheduler::current() { return runningScheduler; }

RoutineHandle RoutineScheduler::start(Routine routine, Component* host) {
    auto entry = std::make_unique<Entry>();
    entry->id = nextRoutineId++;
    entry->handle = routine.release();
    entry->host = host;
    entry->hosted = host != nullptr;
    // Copied before the step: a routine that ends at once may be compacted away, entry included.
    // The reference survives growth of the list during the step because entries are allocated
    // separately.
    const std::uint64_t id = entry->id;
    Entry& ref = *entry;
    entries_.push_back(std::move(entry));
    step(ref);
    return {id};
}

std::uint64_t RoutineScheduler::startChild(Routine routine) {
    Component* host = running_ ? running_->host.get() : nullptr;
    const std::uint64_t parent = running_ ? running_->id : 0;
    auto entry = std::make_unique<Entry>();
    entry->id = nextRoutineId++;
    entry->parent = parent;
    entry->handle = routine.release();
    entry->host = host;
    // Taken from the parent's flag, not from the host pointer. If the host died during this step
    // the pointer is already null, and the child must still count as hosted to be ended.
    entry->hosted = running_ ? running_->hosted : false;
    const std::uint64_t id = entry->id;
    Entry& ref = *entry;
    entries_.push_back(std::move(entry));
    step(ref);
    return id;
}

bool RoutineScheduler::finished(std::uint64_t id) const {
    const Entry* entry = find(id);
    // Compacted entries can no longer be found, so an unknown id counts as finished; otherwise a
    // parent would wait forever for a removed child.
    return entry == nullptr || entry->finished;
}

RoutineScheduler::Entry* RoutineScheduler::find(std::uint64_t id) const {
    for (auto& e : entries_) {
        if (e->id == id) return e.get();
    }
    return nullptr;
}

void RoutineScheduler::stop(RoutineHandle handle) {
    if (Entry* entry = find(handle.id)) finish(*entry);
}

void RoutineScheduler::stopAll(const Component* host) {
    // Finishing a routine finishes its children, which may sit anywhere in the list: the list is compacted
    // once the walk is over, never under it.
    ++passDepth_;
    for (auto& e : entries_) {
        if (e->hosted && !e->finished && e->host.get() == host) finish(*e);
    }
    --passDepth_;
    if (passDepth_ == 0 && running_ == nullptr) compact();
}

bool RoutineScheduler::isRunning(RoutineHandle handle) const {
    const Entry* entry = find(handle.id);
    return entry && !entry->finished;
}

std::size_t RoutineScheduler::runningCount() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->finished; }));
}

// Frame and time waits need a later frame than the one they began in, so even a zero-second wait
// yields once. A wait begun in frame 10 until time 2.5 resumes on the first pass from frame 11 on
// whose time has reached 2.5.
bool RoutineScheduler::ready(const Entry& entry, bool endOfFramePass) const {
    const RoutineWait& wait = entry.handle.promise().wait;
    using Kind = RoutineWait::Kind;
    if (endOfFramePass) return wait.kind == Kind::EndOfFrame;
    switch (wait.kind) {
    case Kind::None: return true;
    case Kind::EndOfFrame: return false;
    case Kind::NextFrame: return frame_ > wait.suspendedAtFrame;
    case Kind::Seconds: return frame_ > wait.suspendedAtFrame && time_ >= wait.untilTime;
    case Kind::Until: return frame_ > wait.suspendedAtFrame && wait.condition && wait.condition();
    case Kind::Child: return finished(wait.child);
    }
    return false;
}

void RoutineScheduler::step(Entry& entry) {
    if (entry.finished) return;
    // The host has been destroyed, so the routine is ended without running more code that may use
    // it.
    if (entry.hosted && !entry.host) {
        finish(entry);
        return;
    }
    RunningScope scope(this);
    Entry* outer = running_;
    running_ = &entry;
    // Cleared before resuming, so that the old wait does not outlast the step; the routine sets a
    // new one when it next suspends.
    entry.handle.promise().wait = {};
    entry.handle.resume();
    // Restored before finish(), which compacts only when no routine is executing. The entry may be
    // gone after that call.
    running_ = outer;
    if (entry.handle.done()) finish(entry);
}

void RoutineScheduler::finish(Entry& entry) {
    if (entry.finished) return;
    // Set before visiting the children, so a repeated call on this entry returns at once.
    entry.finished = true;
    // Children go down with their parent, and the list is compacted only after the walk over it.
    ++passDepth_;
    for (auto& e : entries_) {
        if (e->parent == entry.id && !e->finished) finish(*e);
    }
    --passDepth_;
    // Frames are destroyed only when no routine is executing: a routine may be stopping itself.
    if (passDepth_ == 0 && running_ == nullptr) compact();
}

void RoutineScheduler::runDue(long frame, float time) {
    frame_ = frame;
    time_ = time;
    ++passDepth_;
    // Routines started during the pass have already run their first step, so they are left for the
    // next pass. Indexing is used because starting one can reallocate the list.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
        Entry& entry = *entries_[i];
        if (entry.finished) continue;
        if (entry.hosted && !entry.host) {
            finish(entry);
            continue;
        }
        if (ready(entry, false)) step(entry);
    }
    --passDepth_;
    if (passDepth_ == 0 && running_ == nullptr) compact();
}

void RoutineScheduler::runEndOfFrame(long frame) {
    frame_ = frame;
    ++passDepth_;
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
        Entry& entry = *entries_[i];
        // Serves EndOfFrame waits alone; runDue() passes over them, so the two passes do not
        // resume the same wait.
        if (!entry.finished && ready(entry, true)) step(entry);
    }
    --passDepth_;
    if (passDepth_ == 0 && running_ == nullptr) compact();
}

// Takes finished entries out of the list before destroying their frames. Destroying a frame runs
// the destructors of its locals, which may call back into the scheduler and change entries_.
void RoutineScheduler::compact() {
    std::vector<std::unique_ptr<Entry>> done;
    for (auto& e : entries_) {
        if (e->finished) done.push_back(std::move(e));
    }
    std::erase_if(entries_, [](auto& e) { return e == nullptr; });
    for (auto& e : done) {
        if (e->handle) e->handle.destroy();
    }
}

// Empties the list first for the same reason, then drops running and finished routines alike. Call
// it while no routine is executing, since a coroutine may be destroyed only while suspended.
void RoutineScheduler::clear() {
    auto entries = std::move(entries_);
    for (auto& e : entries) {
        if (e->handle) e->handle.destroy();
    }
}

} // namespace tromo::platform
