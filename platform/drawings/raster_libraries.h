// The picture libraries, libtiff and libpng, loaded when a picture is first
// read or written rather than with the host: with what they load in turn
// they are nine libraries, whose loading and relocation cost a run that
// makes no picture (the main job, most commands) a fifth of its start.
#pragma once

#include <png.h>
#include <tiffio.h>

#include <string>

namespace zarvento {

// The calls of libtiff the host makes.
struct TiffCalls {
    decltype(&::TIFFSetErrorHandler) setErrorHandler;
    decltype(&::TIFFSetWarningHandler) setWarningHandler;
    decltype(&::TIFFOpen) open;
    decltype(&::TIFFClose) close;
    decltype(&::TIFFSetField) setField;
    decltype(&::TIFFGetField) getField;
    decltype(&::TIFFDefaultStripSize) defaultStripSize;
    decltype(&::TIFFWriteScanline) writeScanline;
    decltype(&::TIFFFlush) flush;
    decltype(&::TIFFReadRGBAImageOriented) readRgbaImageOriented;
};

// The calls of libpng's simplified interface the host makes.
struct PngCalls {
    decltype(&::png_image_begin_read_from_file) beginReadFromFile;
    decltype(&::png_image_begin_read_from_memory) beginReadFromMemory;
    decltype(&::png_image_finish_read) finishRead;
    decltype(&::png_image_free) free;
    decltype(&::png_image_write_to_memory) writeToMemory;
};

// The library's calls, the library loaded at the first call; null when it
// cannot be loaded or lacks a call, with the reason in `why`.
const TiffCalls* TiffLibrary(std::string& why);
const PngCalls* PngLibrary(std::string& why);

}  // namespace zarvento
