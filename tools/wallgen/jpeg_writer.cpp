/*
 * Encodes a packed 8-bit RGB buffer into JPEG bytes in memory. The encoder's error exit is
 * redirected to a longjmp back into encodeJpeg, which destroys the encoder, frees the output
 * buffer and throws with the encoder's message. Settings are applied in order: defaults, then
 * quality, then 4:2:0 sampling and optimised Huffman coding. Rows are then fed one scanline at a
 * time, and the encoded output is copied into a vector before the memory is freed.
 */
#include "jpeg_writer.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <jpeglib.h>

namespace wallgen {
namespace {

// pub must be the first member, because onError casts the encoder's jpeg_error_mgr pointer back to
// ErrorManager.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, err->message);
    // error_exit must not return, so control jumps back to the setjmp in encodeJpeg.
    std::longjmp(err->jump, 1);
}

}  // namespace

std::vector<std::uint8_t> encodeJpeg(const std::vector<std::uint8_t>& rgb, int width, int height, int quality) {
    if (width <= 0 || height <= 0 || rgb.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)
        throw std::runtime_error("encodeJpeg: pixel buffer does not match the size");

    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    // setjmp returns 0 when first called and non-zero after onError jumps back; only then does
    // this cleanup run.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        throw std::runtime_error(std::string("JPEG encoder: ") + err.message);
    }
    jpeg_create_compress(&cinfo);
    // The library allocates buffer and sets size during compression, so both are read only after
    // jpeg_finish_compress, and buffer is released with free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // jpeg_set_defaults resets the sampling factors, so the 4:2:0 settings below must come after
    // it.
    jpeg_set_quality(&cinfo, quality, TRUE);
    // 4:2:0: chroma at half resolution both ways.
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    cinfo.comp_info[1].h_samp_factor = cinfo.comp_info[1].v_samp_factor = 1;
    cinfo.comp_info[2].h_samp_factor = cinfo.comp_info[2].v_samp_factor = 1;
    cinfo.optimize_coding = TRUE;
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes non-const row pointers, hence the const_cast on the caller's buffer.
        JSAMPROW rowPtr = const_cast<JSAMPROW>(rgb.data() + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &rowPtr, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

}  // namespace wallgen
