#include "platform/store/PrivateFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tromo::platform {

namespace {

constexpr mode_t kFolderMode = S_IRWXU;
constexpr mode_t kFileMode = S_IRUSR | S_IWUSR;

Error failure(Error::Kind kind, const std::filesystem::path& path, std::string why) {
    return Error::of(kind, "cannot keep " + path.string() + " private", std::move(why));
}

std::string reason() {
    return std::strerror(errno);
}

// Tightens what the descriptor is open on to `mode` when it is a `type` of this user; the descriptor,
// not the name, so that nothing is swapped in between the check and the change.
Result<Done> tighten(int fd, const std::filesystem::path& path, mode_t type, mode_t mode) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return failure(Error::Kind::Client, path, reason());
    if ((info.st_mode & S_IFMT) != type || info.st_uid != ::geteuid())
        return failure(Error::Kind::Refused, path,
                       "not a " + std::string(type == S_IFDIR ? "folder" : "file") + " of this user");
    if ((info.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0)
        return failure(Error::Kind::Refused, path, reason());
    return Done{};
}

Result<Done> tightenOpen(const std::filesystem::path& file, int flags) {
    const int fd = ::open(file.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, kFileMode);
    if (fd < 0)
        return failure(errno == ENOENT ? Error::Kind::NotFound : Error::Kind::Refused, file, reason());
    Result<Done> done = tighten(fd, file, S_IFREG, kFileMode);
    ::close(fd);
    return done;
}

} // namespace

Result<Done> makePrivateFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (const auto parent = folder.parent_path(); !parent.empty())
        std::filesystem::create_directories(parent, ec);
    if (ec)
        return failure(Error::Kind::Client, folder, ec.message());
    // Made with the right mode at once, so that it is never open to others even for a moment.
    if (::mkdir(folder.c_str(), kFolderMode) != 0 && errno != EEXIST)
        return failure(Error::Kind::Client, folder, reason());
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return failure(Error::Kind::Client, folder, reason());
    Result<Done> done = tighten(fd, folder, S_IFDIR, kFolderMode);
    ::close(fd);
    return done;
}

Result<Done> makePrivateFile(const std::filesystem::path& file) {
    return tightenOpen(file, O_RDONLY | O_CREAT);
}

Result<Done> tightenFile(const std::filesystem::path& file) {
    Result<Done> done = tightenOpen(file, O_RDONLY);
    if (!done.ok() && done.error().kind == Error::Kind::NotFound)
        return Done{};
    return done;
}

} // namespace tromo::platform
