/*
 * Tests AutomationServer, which reads text commands line by line, drives a Host through a
 * TestDriver and writes one JSON answer per command to an output stream. The fixture builds the
 * host, driver and server in that order over a manual main queue and destroys them in reverse.
 * Whole scripts go through run, which parses every output line as JSON. Other tests feed input
 * through a pipe on standard input, or in pieces through receive and endInput, to check split
 * lines, quitting at end of input and the per-line length limit. The quitRequested and
 * enteredForeground signals are counted in fixture fields.
 */
#include "ui/qt/automation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "qt_test_app.h"
#include "ui/ui.h"

namespace orvane::ui::qt {
namespace {

// The driven component: a count text, an Increment button, a star symbol with the id "star", and a
// lazy scroll list of 100 rows, each 44 points high and keyed by its index. "Row 60" starts 60 ×
// 44 = 2640 points down the list, so reaching it needs scrolling, and "Row 1000" does not exist.
struct Counter {
    View body(Context& ctx) const {
        auto count = ctx.state<int>("count", 0);
        return VStack(HorizontalAlignment::leading, 8,
                      {TextVerbatim("Count " + std::to_string(count.get())),
                       Button([count] { count.set(count.get() + 1); }, TextVerbatim("Increment")),
                       SystemImage("star.fill").id("star"),
                       ScrollView(Axis::vertical, false,
                                  LazyVStack(HorizontalAlignment::leading, 0,
                                             ForEach(
                                                 100, [](std::size_t i) { return std::to_string(i); },
                                                 [](std::size_t i) {
                                                     return TextVerbatim("Row " + std::to_string(i)).frame(std::nullopt, 44);
                                                 })))});
    }
};

class AutomationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The main queue is installed before the host is built and cleared in TearDown only after
        // everything that could use it has been destroyed.
        testing::ensureGuiApp();
        platform::setMainQueue(&queue);
        host = std::make_unique<Host>([] { return component<Counter>(); }, Host::Options{});
        driver = std::make_unique<TestDriver>(*host, queue);
        server = std::make_unique<AutomationServer>(*driver, out);
        // These counters hold across every script run on this fixture, which is why tests compare
        // them as totals.
        QObject::connect(server.get(), &AutomationServer::quitRequested, [this] { ++quits; });
        QObject::connect(host.get(), &Host::enteredForeground, [this] { ++foregrounds; });
    }
    void TearDown() override {
        // The server holds a reference to the driver and the driver one to the host, so destroying
        // them in reverse order of building keeps each reference valid until its holder is gone.
        server.reset();
        driver.reset();
        host.reset();
        platform::setMainQueue(nullptr);
    }

    // Runs `script` and answers the parsed answer lines.
    std::vector<nlohmann::json> run(const std::string& script) {
        std::istringstream in(script);
        out.str("");
        server->run(in);
        std::vector<nlohmann::json> answers;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) answers.push_back(nlohmann::json::parse(line));
        return answers;
    }

    // Searches the node and then its "children" arrays depth first, stopping at the first node
    // whose "label" equals the given text; a node with no label counts as an empty one.
    static bool hasLabel(const nlohmann::json& node, const std::string& label) {
        if (node.value("label", "") == label) return true;
        if (!node.contains("children")) return false;
        for (const auto& child : node["children"])
            if (hasLabel(child, label)) return true;
        return false;
    }

    platform::ManualMainQueue queue;
    std::unique_ptr<Host> host;
    std::unique_ptr<TestDriver> driver;
    std::unique_ptr<AutomationServer> server;
    std::ostringstream out;
    int quits = 0;
    int foregrounds = 0;
};

TEST_F(AutomationTest, DrivesAComponentAndAnswersOneJsonLinePerCommand) {
    // Twelve lines, one of them blank; the blank line gets no answer, which leaves eleven. The
    // second tree is answer 3, after two taps, so "#0" picks the first match and the count reads
    // 2.
    const auto answers = run(
        "tree\n"
        "tap text:\"Increment\"\n"
        "tap text:\"Increment\"#0\n"
        "\n"
        "tree\n"
        "tap symbol:star.fill\n"
        "scroll-to text:\"Row 60\"\n"
        "swipe down\n"
        "swipe up id:star\n"
        "wait 40\n"
        "background\n"
        "foreground\n");
    ASSERT_EQ(answers.size(), 11u) << out.str();
    for (const auto& a : answers) EXPECT_EQ(a["ok"], true) << a.dump();
    EXPECT_TRUE(hasLabel(answers[0]["tree"], "Count 0"));
    // The tree's root frame gives the screen width in points.
    EXPECT_EQ(answers[0]["tree"]["frame"]["width"], 390);
    EXPECT_TRUE(hasLabel(answers[3]["tree"], "Count 2"));
    // The script's single "foreground" line raised enteredForeground once.
    EXPECT_EQ(foregrounds, 1);
    EXPECT_EQ(quits, 0);
}

