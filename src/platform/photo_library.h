#pragma once
// The photo library, add-only: a permission the user grants once, then a new photo per save.
//
// LocalPhotoLibrary is the real implementation here. The add-only permission comes, in this
// order of precedence, from:
//   1. the setting ORVANE_PHOTOS=allow|deny|limited (for tests and headless runs; not
//      remembered),
//   2. the answer remembered under "photoLibraryAddOnly" in $XDG_DATA_HOME/orvane/permissions.json
//      (shared with the other permission answers, see permission_answers.h),
//   3. the installed PhotoPermissionPresenter (the ui host's "Allow" / "Don't Allow" prompt),
//      asked on the main queue when a request finds no answer; its answer is remembered,
//   4. otherwise: not determined (nothing is remembered; the prompt is asked once one is
//      installed).
// Saved photos are new files in <Pictures>/Orvane (XDG_PICTURES_DIR, default ~/Pictures):
// "Wallpaper12.jpg", then "Wallpaper12 (2).jpg", ... never over an existing file, written to a
// temporary name, flushed to the disk and renamed into place. A change either writes all its
// photos or none.
//
// Every handler and completion runs on the library's own worker thread, never on the caller's.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/image.h"

namespace orvane::platform {

class SerialWorker;

enum class PhotoAuthorizationStatus : int {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    authorized = 3,
    limited = 4,
};

enum class PhotoAccessLevel : int {
    addOnly = 1,
    readWrite = 2,
};

struct PhotoError {
    std::string description;
    friend bool operator==(const PhotoError&, const PhotoError&) = default;
};

// What a change block asks of the library; performed after the block returns.
class PhotoLibraryChanges {
public:
    PhotoLibraryChanges() = default;
    PhotoLibraryChanges(const PhotoLibraryChanges&) = delete;
    PhotoLibraryChanges& operator=(const PhotoLibraryChanges&) = delete;

    // Adds `image` to the library as a new photo.
    void creationRequestForAssetFromImage(const Image& image) { creations_.push_back(image); }

    const std::vector<Image>& assetCreations() const { return creations_; }

private:
    std::vector<Image> creations_;
};

class PhotoLibrary {
public:
    using AuthorizationHandler = std::function<void(PhotoAuthorizationStatus)>;
    using ChangeBlock = std::function<void(PhotoLibraryChanges&)>;
    using Completion = std::function<void(bool success, std::optional<PhotoError> error)>;

    virtual ~PhotoLibrary() = default;

    // The current status for `level`, without asking anyone.
    virtual PhotoAuthorizationStatus authorizationStatus(PhotoAccessLevel level) const = 0;
    // Answers with the status for `level`, asking the user first when nobody has yet.
    virtual void requestAuthorization(PhotoAccessLevel level, AuthorizationHandler handler) = 0;
    // Runs `changes` and then performs what it asked for; `completion` tells whether all of it
    // was done. Without add-only access, or for an empty image, the change fails.
    virtual void performChanges(ChangeBlock changes, Completion completion) = 0;
};

// Asks the user whether the app may add photos (the ui host's prompt, which may wait its turn
// behind other system prompts). Called on the main queue; `answer` may be called from any
// thread, once, whenever the user answers.
class PhotoPermissionPresenter {
public:
    virtual ~PhotoPermissionPresenter() = default;
    virtual void askPhotoLibraryPermission(std::function<void(bool allowed)> answer) = 0;
};

void setPhotoPermissionPresenter(std::shared_ptr<PhotoPermissionPresenter> presenter);
std::shared_ptr<PhotoPermissionPresenter> photoPermissionPresenter();

// <XDG_PICTURES_DIR>/Orvane.
std::filesystem::path defaultPhotosFolder();

class LocalPhotoLibrary final : public PhotoLibrary {
public:
    // Remembers its answer in `dataFolder`/permissions.json and saves photos in `photosFolder`.
    explicit LocalPhotoLibrary(std::filesystem::path dataFolder, std::filesystem::path photosFolder);
    LocalPhotoLibrary();  // defaultDataDirectory(), defaultPhotosFolder()
    ~LocalPhotoLibrary() override;

    PhotoAuthorizationStatus authorizationStatus(PhotoAccessLevel level) const override;
    void requestAuthorization(PhotoAccessLevel level, AuthorizationHandler handler) override;
    void performChanges(ChangeBlock changes, Completion completion) override;

    const std::filesystem::path& photosFolder() const;
    // Waits until every handler and completion posted so far has run (tests, shutdown).
    void drain();

private:
    struct State;
    std::shared_ptr<State> state_;
    std::shared_ptr<SerialWorker> worker_;
};

// Test double: answers with a scripted status and reports a scripted result, on a worker
// thread of its own, and records what it was asked.
class ScriptedPhotoLibrary final : public PhotoLibrary {
public:
    ScriptedPhotoLibrary();
    ~ScriptedPhotoLibrary() override;

    void setStatus(PhotoAuthorizationStatus status);
    // The result of every later performChanges (success by default).
    void setResult(bool success, std::optional<PhotoError> error = std::nullopt);

    PhotoAuthorizationStatus authorizationStatus(PhotoAccessLevel level) const override;
    void requestAuthorization(PhotoAccessLevel level, AuthorizationHandler handler) override;
    void performChanges(ChangeBlock changes, Completion completion) override;

    std::vector<PhotoAccessLevel> authorizationRequests() const;
    int performCount() const;
    // The images of the changes that were reported as successful, in order.
    std::vector<Image> savedImages() const;
    // The threads the handlers and completions ran on.
    std::vector<std::thread::id> callbackThreads() const;
    // While held, handlers and changes wait until drain() instead of starting at once, so a test
    // decides when the library's thread runs.
    void holdDeliveries(bool hold);
    // Runs everything requested so far (and what that requests in turn) and waits for it.
    void drain();

private:
    mutable std::mutex mutex_;
    PhotoAuthorizationStatus status_ = PhotoAuthorizationStatus::authorized;
    bool success_ = true;
    std::optional<PhotoError> error_;
    std::vector<PhotoAccessLevel> requests_;
    int performs_ = 0;
    std::vector<Image> saved_;
    std::vector<std::thread::id> threads_;
    bool hold_ = false;
    std::vector<std::function<void()>> held_;
    std::unique_ptr<SerialWorker> worker_;

    void deliver(std::function<void()> task);
};

// The process's photo library: the one installed, or a LocalPhotoLibrary created on first use.
// `setSharedPhotoLibrary(nullptr)` restores that one.
PhotoLibrary& sharedPhotoLibrary();
void setSharedPhotoLibrary(PhotoLibrary* library);

}  // namespace orvane::platform
