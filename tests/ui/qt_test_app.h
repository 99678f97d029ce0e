#pragma once
// The one Qt application object of the ui test program, made on first use.

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

namespace orvane::ui::qt::testing {

inline void ensureGuiApp() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace orvane::ui::qt::testing
