#include "tk/files/tk_temp_files.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr std::size_t slot_count = 8;

// The handler reads these without a lock: a slot's path is written before it is marked
// used and unmarked before it is written again.
struct slot {
    std::atomic<bool> used{false};
    char path[PATH_MAX]{};
};

std::array<slot, slot_count> slots;
std::mutex slots_mutex;
std::once_flag handlers_installed;

extern "C" void remove_and_reraise(int signal_number) {
    for (slot& s : slots) {
        if (s.used.load(std::memory_order_acquire)) {
            ::unlink(s.path);
        }
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal_number, &fallback, nullptr);
    ::raise(signal_number);
}

// Every signal whose default ends the process without the program's say (SIGKILL aside,
// which nothing can catch; SIGQUIT's core is not written, the process being undumpable).
void install_handlers() {
    for (const int signal_number :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM}) {
        struct sigaction current {};
        if (::sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
            (current.sa_flags & SA_SIGINFO) != 0) {
            // The program handles it (or ignores it) itself.
            continue;
        }
        struct sigaction ours {};
        ours.sa_handler = remove_and_reraise;
        sigemptyset(&ours.sa_mask);
        ::sigaction(signal_number, &ours, nullptr);
    }
}

}  // namespace

std::string tk_temp_folder() {
    if (const char* folder = std::getenv("TMPDIR"); folder != nullptr && folder[0] == '/') {
        std::string path(folder);
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        return path;
    }
    return "/tmp";
}

void tk_remove_on_signal(const std::string& path) {
    std::call_once(handlers_installed, install_handlers);
    if (path.size() >= PATH_MAX) {
        return;
    }
    const std::lock_guard lock(slots_mutex);
    for (slot& s : slots) {
        if (!s.used.load(std::memory_order_relaxed)) {
            std::memcpy(s.path, path.c_str(), path.size() + 1);
            s.used.store(true, std::memory_order_release);
            return;
        }
    }
}

void tk_forget_on_signal(const std::string& path) {
    const std::lock_guard lock(slots_mutex);
    for (slot& s : slots) {
        if (s.used.load(std::memory_order_relaxed) && path == s.path) {
            s.used.store(false, std::memory_order_release);
            return;
        }
    }
}
