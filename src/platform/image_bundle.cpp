#include "platform/image_bundle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

namespace orvane::platform {

namespace fs = std::filesystem;

namespace {

// Reads a file's bytes at given offsets: the first kHead bytes come from one read, anything
// further from small reads of the bytes asked for, so segments are skipped, never read.
class HeaderReader {
public:
    static constexpr std::size_t kHead = 4096;

    explicit HeaderReader(int fd, std::uint64_t size) : fd_(fd), size_(size) {
        head_ = readAt(0, buffer_, kHead);
    }

    std::uint64_t size() const { return size_; }

    // Copies `n` (at most 16) bytes at `offset` into `out`; false when they are not all there.
    bool bytesAt(std::uint64_t offset, unsigned char* out, std::size_t n) const {
        if (n > 16 || offset > size_ || n > size_ - offset) return false;
        if (offset + n <= head_) {
            for (std::size_t i = 0; i < n; ++i) out[i] = buffer_[offset + i];
            return true;
        }
        return readAt(offset, out, n) == n;
    }

private:
    std::size_t readAt(std::uint64_t offset, unsigned char* out, std::size_t n) const {
        std::size_t done = 0;
        while (done < n) {
            const ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

    int fd_;
    std::uint64_t size_;
    unsigned char buffer_[kHead];
    std::size_t head_ = 0;
};

// True when the file starts like a JPEG our decoder reads: SOI, then marker segments of kinds
// it knows whose lengths stay inside the file, one frame header (baseline, extended or
// progressive, Huffman or arithmetic coded, 8-bit) of 1 to 65500 pixels each way with 1 to 4
// components and sampling factors 1 to 4, then a scan header over those components. The
// pixels are not decoded, and at most kMaxSegments segments are walked.
bool hasJpegHeader(const HeaderReader& file) {
    constexpr int kMaxSegments = 64;
    constexpr unsigned kMaxDimension = 65500;
    unsigned char b[16];
    if (!file.bytesAt(0, b, 2) || b[0] != 0xFF || b[1] != 0xD8) return false;
    std::uint64_t at = 2;
    unsigned char frameIds[4];
    unsigned frameComponents = 0;  // 0 until the frame header
    for (int segment = 0; segment < kMaxSegments; ++segment) {
        // A marker: 0xFF (fill bytes 0xFF may repeat), then its code.
        if (!file.bytesAt(at, b, 2) || b[0] != 0xFF) return false;
        ++at;
        for (int fill = 0; b[1] == 0xFF; ++fill) {
            if (fill == 16 || !file.bytesAt(++at, b + 1, 1)) return false;
        }
        const unsigned marker = b[1];
        ++at;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // TEM, RSTn: no payload

        const bool frame = marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA;
        const bool scan = marker == 0xDA;
        const bool skipped = marker == 0xC4 || marker == 0xCC || (marker >= 0xDB && marker <= 0xDD) ||
                             (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;  // tables, APPn, COM
        // Anything else (EOI or SOI here, lossless or hierarchical frames, unknown codes) is
        // an error to the decoder.
        if (!frame && !scan && !skipped) return false;

        if (!file.bytesAt(at, b, 2)) return false;
        const std::uint64_t length = (unsigned{b[0]} << 8) | b[1];  // counts itself, not the marker
        if (length < 2 || length > file.size() - at) return false;
        const std::uint64_t payload = at + 2;
        at += length;

        if (frame) {
            if (frameComponents != 0 || length < 8 || !file.bytesAt(payload, b, 6)) return false;
            const unsigned precision = b[0];
            const unsigned height = (unsigned{b[1]} << 8) | b[2];
            const unsigned width = (unsigned{b[3]} << 8) | b[4];
            const unsigned components = b[5];
            if (precision != 8 || height == 0 || width == 0 || height > kMaxDimension || width > kMaxDimension) {
                return false;
            }
            if (components < 1 || components > 4 || length != 8 + 3 * components) return false;
            for (unsigned c = 0; c < components; ++c) {
                if (!file.bytesAt(payload + 6 + 3 * c, b, 3)) return false;
                const unsigned h = b[1] >> 4, v = b[1] & 0x0F;
                if (h < 1 || h > 4 || v < 1 || v > 4) return false;
                frameIds[c] = b[0];
            }
            frameComponents = components;
        } else if (scan) {
            if (frameComponents == 0 || length < 3 || !file.bytesAt(payload, b, 1)) return false;
            const unsigned components = b[0];
            if (components < 1 || components > 4 || length != 6 + 2 * components) return false;
            for (unsigned c = 0; c < components; ++c) {
                if (!file.bytesAt(payload + 1 + 2 * c, b, 1)) return false;
                bool known = false;
                for (unsigned f = 0; f < frameComponents; ++f) known = known || frameIds[f] == b[0];
                if (!known) return false;
            }
            return true;
        }
    }
    return false;
}

// The file at `path` when it is a regular file holding a JPEG header as above.
bool isDecodableJpeg(const fs::path& path) {
    // O_NONBLOCK: a FIFO put in the folder must not block the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const HeaderReader reader(fd, static_cast<std::uint64_t>(st.st_size));
        ok = hasJpegHeader(reader);
    }
    ::close(fd);
    return ok;
}

}  // namespace

ImageBundle::ImageBundle(fs::path directory) : directory_(std::move(directory)) {}

bool ImageBundle::isImageName(std::string_view name) {
    constexpr std::string_view prefix = "Wallpaper";
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.size() > 9 || digits.front() == '0') return false;
    for (char ch : digits) {
        if (ch < '0' || ch > '9') return false;
    }
    return true;
}

std::optional<Image> ImageBundle::imageNamed(std::string_view name) const {
    if (!isImageName(name)) return std::nullopt;
    std::string file(name);
    file += ".jpg";
    fs::path path = directory_ / file;
    if (!isDecodableJpeg(path)) return std::nullopt;
    return Image(std::string(name), std::move(path));
}

fs::path ImageBundle::defaultDirectory() {
    if (const char* dir = std::getenv("ORVANE_BUNDLE_DIR"); dir != nullptr && dir[0] != '\0') return fs::path(dir);
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::path("wallpapers");
    return exe.parent_path() / "wallpapers";
}

namespace {
std::atomic<const ImageBundle*> gInstalled{nullptr};
}

const ImageBundle& mainBundle() {
    if (const ImageBundle* installed = gInstalled.load(std::memory_order_acquire)) return *installed;
    // Kept for the whole process: image handles may outlive any owner.
    static const ImageBundle* const fallback = new ImageBundle(ImageBundle::defaultDirectory());
    return *fallback;
}

void setMainBundle(const ImageBundle* bundle) { gInstalled.store(bundle, std::memory_order_release); }

}  // namespace orvane::platform
