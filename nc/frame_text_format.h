// The routines that turn block numbers, address values and template fields
// into NC text. Each returns its own text (no shared buffer to copy from).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarvento {

// The last guard of every number that goes into a block: a value that is not
// finite, or has more than nine digits before the point, is no word a control
// reads. Such a word is written as the letter and "?" and noted in
// ModalState.refusedWords, so that the program that holds it is refused.
inline constexpr double kMaxWordValue = 1e9;
inline bool IsWordValue(double value) { return std::isfinite(value) && std::fabs(value) < kMaxWordValue; }

// An address word of a built-in frame text: the letter and the shortest of 0
// to 3 decimals that is exact to 0.001, then one blank. A value below 0.001
// writes nothing unless forced or the letter is an axis (X, Y, Z).
std::string FormatAddressValue(std::string_view letter, double value, bool force);
// An axis word of a built-in move: its text when forced or when it prints
// otherwise than `written`, the word last written for the axis (which then
// takes it); else nothing. Changes too small to print add up until they
// print, so the written position never drifts from the target.
std::string FormatModalAxisWord(std::string_view letter, double value, std::string& written, bool force);
// After a tool change or a return to the reference point, the axes stand
// where no word of the program put them: the next move writes every word.
void ForgetWrittenAxes();

// A plain decimal ("-12.345", "7.", ".5"; no sign but a leading '-', no
// exponent) of at most 15 digits and 9 decimals, to the double from_chars
// reads from it. False, and value untouched, for any other text.
bool ReadPlainDecimal(std::string_view text, double& value);

// The plain decimal that starts at `at`, read up to the first character that
// can be no part of it (or `end`), where `at` is left: the caller tells
// whether the number may end there. Up to 15 digits make a whole number that
// a double holds exactly, and one division by a power of ten, rounded once,
// gives the nearest double to the text as from_chars does. False, and value
// untouched, where the digits make no such number.
inline bool ReadPlainDecimalPrefix(const char*& at, const char* end, double& value) {
    static constexpr double kPowers[10] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const char* p = at;
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    // The digits before the point and those after it make one whole number;
    // how many there are is told by where each run of them ends.
    std::uint64_t whole = 0;  // wraps past 19 digits, refused below
    const auto digitsFrom = [&whole, end](const char* q) {
        for (; q != end; ++q) {
            const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*q)) - static_cast<unsigned>('0');
            if (digit >= 10) break;
            whole = whole * 10 + digit;
        }
        return q;
    };
    const char* const first = p;
    p = digitsFrom(p);
    std::size_t digits = static_cast<std::size_t>(p - first), decimals = 0;
    if (p != end && *p == '.') {
        const char* const fraction = ++p;
        p = digitsFrom(p);
        decimals = static_cast<std::size_t>(p - fraction);
        digits += decimals;
    }
    at = p;
    if (digits == 0 || digits > 15 || decimals > 9) return false;
    const double magnitude = static_cast<double>(whole) / kPowers[decimals];
    value = negative ? -magnitude : magnitude;
    return true;
}

// What a number field's pattern and prefix come to, kept by a caller that
// writes the same field over and over (a template's line, once a frame):
// the pattern is read again only when it differs from the last one, and the
// address word that ends the prefix is looked up again only when the prefix
// or the address table's names differ.
struct NumberFieldMemo {
    std::string pattern;
    bool wellFormed = false;
    int width = 0;
    int decimals = 0;
    bool keepPoint = false;
    bool zeroPad = false;

    std::string prefix;
    bool located = false;
    std::uint64_t namesVersion = 0;  // of the table the word was located in
    std::size_t word = std::string::npos;
    int start = -1;
};

// A numeric template field: pattern is '%', the field and the kind letter ('f'
// plain, 'm' modal, 'n' non-zero). The address word that ends the prefix is
// looked up in the address table, which remembers the value it printed; a
// modal word that would print what it printed last, or a non-zero word whose
// value is zero, leaves the address out (and the word its last value). No
// result for a malformed field.
std::optional<std::string> FormatTemplateNumber(std::string_view prefix, std::string_view pattern, double value,
                                                bool* leftOut = nullptr);
// The same text appended to `out`, after one blank when `blankBefore` and
// the text is not empty; false, with nothing appended, for a malformed field.
// A memo, when given, keeps what the pattern and the prefix came to.
bool AppendTemplateNumber(std::string& out, std::string_view prefix, std::string_view pattern, double value,
                          bool* leftOut = nullptr, bool blankBefore = false, NumberFieldMemo* memo = nullptr);

// The block number of a template line from the template's number format (a
// prefix and one number field); advances ModalState.frameCounter.
std::optional<std::string> FormatNumberWord(std::string_view numberFormat, double number);
// The same word appended to `out`; false, with nothing appended, where it has none.
bool AppendNumberWord(std::string& out, std::string_view numberFormat, double number, NumberFieldMemo* memo = nullptr);

// A text template field: pattern is '%', an optional width and the kind letter;
// the text is left-justified in the width (counted in characters).
std::optional<std::string> FormatTemplateText(std::string_view prefix, std::string_view pattern, std::string_view text);

// Text followed by an integer printed with the given format and one blank.
std::string FormatSuffixed(std::string_view text, std::int64_t value, std::string_view format);

// An integer printed with a format taken from a file: literal text, "%%" and
// exactly one integer conversion ('d' or 'i' with flags, width and precision).
// Anything else is refused, so a file can never reach printf.
std::optional<std::string> FormatIntegerField(std::string_view format, std::int64_t value);

// Text that goes into a block as a control reads it: a line break or another
// control character would end the block or confuse the reader, so each
// becomes a blank. Inside a comment, brackets become square ones as well:
// a ")" from an operation's name would end the comment and what follows
// would run as code.
std::string BlockSafeText(std::string_view text, bool insideComment);
// Whether a comment is open at the end of this block text: its last "(" is
// not closed.
bool IsInsideComment(std::string_view blockText);

// Text that goes into markup a template opened before it (an export's XML):
// inside an XML comment ("<!--" not yet closed) every "--" is broken by a
// blank, inside a CDATA section ("<![CDATA[" not yet closed) every "]]>" is
// split across two sections, so that a name or a comment never closes what
// holds it. Elsewhere the text is unchanged.
std::string MarkupSafeText(std::string_view text, std::string_view blockText);

// Cyrillic letters replaced by Latin ones; other characters copied unchanged.
std::string Transliterate(std::string_view text);
// The same with every Latin result and every Latin letter in capitals.
std::string TransliterateUpper(std::string_view text);

// The integer part of a real, refused (false) when it is not finite or does
// not fit an int32.
bool TruncateToInt32(double value, std::int32_t& out);

}  // namespace zarvento
