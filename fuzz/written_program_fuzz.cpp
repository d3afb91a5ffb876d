// The written program's reader with the control's canned cycles: any text,
// a line a block, read as the main job's check and the machine cycles' moves
// read it. The first byte chooses the X convention and the units.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "post/written_program_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarvento::fuzz::FreshState fresh;
    if (size == 0) return 0;
    zarvento::WrittenProgramFormat format;
    format.xMode = data[0] % 3;
    format.scale = (data[0] / 3) % 2 == 0 ? 1.0 : 25.4;
    format.controlCycles = (data[0] / 6) % 2 == 0;
    const std::string text(zarvento::fuzz::Text(data + 1, size - 1));
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at == text.size() || text[at] == '\n') {
            lines.push_back(text.substr(start, at - start));
            start = at + 1;
        }
    }
    std::vector<std::string> faults;
    zarvento::ReadWrittenProgram(lines, format, &faults);
    return 0;
}
