// The real app in a window on a virtual X display of its own (Xvfb), with and without a window
// manager (openbox): however its window goes away, the app ends with status 0 and its
// preferences intact. Skipped when the X tools are not installed (scripts/deps.sh installs them).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app_process.h"

extern char** environ;

namespace orvane::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using Environment = std::map<std::string, std::string>;

// Generous bounds: the machine may be loaded and the binary built with sanitizers.
constexpr auto kStartBound = 60s;
constexpr auto kExitBound = 15s;
constexpr auto kToolBound = 10s;

std::optional<std::string> findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return std::nullopt;
}

Environment currentEnvironment() {
    Environment env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (const auto eq = entry.find('='); eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    return env;
}

// A child process, killed and reaped when dropped; it is also killed if this test process dies,
// so an aborted run leaves no display server or app behind.
class Child {
public:
    // `output`: file for standard output and error (empty: discarded). `extraFd`: a descriptor
    // handed to the child as descriptor 3.
    Child(const std::vector<std::string>& args, const Environment& env, const fs::path& output = {},
          int extraFd = -1) {
        std::vector<std::string> envStrings;
        for (const auto& [key, value] : env) envStrings.push_back(key + "=" + value);
        std::vector<char*> argv, envp;
        std::vector<std::string> argStrings = args;
        for (auto& a : argStrings) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& s : envStrings) envp.push_back(s.data());
        envp.push_back(nullptr);
        const int outFd = ::open(output.empty() ? "/dev/null" : output.c_str(),
                                 O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
            ::dup2(nullFd, 0);
            ::dup2(outFd, 1);
            ::dup2(outFd, 2);
            if (extraFd == 3) ::fcntl(3, F_SETFD, 0);
            else if (extraFd >= 0) ::dup2(extraFd, 3);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(outFd);
        ::close(nullFd);
    }
    ~Child() {
        if (running()) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0 && !status_; }

    // The exit status (-1 when ended by a signal), or nothing if it is still running at `bound`.
    std::optional<int> waitExit(Clock::duration bound) {
        const auto deadline = Clock::now() + bound;
        while (running()) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (r < 0 || Clock::now() >= deadline) break;
            std::this_thread::sleep_for(20ms);
        }
        return status_;
    }

    // Asks it to end, then ends it.
    void stop() {
        if (!running()) return;
        ::kill(pid_, SIGTERM);
        if (!waitExit(5s)) {
            ::kill(pid_, SIGKILL);
            waitExit(5s);
        }
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

struct ToolResult {
    int status = -1;
    std::string output;
};

// Runs an X tool to its end (killed at `bound`) and returns its status and standard output.
ToolResult runTool(const std::vector<std::string>& args, const Environment& env) {
    ToolResult result;
    const fs::path output = fs::temp_directory_path() / ("orvane-tool-" + std::to_string(::getpid()) + ".out");
    {
        Child tool(args, env, output);
        if (const auto status = tool.waitExit(kToolBound)) result.status = *status;
    }
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    result.output = text.str();
    std::error_code ec;
    fs::remove(output, ec);
    return result;
}

// Polls `probe` until it answers or `bound` passes.
template <typename Probe>
auto waitFor(Probe probe, Clock::duration bound) -> decltype(probe()) {
    const auto deadline = Clock::now() + bound;
    for (;;) {
        if (auto answer = probe()) return answer;
        if (Clock::now() >= deadline) return {};
        std::this_thread::sleep_for(100ms);
    }
}

// An Xvfb server on a display number it picks itself among the free ones.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::string& xvfb) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return;
        server_.emplace(std::vector<std::string>{xvfb, "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten",
                                                 "tcp", "-noreset"},
                        currentEnvironment(), fs::path{}, ready[1]);
        ::close(ready[1]);
        // The server writes its display number once it accepts connections.
        std::string number;
        const auto deadline = Clock::now() + kStartBound;
        while (Clock::now() < deadline) {
            pollfd fd{ready[0], POLLIN, 0};
            if (::poll(&fd, 1, 200) > 0) {
                char chunk[16];
                const ssize_t n = ::read(ready[0], chunk, sizeof chunk);
                if (n <= 0) break;
                number.append(chunk, static_cast<std::size_t>(n));
                if (number.find('\n') != std::string::npos) break;
            }
        }
        ::close(ready[0]);
        if (const auto end = number.find('\n'); end != std::string::npos && end > 0)
            name_ = ":" + number.substr(0, end);
    }
    ~VirtualDisplay() {
        if (server_) server_->stop();
    }

    // ":N", empty when the server did not start.
    const std::string& name() const { return name_; }

private:
    std::optional<Child> server_;
    std::string name_;
};

