/*
 * Implements the add-only photo library on local files, plus a scripted test double.
 * LocalPhotoLibrary takes its status from the environment setting first, then from the answer
 * remembered in permissions.json. When neither exists and a presenter is installed,
 * requestAuthorization queues the handler in the shared State and asks the presenter once, on the
 * main queue. The presenter's answer is remembered, and every queued handler is posted to the
 * serial worker. performChanges runs the change block on that worker, checks permission again, and
 * writes each image as a new file, removing those already written if a later one fails.
 * ScriptedPhotoLibrary answers from values it was given, records what it was asked, and can hold
 * its tasks until drain(). sharedPhotoLibrary returns the installed library, or a
 * LocalPhotoLibrary kept for the life of the process.
 */
#include "platform/photo_library.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <system_error>

#include "platform/dispatch.h"
#include "platform/file_writes.h"
#include "platform/notifications.h"
#include "platform/permission_answers.h"
#include "platform/shared_slot.h"
#include "platform/user_dirs.h"

namespace orvane::platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPermissionKey = "photoLibraryAddOnly";

SharedSlot<PhotoPermissionPresenter>& presenterSlot() {
    // Never destroyed, so setting or reading the presenter during teardown at exit still finds a
    // live slot.
    static SharedSlot<PhotoPermissionPresenter>* const slot = new SharedSlot<PhotoPermissionPresenter>();
    return *slot;
}

// The answer of ORVANE_PHOTOS, if it holds one.
std::optional<PhotoAuthorizationStatus> presetStatus() {
    // Read on every status check, not cached, so a test that changes the variable sees the change
    // on the next call; an unknown value gives none, and the remembered answer decides.
    const char* setting = std::getenv("ORVANE_PHOTOS");
    if (setting == nullptr) return std::nullopt;
    const std::string_view value(setting);
    if (value == "allow") return PhotoAuthorizationStatus::authorized;
    if (value == "deny") return PhotoAuthorizationStatus::denied;
    if (value == "limited") return PhotoAuthorizationStatus::limited;
    return std::nullopt;
}

// Limited access counts as permission to add, the same as full authorization.
bool mayAdd(PhotoAuthorizationStatus status) {
    return status == PhotoAuthorizationStatus::authorized || status == PhotoAuthorizationStatus::limited;
}

}  // namespace

void setPhotoPermissionPresenter(std::shared_ptr<PhotoPermissionPresenter> presenter) {
    presenterSlot().set(std::move(presenter));
}

std::shared_ptr<PhotoPermissionPresenter> photoPermissionPresenter() { return presenterSlot().get(); }

fs::path defaultPhotosFolder() { return userDirectory("PICTURES", "Pictures") / "Orvane"; }

// What a pending prompt's answer needs, kept alive by the answer even after the library is gone.
struct LocalPhotoLibrary::State {
    fs::path dataFolder;
    fs::path photosFolder;
    std::mutex mutex;
    // The first handler pushed starts the prompt; later handlers only wait here, and all of them
    // get the same answer.
    std::vector<AuthorizationHandler> waiting;  // requests waiting for the prompt's answer

    // Reads the file on every call, so an answer written by the prompt, or by another process
    // holding the same file, is seen at once.
    PhotoAuthorizationStatus addOnlyStatus() const {
        if (auto preset = presetStatus()) return *preset;
        if (auto remembered = rememberedAnswer(dataFolder, kPermissionKey))
            return *remembered ? PhotoAuthorizationStatus::authorized : PhotoAuthorizationStatus::denied;
        return PhotoAuthorizationStatus::notDetermined;
    }
};

// State and worker are shared pointers, so a prompt answer that arrives after the library is
// destroyed still has a folder to write to and a thread to post to.
LocalPhotoLibrary::LocalPhotoLibrary(fs::path dataFolder, fs::path photosFolder)
    : state_(std::make_shared<State>()), worker_(std::make_shared<SerialWorker>()) {
    state_->dataFolder = std::move(dataFolder);
    state_->photosFolder = std::move(photosFolder);
}

LocalPhotoLibrary::LocalPhotoLibrary() : LocalPhotoLibrary(defaultDataDirectory(), defaultPhotosFolder()) {}

LocalPhotoLibrary::~LocalPhotoLibrary() = default;

const fs::path& LocalPhotoLibrary::photosFolder() const { return state_->photosFolder; }

