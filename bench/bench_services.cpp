// Costs of the app-lifetime services on real local pieces: a record operation with the file
// preference store (five counters written per action, on the main thread) and a granted
// launch's batch of 60 notifications written to the local notification centre.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/ads.h"
#include "platform/calendar.h"
#include "platform/clock.h"
#include "platform/notifications.h"
#include "platform/preferences_file.h"
#include "platform/random.h"
#include "services/ad_manager.h"
#include "services/notification_manager.h"
#include "temp_folder.h"

namespace {

using namespace orvane;
namespace fs = std::filesystem;

// Shared body for both stores, so the two results differ only in the preference store.
template <class Store>
void recordViews(benchmark::State& state, Store& prefs) {
    platform::RecordingAdSdk sdk;
    platform::SettableWindowSceneProvider scenes(platform::WindowScene{1, {1}});
    services::AdManager manager({sdk, prefs, scenes});
    // The SDK's load is completed before the timed loop, so that step is not part of any
    // iteration.
    sdk.completeLoad();
    for (auto _ : state) manager.recordView();
    // One item per recordView call.
    state.SetItemsProcessed(state.iterations());
}

void BM_RecordView_MemoryStore(benchmark::State& state) {
    platform::MemoryPreferences prefs;
    recordViews(state, prefs);
}
BENCHMARK(BM_RecordView_MemoryStore);

void BM_RecordView_FileStore(benchmark::State& state) {
    // prefs lives in the inner scope, so the store is destroyed before its folder is removed.
    const fs::path dir = makeTempDir();
    {
        platform::JsonFilePreferences prefs(dir / "preferences.json");
        recordViews(state, prefs);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_RecordView_FileStore)->Unit(benchmark::kMillisecond);

// Allows notifications for this benchmark, overwriting any inherited value, and unsets the
// variable at the end.
void BM_NotificationBatch_LocalCenter(benchmark::State& state) {
    ::setenv("ORVANE_NOTIFICATIONS", "allow", 1);
    const fs::path dir = makeTempDir();
    platform::SystemClock clock;
    platform::LocalCalendar calendar;
    platform::SystemRandom random;
    for (auto _ : state) {
        // Each iteration builds a new centre on the same folder and creates a manager. It drains
        // the centre before counting, so the timing covers the whole batch being written.
        platform::LocalNotificationCenter center(dir);
        auto manager = services::NotificationManager::create({center, clock, calendar, random});
        center.drain();
        // Any count other than 60 marks the run as failed.
        if (center.pendingNotificationRequests().size() != 60) state.SkipWithError("batch incomplete");
    }
    fs::remove_all(dir);
    ::unsetenv("ORVANE_NOTIFICATIONS");
}
BENCHMARK(BM_NotificationBatch_LocalCenter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