// Each case is one bad line with the exact error text it must produce; a tree at the end shows the
// count still at 0, so no failed tap reached the button.
TEST_F(AutomationTest, FailedCommandsAnswerAnErrorAndChangeNothing) {
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"tap text:\"Nope\"", "no match for text:\"Nope\""},
        {"tap text:\"Increment\"#3", "no match for text:\"Increment\"#3"},
        {"tap nonsense", "bad query: nonsense"},
        {"tap", "tap needs a query"},
        {"scroll-to text:\"Row 1000\"", "cannot show text:\"Row 1000\""},
        {"swipe sideways", "swipe needs left, right, up or down"},
        {"swipe left text:\"Nope\"", "no match for text:\"Nope\""},
        {"wait", "wait needs milliseconds from 0 to 600000"},
        {"wait -5", "wait needs milliseconds from 0 to 600000"},
        {"wait 5s", "wait needs milliseconds from 0 to 600000"},
        {"tree please", "tree takes no argument"},
        {"frobnicate", "unknown command: frobnicate"},
        {"screenshot /nonexistent-dir/x.png", "cannot write /nonexistent-dir/x.png"},
    };
    std::string script;
    for (const auto& c : cases) script += std::string(c.line) + "\n";
    script += "tree\n";
    const auto answers = run(script);
    // One answer per case plus the final tree: no bad line was skipped and none stopped the
    // script.
    ASSERT_EQ(answers.size(), std::size(cases) + 1) << out.str();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(answers[i]["ok"], false) << cases[i].line;
        EXPECT_EQ(answers[i]["error"], cases[i].error) << cases[i].line;
    }
    EXPECT_EQ(answers.back()["ok"], true) << "the app goes on";
    EXPECT_TRUE(hasLabel(answers.back()["tree"], "Count 0"));
}

// Writes a screenshot into a temporary folder, then quits; the tap after quit must not run or
// answer.
TEST_F(AutomationTest, ScreenshotWritesA2xPngAndQuitEndsTheScript) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = QDir(dir.path()).filePath("shot.png").toStdString();
    const auto answers = run("screenshot " + path + "\nquit\ntap text:\"Increment\"\n");
    ASSERT_EQ(answers.size(), 2u) << "nothing runs after quit";
    EXPECT_EQ(answers[0]["ok"], true);
    EXPECT_EQ(answers[0]["width"], 780);
    // 780 by 1688 pixels is twice a 390 by 844 point screen.
    EXPECT_EQ(answers[0]["height"], 1688);
    EXPECT_EQ(answers[0]["path"], path);
    EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(780, 1688));
    // Quit answers a bare success before the script ends.
    EXPECT_EQ(answers[1], nlohmann::json({{"ok", true}}));
    EXPECT_EQ(quits, 1);
}

// Swaps a pipe in for standard input, lets the server listen on it from the event loop, and writes
// to it from a timer so reading happens between writes rather than all at once.
TEST_F(AutomationTest, ReadsStandardInputWithoutBlockingAndQuitsAtItsEnd) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const int savedStdin = ::dup(STDIN_FILENO);
    // Standard input is first saved with dup so it can be put back afterwards; the pipe's own read
    // descriptor is closed once standard input duplicates it.
    ASSERT_EQ(::dup2(fds[0], STDIN_FILENO), STDIN_FILENO);
    ::close(fds[0]);
    server->listenOnStdin();

    // A command split across writes, then two in one write, then the end of input.
    const std::string parts[] = {"tap text:\"Incr", "ement\"\ntree\nwait 1", "0\n"};
    QEventLoop loop;
    // Reaching the end of input makes the server request a quit, which ends this loop; the
    // fixture's counter records the same signal.
    QObject::connect(server.get(), &AutomationServer::quitRequested, &loop, &QEventLoop::quit);
    int step = 0;
    QTimer writer;
    // Every 5 ms a tick writes the next part; after the third it closes the write end, and that
    // end of input is what makes the server quit.
    QObject::connect(&writer, &QTimer::timeout, [&] {
        if (step < 3) {
            const std::string& part = parts[step++];
            EXPECT_EQ(::write(fds[1], part.data(), part.size()), static_cast<ssize_t>(part.size()));
        } else {
            ::close(fds[1]);
            writer.stop();
        }
    });
    writer.start(5);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);  // only if the end of input is never seen
    loop.exec();

    ::dup2(savedStdin, STDIN_FILENO);
    ::close(savedStdin);
    // The three answers show the split tap ran once, the tree followed it with the count at 1, and
    // the wait joined across two writes still succeeded.
    EXPECT_EQ(quits, 1) << "end of input quits";
    std::istringstream lines(out.str());
    std::vector<nlohmann::json> answers;
    for (std::string line; std::getline(lines, line);) answers.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(answers.size(), 3u) << out.str();
    EXPECT_EQ(answers[0]["ok"], true);
    EXPECT_TRUE(hasLabel(answers[1]["tree"], "Count 1"));
    EXPECT_EQ(answers[2]["ok"], true);
}

