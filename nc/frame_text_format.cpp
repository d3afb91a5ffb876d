// Number and text formatting of frame text.
#include "nc/frame_text_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "geometry/number_format.h"
#include "nc/address_table.h"
#include "nc/modal_state.h"
#include "platform/core/check.h"
#include "platform/core/variant.h"

namespace zarvento {

bool ReadPlainDecimal(std::string_view text, double& value) {
    const char* at = text.data();
    const char* const end = at + text.size();
    double read = 0;
    if (!ReadPlainDecimalPrefix(at, end, read) || at != end) return false;
    value = read;
    return true;
}

namespace {

std::string RefuseWord(std::string_view address, double value) {
    // The address is the last word of what stands before the value.
    std::string_view word = address;
    if (const std::size_t blank = word.find_last_of(' '); blank != std::string_view::npos)
        word.remove_prefix(blank + 1);
    ModalState.refusedWords.push_back(std::string(word) + (word.ends_with('=') ? "" : "=") + FormatDouble(value));
    return std::string(address) + "?";
}

}  // namespace

std::string FormatAddressValue(std::string_view letter, double value, bool force) {
    if (!IsWordValue(value)) return RefuseWord(letter, value) + " ";
    const double a = std::fabs(value);
    if (a < 0.001) {
        if (force || letter == "X" || letter == "Y" || letter == "Z") return std::string(letter) + "0 ";
        return {};
    }
    int decimals = 3;
    if (std::fabs(a - std::floor(a + 0.001)) < 0.001)
        decimals = 0;
    else if (std::fabs(10 * a - std::floor(10 * a + 0.0001)) < 0.001)
        decimals = 1;
    else if (std::fabs(100 * a - std::floor(100 * a + 0.0001)) < 0.001)
        decimals = 2;
    return std::string(letter) + FormatFixed(value, decimals) + " ";
}

std::string FormatModalAxisWord(std::string_view letter, double value, std::string& written, bool force) {
    std::string word = FormatAddressValue(letter, value, true);
    if (!force && word == written) return {};
    written = word;
    // Nor can the words of templates know what a built-in text wrote.
    AddressTable::Global().ForgetValues();
    return word;
}

void ForgetWrittenAxes() {
    ModalState.writtenX.clear();
    ModalState.writtenZ.clear();
    AddressTable::Global().ForgetValues();
}

namespace {

struct NumberField {
    int width = 0;
    int decimals = 0;
    bool keepPoint = false;
    bool zeroPad = false;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The characters between '%' and the kind letter.
std::optional<NumberField> ParseNumberField(std::string_view f) {
    NumberField r;
    if (f.size() >= 2 && f.back() == '.') {
        r.keepPoint = true;
        f.remove_suffix(1);
    }
    if (!f.empty() && f.front() == '0' &&
        (((f.size() == 2 || f.size() == 3) && f[1] != '.') || (f.size() == 4 && f[2] == '.'))) {
        r.zeroPad = true;
        f.remove_prefix(1);
    }
    if (f.size() == 1) {
        if (!IsDigit(f[0]) || f[0] == '0') return std::nullopt;
        r.width = f[0] - '0';
    } else if (f.size() == 2) {
        if (!IsDigit(f[0])) return std::nullopt;
        r.width = f[0] - '0';
        r.decimals = IsDigit(f[1]) ? f[1] - '0' : 0;
    } else if (f.size() == 3 && f[1] == '.') {
        if (!IsDigit(f[0]) || !IsDigit(f[2])) return std::nullopt;
        r.width = f[0] - '0';
        r.decimals = f[2] - '0';
    } else {
        return std::nullopt;
    }
    return r;
}

// Half the last printed place of a field with that many decimals (0 to 9).
double HalfStep(int decimals) {
    static const std::array<double, 10> steps = [] {
        std::array<double, 10> s{};
        for (int d = 0; d < 10; ++d) s[static_cast<std::size_t>(d)] = 0.5 * std::pow(10.0, -d);
        return s;
    }();
    return steps[static_cast<std::size_t>(decimals)];
}

// The value of a printed word as from_chars reads it (fallback when it reads
// none).
double PrintedValue(const std::string& printed, double fallback) {
    double value = fallback;  // ReadPlainDecimal leaves it alone when it reads nothing
    if (ReadPlainDecimal(printed, value)) return value;
    std::from_chars(printed.data(), printed.data() + printed.size(), value);
    return value;
}

// A field's number as FormatFixed prints it, kept as its digits: the
// value the printed text reads as and the text to write, its trailing
// decimal zeros dropped and its minus left to the caller.
struct PrintedDigits {
    FixedDigits fixed;
    int decimals = 0;

