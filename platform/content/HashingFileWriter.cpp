#include "platform/content/HashingFileWriter.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/content/Sha256.h"

namespace tromo::platform {

namespace {

// The most hashed between two looks at the flags, so that the worker stops soon when asked.
constexpr std::uint64_t kMostPerSlice = 1u << 20;

// The system's words for an error number. Called on the owner's thread only, as strerror may not be
// safe on two threads at once.
std::string systemError(int code) {
    return std::generic_category().message(code);
}

} // namespace

struct HashingFileWriter::State {
    int fd = -1;
    std::string name; // the file, for messages
    std::uint64_t pageSize = 4096;

    // Guarded by `mutex`. Both counts only grow; only the owner writes the file.
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t written = 0;
    std::uint64_t hashed = 0;
    bool stopping = false;
    std::string writeFailure;
    int readBackError = 0; // errno of a mapping that failed

    // The worker's while it runs, the owner's once it has been joined.
    Sha256 hash;
    std::thread worker;

    void hashWhatArrives() {
        for (;;) {
            std::uint64_t begin = 0;
            std::uint64_t end = 0;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return written > hashed || stopping; });
                if (stopping || !writeFailure.empty())
                    return;
                begin = hashed;
                end = std::min(written, hashed + kMostPerSlice);
            }
            if (!hashSlice(begin, end))
                return;
        }
    }

    // Hashes the written bytes from `begin` to `end`, on whichever thread owns the hash now.
    bool hashSlice(std::uint64_t begin, std::uint64_t end) {
        // The pages were just written, so they are in memory: the mapping reads them where they are.
        const std::uint64_t start = begin - begin % pageSize;
        const auto length = static_cast<std::size_t>(end - start);
        void* pages =
            ::mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, static_cast<off_t>(start));
        if (pages == MAP_FAILED) {
            const int code = errno;
            std::lock_guard lock(mutex);
            readBackError = code;
            return false;
        }
        ::madvise(pages, length, MADV_SEQUENTIAL);
        const char* bytes = static_cast<const char*>(pages);
        hash.update(std::string_view(bytes + (begin - start), static_cast<std::size_t>(end - begin)));
        ::munmap(pages, length);
        std::lock_guard lock(mutex);
        hashed = end;
        return true;
    }

    // Stops the worker after the slice it is on; the hash is then the caller's.
    void stopWorker() {
        if (!worker.joinable())
            return;
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_one();
        worker.join();
    }

    ~State() {
        stopWorker();
        if (fd >= 0)
            ::close(fd);
    }
};

HashingFileWriter::HashingFileWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
HashingFileWriter::HashingFileWriter(HashingFileWriter&&) noexcept = default;
HashingFileWriter& HashingFileWriter::operator=(HashingFileWriter&&) noexcept = default;
HashingFileWriter::~HashingFileWriter() = default;

Result<HashingFileWriter> HashingFileWriter::create(const std::filesystem::path& file) {
    auto state = std::make_unique<State>();
    state->name = file.string();
    // Read access too: the worker maps what was written.
    state->fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (state->fd < 0) {
        const int code = errno;
        return Error::of(Error::Kind::Client, "cannot create " + state->name, systemError(code));
    }
    if (const long page = ::sysconf(_SC_PAGESIZE); page > 0)
        state->pageSize = static_cast<std::uint64_t>(page);
    State* s = state.get();
    try {
        state->worker = std::thread([s] { s->hashWhatArrives(); });
    } catch (const std::system_error& e) {
        // Out of threads: a failure like any other, not an exception for the frame loop.
        return Error::of(Error::Kind::Client, "cannot start hashing " + state->name, e.what());
    }
    return HashingFileWriter(std::move(state));
}

bool HashingFileWriter::write(std::string_view bytes) {
    State& s = *state_;
    if (s.fd < 0 || !s.writeFailure.empty())
        return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(s.fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : ENOSPC;
            const std::string why = "cannot write " + s.name + ": " + systemError(code);
            {
                std::lock_guard lock(s.mutex);
                s.writeFailure = why;
            }
            s.changed.notify_one();
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        {
            std::lock_guard lock(s.mutex);
            s.written += static_cast<std::uint64_t>(n);
        }
        s.changed.notify_one();
    }
    return true;
}

std::uint64_t HashingFileWriter::written() const {
    std::lock_guard lock(state_->mutex);
    return state_->written;
}

std::uint64_t HashingFileWriter::hashed() const {
    std::lock_guard lock(state_->mutex);
    return state_->hashed;
}

Result<std::string> HashingFileWriter::finish() {
    State& s = *state_;
    if (s.fd < 0)
        return Error::of(Error::Kind::Client, s.name + " is already closed");
    // What the worker has not got to yet is hashed here: waiting for it would gain nothing, as a hash
    // goes through its bytes in order, and would lose time whenever the worker is kept off a processor.
    s.stopWorker();
    while (s.writeFailure.empty() && s.readBackError == 0 && s.hashed < s.written) {
        if (!s.hashSlice(s.hashed, std::min(s.written, s.hashed + kMostPerSlice)))
            break;
    }
    const int closed = ::close(s.fd);
    const int closeError = errno;
    s.fd = -1;
    if (!s.writeFailure.empty())
        return Error::of(Error::Kind::Client, s.writeFailure);
    if (s.readBackError != 0)
        return Error::of(Error::Kind::Client, "cannot read back " + s.name, systemError(s.readBackError));
    if (closed != 0)
        return Error::of(Error::Kind::Client, "cannot write " + s.name, systemError(closeError));
    return s.hash.finish();
}

} // namespace tromo::platform
