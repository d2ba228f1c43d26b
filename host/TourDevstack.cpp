/*
 * Starts the devstack as a child process in a temporary folder and returns once its log says that
 * it listens. The object owns both the process and the folder, so a start that fails part way
 * cleans up through the destructor like a normal end.
 */
#include "host/TourDevstack.h"

#include "platform/engine/Files.h"
#include "platform/engine/Log.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tromo {

using namespace platform;

Result<std::unique_ptr<TourDevstack>> TourDevstack::start(const std::filesystem::path& program) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tromo-tour-devstack-XXXXXX").string();
    // mkdtemp writes the final name over the X's in the string, so the folder path is taken from
    // it only afterwards.
    if (!mkdtemp(pattern.data()))
        return Error::client("cannot make a folder for the devstack");
    std::unique_ptr<TourDevstack> stack(new TourDevstack());
    stack->folder_ = pattern;
    stack->settings_ = stack->folder_ / "settings.json";
    const std::filesystem::path log = stack->folder_ / "devstack.log";
    // Built before the fork, so that the child has nothing to allocate before it becomes the new
    // program.
    const std::string data = (stack->folder_ / "data").string(), settings = stack->settings_.string();
    const pid_t child = fork();
    if (child < 0)
        return Error::client("cannot start the devstack");
    if (child == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        // Its draws fixed, like the app's own on a tour: a registration never wins a mod by chance.
        execl(program.c_str(), program.c_str(), "--port", "0", "--data-dir", data.c_str(), "--settings-out",
              settings.c_str(), "--seed", "1", static_cast<char*>(nullptr));
        // Reached only when execl fails; _exit leaves alone the exit handlers and buffered output
        // copied from the parent.
        _exit(127);
    }
    stack->child_ = child;
    // It says so on its first line once it listens, the settings file written before.
    for (int waited = 0; waited < 1000; ++waited) {
        const auto text = readFile(log);
        if (text.ok() && text->starts_with("listening on")) {
            Log::info("tour: devstack " + text->substr(0, text->find('\n')));
            return stack;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            // The child has been reaped, so its number may be given to another process; -1 keeps
            // the destructor from signalling it.
            stack->child_ = -1;
            return Error::client("the devstack stopped at its start: " + (text.ok() ? *text : std::string()));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Error::connection("the devstack did not start listening within 10 seconds");
}

TourDevstack::~TourDevstack() {
    if (child_ > 0) {
        kill(child_, SIGTERM);
        int status = 0;
        // Waits for the end before the folder goes, or the child could still be writing into it.
        waitpid(child_, &status, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

} // namespace tromo
