/*
 * Tests LocalPhotoLibrary, which decides photo permission and saves bundle images as files in a
 * photos folder. It also tests ScriptedPhotoLibrary, which answers with values it is given.
 * Permission comes from ORVANE_PHOTOS when set, and is then never stored. Otherwise a presenter is
 * asked once through the main queue, and its answer is stored under photoLibraryAddOnly in
 * permissions.json. performChanges runs a block that queues images, copies all of them or none
 * under names not yet taken, and calls its completion on another thread. The fixture installs a
 * ManualMainQueue and writes two bundle images.
 */
#include "platform/photo_library.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>

#include "platform/dispatch.h"
#include "platform/file_writes.h"
#include "platform/image_bundle.h"
#include "platform/permission_answers.h"
#include "support/file_text.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/tiny_jpeg.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;
using Status = PhotoAuthorizationStatus;

using testing::readText;

// Returns sorted names; the error_code overload makes a missing folder give an empty list, the
// same as an untouched photos folder.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The host's prompt, answered by the test.
class FakePrompt final : public PhotoPermissionPresenter {
public:
    void askPhotoLibraryPermission(std::function<void(bool)> answer) override {
        ++asked;
        pending = std::move(answer);
    }
    int asked = 0;
    std::function<void(bool)> pending;
};

// What a handler or completion saw, and on which thread.
template <class T>
struct Seen {
    std::promise<std::pair<T, std::thread::id>> promise;
    // The future is taken at construction, so ready() and get() can be called in any order.
    std::future<std::pair<T, std::thread::id>> future = promise.get_future();
    void set(T value) { promise.set_value({std::move(value), std::this_thread::get_id()}); }
    // A zero wait only peeks, so ready() tells whether the callback has run without blocking.
    bool ready() { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    std::pair<T, std::thread::id> get() {
        // Waits up to ten seconds and records a failure if the callback has not run by then.
        EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        return future.get();
    }
};

struct SaveResult {
    bool success;
    std::optional<PhotoError> error;
};

class PhotoLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The main queue is process-wide; TearDown sets it back to nullptr along with the
        // presenter.
        setMainQueue(&queue);
        fs::create_directories(bundleDir);
        for (int id : {3, 12}) {
            // Each image carries a 4096-byte comment of one letter per id ('A' + 3 and 'A' + 12).
            // The two files therefore differ, and each is larger than the 1000-byte size limit
            // used below.
            std::ofstream(bundleDir / ("Wallpaper" + std::to_string(id) + ".jpg"), std::ios::binary)
                << orvane::testing::tinyJpeg(std::string(4096, static_cast<char>('A' + id)));
        }
    }
    void TearDown() override {
        setPhotoPermissionPresenter(nullptr);
        setMainQueue(nullptr);
    }

    // A fresh library on the same folders plays the part of a new launch.
    std::unique_ptr<LocalPhotoLibrary> makeLibrary() { return std::make_unique<LocalPhotoLibrary>(dataDir, photosDir); }

    Status request(PhotoLibrary& library, PhotoAccessLevel level = PhotoAccessLevel::addOnly) {
        Seen<Status> seen;
        library.requestAuthorization(level, [&](Status s) { seen.set(s); });
        auto [status, thread] = seen.get();
        // The status must arrive on a thread other than the caller's.
        EXPECT_NE(thread, std::this_thread::get_id());
        return status;
    }

    SaveResult save(PhotoLibrary& library, std::vector<Image> images) {
        Seen<SaveResult> seen;
        library.performChanges(
            [images](PhotoLibraryChanges& changes) {
                // The block queues one creation request per image; the completion reports the
                // change as a whole.
                for (const auto& image : images) changes.creationRequestForAssetFromImage(image);
            },
            [&](bool success, std::optional<PhotoError> error) { seen.set({success, std::move(error)}); });
        auto [result, thread] = seen.get();
        EXPECT_NE(thread, std::this_thread::get_id());
        return result;
    }

    // One request that the host's prompt answers with `allowed`; the status it gave.
    Status requestAnsweredBy(PhotoLibrary& library, FakePrompt& prompt, bool allowed) {
        Seen<Status> seen;
        library.requestAuthorization(PhotoAccessLevel::addOnly, [&](Status s) { seen.set(s); });
        // Runs the main queue so the presenter is asked, then answers through the callback it
        // kept.
        queue.runPending();
        EXPECT_TRUE(prompt.pending);
        if (prompt.pending) prompt.pending(allowed);
        return seen.get().first;
    }

    // Dereferences the lookup, so this is only for Wallpaper3 and Wallpaper12, the images SetUp
    // writes.
    Image image(const char* name) { return *bundle.imageNamed(name); }

    testing::TempDir dir;
    // Members are built in declaration order; these paths come after dir, which they are built
    // from.
    fs::path dataDir = dir.path() / "data" / "orvane";
    fs::path photosDir = dir.path() / "Pictures" / "Orvane";
    fs::path bundleDir = dir.path() / "bundle";
    // Built before SetUp writes the images; the tests look images up only after SetUp, and the
    // lookups find them.
    ImageBundle bundle{bundleDir};
    ManualMainQueue queue;
    // Unsets ORVANE_PHOTOS. A derived fixture's own setting is built after this one and so takes
    // effect over it.
    testing::ScopedEnv noPreset{"ORVANE_PHOTOS", nullptr};
};

