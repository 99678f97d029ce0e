#pragma once
// The one Qt application object of the ui test program, made on first use.

#include <QCoreApplication>
#include <QGuiApplication>


namespace orvane::ui::qt::testing {

inline void ensureGuiApp() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: destroying it during static destruction crashes
    // inside Qt's font cache.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

}  // namespace orvane::ui::qt::testing
