#include "platform/qt/jpeg_image.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace orvane::platform::qt {

namespace {

// One decoding session. libjpeg reports errors by longjmp back into run(); everything that
// must survive the jump lives in this object, reached through `this`.
class Session {
public:
    explicit Session(const std::filesystem::path& file) : file_(std::fopen(file.c_str(), "rb")) {
        info_.err = jpeg_std_error(&err_.pub);
        err_.pub.error_exit = [](j_common_ptr cinfo) {
            std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
        };
        err_.pub.output_message = [](j_common_ptr) {};  // warnings stay quiet
    }
    ~Session() {
        if (created_) jpeg_destroy_decompress(&info_);
        if (file_ != nullptr) std::fclose(file_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Reads the header and, with `denominator` > 0, the pixels at that reduction; with a valid
    // `target`, at the reduction that suits it.
    bool run(int denominator, QSize target = {}) {
        if (file_ == nullptr) return false;
        denominator_ = denominator;
        target_ = target;
        return decode();
    }

    QSize size() const { return size_; }
    QImage takeImage() { return std::move(image_); }

private:
    bool decode() {
        if (setjmp(err_.jump)) return false;
        jpeg_create_decompress(&info_);
        created_ = true;
        jpeg_stdio_src(&info_, file_);
        if (jpeg_read_header(&info_, TRUE) != JPEG_HEADER_OK) return false;
        size_ = QSize(static_cast<int>(info_.image_width), static_cast<int>(info_.image_height));
        if (target_.isValid()) denominator_ = jpegScaleDenominator(size_, target_);
        if (denominator_ <= 0) return true;
        info_.scale_num = 1;
        info_.scale_denom = static_cast<unsigned>(denominator_);
        info_.out_color_space = JCS_EXT_BGRA;  // QImage::Format_RGB32 in memory, alpha 0xff
        info_.dct_method = JDCT_ISLOW;
        jpeg_start_decompress(&info_);
        image_ = QImage(static_cast<int>(info_.output_width), static_cast<int>(info_.output_height), QImage::Format_RGB32);
        if (image_.isNull()) return false;
        while (info_.output_scanline < info_.output_height) {
            JSAMPROW row = image_.scanLine(static_cast<int>(info_.output_scanline));
            jpeg_read_scanlines(&info_, &row, 1);
        }
        jpeg_finish_decompress(&info_);
        return true;
    }

    struct ErrorManager {
        jpeg_error_mgr pub;
        std::jmp_buf jump;
    };
    std::FILE* file_;
    jpeg_decompress_struct info_{};
    ErrorManager err_{};
    bool created_ = false;
    int denominator_ = 0;
    QSize target_;
    QSize size_;
    QImage image_;
};

// Shrinks by less than 2 in each direction: each target pixel blends the 2x2 source pixels
// around its centre. The decoder's reduction has already smoothed the picture at this scale,
// so this is as good as an area average and several times cheaper.
QImage shrinkBilinear(const QImage& src, QSize target) {
    QImage out(target, QImage::Format_RGB32);
    if (out.isNull()) return out;
    const int sw = src.width(), sh = src.height();
    const double sx = static_cast<double>(sw) / target.width(), sy = static_cast<double>(sh) / target.height();
    struct Tap {
        int i0, i1;
        unsigned w1;  // weight of i1, in 1/256
    };
    auto taps = [](int n, int srcN, double scale) {
        std::vector<Tap> t(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double c = std::clamp((i + 0.5) * scale - 0.5, 0.0, srcN - 1.0);
            const int i0 = static_cast<int>(c);
            t[static_cast<std::size_t>(i)] = {i0, std::min(i0 + 1, srcN - 1), static_cast<unsigned>((c - i0) * 256 + 0.5)};
        }
        return t;
    };
    const auto cols = taps(target.width(), sw, sx);
    const auto rows = taps(target.height(), sh, sy);
    for (int y = 0; y < target.height(); ++y) {
        const Tap& r = rows[static_cast<std::size_t>(y)];
        const auto* a = reinterpret_cast<const QRgb*>(src.constScanLine(r.i0));
        const auto* b = reinterpret_cast<const QRgb*>(src.constScanLine(r.i1));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < target.width(); ++x) {
            const Tap& c = cols[static_cast<std::size_t>(x)];
            // Red and blue, then green, blended two channels at a time.
            auto lerp = [](QRgb p, QRgb q, unsigned w) {
                const unsigned rb = (((p & 0xFF00FFu) * (256 - w) + (q & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
                const unsigned g = (((p & 0x00FF00u) * (256 - w) + (q & 0x00FF00u) * w) >> 8) & 0x00FF00u;
                return rb | g;
            };
            const QRgb top = lerp(a[c.i0], a[c.i1], c.w1), bottom = lerp(b[c.i0], b[c.i1], c.w1);
            o[x] = 0xFF000000u | lerp(top, bottom, r.w1);
        }
    }
    return out;
}

}  // namespace

std::optional<QSize> jpegSize(const std::filesystem::path& file) {
    Session session(file);
    if (!session.run(0) || session.size().isEmpty()) return std::nullopt;
    return session.size();
}

QImage decodeJpeg(const std::filesystem::path& file, int denominator) {
    if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8) return {};
    Session session(file);
    if (!session.run(denominator)) return {};
    return session.takeImage();
}

int jpegScaleDenominator(QSize natural, QSize target) {
    int best = 1;
    for (int d : {2, 4, 8}) {
        // libjpeg rounds reduced sizes up.
        const int w = (natural.width() + d - 1) / d, h = (natural.height() + d - 1) / d;
        if (w >= target.width() && h >= target.height()) best = d;
    }
    return best;
}

QImage decodeJpegScaled(const std::filesystem::path& file, QSize target) {
    if (target.isEmpty()) return {};
    Session session(file);
    if (!session.run(0, target)) return {};
    QImage image = session.takeImage();
    if (image.isNull() || image.size() == target) return image;
    if (image.width() >= target.width() && image.height() >= target.height() && image.width() < 2 * target.width() &&
        image.height() < 2 * target.height())
        return shrinkBilinear(image, target);
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace orvane::platform::qt