// Feeds `input` as standard input would deliver it, in pieces of `piece` bytes, to a fresh
// server, and names each answer: "too long", "tree", "ok" or its JSON.
std::vector<std::string> feedInPieces(TestDriver& driver, const std::string& input, std::size_t piece, bool end,
                                      int* quits) {
    // A fresh server per call, writing to its own stream, so no partial line or pending overlong
    // line carries over from an earlier call.
    std::ostringstream answers;
    AutomationServer server(driver, answers);
    QObject::connect(&server, &AutomationServer::quitRequested, [quits] { ++*quits; });
    // substr cuts the last piece short when the input length is not a multiple of `piece`.
    for (std::size_t at = 0; at < input.size(); at += piece)
        server.receive(std::string_view(input).substr(at, piece));
    if (end) server.endInput();
    std::vector<std::string> names;
    std::istringstream lines(answers.str());
    for (std::string line; std::getline(lines, line);) {
        const auto a = nlohmann::json::parse(line);
        // Success answers are reduced to short names; anything else is kept as its raw JSON line
        // so a mismatch shows the full answer.
        if (a.value("error", "") == "line too long") {
            names.push_back("too long");
        } else if (a.contains("tree")) {
            names.push_back("tree");
        } else if (a == nlohmann::json{{"ok", true}}) {
            names.push_back("ok");
        } else {
            names.push_back(line);
        }
    }
    return names;
}

TEST_F(AutomationTest, ALineTooLongAnswersOnceInItsTurnAndIsDroppedUpToItsLineFeed) {
    // 64 KiB is 65536 bytes. A line of exactly that many bytes before its line feed is accepted,
    // and one byte more is answered with "line too long".
    constexpr std::size_t kLimit = 64 * 1024;
    struct Case {
        const char* name;
        std::string input;
        bool end;
        std::vector<std::string> answers;
        int quits;
    };
    const Case cases[] = {
        {"tailWouldBeQuit", std::string(69632, 'y') + "quit\ntree\n", false, {"too long", "tree"}, 0},
        {"oneMiB", std::string(1 << 20, 'x') + "\nwait 0\n", false, {"too long", "ok"}, 0},
        {"atTheLimit", "wait 0" + std::string(kLimit - 6, ' ') + "\n", false, {"ok"}, 0},
        {"oneOverTheLimit", "wait 0" + std::string(kLimit - 5, ' ') + "\ntree\n", false, {"too long", "tree"}, 0},
        {"inItsTurn", "tree\n" + std::string(70000, 'z') + "\nwait 0\n", false, {"tree", "too long", "ok"}, 0},
        {"endedInsideIt", "tree\n" + std::string(70000, 'q') + "quit", true, {"tree", "too long"}, 1},
    };
    for (const auto& c : cases) {
        // Each case runs in pieces of 4096 bytes, 7 bytes and all at once; the answers and quits
        // must not depend on how the input is split.
        for (std::size_t piece : {std::size_t{4096}, std::size_t{7}, c.input.size()}) {
            int quits = 0;
            EXPECT_EQ(feedInPieces(*driver, c.input, piece, c.end, &quits), c.answers) << c.name << " in pieces of " << piece;
            EXPECT_EQ(quits, c.quits) << c.name << " in pieces of " << piece;
        }
    }
}

}  // namespace
}  // namespace orvane::ui::qt
