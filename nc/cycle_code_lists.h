// A post-processor template: the line lists that a frame kind or a machine
// cycle writes in place of its built-in text, and their expansion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "nc/frame_text_format.h"
#include "nc/parameters.h"

namespace zarvento {

class CCadreISO;

// One template line.
struct CodeLine {
    std::uint8_t numbered = 1;  // the line gets a block number
    std::uint8_t hold = 0;      // kept as the held line instead of stored; never numbered
    std::uint8_t special = 0;   // writes the contour that text names ("DETAIL", "STOCK")
    std::string condition = "1";
    std::string numberFormat = "N%3f";
    std::string formatM = "%5.3m";
    std::string formatN = "%5.3n";
    std::string formatF = "%5.3f";
    std::string text;
    std::vector<std::string> arguments;  // one per field, in field order
    std::string repeat;                  // empty or "1": written once
    // The statement the line was read from, as the messages that refuse it
    // name it ("PRINT_TBL(_NPOS, T%f, i)"); empty for a line made otherwise,
    // which its text names.
    std::string statement;
    // The formulas above as parsed on first use: the condition, the repeat,
    // then the arguments. One whose text has changed since is parsed again.
    mutable std::vector<ParsedFormula> parsed;
    // Where the text's fields stand, found on first use: each field's '%'
    // and the letter that ends it, in text order. Found again when the text
    // differs from fieldsText, the text they were found in.
    struct FieldSpan {
        std::size_t percent = 0;
        std::size_t end = 0;
        // The field's prefix when the field before it was written: the text
        // from just after that field (from the start for the first), which
        // is the prefix of nearly every line. Where it begins as written by
        // a program's text (leading blanks and returns dropped) and by an
        // export (kept), and whether it ends in a feed's address then.
        std::size_t prefixStart = 0;
        std::size_t trimmedStart = 0;
        bool prefixBlank = false;
        bool trimmedFeed = false;
        bool untrimmedFeed = false;
        // A number field's pattern and address word as last written.
        mutable NumberFieldMemo number;
    };
    mutable std::string fieldsText;
    mutable std::vector<FieldSpan> fields;
    // The block number's pattern and address word as last written.
    mutable NumberFieldMemo numberWord;
};

class CycleCodeLists {
public:
    std::vector<CodeLine> code;      // selector '0'
    std::vector<CodeLine> printPnt;  // selector '1'
    std::vector<CodeLine> printCnt;
    std::vector<CodeLine> printEnd;  // selector '2'

    // Appends the expanded lines of the selected list to lines. number is the
    // block counter (-1: no numbering). Nothing happens unless templates are
    // enabled and a frame is given.
    static void WriteLines(const CycleCodeLists* templ, CCadreISO* frame, std::vector<std::string>& lines,
                           std::int32_t& number, char selector);

    // What one statement may write: a line repeated more often, or longer,
    // is refused (the line left out, its statement named in an error); the
    // whole program is bounded by CCadreISO::kMaxProgramBytes.
    static constexpr std::int32_t kMaxRepeat = 10000;
    static constexpr std::size_t kMaxLineBytes = 4096;

    // The error texts the expansion appends to ModalState.errorTexts.
    static constexpr const char* kUnknownVariable = "Неизвестная переменная ";
    static constexpr const char* kInLine = " в строке";
    static constexpr const char* kBadSpecifier = "Неправильный спецификатор формата в строке";
    // A refused statement: the count between these two, or the line's or
    // the program's size (CCadreISO::kProgramTooLong), then kInStatement,
    // a line break and the statement.
    static constexpr const char* kRepeatCount = "Число повторений ";
    static constexpr const char* kAboveMaxRepeat = " больше 10000";
    static constexpr const char* kLineTooLong = "Строка программы ЧПУ длиннее 4096 байт";
    static constexpr const char* kInStatement = " в операторе";
};

}  // namespace zarvento
