// orvane [--device phone|tablet] [--automation]
//
// Opens Orvane in a window. With --automation it runs headless and is driven by the line
// protocol on standard input (see ui/qt/automation.h).

#include <QGuiApplication>


#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/orvane_app.h"
#include "app/platform_setup.h"
#include "platform/dispatch.h"
#include "platform/instance_lock.h"
#include "platform/preferences_file.h"
#include "platform/services_registry.h"
#include "platform/window_scene.h"
#include "ui/qt/automation.h"
#include "ui/qt/host.h"
#include "ui/qt/host_window.h"
#include "ui/qt/main_queue.h"
#include "ui/qt/test_driver.h"

namespace {

using namespace orvane;

// With no options, the app uses the phone layout and opens a window.
struct CommandLine {
    ui::qt::DeviceClass device = ui::qt::DeviceClass::phone;
    bool automation = false;
};

constexpr const char* kUsage = "usage: orvane [--device phone|tablet] [--automation]\n";

// Returns nullopt for an unknown argument or device name, and for a trailing "--device" with no
// value, which falls into the else branch. If "--device" is repeated, the last one wins.
std::optional<CommandLine> parseCommandLine(int argc, char** argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--automation") {
            line.automation = true;
        } else if (arg == "--device" && i + 1 < argc) {
            auto device = ui::qt::parseDeviceClass(argv[++i]);
            if (!device) return std::nullopt;
            line.device = *device;
        } else {
            return std::nullopt;
        }
    }
    return line;
}

bool hasEnv(const char* name) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return value != nullptr && *value != '\0';
}

void explainHeadless(const char* program) {
    std::fprintf(stderr,
                 "orvane: no display to open a window on; run it headless with: %s --automation "
                 "[--device phone|tablet]\n",
                 program);
}


}  // namespace

int main(int argc, char** argv) {
    app::keepLargeBuffers();
    const auto commandLine = parseCommandLine(argc, argv);
    if (!commandLine) {
        std::fputs(kUsage, stderr);
        // Status 2 means a usage error, as it does for the missing-display cases below.
        return 2;
    }
    // In automation mode standard output carries the answers only; everything else goes to
    // standard error.
    std::optional<ui::qt::AnswerChannel> answers;
    // Automation forces offscreen, even over a QT_QPA_PLATFORM the user has set. The answer
    // channel exists before any other output.
    if (commandLine->automation) {
        answers.emplace();
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else if (!hasEnv("QT_QPA_PLATFORM")) {
        if (!hasEnv("DISPLAY") && !hasEnv("WAYLAND_DISPLAY")) {
            explainHeadless(argv[0]);
            return 2;
        }
        // A display that cannot be reached falls through to offscreen, caught below.
        ::setenv("QT_QPA_PLATFORM", "xcb;wayland;offscreen", 1);
    }

    // One running copy per configuration folder (a second would write its stale preferences
    // over the first one's), taken before anything reads or writes our files.
    const platform::InstanceLock instanceLock(platform::defaultPreferencesPath().parent_path());
    // Only a lock held by another copy stops the app. Any other failure to take the lock is
    // reported, and the app runs without it.
    if (instanceLock.state() == platform::InstanceLock::State::heldElsewhere) {
        std::fprintf(stderr, "orvane: Orvane is already running (configuration folder %s); close it first\n",
                     instanceLock.folder().c_str());
        return 1;
    }
    if (!instanceLock.held())
        std::fprintf(stderr, "orvane: running without the single-copy lock: %s\n", instanceLock.problem().c_str());
    app::removeStaleTemporaries(instanceLock.held());

    // Constructed after setenv, so Qt picks its platform from the value set above.
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName("Orvane");
    // Reaching offscreen without --automation means every display in the list failed, so the app
    // explains and exits instead of running invisibly.
    if (!commandLine->automation && QGuiApplication::platformName() == "offscreen") {
        explainHeadless(argv[0]);
        return 2;
    }

    // `setup` and `orvane` are declared before `host`, so they outlive it. The host keeps pointers
    // to bundleImages() and a closure over `orvane`.
    app::PlatformSetup setup;

    app::OrvaneApp orvane;

    ui::qt::Host::Options options;
    options.device = commandLine->device;
    options.imageSource = &setup.bundleImages();
    options.imageProvider = &setup.bundleImages();
    ui::qt::Host host([&orvane] { return orvane.body(); }, options);
    // Cleared at the end, before `host` is destroyed.
    ui::setCurrentOverlayHost(&host.runtime());
    QObject::connect(&host, &ui::qt::Host::enteredForeground, [&orvane] { orvane.handleForegroundEntry(); });

    std::unique_ptr<ui::qt::HostWindow> window;
    std::unique_ptr<ui::qt::TestDriver> driver;
    std::unique_ptr<ui::qt::AutomationServer> automation;
    if (commandLine->automation) {
        driver = std::make_unique<ui::qt::TestDriver>(host);
        automation = std::make_unique<ui::qt::AutomationServer>(*driver, answers->stream());
        // A queued connection delivers quit through the event loop, not from inside the handler
        // that sent it.
        QObject::connect(automation.get(), &ui::qt::AutomationServer::quitRequested, &application,
                         &QGuiApplication::quit, Qt::QueuedConnection);
        automation->listenOnStdin();
    } else {
        window = std::make_unique<ui::qt::HostWindow>(host);
        window->show();
    }
    // The scene is registered before the event loop starts and cleared after it returns, before
    // `setup` is drained.
    platform::appWindowScene().setFirstWindowScene(platform::WindowScene{1, platform::RootViewController{1}});

    const int status = application.exec();
    platform::appWindowScene().setFirstWindowScene(std::nullopt);
    setup.drain();
    ui::setCurrentOverlayHost(nullptr);
    return status;
}