    // What from_chars reads from the text FormatFixed prints for `value`:
    // a text of at most 15 digits is its digits over the power of ten, as
    // ReadPlainDecimal reads it; a longer one is printed and read.
    double Value(double value) const {
        // The text has as many digits as `digits` when its whole part is not
        // zero, and at most ten ("0." and nine decimals) when it is.
        constexpr std::uint64_t kSixteenDigits = 1'000'000'000'000'000;
        if (fixed.digits >= kSixteenDigits) return PrintedValue(FormatFixed(value, decimals), value);
        const double magnitude = static_cast<double>(fixed.digits) / static_cast<double>(kPowersOf10[decimals]);
        return fixed.negative ? -magnitude : magnitude;
    }
};

// The digits of the printed number without a sign, trailing decimal zeros
// dropped and the point with them unless kept; into the kDigitsRoom
// characters at `text`, with the count of digits before the point.
constexpr std::size_t kDigitsRoom = 32;
std::size_t WriteDigits(PrintedDigits printed, bool keepPoint, char* text, std::size_t& intDigits) {
    const bool point = printed.decimals > 0;
    while (printed.decimals > 0 && printed.fixed.digits % 10 == 0) {
        printed.fixed.digits /= 10;
        --printed.decimals;
    }
    const std::uint64_t power = kPowersOf10[printed.decimals];
    const auto whole = std::to_chars(text, text + kDigitsRoom, printed.fixed.digits / power);
    std::size_t size = static_cast<std::size_t>(whole.ptr - text);
    intDigits = size;
    if (printed.decimals > 0) {
        text[size++] = '.';
        std::uint64_t fraction = printed.fixed.digits % power;
        for (int k = printed.decimals - 1; k >= 0; --k) {
            text[size + static_cast<std::size_t>(k)] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        size += static_cast<std::size_t>(printed.decimals);
    } else if (point && keepPoint) {
        text[size++] = '.';
    }
    return size;
}

}  // namespace

namespace {

std::optional<NumberField> ParseNumberPattern(std::string_view pattern) {
    if (pattern.size() < 2 || pattern.front() != '%') return std::nullopt;
    return ParseNumberField(pattern.substr(1, pattern.size() - 2));
}

// The pattern's field, read again only when the pattern is not the memo's.
std::optional<NumberField> MemoizedNumberField(std::string_view pattern, NumberFieldMemo& memo) {
    if (memo.pattern != pattern) {
        const std::optional<NumberField> field = ParseNumberPattern(pattern);
        memo.pattern = pattern;
        memo.wellFormed = field.has_value();
        if (field) {
            memo.width = field->width;
            memo.decimals = field->decimals;
            memo.keepPoint = field->keepPoint;
            memo.zeroPad = field->zeroPad;
        }
    }
    if (!memo.wellFormed) return std::nullopt;
    return NumberField{memo.width, memo.decimals, memo.keepPoint, memo.zeroPad};
}

// AddressTable::FindWord of the prefix, located again only when the prefix
// or the table's names are not the memo's.
const std::string* FindPrefixWord(AddressTable& table, std::string_view prefix, int& start, double& value, char suffix,
                                  double& scaled, NumberFieldMemo* memo) {
    if (memo == nullptr) return table.FindWord(prefix, start, value, suffix, scaled);
    if (!memo->located || memo->namesVersion != table.NamesVersion() || memo->prefix != prefix) {
        const AddressTable::WordPlace place = table.LocateWord(prefix, -1);
        memo->prefix = prefix;
        memo->located = true;
        memo->namesVersion = table.NamesVersion();
        memo->word = place.index;
        memo->start = place.start;
    }
    if (memo->word == std::string::npos) return nullptr;
    start = memo->start;
    return table.TakeWord(memo->word, value, suffix, scaled);
}

}  // namespace

bool AppendTemplateNumber(std::string& out, std::string_view prefix, std::string_view pattern, double value,
                          bool* leftOut, bool blankBefore, NumberFieldMemo* memo) {
    // The field is checked before the address table is touched, so a malformed
    // field leaves the word's last value alone.
    const std::optional<NumberField> field =
        memo != nullptr ? MemoizedNumberField(pattern, *memo) : ParseNumberPattern(pattern);
    if (!field) return false;
    const char kind = pattern.back();
    // The field's text, after the blank asked for when there is any text.
    const auto append = [&out, blankBefore](std::string_view text) {
        if (text.empty()) return;
        if (blankBefore) out += ' ';
        out += text;
    };

    int start = -1;
    double last = value;
    double scaled = value;
    AddressTable& table = AddressTable::Global();
    const std::string* word = FindPrefixWord(table, prefix, start, last, kind, scaled, memo);
    if (word != nullptr) value = scaled;
    if (!IsWordValue(value)) return append(RefuseWord(prefix, value)), true;
    PrintedDigits printed;
    printed.decimals = field->decimals;
    // A word value always has its digits (below 1e9, at most nine decimals).
    if (ZARVENTO_NEVER(!ToFixedDigits(value, field->decimals, printed.fixed)))
        return append(RefuseWord(prefix, value)), true;
    if (word != nullptr && kind != 'f') {
        // A word stands at what it printed. A modal word is left out only
        // when it would print what it printed last, and the word keeps that:
        // changes below the field's resolution add up until they print,
        // rather than each being dropped against the one before.
        const double written = printed.Value(value);
        const bool leaveOut =
            kind == 'm' ? std::fabs(written - last) < HalfStep(field->decimals) : std::fabs(value) < 0.001;
        table.SetFoundLastValue(word, leaveOut ? last : written);
        if (leftOut != nullptr) *leftOut = leaveOut;
        if (leaveOut) return append(prefix.substr(0, static_cast<std::size_t>(start))), true;
    }
    // The word is put together in `text` and goes onto the line in one
    // piece: the digits at kDigitsAt, and before them, back to front, the
    // zeros that pad the whole part to the field's width (at most nine), the
    // sign, the prefix and the blank. A prefix too long to stand there goes
    // onto the line first.
    constexpr std::size_t kDigitsAt = 40;
    char text[kDigitsAt + kDigitsRoom];
    std::size_t intDigits = 0;
    const std::size_t size = WriteDigits(printed, field->keepPoint, text + kDigitsAt, intDigits);
    std::size_t padding = 0;
    if (field->zeroPad && intDigits < static_cast<std::size_t>(field->width))
        padding = static_cast<std::size_t>(field->width) - intDigits;
    // A value that prints as zero carries no sign ("-0" is no NC value).
    const bool sign = printed.fixed.negative && printed.fixed.digits != 0 && std::fabs(value) > 0.0001;
    std::size_t begin = kDigitsAt - padding;
    if (padding != 0) std::memset(text + begin, '0', padding);
    if (sign) text[--begin] = '-';
    if (prefix.size() + 1 <= begin) {
        begin -= prefix.size();
        prefix.copy(text + begin, prefix.size());
        if (blankBefore) text[--begin] = ' ';
    } else {
        if (blankBefore) out += ' ';
        out += prefix;
    }
    out.append(text + begin, kDigitsAt + size - begin);
    return true;
}

std::optional<std::string> FormatTemplateNumber(std::string_view prefix, std::string_view pattern, double value,
                                                bool* leftOut) {
    std::string out;
    if (!AppendTemplateNumber(out, prefix, pattern, value, leftOut, false)) return std::nullopt;
    return out;
}

bool AppendNumberWord(std::string& out, std::string_view numberFormat, double number, NumberFieldMemo* memo) {
    const std::size_t pct = numberFormat.find('%');
    if (pct == std::string_view::npos) return false;
    // The first kind letter after the '%', found in one pass: the format is
    // read for every numbered block.
    std::size_t kind = pct + 1;
    while (kind < numberFormat.size() && numberFormat[kind] != 'm' && numberFormat[kind] != 'n' &&
           numberFormat[kind] != 'f')
        ++kind;
    if (kind == numberFormat.size()) return false;
    ModalState.frameCounter += 1;
    return AppendTemplateNumber(out, numberFormat.substr(0, pct), numberFormat.substr(pct, kind - pct + 1), number,
                                nullptr, false, memo);
}

std::optional<std::string> FormatNumberWord(std::string_view numberFormat, double number) {
    std::string word;
    if (!AppendNumberWord(word, numberFormat, number)) return std::nullopt;
    return word;
}

namespace {

// Widths above this are malformed: a description cannot make one field fill memory.
constexpr std::size_t kMaxFieldWidth = 1024;

std::size_t CountCharacters(std::string_view utf8) {
    std::size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

std::optional<std::string> FormatTemplateText(std::string_view prefix, std::string_view pattern,
                                              std::string_view text) {
    if (pattern.size() < 2 || pattern.front() != '%') return std::nullopt;
    const std::string_view digits = pattern.substr(1, pattern.size() - 2);
    std::size_t width = 0;
    if (!digits.empty()) {
        for (char c : digits)
            if (!IsDigit(c)) return std::nullopt;
        if (digits.size() > 4) return std::nullopt;
        width = static_cast<std::size_t>(std::stoi(std::string(digits)));
        if (width > kMaxFieldWidth) return std::nullopt;
    }
    std::string out(prefix);
    out += text;
    const std::size_t chars = CountCharacters(text);
    if (chars < width) out.append(width - chars, ' ');
    return out;
}

std::optional<std::string> FormatIntegerField(std::string_view format, std::int64_t value) {
    std::string out;
    bool converted = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        if (converted) return std::nullopt;
        converted = true;
        bool left = false, plus = false, space = false, zero = false;
        std::size_t j = i + 1;
        for (; j < format.size(); ++j) {
            const char c = format[j];
            if (c == '-')
                left = true;
            else if (c == '+')
                plus = true;
            else if (c == ' ')
                space = true;
            else if (c == '0')
                zero = true;
            else if (c != '#')
                break;
        }
        auto readNumber = [&](int& n) {
            n = 0;
            std::size_t count = 0;
            while (j < format.size() && IsDigit(format[j])) {
                if (++count > 3) return false;
                n = n * 10 + (format[j++] - '0');
            }
            return true;
        };
        int width = 0, precision = -1;
        if (!readNumber(width)) return std::nullopt;
        if (j < format.size() && format[j] == '.') {
            ++j;
            if (!readNumber(precision)) return std::nullopt;
        }
        if (j >= format.size() || (format[j] != 'd' && format[j] != 'i')) return std::nullopt;
        std::string digits =
            value == 0 && precision == 0
                ? std::string()
                : std::to_string(value < 0 ? -(value + 1) + 1ULL : static_cast<unsigned long long>(value));
        if (precision > 0 && digits.size() < static_cast<std::size_t>(precision))
            digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
        std::string sign = value < 0 ? "-" : plus ? "+" : space ? " " : "";
        const std::size_t len = sign.size() + digits.size();
        if (len < static_cast<std::size_t>(width)) {
            const std::size_t pad = static_cast<std::size_t>(width) - len;
            if (left)
                digits.append(pad, ' ');
            else if (zero && precision < 0)
                digits.insert(0, pad, '0');
            else
                sign.insert(0, pad, ' ');
        }
        out += sign + digits;
        i = j;
    }
    if (!converted) return std::nullopt;
    return out;
}

std::string FormatSuffixed(std::string_view text, std::int64_t value, std::string_view format) {
    const std::optional<std::string> number = FormatIntegerField(format, value);
    return std::string(text) + (number ? *number : std::to_string(value)) + " ";
}

std::string BlockSafeText(std::string_view text, bool insideComment) {
    std::string out(text);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = ' ';
        else if (insideComment && c == '(')
            c = '[';
        else if (insideComment && c == ')')
            c = ']';
    }
    return out;
}

bool IsInsideComment(std::string_view blockText) {
    const std::size_t open = blockText.rfind('(');
    if (open == std::string_view::npos) return false;
    const std::size_t close = blockText.rfind(')');
    return close == std::string_view::npos || close < open;
}

namespace {

// Whether `open` stands in the text after the last `close` (or without one).
bool IsOpen(std::string_view blockText, std::string_view open, std::string_view close) {
    const std::size_t opened = blockText.rfind(open);
    if (opened == std::string_view::npos) return false;
    const std::size_t closed = blockText.rfind(close);
    return closed == std::string_view::npos || closed < opened;
}

std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

std::string MarkupSafeText(std::string_view text, std::string_view blockText) {
    if (IsOpen(blockText, "<![CDATA[", "]]>")) return ReplaceAll(std::string(text), "]]>", "]]]]><![CDATA[>");
    if (!IsOpen(blockText, "<!--", "-->")) return std::string(text);
    std::string out(text);
    // "---" becomes "- - -": each pair is broken where it begins.
    for (std::size_t at = out.find("--"); at != std::string::npos; at = out.find("--", at)) out.insert(at + 1, " ");
    if (!out.empty() && out.back() == '-') out += ' ';
    return out;
}

namespace {

// Latin forms of а..я (U+0430..U+044F); capitals take the first letter up.
constexpr std::array<const char*, 32> kLatin = {"a", "b",  "v",  "g",    "d", "e", "zh", "z", "i",  "j", "k",
                                                "l", "m",  "n",  "o",    "p", "r", "s",  "t", "u",  "f", "h",
                                                "c", "ch", "sh", "shch", "",  "y", "",   "e", "ju", "ja"};

std::string Transliterated(std::string_view text, bool upper) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c == 0xD0 || c == 0xD1) && i + 1 < text.size()) {
            const unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            int index = -1;
            bool capital = false;
            if (cp >= 0x410 && cp <= 0x42F) {
                index = static_cast<int>(cp - 0x410);
                capital = true;
            } else if (cp >= 0x430 && cp <= 0x44F) {
                index = static_cast<int>(cp - 0x430);
            } else if (cp == 0x401) {
                index = 5;
                capital = true;
            } else if (cp == 0x451) {
                index = 5;
            }
            if (index >= 0) {
                std::string latin = kLatin[static_cast<std::size_t>(index)];
                if (upper) {
                    for (char& l : latin) l = static_cast<char>(l - 'a' + 'A');
                } else if (capital && !latin.empty()) {
                    latin[0] = static_cast<char>(latin[0] - 'a' + 'A');
                }
                out += latin;
                ++i;
                continue;
            }
        }
        out += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
    }
    return out;
}

}  // namespace

std::string Transliterate(std::string_view text) { return Transliterated(text, false); }
std::string TransliterateUpper(std::string_view text) { return Transliterated(text, true); }

bool TruncateToInt32(double value, std::int32_t& out) {
    if (!std::isfinite(value)) return false;
    const double t = std::trunc(value);
    if (t < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        t > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return false;
    out = static_cast<std::int32_t>(t);
    return true;
}

}  // namespace zarvento
