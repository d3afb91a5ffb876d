// Raster files: TIFF through libtiff, PNG through libpng (both loaded when
// first needed).
#include "platform/drawings/raster_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/host_error.h"
#include "platform/drawings/raster_libraries.h"

namespace zarvento {

namespace {

// Only ASCII capitals are lowered, by hand, so other bytes pass unchanged: "Map.TIF" gives ".tif",
// and "plan.v2.Png" gives ".png" because only the last dot counts.
std::string LowerExtension(const std::string& path) {
    std::string e = std::filesystem::path(path).extension().string();
    std::transform(e.begin(), e.end(), e.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return e;
}

// Both spellings are TIFF, in any case; every other extension is left to the callers, which treat
// it as PNG or refuse it.
bool IsTiff(const std::string& path) {
    const std::string e = LowerExtension(path);
    return e == ".tif" || e == ".tiff";
}

// libtiff reports through handlers; the host reports through its errors.
void Silent(const char*, const char*, va_list) {}

// libtiff, its handlers set; HostError when it cannot be loaded.
const TiffCalls& Tiff() {
    // The handlers are set again on every call. With them silent, libtiff's failures reach the
    // host only through the results of its calls, which the callers below turn into HostError.
    std::string why;
    const TiffCalls* tiff = TiffLibrary(why);
    if (!tiff) throw HostError(E_FAIL_, why);
    tiff->setErrorHandler(Silent);
    tiff->setWarningHandler(Silent);
    return *tiff;
}

// Closes through the loaded library's own call, so the handle is closed on every way out of a
// function, a FailWriting throw included.
struct TiffCloser {
    const TiffCalls* tiff;
    void operator()(TIFF* t) const { tiff->close(t); }
};

// Why the picture could not be written: the system's reason, where it gave one.
[[noreturn]] void FailWriting(const std::string& path, int err) {
    // An err of 0 gives the message with no reason after the path.
    throw HostError(STG_E_WRITEFAULT_,
                    "cannot write the picture " + path + (err != 0 ? std::string(": ") + std::strerror(err) : ""));
}

// Writes the picture into `temp`; a failure names `path`, the file meant.
void WriteTiffFile(const RgbaImage& image, const std::string& temp, const std::string& path) {
    const TiffCalls& tiff = Tiff();
    // Cleared first, so that a failed open that sets no errno does not report a reason left over
    // from an earlier call.
    errno = 0;
    std::unique_ptr<TIFF, TiffCloser> tif(tiff.open(temp.c_str(), "w"), TiffCloser{&tiff});
    if (!tif) FailWriting(path, errno);
    const auto w = static_cast<std::uint32_t>(image.Width());
    const auto h = static_cast<std::uint32_t>(image.Height());
    tiff.setField(tif.get(), TIFFTAG_IMAGEWIDTH, w);
    tiff.setField(tif.get(), TIFFTAG_IMAGELENGTH, h);
    tiff.setField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, 4);
    tiff.setField(tif.get(), TIFFTAG_BITSPERSAMPLE, 8);
    tiff.setField(tif.get(), TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    tiff.setField(tif.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    tiff.setField(tif.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    tiff.setField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_DEFLATE);
    // One extra sample of unassociated alpha: the colour bytes are stored as the image holds them,
    // not multiplied by alpha.
    std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    tiff.setField(tif.get(), TIFFTAG_EXTRASAMPLES, 1, extra);
    // A request of 0 lets libtiff choose how many rows go into each strip.
    tiff.setField(tif.get(), TIFFTAG_ROWSPERSTRIP, tiff.defaultStripSize(tif.get(), 0));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 4);
    for (std::uint32_t y = 0; y < h; ++y) {
        // Row y starts at byte y * w * 4 of the image, so the image's bytes must be whole RGBA
        // rows, top row first, as ORIENTATION_TOPLEFT declares; y is widened to size_t by
        // row.size() before multiplying.
        std::copy_n(image.Bytes().begin() + static_cast<std::ptrdiff_t>(y * row.size()), row.size(), row.begin());
        if (tiff.writeScanline(tif.get(), row.data(), y, 0) < 0) FailWriting(path, errno);
    }
    // Flushed and checked while the handle is still open, so a failure writing the last buffered
    // strips still throws and the temporary file is removed.
    if (!tiff.flush(tif.get())) FailWriting(path, errno);
}

// Written under a name of its own beside the file (this user's alone) and
// renamed over it once whole: a failure leaves the file as it was.
void WriteTiff(const RgbaImage& image, const std::string& path) {
    // mkstemp replaces the six X's with a unique name and creates the file readable and writable
    // only by its owner; it is closed at once and libtiff opens it again by name.
    std::string temp = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) FailWriting(path, errno);
    ::close(fd);
    try {
        WriteTiffFile(image, temp, path);
        // The rename replaces the target in one step because the temporary file lies in the same
        // folder.
        if (::rename(temp.c_str(), path.c_str()) != 0) FailWriting(path, errno);
    } catch (...) {
        ::unlink(temp.c_str());
        // Any exception, a missing libtiff included, removes the temporary file before going on
        // up.
        throw;
    }
}

RgbaImage ReadTiff(const std::string& path) {
    const TiffCalls& tiff = Tiff();
    std::unique_ptr<TIFF, TiffCloser> tif(tiff.open(path.c_str(), "r"), TiffCloser{&tiff});
    if (!tif) throw HostError(STG_E_INVALIDHEADER_, "not a TIFF picture: " + path);
    std::uint32_t w = 0, h = 0;
    tiff.getField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    tiff.getField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    // The product is taken in 64 bits so that large sides cannot wrap to a small count. A picture
    // passing this test can still be refused by the RgbaImage constructor, which limits each side
    // to 32768: 40000 x 10 is refused there.
    if (w == 0 || h == 0 || static_cast<std::int64_t>(w) * h > RgbaImage::kMaxReadPixels)
        throw HostError(STG_E_INVALIDHEADER_, "the TIFF picture " + path + " has " + std::to_string(w) + " x " +
                                                  std::to_string(h) + " pixels, none or more than the " +
                                                  std::to_string(RgbaImage::kMaxReadPixels / 1000000) +
                                                  " million it may have");
    // Each uint32 holds one pixel, taken apart by TIFFGetR, TIFFGetG, TIFFGetB and TIFFGetA below.
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(w) * h);
    // libtiff converts whatever samples the file holds into 8-bit RGBA with the top row first; the
    // final 0 asks it not to stop at the first error.
    if (!tiff.readRgbaImageOriented(tif.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 0))
        throw HostError(STG_E_INVALIDHEADER_, "a damaged TIFF picture: " + path);
    RgbaImage image(static_cast<int>(w), static_cast<int>(h));
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t p = raster[static_cast<std::size_t>(y) * w + x];
            image.Set(static_cast<int>(x), static_cast<int>(y),
                      {static_cast<std::uint8_t>(TIFFGetR(p)), static_cast<std::uint8_t>(TIFFGetG(p)),
                       static_cast<std::uint8_t>(TIFFGetB(p)), static_cast<std::uint8_t>(TIFFGetA(p))});
        }
    return image;
}

}  // namespace