TEST_F(PhotoLibraryTest, SettingPreAnswersWithoutPromptingOrRemembering) {
    auto prompt = std::make_shared<FakePrompt>();
    setPhotoPermissionPresenter(prompt);
    const std::pair<const char*, Status> cases[] = {
        {"allow", Status::authorized}, {"deny", Status::denied}, {"limited", Status::limited}};
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        testing::ScopedEnv preset("ORVANE_PHOTOS", value);
        auto library = makeLibrary();
        EXPECT_EQ(request(*library), expected);
        EXPECT_EQ(library->authorizationStatus(PhotoAccessLevel::addOnly), expected);
    }
    // Nothing was posted to the main queue, the prompt never ran and no permissions file was
    // created.
    EXPECT_EQ(queue.pendingCount(), 0u);
    EXPECT_EQ(prompt->asked, 0);
    EXPECT_FALSE(fs::exists(dataDir / "permissions.json"));
}

TEST_F(PhotoLibraryTest, FirstRequestAsksTheHostOnceAndTheAnswerIsRemembered) {
    auto prompt = std::make_shared<FakePrompt>();
    setPhotoPermissionPresenter(prompt);
    auto library = makeLibrary();
    EXPECT_EQ(library->authorizationStatus(PhotoAccessLevel::addOnly), Status::notDetermined);

    // Two taps before the user answers: one prompt, two answers.
    Seen<Status> first, second;
    library->requestAuthorization(PhotoAccessLevel::addOnly, [&](Status s) { first.set(s); });
    library->requestAuthorization(PhotoAccessLevel::addOnly, [&](Status s) { second.set(s); });
    EXPECT_EQ(prompt->asked, 0);  // the prompt is shown from the main queue
    queue.runPending();
    ASSERT_EQ(prompt->asked, 1);
    // Before the answer, neither completion has run.
    EXPECT_FALSE(first.ready());

    std::thread answering([&] { prompt->pending(true); });  // the answer may come from any thread
    answering.join();
    EXPECT_EQ(first.get().first, Status::authorized);
    EXPECT_EQ(second.get().first, Status::authorized);
    prompt->pending(false);  // a second answer changes nothing
    // drain is called before the file is read, so the answer's write has finished.
    library->drain();

    const auto stored = nlohmann::json::parse(readText(dataDir / "permissions.json"));
    EXPECT_EQ(stored["photoLibraryAddOnly"], "allowed");
    EXPECT_EQ(fs::status(dataDir / "permissions.json").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    auto later = makeLibrary();  // a later launch
    EXPECT_EQ(request(*later), Status::authorized);
    // The later library answers from the stored value without a second prompt.
    EXPECT_EQ(prompt->asked, 1);
}

TEST_F(PhotoLibraryTest, RefusedPermissionIsRememberedAndNoPhotoIsWritten) {
    auto prompt = std::make_shared<FakePrompt>();
    setPhotoPermissionPresenter(prompt);
    auto library = makeLibrary();
    EXPECT_EQ(requestAnsweredBy(*library, *prompt, false), Status::denied);

    // Once denied, further requests answer denied without a prompt and without posting to the main
    // queue.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(request(*library), Status::denied);
    EXPECT_EQ(prompt->asked, 1);
    EXPECT_EQ(queue.pendingCount(), 0u);

    const auto result = save(*library, {image("Wallpaper12")});
    EXPECT_FALSE(result.success);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_FALSE(result.error->description.empty());
    // The refusal fails the save before the photos folder is even created.
    EXPECT_FALSE(fs::exists(photosDir));
}

TEST_F(PhotoLibraryTest, WithoutAPromptNothingIsDecidedOrRemembered) {
    auto library = makeLibrary();
    // With no presenter, add-only stays notDetermined and nothing is stored; read-write is
    // reported restricted.
    EXPECT_EQ(request(*library), Status::notDetermined);
    EXPECT_FALSE(fs::exists(dataDir / "permissions.json"));
    EXPECT_EQ(request(*library, PhotoAccessLevel::readWrite), Status::restricted);
}

TEST_F(PhotoLibraryTest, SharesThePermissionsFileWithOtherAnswers) {
    fs::create_directories(dataDir);
    std::ofstream(dataDir / "permissions.json") << R"({"notifications": "allowed"})";
    auto prompt = std::make_shared<FakePrompt>();
    setPhotoPermissionPresenter(prompt);
    auto library = makeLibrary();
    EXPECT_EQ(requestAnsweredBy(*library, *prompt, false), Status::denied);
    const auto stored = nlohmann::json::parse(readText(dataDir / "permissions.json"));
    // The existing notifications key survives the write of the photo answer.
    EXPECT_EQ(stored["notifications"], "allowed");
    EXPECT_EQ(stored["photoLibraryAddOnly"], "denied");
}

TEST_F(PhotoLibraryTest, AnUnreadablePermissionsFileIsMovedAsideNotLost) {
    fs::create_directories(dataDir);
    std::ofstream(dataDir / "permissions.json") << "{not json";
    auto prompt = std::make_shared<FakePrompt>();
    setPhotoPermissionPresenter(prompt);
    auto library = makeLibrary();
    EXPECT_EQ(requestAnsweredBy(*library, *prompt, true), Status::authorized);  // the bad file answered nothing
    const auto files = filesIn(dataDir);
    const auto aside = std::find_if(files.begin(), files.end(), [](const std::string& f) { return f.rfind("permissions.json.corrupt-", 0) == 0; });
    ASSERT_NE(aside, files.end());
    // The bad file is kept under a .corrupt- name with its bytes unchanged.
    EXPECT_EQ(readText(dataDir / *aside), "{not json");
}

TEST_F(PhotoLibraryTest, TheAnswerMayArriveAfterTheLibraryIsGone) {
    auto prompt = std::make_shared<FakePrompt>();
    setPhotoPermissionPresenter(prompt);
    auto library = makeLibrary();
    std::atomic<int> calls{0};
    library->requestAuthorization(PhotoAccessLevel::addOnly, [&](Status) { ++calls; });
    queue.runPending();
    library.reset();
    prompt->pending(true);  // must not touch the destroyed library
    prompt->pending = nullptr;  // the last hold on the library's worker: it finishes its queue
    EXPECT_EQ(calls.load(), 1);
    // The answer is stored even though the library was gone when it arrived.
    EXPECT_EQ(rememberedAnswer(dataDir, "photoLibraryAddOnly"), std::optional<bool>(true));
}

TEST_F(PhotoLibraryTest, EachSaveWritesANewFileAndNeverOverwrites) {
    testing::ScopedEnv preset("ORVANE_PHOTOS", "allow");
    fs::create_directories(photosDir);
    // The user's own file has a bundle image's name, and a save must not replace it.
    std::ofstream(photosDir / "Wallpaper3.jpg") << "the user's own picture";
    auto library = makeLibrary();

    EXPECT_TRUE(save(*library, {image("Wallpaper12")}).success);
    EXPECT_TRUE(save(*library, {image("Wallpaper12")}).success);
    EXPECT_TRUE(save(*library, {image("Wallpaper3")}).success);
    // A taken name gets " (2)" before the extension. In sorted order a space comes before a dot,
    // so "Wallpaper12 (2).jpg" is listed before "Wallpaper12.jpg".
    EXPECT_EQ(filesIn(photosDir), (std::vector<std::string>{"Wallpaper12 (2).jpg", "Wallpaper12.jpg",
                                                             "Wallpaper3 (2).jpg", "Wallpaper3.jpg"}));
    EXPECT_EQ(readText(photosDir / "Wallpaper3.jpg"), "the user's own picture");
    // Saved copies hold exactly the bundle files' bytes.
    EXPECT_EQ(readText(photosDir / "Wallpaper12 (2).jpg"), readText(bundleDir / "Wallpaper12.jpg"));
    EXPECT_EQ(readText(photosDir / "Wallpaper3 (2).jpg"), readText(bundleDir / "Wallpaper3.jpg"));
}

TEST_F(PhotoLibraryTest, LimitedAccessSavesLikeFullAccess) {
    testing::ScopedEnv preset("ORVANE_PHOTOS", "limited");
    auto library = makeLibrary();
    EXPECT_TRUE(save(*library, {image("Wallpaper12")}).success);
    EXPECT_EQ(filesIn(photosDir), std::vector<std::string>{"Wallpaper12.jpg"});
}

// Failures are reported as failures, and leave neither a photo nor a temporary file.
class PhotoLibraryFailureTest : public PhotoLibraryTest {
protected:
    // before defaults to empty, matching a photos folder that was never created; a test that seeds
    // the folder sets before first.
    void expectFailureLeavingNothing(std::vector<Image> images) {
        auto library = makeLibrary();
        const auto result = save(*library, std::move(images));
        EXPECT_FALSE(result.success);
        ASSERT_TRUE(result.error.has_value());
        EXPECT_FALSE(result.error->description.empty());
        EXPECT_EQ(filesIn(photosDir), before);
    }
    // Permission is allowed in every failure test, so only the save itself can fail.
    testing::ScopedEnv preset{"ORVANE_PHOTOS", "allow"};
    std::vector<std::string> before;
};

TEST_F(PhotoLibraryFailureTest, EmptyImage) { expectFailureLeavingNothing({Image()}); }

TEST_F(PhotoLibraryFailureTest, ImageFileGoneSinceTheLookup) {
    const Image gone = image("Wallpaper3");
    // The Image still names the file, but the file is removed between lookup and save.
    fs::remove(gone.file());
    expectFailureLeavingNothing({gone});
}

TEST_F(PhotoLibraryFailureTest, AChangeWritesAllItsPhotosOrNone) {
    // The empty third image fails the change, so the two valid copies queued before it must not
    // remain either.
    expectFailureLeavingNothing({image("Wallpaper12"), image("Wallpaper3"), Image()});
}

TEST_F(PhotoLibraryFailureTest, FolderCannotBeCreated) {
    fs::create_directories(photosDir.parent_path().parent_path());
    std::ofstream(photosDir.parent_path()) << "a file where the Pictures folder should be";
    expectFailureLeavingNothing({image("Wallpaper12")});
}

TEST_F(PhotoLibraryFailureTest, ReadOnlyFolder) {
    // Root ignores the missing write permission, so the save could not fail here.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    fs::create_directories(photosDir);
    fs::permissions(photosDir, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    expectFailureLeavingNothing({image("Wallpaper12")});
    // Write access is restored so the temporary folder can be removed.
    fs::permissions(photosDir, fs::perms::owner_all, fs::perm_options::replace);
}

TEST_F(PhotoLibraryFailureTest, DiskFullHalfwayThroughTheWrite) {
    fs::create_directories(photosDir);
    std::ofstream(photosDir / "Wallpaper12.jpg") << "earlier save";
    before = filesIn(photosDir);
    // A file size limit makes the write stop partway, as a full disk does.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // SIGXFSZ is ignored so that a write past the limit fails with an error instead of ending the
    // process.
    auto* previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 1000 bytes is below the 4096-byte comment in each bundle image, so the copy stops partway.
    small.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    expectFailureLeavingNothing({image("Wallpaper12")});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    // The earlier file with the same name keeps its content.
    EXPECT_EQ(readText(photosDir / "Wallpaper12.jpg"), "earlier save");
}

TEST(ScriptedPhotoLibrary, AnswersWithItsScriptOnAThreadOfItsOwn) {
    ScriptedPhotoLibrary library;
    // The scripted status and result are returned as set, whatever is requested.
    library.setStatus(Status::denied);
    std::promise<Status> status;
    library.requestAuthorization(PhotoAccessLevel::addOnly, [&](Status s) { status.set_value(s); });
    EXPECT_EQ(status.get_future().get(), Status::denied);

    library.setResult(false, PhotoError{"disk full"});
    std::promise<SaveResult> result;
    const Image none;
    library.performChanges([&](PhotoLibraryChanges& c) { c.creationRequestForAssetFromImage(none); },
                           [&](bool ok, std::optional<PhotoError> e) { result.set_value({ok, e}); });
    const auto r = result.get_future().get();
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.error, PhotoError{"disk full"});
    // drain is called before the records of requests, saves and threads are read.
    library.drain();
    EXPECT_EQ(library.authorizationRequests(), std::vector<PhotoAccessLevel>{PhotoAccessLevel::addOnly});
    EXPECT_EQ(library.performCount(), 1);
    // With a failing result set, no saved image is recorded.
    EXPECT_TRUE(library.savedImages().empty());
    for (auto id : library.callbackThreads()) EXPECT_NE(id, std::this_thread::get_id());
}

}  // namespace
}  // namespace orvane::platform