struct Tools {
    std::string xvfb, xdotool, openbox, wmctrl, xwininfo;
};

// What ends the window.
enum class Ending {
    destroyWindow,         // another client destroys the app's window (xdotool windowclose)
    destroyFrame,          // the window manager's frame is destroyed with the window in it
    windowManagerClose,    // the window manager's close (WM_DELETE_WINDOW), as its close button
};

struct CloseCase {
    const char* name;
    bool windowManager;
    Ending ending;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class WindowClose : public ::testing::TestWithParam<CloseCase> {
protected:
    void SetUp() override {
        auto need = [](const char* program, std::string& path) {
            if (auto found = findProgram(program)) path = *found;
            return !path.empty();
        };
        if (!need("Xvfb", tools_.xvfb) || !need("xdotool", tools_.xdotool))
            GTEST_SKIP() << "needs Xvfb and xdotool (packages xvfb, xdotool; scripts/deps.sh installs them)";
        if (GetParam().windowManager && (!need("openbox", tools_.openbox) || !need("wmctrl", tools_.wmctrl) ||
                                         !need("xwininfo", tools_.xwininfo)))
            GTEST_SKIP() << "needs openbox, wmctrl and xwininfo (packages openbox, wmctrl, x11-utils; "
                            "scripts/deps.sh installs them)";

        display_.emplace(tools_.xvfb);
        ASSERT_FALSE(display_->name().empty()) << "Xvfb did not start";
        env_ = currentEnvironment();
        env_.erase("WAYLAND_DISPLAY");
        env_.erase("QT_QPA_PLATFORM");
        env_["DISPLAY"] = display_->name();
        env_["HOME"] = home_.root().string();
        env_["XDG_CONFIG_HOME"] = home_.configDir().string();
        env_["XDG_DATA_HOME"] = home_.dataDir().string();
        env_["XDG_CACHE_HOME"] = (home_.root() / "cache").string();
        env_["XDG_PICTURES_DIR"] = home_.picturesDir().string();
        env_["XDG_DOWNLOAD_DIR"] = (home_.root() / "Downloads").string();

        if (GetParam().windowManager) {
            windowManager_.emplace(std::vector<std::string>{tools_.openbox, "--sm-disable"}, env_);
            const bool managing =
                waitFor([&] { return runTool({tools_.wmctrl, "-m"}, env_).status == 0; }, kStartBound);
            ASSERT_TRUE(managing) << "openbox did not start on " << display_->name();
        }
    }

    void TearDown() override {
        // In order: the app, the window manager, then the display they used.
        app_.reset();
        windowManager_.reset();
        display_.reset();
    }

    void startApp() {
        env_["ORVANE_ADS"] = "latency=0";
        env_["ORVANE_PHOTOS"] = "allow";
        env_["ORVANE_NOTIFICATIONS"] = "deny";
        app_.emplace(std::vector<std::string>{orvaneBinary(), "--device", "phone"}, env_, home_.root() / "app.log");
    }

    // The id of the app's visible window, once it is shown (and managed, with a window manager).
    std::string appWindow() {
        const std::string pid = std::to_string(app_->pid());
        const auto found = waitFor(
            [&]() -> std::optional<std::string> {
                auto search = runTool({tools_.xdotool, "search", "--onlyvisible", "--pid", pid}, env_);
                std::string first = search.output.substr(0, search.output.find('\n'));
                if (first.empty()) return std::nullopt;
                return first;
            },
            kStartBound);
        if (!found) return {};
        const std::string window = *found;
        if (!GetParam().windowManager) return window;
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%08lx", std::stoul(window));
        const bool managed = waitFor(
            [&] { return runTool({tools_.wmctrl, "-l"}, env_).output.find(hex) != std::string::npos; },
            kStartBound);
        return managed ? window : std::string();
    }

    // The window that holds `window` directly (the window manager's frame).
    std::string parentOf(const std::string& window) {
        const auto tree = runTool({tools_.xwininfo, "-tree", "-id", window}, env_).output;
        const std::string label = "Parent window id: ";
        const auto at = tree.find(label);
        if (at == std::string::npos) return {};
        return std::to_string(std::stoul(tree.substr(at + label.size()), nullptr, 16));
    }

    std::string appLog() const {
        std::ifstream in(home_.root() / "app.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    Tools tools_;
    AppHome home_;
    std::optional<VirtualDisplay> display_;
    Environment env_;
    std::optional<Child> windowManager_;
    std::optional<Child> app_;
};

TEST_P(WindowClose, EndsTheAppWithStatusZeroAndItsPreferencesIntact) {
    const CloseCase& c = GetParam();
    fs::create_directories(home_.preferencesFile().parent_path());
    std::ofstream(home_.preferencesFile())
        << R"({"appOpenCount": 1, "appTheme": "Dark", "favorites": [12, 340]})";

    startApp();
    const std::string window = appWindow();
    ASSERT_FALSE(window.empty()) << "the app's window did not appear; its output:\n" << appLog();
    // The launch is counted: the app is up and has written its preferences.
    ASSERT_TRUE(waitFor([&] { return home_.preferences().value("appOpenCount", 0) == 2; }, kStartBound));

    switch (c.ending) {
        case Ending::destroyWindow:
            ASSERT_EQ(runTool({tools_.xdotool, "windowclose", window}, env_).status, 0);
            break;
        case Ending::destroyFrame: {
            const std::string frame = parentOf(window);
            ASSERT_FALSE(frame.empty());
            ASSERT_EQ(runTool({tools_.xdotool, "windowclose", frame}, env_).status, 0);
            break;
        }
        case Ending::windowManagerClose:
            ASSERT_EQ(runTool({tools_.wmctrl, "-i", "-c", window}, env_).status, 0);
            break;
    }

    const auto status = app_->waitExit(kExitBound);
    ASSERT_TRUE(status.has_value()) << "the app still runs with its window gone; its output:\n" << appLog();
    EXPECT_EQ(*status, 0) << appLog();

    const auto preferences = home_.preferences();
    ASSERT_TRUE(preferences.is_object()) << "unreadable preferences";
    EXPECT_EQ(preferences.value("appOpenCount", 0), 2);
    EXPECT_EQ(preferences.value("appTheme", ""), "Dark");
    EXPECT_EQ(preferences.value("favorites", nlohmann::json::array()), nlohmann::json::array({12, 340}));
    // Nothing half-written beside the preferences; the single-copy lock file stays by design.
    for (const auto& entry : fs::directory_iterator(home_.preferencesFile().parent_path())) {
        const auto name = entry.path().filename();
        EXPECT_TRUE(name == "preferences.json" || name == "orvane.lock") << name << " left beside the preferences";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, WindowClose,
    ::testing::Values(CloseCase{"DestroyedWithoutWindowManager", false, Ending::destroyWindow},
                      CloseCase{"DestroyedUnderWindowManager", true, Ending::destroyWindow},
                      CloseCase{"FrameDestroyedWithIt", true, Ending::destroyFrame},
                      CloseCase{"ClosedByWindowManager", true, Ending::windowManagerClose}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::testing
