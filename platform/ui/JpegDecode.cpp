/*
 * Wraps libjpeg's decompressor and compressor for in-memory data. Both paths install an error
 * manager whose error_exit long-jumps back to a setjmp point in the calling function; that branch
 * destroys the libjpeg object and returns an empty result. Decoding always asks libjpeg for four
 * bytes per pixel, RGBX or CMYK, and writes them straight into a QImage's scanlines, turning CMYK
 * rows into RGB in place. Encoding feeds RGBX scanlines and collects the output in a buffer that
 * libjpeg allocates.
 */
#include "platform/ui/JpegDecode.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include <jpeglib.h>

namespace ndui {
namespace {

// libjpeg reports fatal errors through error_exit, which must not return:
// jump back to the caller's setjmp with the message kept.
struct ErrorManager {
    // pub must stay the first member, because OnError casts the jpeg_error_mgr pointer that
    // libjpeg hands back into the whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    // Filled by format_message before the jump, so the setjmp branch can hand libjpeg's text to
    // the caller.
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr) {} // warnings are not shown

// A null error pointer means the caller wants no reason, only the empty result.
void SetError(std::string* error, const char* text) {
    if (error)
        *error = text;
}

} // namespace

QImage DecodeJpeg(const std::uint8_t* data, std::size_t size, std::string* error) {
    // Every automatic object lives from before setjmp, so a jump back skips
    // no destructor.
    QImage image;
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    bool cmyk = false;
    // Checked before any libjpeg object exists, so this early return has nothing to destroy.
    if (!data || size == 0) {
        SetError(error, "empty JPEG stream");
        return {};
    }
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.output_message = OnMessage;
    // setjmp returns 0 on the first pass; it returns nonzero only after OnError jumps, which any
    // libjpeg call below can trigger.
    if (setjmp(err.jump)) {
        SetError(error, err.message);
        jpeg_destroy_decompress(&cinfo);
        image = QImage();
        return image;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // Both choices give four bytes per pixel, which the check after jpeg_start_decompress insists
    // on before rows are written into a 4-byte-per-pixel image.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBX;
    jpeg_start_decompress(&cinfo);
    // The size is multiplied in 64 bits so that huge dimensions cannot wrap. The limit is 64 Mi
    // pixels (67,108,864): 8192 x 8192 is exactly the limit and passes, while 8193 x 8192 is
    // refused.
    if (std::uint64_t(cinfo.output_width) * cinfo.output_height > kMaxJpegPixels ||
        cinfo.output_components != 4) {
        SetError(error, "JPEG picture too large or of an unsupported kind");
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    // Format_RGBX8888 stores R, G, B, X in the same byte order as JCS_EXT_RGBX, so libjpeg can
    // fill the image's scanlines directly.
    image = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGBX8888);
    if (image.isNull()) {
        SetError(error, "out of memory for the JPEG picture");
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        // Each pass reads one scanline straight into the image row that matches libjpeg's current
        // output line.
        JSAMPROW row = image.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk) {
            // Adobe writes CMYK inverted; either way K scales the colour.
            const bool inverted = cinfo.saw_Adobe_marker;
            for (unsigned x = 0; x < cinfo.output_width; ++x) {
                std::uint8_t* p = row + 4 * x;
                int c = p[0], m = p[1], y = p[2], k = p[3];
                // Without the Adobe marker, 0 means no ink, so the values are flipped first. For
                // example, stored c = 0 and k = 0 become 255 and 255, and red comes out 255, which
                // is white.
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    y = 255 - y;
                    k = 255 - k;
                }
                // Each channel is its ink-free value scaled by k. In the inverted case, c = 200
                // and k = 128 give 200 * 128 / 255 = 100.
                p[0] = std::uint8_t(c * k / 255);
                p[1] = std::uint8_t(m * k / 255);
                p[2] = std::uint8_t(y * k / 255);
                p[3] = 255;
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // Converted only after libjpeg is done, so the caller gets the 32-bit RGB format the header
    // promises.
    image.convertTo(QImage::Format_RGB32);
    return image;
}

// Reads the whole file into memory and decodes it. An empty file reaches DecodeJpeg's empty-stream
// check, and a file that cannot be opened gets its own message.
QImage DecodeJpegFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetError(error, "cannot open the picture file");
        return {};
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    return DecodeJpeg(bytes.data(), bytes.size(), error);
}

std::string EncodeJpeg(const QImage& source, int quality) {
    // Converting first makes every scanline four bytes per pixel, matching input_components and
    // in_color_space below. A null source yields an empty string.
    QImage image = source.convertToFormat(QImage::Format_RGBX8888);
    std::string out;
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    if (image.isNull())
        return out;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.output_message = OnMessage;
    // On a libjpeg error, the output buffer that jpeg_mem_dest may have allocated is released with
    // free, and an empty string is returned.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return std::string();
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_RGBX;
    jpeg_set_defaults(&cinfo);
    // Quality is clamped to 1..100: 0 becomes 1 and 150 becomes 100. TRUE forces
    // baseline-compatible quantisation tables.
    jpeg_set_quality(&cinfo, quality < 1 ? 1 : (quality > 100 ? 100 : quality), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is non-const, but jpeg_write_scanlines only reads input rows.
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // length is final only after jpeg_finish_compress, so the bytes are copied into the string
    // here, before the buffer is freed.
    out.assign(reinterpret_cast<const char*>(buffer), length);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

} // namespace ndui
