/*
 * Renders numbered wallpapers to JPEG bytes and writes ranges of them into a folder from a pool of
 * worker threads. Every worker keeps its own Canvas and RGB buffer and shares with the others an
 * atomic id counter, byte and file totals, and one stored exception. render draws, converts and
 * encodes one id, and writeFile stores the bytes under a hidden temporary name before renaming
 * them into place. generateBundle runs workers on extra threads and one on the calling thread,
 * joins them all, then rethrows the first failure or returns the totals.
 */
#include "bundle.h"

#include <sched.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "art.h"
#include "jpeg_writer.h"
#include "raster.h"

namespace wallgen {

namespace {
// Canvas and pixel buffer are reused from one wallpaper to the next: every art paints its whole
// background first.
std::vector<std::uint8_t> render(int id, Canvas& canvas, std::vector<std::uint8_t>& rgb, int quality) {
    // The canvas is not cleared here, so reuse depends on the art covering every pixel.
    drawWallpaper(id, canvas);
    canvas.toRgb8(rgb, static_cast<std::uint32_t>(seedFor(id)), 1.0f);
    return encodeJpeg(rgb, canvas.width(), canvas.height(), quality);
}
}  // namespace

std::vector<std::uint8_t> renderWallpaperJpeg(int id, int width, int height, int quality) {
    Canvas canvas(width, height);
    std::vector<std::uint8_t> rgb;
    return render(id, canvas, rgb, quality);
}

// The affinity mask can be smaller than the machine, for example under taskset or a container
// limit, so it is asked first; hardware_concurrency, and then 1, are only fallbacks.
unsigned usableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
    const unsigned hw = std::thread::hardware_concurrency();
    return hw > 0 ? hw : 1;
}

namespace {

void writeFile(const std::filesystem::path& dir, int id, const std::vector<std::uint8_t>& bytes) {
    const auto final = dir / fileNameFor(id);
    // The leading dot and the .part suffix keep the unfinished file apart from the Wallpaper file
    // names.
    const auto temp = dir / ("." + fileNameFor(id) + ".part");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            throw std::runtime_error("cannot write " + temp.string());
        }
    }
    std::error_code ec;
    // The rename only happens after a clean close, so the final name shows either nothing or the
    // whole image.
    std::filesystem::rename(temp, final, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw std::runtime_error("cannot rename into " + final.string());
    }
}

}  // namespace

BundleReport generateBundle(const BundleOptions& options) {
    std::filesystem::create_directories(options.out);
    const unsigned threads = options.threads > 0 ? options.threads : usableCpus();
    // Workers pull ids from this counter, so each id in first..last is rendered exactly once,
    // whatever the thread count.
    std::atomic<int> next{options.first};
    std::atomic<int> written{0};
    std::atomic<std::uint64_t> bytes{0};
    std::mutex errorMutex;
    std::exception_ptr error;
    auto work = [&] {
        Canvas canvas(options.width, options.height);
        std::vector<std::uint8_t> rgb;
        for (;;) {
            {
                std::lock_guard lock(errorMutex);
                // Once any worker has failed, the others stop before taking a new id; an id
                // already being rendered still runs to its end.
                if (error) return;
            }
            const int id = next.fetch_add(1);
            // Ids past last mean the range is exhausted; the counter keeps rising, but nothing
            // reads it afterwards.
            if (id > options.last) return;
            try {
                const auto jpeg = render(id, canvas, rgb, options.quality);
                writeFile(options.out, id, jpeg);
                bytes += jpeg.size();
                ++written;
            } catch (...) {
                std::lock_guard lock(errorMutex);
                // Only the first exception is kept, and later ones are dropped.
                if (!error) error = std::current_exception();
                return;
            }
        }
    };
    std::vector<std::thread> pool;
    // threads - 1 extra threads are started because the calling thread runs work itself; threads =
    // 1 starts none.
    for (unsigned i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    // The rethrow comes after every join, so no worker still touches the shared state.
    if (error) std::rethrow_exception(error);
    return {written.load(), bytes.load()};
}

}  // namespace wallgen
