// paint-timer: starts a program under X and reports when its picture settles, then the
// memory of the program and every process it started.
//
//   paint-timer PROGRAM [ARGS...]
//
// It polls the screen until the image has not changed for 1.5 s; the time of the last
// change is the time from exec to the final picture (for the hub: the grid of cards).
// Output: "paint_ms <n>" and "pss_kib <n>" (sum over the process tree, from smaps_rollup).
// With PAINT_TIMER_TRACE set, every change of the picture is reported on standard error.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;

std::uint64_t screen_hash(Display* display, Window root, int width, int height) {
    XImage* image = XGetImage(display, root, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) return 0;
    std::uint64_t hash = 1469598103934665603ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(image->data);
    const std::size_t size = static_cast<std::size_t>(image->bytes_per_line) * height;
    for (std::size_t i = 0; i < size; i += 8) hash = (hash ^ bytes[i]) * 1099511628211ull;
    XDestroyImage(image);
    return hash;
}

int parent_of(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(line.substr(close + 2));
    char state;
    int ppid = -1;
    rest >> state >> ppid;
    return ppid;
}

std::set<int> process_tree(int root) {
    std::set<int> tree{root};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            const int pid = std::stoi(name);
            if (!tree.count(pid) && tree.count(parent_of(pid))) {
                tree.insert(pid);
                grew = true;
            }
        }
    }
    return tree;
}

long pss_kib(int pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long value = 0;
    while (rollup >> key) {
        if (key == "Pss:") {
            rollup >> value;
            return value;
        }
        rollup.ignore(1 << 12, '\n');
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: paint-timer PROGRAM [ARGS...]\n");
        return 64;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "paint-timer: no X display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    const std::uint64_t blank = screen_hash(display, root, width, height);

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }

    std::uint64_t last = blank;
    auto last_change = start;
    while (Clock::now() - start < std::chrono::seconds(20)) {
        const std::uint64_t hash = screen_hash(display, root, width, height);
        const auto now = Clock::now();
        if (hash != last) {
            last = hash;
            last_change = now;
            if (std::getenv("PAINT_TIMER_TRACE")) {
                std::fprintf(stderr, "change at %lld ms\n",
                             static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count()));
            }
        } else if (last != blank && now - last_change > std::chrono::milliseconds(1500)) {
            break;
        }
        usleep(2000);
    }
    const auto paint_ms = std::chrono::duration_cast<std::chrono::milliseconds>(last_change - start).count();

    long total = 0;
    for (const int pid : process_tree(child)) {
        total += pss_kib(pid);
        if (std::getenv("PAINT_TIMER_TRACE")) {
            std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
            std::string name;
            std::getline(comm, name);
            std::fprintf(stderr, "pss %s %ld KiB\n", name.c_str(), pss_kib(pid));
        }
    }
    std::printf("paint_ms %lld\npss_kib %ld\n", static_cast<long long>(paint_ms), total);

    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    return last == blank ? 1 : 0;
}
