// RgbaImage: pixels and PNG files through libpng's simplified interface,
// which reports errors by its result instead of jumping out of our frames.
#include "platform/drawings/rgba_image.h"

#include <cstring>
#include <filesystem>

#include "platform/core/host_error.h"
#include "platform/core/text_file.h"
#include "platform/drawings/raster_file.h"
#include "platform/drawings/raster_libraries.h"

namespace zarvento {

namespace {

// Turns a library that cannot be loaded into a HostError carrying the loader's reason.
const PngCalls& Png() {
    std::string why;
    const PngCalls* png = PngLibrary(why);
    if (!png) throw HostError(E_FAIL_, why);
    return *png;
}

}  // namespace

// Each side must lie in 1 to 32768, so the byte count is at most 32768 * 32768 * 4, 4 GiB,
// computed in size_t; the fill is copied into every 4-byte pixel.
RgbaImage::RgbaImage(int width, int height, Pixel fill) : width_(width), height_(height) {
    if (width <= 0 || height <= 0 || width > 1 << 15 || height > 1 << 15)
        throw HostError(E_INVALIDARG_, "a picture of " + std::to_string(width) + " x " + std::to_string(height));
    bytes_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < bytes_.size(); i += 4) std::memcpy(&bytes_[i], fill.data(), 4);
}

RgbaImage::Pixel RgbaImage::At(int x, int y) const {
    // Rows of width * 4 bytes, top row first; x and y are not checked, so callers keep 0 <= x <
    // width and 0 <= y < height.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
    return {bytes_[i], bytes_[i + 1], bytes_[i + 2], bytes_[i + 3]};
}

void RgbaImage::Set(int x, int y, const Pixel& p) {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
    std::memcpy(&bytes_[i], p.data(), 4);
}

void RgbaImage::WritePng(const std::string& path) const {
    // Made in memory and written whole or not at all, with the writer's
    // reason (a full disk, a missing folder) when it cannot be.
    const std::string bytes = PngBytes(*this);
    if (bytes.empty())
        throw HostError(STG_E_WRITEFAULT_, "cannot write the picture " + path + ": no PNG was made of it");
    const FileWriteResult written = WriteFileAtomic(path, bytes);
    if (!written.ok) throw HostError(STG_E_WRITEFAULT_, "cannot write the picture: " + written.error);
}

RgbaImage RgbaImage::ReadPng(const std::string& path) {
    std::error_code ec;
    // Checked first so that a missing file gives FILENOTFOUND rather than a header error.
    if (!std::filesystem::is_regular_file(path, ec)) throw HostError(STG_E_FILENOTFOUND_, "no picture " + path);
    const PngCalls& png = Png();
    png_image image;
    // libpng's simplified interface needs the structure zeroed, with only the version set, before
    // the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png.beginReadFromFile(&image, path.c_str()))
        throw HostError(STG_E_INVALIDHEADER_, "not a PNG picture: " + path + ": " + image.message);
    // Set after the header is read, so finishRead converts any colour type to 8-bit RGBA.
    image.format = PNG_FORMAT_RGBA;
    if (static_cast<std::int64_t>(image.width) * image.height > kMaxReadPixels) {
        png.free(&image);
        throw HostError(STG_E_INVALIDHEADER_, "the picture " + path + " has " + std::to_string(image.width) + " x " +
                                                  std::to_string(image.height) + " pixels, more than the " +
                                                  std::to_string(kMaxReadPixels / 1000000) + " million it may have");
    }
    RgbaImage out(static_cast<int>(image.width), static_cast<int>(image.height));
    // Decoded straight into the picture's bytes; the row stride 0 means packed rows of width * 4,
    // the layout At and Set index.
    if (!png.finishRead(&image, nullptr, out.bytes_.data(), 0, nullptr)) {
        // The reason is copied before the image is freed.
        const std::string why = image.message;
        png.free(&image);
        throw HostError(STG_E_INVALIDHEADER_, "damaged PNG picture " + path + ": " + why);
    }
    return out;
}

}  // namespace zarvento