void LocalPhotoLibrary::drain() { worker_->drain(); }

// For example, readWrite is always answered restricted, and no prompt is ever shown for it.
PhotoAuthorizationStatus LocalPhotoLibrary::authorizationStatus(PhotoAccessLevel level) const {
    // Only adding is offered here: reading the library is never granted.
    if (level != PhotoAccessLevel::addOnly) return PhotoAuthorizationStatus::restricted;
    return state_->addOnlyStatus();
}

void LocalPhotoLibrary::requestAuthorization(PhotoAccessLevel level, AuthorizationHandler handler) {
    const PhotoAuthorizationStatus status = authorizationStatus(level);
    std::shared_ptr<PhotoPermissionPresenter> presenter;
    // The presenter is looked up only while nothing is decided, so authorized, denied, limited and
    // restricted are answered without a prompt.
    if (status == PhotoAuthorizationStatus::notDetermined) presenter = photoPermissionPresenter();
    if (!presenter) {
        // With no presenter, the handler gets the current status, notDetermined included, posted
        // to the worker and never run on the caller's thread.
        worker_->post([status, handler = std::move(handler)] { handler(status); });
        return;
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->waiting.push_back(std::move(handler));
        // A second request made while the prompt is up only joins the list.
        if (state_->waiting.size() > 1) return;  // the prompt is already up
    }
    std::shared_ptr<State> state = state_;
    std::shared_ptr<SerialWorker> worker = worker_;
    mainQueue().async([presenter, state, worker] {
        // The presenter may call `answer` more than once; the flag lets only the first call
        // remember the answer and release the handlers.
        auto answered = std::make_shared<std::atomic<bool>>(false);
        presenter->askPhotoLibraryPermission([state, worker, answered](bool allowed) {
            if (answered->exchange(true)) return;
            // A failure to remember is only logged: the handlers still get the answer, but the
            // next request will find nothing stored and prompt again.
            if (auto error = rememberAnswer(state->dataFolder, kPermissionKey, allowed)) {
                std::fprintf(stderr, "orvane: cannot remember the photo library permission: %s\n", error->c_str());
            }
            std::vector<AuthorizationHandler> waiting;
            {
                std::lock_guard lock(state->mutex);
                // The list is taken under the lock, and the handlers are posted outside it. A
                // request that arrives after the swap finds the list empty and, if the answer was
                // stored, reads it from the file without a prompt.
                waiting.swap(state->waiting);
            }
            const auto status = allowed ? PhotoAuthorizationStatus::authorized : PhotoAuthorizationStatus::denied;
            for (auto& handler : waiting) worker->post([status, handler = std::move(handler)] { handler(status); });
        });
    });
}

void LocalPhotoLibrary::performChanges(ChangeBlock changes, Completion completion) {
    std::shared_ptr<State> state = state_;
    worker_->post([state, changes = std::move(changes), completion = std::move(completion)] {
        auto failure = [&](std::string why) { completion(false, PhotoError{std::move(why)}); };
        // Permission is checked again on the worker, when the change runs; with ORVANE_PHOTOS=deny
        // the change block is never called.
        if (!mayAdd(state->addOnlyStatus())) return failure("The app may not add photos to the library.");
        PhotoLibraryChanges requested;
        try {
            // The change block runs on the worker thread; an exception from it fails the whole
            // change before any file is written.
            if (changes) changes(requested);
        } catch (const std::exception& e) {
            return failure(std::string("The change failed: ") + e.what());
        }
        // All or nothing: photos written by this change are removed again when a later one fails.
        std::vector<fs::path> written;
        // Removal errors are ignored; each photo this change wrote is tried once.
        auto undo = [&] {
            std::error_code ec;
            for (const auto& path : written) fs::remove(path, ec);
        };
        for (const Image& image : requested.assetCreations()) {
            if (image.empty()) {
                undo();
                return failure("The image holds no picture.");
            }
            FileError error;
            const auto bytes = readWholeFile(image.file(), &error);
            // Both a read error and a zero-byte file fail the change, e.g. an image whose file
            // exists but is empty.
            if (!bytes || bytes->empty()) {
                undo();
                return failure(bytes ? "The image file is empty." : error.description);
            }
            // The returned path is the file actually created, and it is what undo removes if a
            // later image fails.
            const auto path = writeNewFile(state->photosFolder, image.name(), ".jpg",
                                           std::string_view(bytes->data(), bytes->size()), &error);
            if (!path) {
                undo();
                return failure(error.description);
            }
            written.push_back(*path);
        }
        // A block that asks for nothing still completes with success.
        completion(true, std::nullopt);
    });
}

