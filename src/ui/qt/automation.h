#pragma once
// The line protocol that drives the app from outside: one command per line on
// standard input, one JSON answer per line on standard output.
//
//   tree | tap QUERY | swipe left|right|up|down [QUERY] | scroll-to QUERY | wait MS |
//   background | foreground | screenshot PATH | quit
//   QUERY: text:"…" | symbol:NAME | image:NAME | id:NAME, optionally #N (N-th match from 0)
//
// Answers are {"ok":true,...} or {"ok":false,"error":"..."}; a failed command changes
// nothing and the app goes on. A line longer than 64 KiB is not run: it answers
// {"ok":false,"error":"line too long"} once, in its turn, and is dropped up to its line feed.

#include <QObject>
#include <QSocketNotifier>

#include <deque>
#include <iosfwd>
#include <memory>
#include <ostream>
#include <streambuf>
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

    // Takes input as it is read from standard input, in pieces of any size: each complete
    // line runs in order and answers once.
    void receive(std::string_view bytes);
    // The input ended: a last line without a line feed runs, then the server quits.
    void endInput();

signals:
    // `quit` was handled (its answer is already written), or input ended.
    void quitRequested();

private:
    // A line waiting its turn; one that was too long only answers so.
    struct Line {
        std::string text;
        bool tooLong = false;
    };

    void readStdin();
    void processQueue();
    void answer(const std::string& line);

    TestDriver& driver_;
    std::ostream& out_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::string partial_;
    bool discarding_ = false;  // the rest of a line too long, up to its line feed
    std::deque<Line> lines_;
    bool processing_ = false;
    bool inputEnded_ = false;
    bool quit_ = false;
};

// Standard output kept for the answers alone. Made first thing in automation mode: it keeps the
// process's standard output for itself and points descriptor 1 (stdio, std::cout, child
// processes) at standard error, so nothing else the process writes can come between two answers.
class AnswerChannel {
public:
    AnswerChannel();
    ~AnswerChannel();
    AnswerChannel(const AnswerChannel&) = delete;
    AnswerChannel& operator=(const AnswerChannel&) = delete;

    // The answers' stream (std::cout if standard output could not be taken).
    std::ostream& stream() { return fd_ >= 0 ? out_ : fallback_; }

private:
    // Writes what is buffered to the descriptor at each flush.
    class Buffer final : public std::streambuf {
    public:
        int fd = -1;

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;

    private:
        std::string pending_;
    };

    int fd_ = -1;
    Buffer buffer_;
    std::ostream out_{&buffer_};
    std::ostream& fallback_;
};

}  // namespace orvane::ui::qt
