#pragma once
// Runs the real orvane binary headless (--automation) in a fresh home folder and talks to it
// through the line protocol: one command per line in, one JSON answer per line out.

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvane::testing {

// A home folder of its own (HOME and the XDG folders inside it), kept across launches so a
// relaunch finds what the previous run stored.
class AppHome {
public:
    AppHome();
    ~AppHome();
    AppHome(const AppHome&) = delete;
    AppHome& operator=(const AppHome&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path configDir() const { return root_ / "config"; }
    std::filesystem::path dataDir() const { return root_ / "data"; }
    std::filesystem::path picturesDir() const { return root_ / "Pictures"; }
    std::filesystem::path preferencesFile() const { return configDir() / "orvane" / "preferences.json"; }
    // The stored preferences as JSON (an empty object when there is no file).
    nlohmann::json preferences() const;
    // Files saved to Pictures/Orvane, sorted.
    std::vector<std::filesystem::path> savedPictures() const;
    // Stores in the preferences that the review was asked for, before a launch: no rating card
    // then comes 8 s after the launch to cover the screen of a run that takes longer than that.
    void recordReview() const;

private:
    std::filesystem::path root_;
};

class AppProcess {
public:
    struct Options {
        std::string device = "phone";
        // Added to (or replacing) the defaults: ORVANE_ADS=latency=0, ORVANE_PHOTOS=allow,
        // ORVANE_NOTIFICATIONS=deny. An empty value leaves the variable unset.
        std::map<std::string, std::string> environment;
    };

    AppProcess(const AppHome& home, Options options);
    AppProcess(const AppHome& home) : AppProcess(home, Options{}) {}
    // Asks the app to quit; kills it if it does not end in time.
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    // Sends one command and returns its answer (ok:false with an error when the app does not
    // answer within `timeout` or has gone).
    nlohmann::json send(const std::string& command, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool ok(const std::string& command) { return send(command).value("ok", false); }

    bool tap(const std::string& query) { return ok("tap " + query); }
    bool swipe(const std::string& direction, const std::string& query = "") {
        return ok("swipe " + direction + (query.empty() ? "" : " " + query));
    }
    bool scrollTo(const std::string& query) { return ok("scroll-to " + query); }
    void wait(int milliseconds) { send("wait " + std::to_string(milliseconds), std::chrono::milliseconds(milliseconds + 20000)); }
    nlohmann::json tree();
    // Every node of the current tree, depth first.
    std::vector<nlohmann::json> nodes();
    // Nodes matching a query of the protocol's form (text:"…", symbol:NAME, image:NAME, id:NAME).
    std::vector<nlohmann::json> findAll(const std::string& query);
    bool exists(const std::string& query) { return !findAll(query).empty(); }

    // Ends the app with `quit` and returns its exit status (-1 when it had to be killed).
    int quit();
    bool running() const { return pid_ > 0; }
    // What the app wrote on standard error so far.
    std::string standardError();
    // What is left on standard output after the answers read, up to its end (after quit()).
    std::string remainingOutput(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // For an app expected to end by itself: waits for it and returns its exit status (-1 when it
    // died of a signal or had to be killed after `timeout`).
    int waitForExit(std::chrono::milliseconds timeout) { return pid_ > 0 ? reap(timeout) : -1; }
    int pid() const { return pid_; }

private:
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    int reap(std::chrono::milliseconds timeout);

    int pid_ = -1;
    int in_ = -1;   // the app's stdin
    int out_ = -1;  // the app's stdout
    int err_ = -1;  // the app's stderr
    std::string buffer_;
    std::string errors_;
};

// The path of the binary under test.
std::string orvaneBinary();

}  // namespace orvane::testing
