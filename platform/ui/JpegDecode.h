// JPEG pictures decoded with libjpeg into a Qt image (32-bit RGB). Used by
// TImage; kept apart so the decoder can be tested on raw bytes.
#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <string>

namespace ndui {

// Decodes a complete JPEG stream. On failure returns a null image and puts
// libjpeg's reason into `error` (when given). Pictures larger than
// kMaxJpegPixels are refused rather than allocated.
QImage DecodeJpeg(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);
QImage DecodeJpegFile(const std::string& path, std::string* error = nullptr);

// Encodes an image as a baseline JPEG (quality 1..100); used by tests and
// by nothing that writes user files.
std::string EncodeJpeg(const QImage& image, int quality = 90);

inline constexpr std::uint64_t kMaxJpegPixels = 64ull * 1024 * 1024;

} // namespace ndui
