// Loading the picture libraries by their sonames (set by the build from the
// libraries it found) and taking their calls.
#include "platform/drawings/raster_libraries.h"

#include "platform/core/shared_library.h"

namespace zarvento {

namespace {

// A loaded library and the reason it is not, when it is not. Never
// unloaded: the calls taken from it live as long as the process.
struct Library {
    explicit Library(const char* file) {
        std::string error;
        library = SharedLibrary::Open(file, &error);
        if (!library.IsOpen())
            why =
                std::string("the picture library ") + file + " cannot be loaded" + (error.empty() ? "" : ": ") + error;
    }
    ~Library() { library.Keep(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    SharedLibrary library;
    std::string why;
};

// Takes one call; false (with the reason) when the library lacks it.
template <typename Call>
bool Take(const Library& library, const char* name, Call& call, std::string& why) {
    if (!library.library.Take(name, call) && why.empty()) why = std::string("the picture library lacks ") + name;
    return call != nullptr;
}

struct LoadedTiff {
    TiffCalls calls{};
    std::string why;
    LoadedTiff() {
        const Library library(ZARVENTO_TIFF_LIBRARY);
        why = library.why;
        if (!library.library.IsOpen()) return;
        Take(library, "TIFFSetErrorHandler", calls.setErrorHandler, why);
        Take(library, "TIFFSetWarningHandler", calls.setWarningHandler, why);
        Take(library, "TIFFOpen", calls.open, why);
        Take(library, "TIFFClose", calls.close, why);
        Take(library, "TIFFSetField", calls.setField, why);
        Take(library, "TIFFGetField", calls.getField, why);
        Take(library, "TIFFDefaultStripSize", calls.defaultStripSize, why);
        Take(library, "TIFFWriteScanline", calls.writeScanline, why);
        Take(library, "TIFFFlush", calls.flush, why);
        Take(library, "TIFFReadRGBAImageOriented", calls.readRgbaImageOriented, why);
    }
};

struct LoadedPng {
    PngCalls calls{};
    std::string why;
    LoadedPng() {
        const Library library(ZARVENTO_PNG_LIBRARY);
        why = library.why;
        if (!library.library.IsOpen()) return;
        Take(library, "png_image_begin_read_from_file", calls.beginReadFromFile, why);
        Take(library, "png_image_begin_read_from_memory", calls.beginReadFromMemory, why);
        Take(library, "png_image_finish_read", calls.finishRead, why);
        Take(library, "png_image_free", calls.free, why);
        Take(library, "png_image_write_to_memory", calls.writeToMemory, why);
    }
};

}  // namespace

const TiffCalls* TiffLibrary(std::string& why) {
    static const LoadedTiff loaded;
    why = loaded.why;
    return why.empty() ? &loaded.calls : nullptr;
}

const PngCalls* PngLibrary(std::string& why) {
    static const LoadedPng loaded;
    why = loaded.why;
    return why.empty() ? &loaded.calls : nullptr;
}

}  // namespace zarvento