ScriptedPhotoLibrary::ScriptedPhotoLibrary() : worker_(std::make_unique<SerialWorker>()) {}

// Drains the worker so that tasks capturing `this` finish before the members they touch are
// destroyed.
ScriptedPhotoLibrary::~ScriptedPhotoLibrary() { worker_->drain(); }

void ScriptedPhotoLibrary::setStatus(PhotoAuthorizationStatus status) {
    std::lock_guard lock(mutex_);
    status_ = status;
}

void ScriptedPhotoLibrary::setResult(bool success, std::optional<PhotoError> error) {
    std::lock_guard lock(mutex_);
    success_ = success;
    error_ = std::move(error);
}

PhotoAuthorizationStatus ScriptedPhotoLibrary::authorizationStatus(PhotoAccessLevel) const {
    std::lock_guard lock(mutex_);
    return status_;
}

void ScriptedPhotoLibrary::requestAuthorization(PhotoAccessLevel level, AuthorizationHandler handler) {
    PhotoAuthorizationStatus status;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(level);
        status = status_;
    }
    deliver([this, status, handler = std::move(handler)] {
        {
            std::lock_guard lock(mutex_);
            threads_.push_back(std::this_thread::get_id());
        }
        handler(status);
    });
}

void ScriptedPhotoLibrary::performChanges(ChangeBlock changes, Completion completion) {
    deliver([this, changes = std::move(changes), completion = std::move(completion)] {
        PhotoLibraryChanges requested;
        // The scripted result decides the outcome; the scripted status is never consulted here.
        if (changes) changes(requested);
        bool success;
        std::optional<PhotoError> error;
        {
            std::lock_guard lock(mutex_);
            ++performs_;
            success = success_;
            error = error_;
            // Only changes reported as successful add their images, in the order the block asked
            // for them.
            if (success) saved_.insert(saved_.end(), requested.assetCreations().begin(), requested.assetCreations().end());
            threads_.push_back(std::this_thread::get_id());
        }
        completion(success, error);
    });
}

std::vector<PhotoAccessLevel> ScriptedPhotoLibrary::authorizationRequests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int ScriptedPhotoLibrary::performCount() const {
    std::lock_guard lock(mutex_);
    return performs_;
}

std::vector<Image> ScriptedPhotoLibrary::savedImages() const {
    std::lock_guard lock(mutex_);
    return saved_;
}

std::vector<std::thread::id> ScriptedPhotoLibrary::callbackThreads() const {
    std::lock_guard lock(mutex_);
    return threads_;
}

void ScriptedPhotoLibrary::deliver(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        // While held, tasks wait in held_ and reach the worker only in drain().
        if (hold_) {
            held_.push_back(std::move(task));
            return;
        }
    }
    worker_->post(std::move(task));
}

void ScriptedPhotoLibrary::holdDeliveries(bool hold) {
    std::lock_guard lock(mutex_);
    hold_ = hold;
}

void ScriptedPhotoLibrary::drain() {
    // Loops because tasks that run may deliver more tasks, which are held again while holding is
    // on; it stops once the worker is idle and nothing new is held.
    for (;;) {
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard lock(mutex_);
            tasks.swap(held_);
        }
        for (auto& task : tasks) worker_->post(std::move(task));
        worker_->drain();
        std::lock_guard lock(mutex_);
        if (held_.empty()) return;
    }
}

namespace {
std::atomic<PhotoLibrary*> gInstalled{nullptr};
}

PhotoLibrary& sharedPhotoLibrary() {
    // The acquire load pairs with the release store in setSharedPhotoLibrary, so a library built
    // before it was installed is seen whole; a null pointer falls back to the local one.
    if (PhotoLibrary* installed = gInstalled.load(std::memory_order_acquire)) return *installed;
    // Kept for the whole process: completions may still be running at exit.
    static PhotoLibrary* const local = new LocalPhotoLibrary();
    return *local;
}

// The library is not owned here: the caller keeps it alive for as long as it stays installed.
void setSharedPhotoLibrary(PhotoLibrary* library) { gInstalled.store(library, std::memory_order_release); }

}  // namespace orvane::platform
