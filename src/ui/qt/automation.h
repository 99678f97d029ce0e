#pragma once
// The line protocol that drives the app from outside: one command per line on
// standard input, one JSON answer per line on standard output.
//
//   tree | tap QUERY | swipe left|right|up|down [QUERY] | scroll-to QUERY | wait MS |
//   background | foreground | screenshot PATH | quit
//   QUERY: text:"…" | symbol:NAME | image:NAME | id:NAME, optionally #N (N-th match from 0)
//
// Answers are {"ok":true,...} or {"ok":false,"error":"..."}; a failed command changes
// nothing and the app goes on.

#include <QObject>
#include <QSocketNotifier>

#include <deque>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "ui/qt/test_driver.h"

namespace orvane::ui::qt {

class AutomationServer final : public QObject {
    Q_OBJECT
public:
    // Answers are written to `out`, flushed after each line.
    AutomationServer(TestDriver& driver, std::ostream& out);
    ~AutomationServer() override;

    // Handles one command and answers its JSON text (without a line feed).
    std::string handle(std::string_view line);

    // Runs every line of `in` in order, answering each on `out`. Stops after `quit`.
    void run(std::istream& in);

    // Reads standard input without blocking the event loop; end of input counts as quit.
    void listenOnStdin();

signals:
    // `quit` was handled (its answer is already written), or input ended.
    void quitRequested();

private:
    void readStdin();
    void processQueue();
    void answer(const std::string& line);

    TestDriver& driver_;
    std::ostream& out_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::string partial_;
    std::deque<std::string> lines_;
    bool processing_ = false;
    bool inputEnded_ = false;
    bool quit_ = false;
};

}  // namespace orvane::ui::qt