void WriteRasterFile(const RgbaImage& image, const std::string& path) {
    // Chosen by extension alone; an extension other than TIFF or PNG throws before anything is
    // written.
    if (IsTiff(path)) return WriteTiff(image, path);
    if (LowerExtension(path) == ".png") return image.WritePng(path);
    throw HostError(E_INVALIDARG_, "a picture is written as .tif or .png, not " + path);
}

RgbaImage ReadRasterFile(const std::string& path) {
    std::error_code ec;
    // The error_code keeps is_regular_file from throwing, so a path that cannot be examined counts
    // as missing. Every extension other than TIFF is read as PNG, so "a.jpg" fails in ReadPng as
    // not a PNG picture.
    if (!std::filesystem::is_regular_file(path, ec)) throw HostError(STG_E_FILENOTFOUND_, "no picture " + path);
    if (IsTiff(path)) return ReadTiff(path);
    return RgbaImage::ReadPng(path);
}

// Returns an empty string on every failure, the library missing included; WritePng treats empty as
// failure.
std::string PngBytes(const RgbaImage& image) {
    std::string why;
    const PngCalls* calls = PngLibrary(why);
    if (!calls) return {};
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.Width());
    png.height = static_cast<png_uint_32>(image.Height());
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // A first call with no buffer only sets size to the bytes needed; the row stride 0 means rows
    // packed at width * 4.
    if (!calls->writeToMemory(&png, nullptr, &size, 0, image.Bytes().data(), 0, nullptr)) return {};
    std::string out(size, '\0');
    // The second call writes into a buffer of that size, and the resize keeps the length it
    // reports.
    if (!calls->writeToMemory(&png, out.data(), &size, 0, image.Bytes().data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

// Only the header is read. On false, width and height keep what they held.
bool PngSize(const std::string& bytes, int& width, int& height) {
    std::string why;
    const PngCalls* calls = PngLibrary(why);
    if (!calls) return false;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!calls->beginReadFromMemory(&png, bytes.data(), bytes.size())) return false;
    // Sides are capped at 2^30 so that the conversion to int cannot overflow.
    width = static_cast<int>(std::min<png_uint_32>(png.width, 1u << 30));
    height = static_cast<int>(std::min<png_uint_32>(png.height, 1u << 30));
    calls->free(&png);
    return true;
}

// Every failure gives an empty image except sides above 32768, which the RgbaImage constructor
// refuses by throwing.
RgbaImage ImageOfPngBytes(const std::string& bytes) {
    std::string why;
    const PngCalls* calls = PngLibrary(why);
    if (!calls) return {};
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!calls->beginReadFromMemory(&png, bytes.data(), bytes.size())) return {};
    // Set after the header is read, so finishRead converts any PNG colour type to 8-bit RGBA.
    png.format = PNG_FORMAT_RGBA;
    if (png.width == 0 || png.height == 0 ||
        static_cast<std::int64_t>(png.width) * png.height > RgbaImage::kMaxReadPixels) {
        calls->free(&png);
        return {};
    }
    RgbaImage image(static_cast<int>(png.width), static_cast<int>(png.height));
    // With the format RGBA, PNG_IMAGE_SIZE is width * height * 4, the same packed layout the
    // image's bytes use.
    std::vector<std::uint8_t> buffer(PNG_IMAGE_SIZE(png));
    if (!calls->finishRead(&png, nullptr, buffer.data(), 0, nullptr)) {
        calls->free(&png);
        return {};
    }
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * image.Width() + x) * 4;
            image.Set(x, y, {buffer[i], buffer[i + 1], buffer[i + 2], buffer[i + 3]});
        }
    return image;
}

}  // namespace zarvento
