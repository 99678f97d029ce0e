/*
 * Launches the app binary as a child process in a private home with an adjusted environment, wires
 * its stdin, stdout and stderr to pipes, and speaks a line protocol over them. send writes one
 * command line and readLine waits for one newline-ended answer on stdout. While it waits, readLine
 * also drains stderr into errors_. buffer_ keeps stdout bytes read past the last answer, and
 * readLine and remainingOutput share it. quit sends "quit" and reap then waits for the exit,
 * killing the child if it overruns.
 */
#include "app_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>
#include <utility>

// The process environment, copied below as the base of the child's environment.
extern char** environ;

namespace orvane::testing {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string orvaneBinary() {
#ifdef ORVANE_BINARY
    // A compile-time path wins over the variable; the bare "orvane" fallback is used as a path by
    // posix_spawn, which does no PATH search.
    return ORVANE_BINARY;
#else
    const char* path = std::getenv("ORVANE_BINARY");
    return path ? path : "orvane";
#endif
}

AppHome::AppHome() {
    // mkdtemp fills in the XXXXXX in place; if it fails, root_ stays empty and the destructor
    // removes nothing.
    std::string pattern = (fs::temp_directory_path() / "orvane-e2e-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) root_ = pattern;
}

AppHome::~AppHome() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    if (!root_.empty()) fs::remove_all(root_, ec);
}

nlohmann::json AppHome::preferences() const {
    std::ifstream in(preferencesFile());
    if (!in) return nlohmann::json::object();
    // With exceptions off, malformed JSON yields a discarded value instead of throwing, so callers
    // may get a non-object.
    return nlohmann::json::parse(in, nullptr, false);
}

std::vector<fs::path> AppHome::savedPictures() const {
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code form turns a missing folder into an empty list; sorting gives a stable order,
    // since directory iteration order is unspecified.
    for (const auto& entry : fs::directory_iterator(picturesDir() / "Orvane", ec)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

void AppHome::recordReview() const {
    nlohmann::json values = preferences();
    // Unreadable or non-object contents are replaced whole, so other keys are lost only in that
    // case.
    if (!values.is_object()) values = nlohmann::json::object();
    values["hasReviewedApp"] = true;
    fs::create_directories(preferencesFile().parent_path());
    std::ofstream(preferencesFile(), std::ios::binary | std::ios::trunc) << values.dump() << '\n';
}

AppProcess::AppProcess(const AppHome& home, Options options) {
    std::map<std::string, std::string> env;
    // Entries without '=' are skipped; a repeated name keeps its last value.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    // Without these the app cannot reach a real display, and it renders through the offscreen Qt
    // platform set below.
    env.erase("DISPLAY");
    env.erase("WAYLAND_DISPLAY");
    env["HOME"] = home.root().string();
    env["XDG_CONFIG_HOME"] = home.configDir().string();
    env["XDG_DATA_HOME"] = home.dataDir().string();
    env["XDG_PICTURES_DIR"] = home.picturesDir().string();
    env["XDG_DOWNLOAD_DIR"] = (home.root() / "Downloads").string();
    env["QT_QPA_PLATFORM"] = "offscreen";
    env["ORVANE_ADS"] = "latency=0";
    env["ORVANE_PHOTOS"] = "allow";
    env["ORVANE_NOTIFICATIONS"] = "deny";
    // An empty value unsets the variable, e.g. {"ORVANE_NOTIFICATIONS", ""} removes the default
    // "deny".
    for (auto& [key, value] : options.environment) {
        if (value.empty()) {
            env.erase(key);
        } else {
            env[key] = value;
        }
    }

    // envStrings owns the characters envp points into, so it must outlive the posix_spawn call;
    // argv and args work the same way.
    std::vector<std::string> envStrings;
    for (auto& [key, value] : env) envStrings.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> args = {orvaneBinary(), "--automation", "--device", options.device};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int inPipe[2], outPipe[2], errPipe[2];
    // On failure pid_ stays -1, so send refuses and the destructor skips quit.
    if (::pipe2(inPipe, O_CLOEXEC) != 0 || ::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // The parent keeps the stdin write end and the output read ends. Closing the child's ends just
    // above lets reads on out_ return 0 once the app exits.
    in_ = inPipe[1];
    out_ = outPipe[0];
    // err_ is non-blocking, so standardError's loop ends when the pipe is empty.
    err_ = errPipe[0];
    ::fcntl(err_, F_SETFL, ::fcntl(err_, F_GETFL) | O_NONBLOCK);
    ::signal(SIGPIPE, SIG_IGN);
    // SIGPIPE was ignored just above, so a write to an exited app fails in send instead of ending
    // the test process.
    pid_ = rc == 0 ? pid : -1;
}

AppProcess::~AppProcess() {
    if (pid_ > 0) quit();
    for (int fd : {in_, out_, err_})
        if (fd >= 0) ::close(fd);
}

std::string AppProcess::standardError() {
    char chunk[4096];
    for (;;) {
        // The loop stops on EOF (0) or on -1 from the empty non-blocking pipe; the result is
        // everything gathered so far, not only new text.
        const ssize_t n = ::read(err_, chunk, sizeof chunk);
        if (n <= 0) break;
        errors_.append(chunk, static_cast<std::size_t>(n));
    }
    return errors_;
}

std::optional<std::string> AppProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Lines already buffered are returned before any poll, so several answers read in one
        // chunk come back one per call.
        if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        // The wait is recomputed each pass: 19,990 ms into a 20 s timeout, poll gets 10 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        // An interrupted poll is retried.
        if (::poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) return std::nullopt;
        if (fds[1].revents & POLLIN) standardError();
        // POLLHUP is included so that a closed stdout reaches read, whose 0 ends the wait with
        // nullopt.
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char chunk[65536];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
}

std::string AppProcess::remainingOutput(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd fd{out_, POLLIN, 0};
        // A poll timeout or error only loops back to recheck the deadline.
        if (::poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
        char chunk[65536];
        const ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n <= 0) break;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
    return std::exchange(buffer_, {});
}

nlohmann::json AppProcess::send(const std::string& command, std::chrono::milliseconds timeout) {
    // Local failures take the answer's own shape, so value("ok", false) works for both.
    if (pid_ <= 0) return {{"ok", false}, {"error", "the app is not running"}};
    const std::string line = command + "\n";
    // A short write counts as failure; a closed stdin gives -1 here.
    if (::write(in_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        return {{"ok", false}, {"error", "the app does not read its input"}};
    auto answer = readLine(timeout);
    if (!answer) return {{"ok", false}, {"error", "no answer to: " + command}};
    auto json = nlohmann::json::parse(*answer, nullptr, false);
    if (json.is_discarded()) return {{"ok", false}, {"error", "not JSON: " + *answer}};
    return json;
}

nlohmann::json AppProcess::tree() {
    auto answer = send("tree");
    // On failure the error answer is returned itself; nodes then yields that single object.
    if (answer.contains("tree")) return answer["tree"];
    return answer;
}

std::vector<nlohmann::json> AppProcess::nodes() {
    std::vector<nlohmann::json> all;
    std::vector<nlohmann::json> stack{tree()};
    while (!stack.empty()) {
        nlohmann::json node = std::move(stack.back());
        stack.pop_back();
        if (node.contains("children")) {
            auto& children = node["children"];
            // Children are pushed in reverse, so the first child is popped first, giving
            // pre-order.
            for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
        }
        node.erase("children");
        all.push_back(std::move(node));
    }
    return all;
}

std::vector<nlohmann::json> AppProcess::findAll(const std::string& query) {
    const auto colon = query.find(':');
    if (colon == std::string::npos) return {};
    const std::string kind = query.substr(0, colon);
    std::string value = query.substr(colon + 1);
    // For text:"Home", kind is text, value is Home, and the label field is compared;
    // symbol:heart#0 compares "heart#0" literally against symbol.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    const std::string field = kind == "text" ? "label" : kind;
    std::vector<nlohmann::json> matches;
    for (auto& node : nodes()) {
        if (node.contains(field) && node[field].is_string() && node[field].get<std::string>() == value)
            matches.push_back(node);
    }
    return matches;
}

int AppProcess::reap(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    int status = 0;
    // Checks every 10 ms without blocking until the deadline.
    while (Clock::now() < deadline) {
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            // A death by signal reports -1.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    // Past the deadline the child was killed and waited for without a limit.
    pid_ = -1;
    return -1;
}

int AppProcess::quit() {
    if (pid_ <= 0) return -1;
    // The answer is ignored; reap decides the result.
    send("quit", std::chrono::seconds(5));
    return reap(std::chrono::seconds(10));
}

}  // namespace orvane::testing
