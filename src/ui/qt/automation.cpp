/*
 * Serves a line-based command protocol that drives the UI under test. Each line is split into a
 * verb and an argument, run against the TestDriver or host, and answered with one JSON object
 * carrying an ok flag. Input comes either from run over a blocking istream, or from a socket
 * notifier on standard input. In the notifier path, receive splits reads into queued lines and
 * processQueue executes them one by one. A quit command or the end of input sets quit_ and emits
 * quitRequested. AnswerChannel moves the original standard output to a private descriptor and
 * points descriptor 1 at standard error, so answers travel only through its buffer.
 */
#include "ui/qt/automation.h"

#include <QFileInfo>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

namespace orvane::ui::qt {
namespace {

// The longest allowed wait is ten minutes, and the longest command line is 64 KiB.
constexpr long kMaxWaitMs = 10 * 60 * 1000;
constexpr std::size_t kMaxLine = 64 * 1024;

// Trailing carriage returns are stripped too, so CRLF input parses like LF input.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// Answers are single-line JSON; invalid UTF-8 in strings is replaced instead of throwing.
std::string ok(nlohmann::json extra = nlohmann::json::object()) {
    extra["ok"] = true;
    return extra.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string fail(const std::string& error) {
    return nlohmann::json{{"ok", false}, {"error", error}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

AutomationServer::AutomationServer(TestDriver& driver, std::ostream& out) : driver_(driver), out_(out) {}

AutomationServer::~AutomationServer() = default;

std::string AutomationServer::handle(std::string_view line) {
    line = trim(line);
    // The verb is everything before the first space, and the argument is the trimmed rest. For
    // "tap  Save" the verb is "tap" and the argument "Save".
    const auto space = line.find(' ');
    const std::string_view verb = line.substr(0, space);
    const std::string_view arg = space == std::string_view::npos ? std::string_view() : trim(line.substr(space + 1));
    Host& host = driver_.host();

    if (verb == "tree") {
        if (!arg.empty()) return fail("tree takes no argument");
        driver_.settle();
        return ok({{"tree", toJson(driver_.tree())}});
    }
    if (verb == "tap") {
        if (arg.empty()) return fail("tap needs a query");
        // Settling before the tap lets the query see the current tree. Settling after it lets the
        // answer follow the tap's effects.
        driver_.settle();
        if (!driver_.tap(arg)) return fail(driver_.lastError());
        driver_.settle();
        return ok();
    }
    if (verb == "swipe") {
        const auto split = arg.find(' ');
        // The first word names the direction; an optional trailing query picks the target. Unlike
        // tap, no settle follows the swipe.
        const auto direction = parseSwipeDirection(arg.substr(0, split));
        if (!direction) return fail("swipe needs left, right, up or down");
        std::optional<std::string_view> query;
        if (split != std::string_view::npos) query = trim(arg.substr(split + 1));
        driver_.settle();
        if (!driver_.swipe(*direction, query)) return fail(driver_.lastError());
        return ok();
    }
    if (verb == "scroll-to") {
        if (arg.empty()) return fail("scroll-to needs a query");
        driver_.settle();
        if (!driver_.scrollTo(arg)) return fail(driver_.lastError());
        driver_.settle();
        return ok();
    }
    if (verb == "wait") {
        long ms = -1;
        // from_chars must consume the whole argument: "250" passes, while "250ms", "-5" or
        // "600001" fail.
        const auto [end, error] = std::from_chars(arg.data(), arg.data() + arg.size(), ms);
        if (arg.empty() || error != std::errc() || end != arg.data() + arg.size() || ms < 0 || ms > kMaxWaitMs)
            return fail("wait needs milliseconds from 0 to " + std::to_string(kMaxWaitMs));
        driver_.pump(std::chrono::milliseconds(ms));
        return ok();
    }
    if (verb == "background" || verb == "foreground") {
        if (!arg.empty()) return fail(std::string(verb) + " takes no argument");
        if (verb == "background") {
            host.enterBackground();
        } else {
            host.enterForeground();
        }
        driver_.settle();
        return ok();
    }
    if (verb == "screenshot") {
        if (arg.empty()) return fail("screenshot needs a path");
        driver_.settle();
        const QString path = QString::fromUtf8(arg.data(), static_cast<qsizetype>(arg.size()));
        // The capture is taken at scale 2 and copied with its device pixel ratio reset to 1. The
        // reported width and height are the saved image's pixel dimensions.
        const QImage image = driver_.screenshot(2);
        QImage plain = image;
        plain.setDevicePixelRatio(1);
        if (!plain.save(path, "PNG")) return fail("cannot write " + std::string(arg));
        return ok({{"path", QFileInfo(path).absoluteFilePath().toStdString()},
                   {"width", plain.width()},
                   {"height", plain.height()}});
    }
    if (verb == "quit") {
        if (!arg.empty()) return fail("quit takes no argument");
        quit_ = true;
        return ok();
    }
    if (verb.empty()) return fail("empty command");
    return fail("unknown command: " + std::string(verb));
}

void AutomationServer::answer(const std::string& line) {
    out_ << line << '\n';
    out_.flush();
}

void AutomationServer::run(std::istream& in) {
    std::string line;
    // In this blocking loop, blank lines get no answer. quitRequested is emitted only after quit,
    // not when the stream simply ends.
    while (!quit_ && std::getline(in, line)) {
        if (trim(line).empty()) continue;
        answer(handle(line));
    }
    if (quit_) emit quitRequested();
}

void AutomationServer::listenOnStdin() {
    // Standard input stays blocking (its flags are shared with whoever started us): each
    // notification reads once, which does not block, and fires again while more is waiting.
    notifier_ = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &AutomationServer::readStdin);
}

void AutomationServer::readStdin() {
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // Interrupted or would-block reads are ignored, since the notifier fires again. End of file or
    // any other error disables the notifier and ends input.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n > 0) {
        receive(std::string_view(buffer, static_cast<std::size_t>(n)));
        return;
    }
    notifier_->setEnabled(false);
    endInput();
}

void AutomationServer::receive(std::string_view bytes) {
    // The line being read is kept up to kMaxLine; past that it is answered once and the rest of
    // it, up to its line feed, is skipped.
    while (!bytes.empty()) {
        const std::size_t nl = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, nl);
        if (!discarding_) {
            // With 65,530 bytes pending, a 10-byte piece exceeds 65,536, so the partial line is
            // dropped and one too-long marker is queued. Later pieces of that line are ignored
            // until its line feed.
            if (partial_.size() + piece.size() > kMaxLine) {
                partial_.clear();
                discarding_ = true;
                lines_.push_back(Line{{}, true});
            } else {
                partial_.append(piece);
            }
        }
        // Without a line feed, the text stays in partial_ until the next read.
        if (nl == std::string_view::npos) break;
        // A line feed completes the line and ends any discarding, so the next line is read
        // normally.
        if (!discarding_) lines_.push_back(Line{std::move(partial_), false});
        partial_.clear();
        discarding_ = false;
        bytes.remove_prefix(nl + 1);
    }
    processQueue();
}

void AutomationServer::endInput() {
    // Text left without a final line feed still runs as a command at end of input, unless it was
    // being discarded.
    if (!discarding_ && !trim(partial_).empty()) lines_.push_back(Line{std::move(partial_), false});
    partial_.clear();
    discarding_ = false;
    inputEnded_ = true;
    processQueue();
}

void AutomationServer::processQueue() {
    // Commands that run the event loop may let more input arrive: it waits its turn.
    if (processing_) return;
    processing_ = true;
    while (!lines_.empty() && !quit_) {
        // Lines leave from the front, so answers come in arrival order. A quit stops the loop and
        // leaves later queued lines unanswered.
        const Line line = std::move(lines_.front());
        lines_.pop_front();
        if (line.tooLong) {
            answer(fail("line too long"));
            continue;
        }
        if (trim(line.text).empty()) continue;
        answer(handle(line.text));
    }
    processing_ = false;
    // Once input has ended, the outer call quits after the queue drains. A nested call returns
    // earlier and never reaches this.
    if (inputEnded_ && lines_.empty()) quit_ = true;
    if (quit_) {
        if (notifier_) notifier_->setEnabled(false);
        emit quitRequested();
    }
}

AnswerChannel::AnswerChannel() : fallback_(std::cout) {
    // Both the C++ and C stdout buffers are flushed before descriptor 1 is swapped, so earlier
    // output reaches the original destination.
    std::cout.flush();
    std::fflush(stdout);
    // The original standard output is duplicated to a close-on-exec descriptor numbered 3 or
    // higher, and descriptor 1 then becomes standard error. If either step fails, the constructor
    // returns before assigning fd_.
    const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return;
    if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    buffer_.fd = fd;
}

AnswerChannel::~AnswerChannel() {
    out_.flush();
    if (fd_ >= 0) ::close(fd_);
}

AnswerChannel::Buffer::int_type AnswerChannel::Buffer::overflow(int_type c) {
    // Characters are only collected here; nothing reaches the descriptor until sync.
    if (!traits_type::eq_int_type(c, traits_type::eof())) pending_.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

std::streamsize AnswerChannel::Buffer::xsputn(const char* s, std::streamsize n) {
    pending_.append(s, static_cast<std::size_t>(n));
    return n;
}

int AnswerChannel::Buffer::sync() {
    std::size_t done = 0;
    while (done < pending_.size()) {
        // Writing loops until every pending byte is out, retrying on EINTR. A zero or failed write
        // drops the rest and returns -1, which makes the stream's flush fail.
        const ssize_t n = ::write(fd, pending_.data() + done, pending_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            pending_.clear();
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    pending_.clear();
    return 0;
}

}  // namespace orvane::ui::qt
