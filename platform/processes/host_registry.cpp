// The host registry: keys and values in memory, written through to its file.
#include "platform/processes/host_registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "platform/core/host_error.h"
#include "platform/core/line_reader.h"
#include "platform/core/process_state.h"
#include "platform/core/text_file.h"

namespace zarvento {

namespace {

// Parse requires the first line that is neither blank nor a ';' comment to equal this exactly
// after trimming, and Serialize always writes it first.
constexpr std::string_view kHeader = "zarvento registry 1";
// A registry of a host's components and add-ins is a few kilobytes.
constexpr std::size_t kMaxRegistryBytes = 16 << 20;

// Only ASCII A to Z are folded; every other byte, including each byte of a UTF-8 sequence,
// compares as it is.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// True when `path` lies below the key `below` ends ("A\B\" for key A\B).
bool LiesBelow(std::string_view path, std::string_view below) {
    // The path must be strictly longer, so "A\B\" itself is not below itself. For below "A\B\",
    // "a\b\c" matches, while "A\BC" fails because its fourth byte is 'C', not '\'.
    return path.size() > below.size() && EqualNoCase(path.substr(0, below.size()), below);
}

// A key path without leading or trailing separators; empty when it is empty
// or has an empty part ("A\\B").
std::string NormalKey(std::string_view key) {
    while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
    while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
    // Outer separators are already stripped, so a doubled one can only mark an empty inner part.
    // "\A\B\" gives "A\B", but "A\\B" gives empty, which callers reject.
    if (key.find("\\\\") != std::string_view::npos) return {};
    return std::string(key);
}

// Only quotes and backslashes are escaped, and Unquote takes the byte after any backslash
// literally, so the two round-trip.
std::string Quote(std::string_view text) {
    std::string q = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + '"';
}

// Reads a quoted text at text[i] (the opening quote); false when it is not closed.
bool Unquote(std::string_view text, std::size_t& i, std::string& out) {
    out.clear();
    // Skips the opening quote. On success, i ends just past the closing quote, which Parse uses to
    // find what follows the name.
    ++i;
    while (i < text.size()) {
        const char c = text[i++];
        if (c == '"') return true;
        // A backslash that is the last byte is kept as it is; the loop then ends unclosed and
        // returns false.
        if (c == '\\' && i < text.size()) {
            out += text[i++];
        } else {
            out += c;
        }
    }
    return false;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

// Empties the shared registry, dropping its file and keys without writing anything.
ZARVENTO_STATE_RESET { HostRegistry::Instance().Close(); }

// Orders by ASCII-folded bytes, so "a\b" and "A\B" are one key. All keys sharing a folded prefix
// such as "A\B\" sort together, which SubKeys relies on.
bool HostRegistry::NoCase::operator()(std::string_view a, std::string_view b) const {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;  // keys share long heads: equal bytes need no folding
        const char x = Lower(a[i]), y = Lower(b[i]);
        if (x != y) return x < y;
    }
    // On an equal prefix the shorter sorts first, e.g. "A" before "A\B".
    return a.size() < b.size();
}

HostRegistry& HostRegistry::Instance() {
    static HostRegistry registry;
    return registry;
}

// A missing file is not an error: the registry starts empty, and the first Commit creates the
// file.
void HostRegistry::Open(const std::filesystem::path& file) {
    // Closing first means that a throw below leaves the registry closed and empty.
    Close();
    std::error_code ec;
    // If existence cannot be determined, exists returns false and the file is treated as absent.
    if (!std::filesystem::exists(file, ec)) {
        file_ = file;
        return;
    }
    const FileReadResult read = ReadTextFile(file, TextEncoding::Utf8, kMaxRegistryBytes);
    if (!read.ok) throw HostError(STG_E_FILENOTFOUND_, "the host registry cannot be read: " + read.error);
    if (read.truncated) throw HostError(STG_E_INVALIDHEADER_, "the host registry " + file.string() + " is too large");
    // Parses into a local map, so a damaged file never leaves partial keys in the registry.
    Keys_ keys;
    std::string error;
    if (!Parse(read.text, keys, error))
        throw HostError(STG_E_INVALIDHEADER_, "the host registry " + file.string() + " is damaged: " + error);
    file_ = file;
    keys_ = std::move(keys);
}

void HostRegistry::Close() {
    file_.clear();
    keys_.clear();
}

// Memory takes the new keys only after a successful write, so a failed write leaves keys_
// unchanged. Inside an Update, or with no file, only memory changes.
void HostRegistry::Commit(Keys_ keys) {
    if (!file_.empty() && updateDepth_ == 0) {
        std::error_code ec;
        // A directory error is ignored here; if it matters, it surfaces as a failed write.
        if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
        const FileWriteResult written = WriteFileAtomic(file_, Serialize(keys));
        if (!written.ok) throw HostError(STG_E_WRITEFAULT_, "the host registry cannot be written: " + written.error);
    }
    keys_ = std::move(keys);
}

// Setters called inside `changes` only change memory, because updateDepth_ is raised. If `changes`
// throws, the snapshot is restored and the exception passes on.
void HostRegistry::Update(const std::function<void()>& changes) {
    const Keys_ before = keys_;
    ++updateDepth_;
    try {
        changes();
    } catch (...) {
        --updateDepth_;
        keys_ = before;
        throw;
    }
    // A nested Update leaves its changes in memory; the outermost one writes everything once or
    // rolls it all back.
    if (--updateDepth_ > 0) return;
    try {
        Keys_ after = std::move(keys_);
        // keys_ is reset to the snapshot before Commit, so a failed write leaves the registry as
        // it was before the whole update.
        keys_ = before;
        Commit(std::move(after));
    } catch (...) {
        keys_ = before;
        throw;
    }
}

namespace {

// The values of `key`, which is added when missing with every missing key
// above it, so that each exists and lists its subkeys. A key that exists has
// every key above it already: the walk up stops at the first one found. A
// registry file lists its keys in order, so a key read from it mostly goes
// after the last one, which one comparison tells.
template <typename Keys>
auto& MakeKeyPath(Keys& keys, std::string_view key) {
    auto found = keys.end();
    // Fast path for keys that sort after the last one. For keys {"A", "A\B"} and key "A\C", "A\B"
    // < "A\C", so the lookup is skipped and the hint is the end.
    if (keys.empty() || !keys.key_comp()(std::prev(found)->first, key)) {
        found = keys.lower_bound(key);
        // An equivalent key under NoCase returns its values; the stored spelling is kept.
        if (found != keys.end() && !keys.key_comp()(key, found->first)) return found->second;
    }
    auto& values = keys.emplace_hint(found, std::string(key), typename Keys::mapped_type{})->second;
    // Walks up from the nearest parent: for "A\B\C" it tries "A\B", then "A", and stops at the
    // first one that exists.
    for (std::size_t at = key.rfind('\\'); at != std::string_view::npos; at = key.rfind('\\', at - 1)) {
        const std::string_view above = key.substr(0, at);
        const auto place = keys.lower_bound(above);
        if (place != keys.end() && !keys.key_comp()(above, place->first)) break;
        keys.emplace_hint(place, std::string(above), typename Keys::mapped_type{});
        // With at at zero, at - 1 would wrap to npos and search the whole key again.
        if (at == 0) break;
    }
    return values;
}

}  // namespace

// The registry copy is changed and then committed, so a failed write leaves the registry as it
// was.
void HostRegistry::SetText(std::string_view key, std::string_view name, std::string_view text) {
    const std::string k = NormalKey(key);
    if (k.empty()) throw HostError(E_INVALIDARG_, "no registry key in \"" + std::string(key) + "\"");
    Keys_ keys = keys_;
    RegistryValue value;
    value.text = text;
    // An empty name is the key's default value, which Serialize writes as @.
    MakeKeyPath(keys, k)[std::string(name)] = std::move(value);
    Commit(std::move(keys));
}

void HostRegistry::SetNumber(std::string_view key, std::string_view name, std::uint32_t number) {
    const std::string k = NormalKey(key);
    if (k.empty()) throw HostError(E_INVALIDARG_, "no registry key in \"" + std::string(key) + "\"");
    Keys_ keys = keys_;
    RegistryValue value;
    value.isNumber = true;
    value.number = number;
    MakeKeyPath(keys, k)[std::string(name)] = std::move(value);
    Commit(std::move(keys));
}

// Removes the key and every key below it; the keys above it stay. The existence check is
// case-insensitive.
bool HostRegistry::DeleteKey(std::string_view key) {
    const std::string k = NormalKey(key);
    if (k.empty() || !keys_.count(k)) return false;
    Keys_ keys = keys_;
    const std::string below = k + "\\";
    for (auto it = keys.begin(); it != keys.end();) {
        // Matching against "k\" rather than k keeps a sibling such as "A\BC" when "A\B" is
        // deleted.
        if (EqualNoCase(it->first, k) || LiesBelow(it->first, below)) {
            it = keys.erase(it);
        } else {
            ++it;
        }
    }
    Commit(std::move(keys));
    return true;
}

bool HostRegistry::DeleteValue(std::string_view key, std::string_view name) {
    // Empty key paths are never stored, so an invalid key finds nothing and the call returns
    // false.
    auto it = keys_.find(NormalKey(key));
    if (it == keys_.end() || !it->second.count(name)) return false;
    Keys_ keys = keys_;
    // The lookup is repeated by name because `it` points into keys_, not into the copy.
    keys.find(it->first)->second.erase(std::string(name));
    Commit(std::move(keys));
    return true;
}

bool HostRegistry::KeyExists(std::string_view key) const { return keys_.count(NormalKey(key)) != 0; }

std::optional<RegistryValue> HostRegistry::Value(std::string_view key, std::string_view name) const {
    auto it = keys_.find(NormalKey(key));
    if (it == keys_.end()) return std::nullopt;
    auto v = it->second.find(name);
    if (v == it->second.end()) return std::nullopt;
    return v->second;
}

std::optional<std::string> HostRegistry::Text(std::string_view key, std::string_view name) const {
    std::optional<RegistryValue> v = Value(key, name);
    // A number value yields nullopt, the same as a missing value.
    if (!v || v->isNumber) return std::nullopt;
    return v->text;
}

// An empty key lists the top-level keys: `below` is then empty, every key lies below it, and those
// without a separator are kept.
std::vector<std::string> HostRegistry::SubKeys(std::string_view key) const {
    const std::string k = NormalKey(key);
    const std::string below = k.empty() ? std::string() : k + "\\";
    std::vector<std::string> names;
    for (auto it = keys_.lower_bound(below); it != keys_.end(); ++it) {
        const std::string& path = it->first;
        if (!LiesBelow(path, below)) {
            // Keys sort before their subkeys; only "A\B" itself may come first.
            if (EqualNoCase(path, k)) continue;
            // Keys below "A\B\" are contiguous under NoCase, so the first key outside them ends
            // the scan.
            break;
        }
        const std::string rest = path.substr(below.size());
        // Only direct children are kept: under "A", "A\B" gives "B", while "A\B\C" is skipped.
        if (rest.find('\\') == std::string::npos) names.push_back(rest);
    }
    return names;
}

std::vector<std::string> HostRegistry::Keys() const {
    std::vector<std::string> paths;
    for (const auto& entry : keys_) paths.push_back(entry.first);
    return paths;
}

// Keys are written in map order, so reading them back mostly takes MakeKeyPath's append fast path.
std::string HostRegistry::Serialize(const Keys_& keys) {
    std::string text(kHeader);
    text += '\n';
    for (const auto& [key, values] : keys) {
        text += "[" + key + "]\n";
        for (const auto& [name, value] : values) {
            // A name that is literally "@" is written quoted, so it reads back distinct from the
            // default value.
            text += name.empty() ? std::string("@") : Quote(name);
            text += " = ";
            if (value.isNumber) {
                char digits[16];
                // Writes eight lowercase hex digits, e.g. 255 becomes "000000ff".
                std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(value.number));
                text += std::string("dword:") + digits;
            } else {
                text += Quote(value.text);
            }
            text += '\n';
        }
    }
    return text;
}

// Line numbers in errors count every line from 1, including blank and comment lines. On failure,
// `keys` may hold partial content, which Open discards.
bool HostRegistry::Parse(std::string_view text, Keys_& keys, std::string& error) {
    LineReader reader(text);
    std::string_view line;
    int lineNo = 0;
    bool header = false;
    Values* current = nullptr;  // the values of the last key line
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (reader.Next(line)) {
        ++lineNo;
        line = Trim(line);
        if (line.empty() || line.front() == ';') continue;
        if (!header) {
            if (line != kHeader) return fail("the file does not begin with \"" + std::string(kHeader) + "\"");
            header = true;
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']') return fail("a key line ends with ']'");
            // The brackets are stripped and the path normalized, so "[\A\B\]" gives "A\B".
            const std::string key = NormalKey(line.substr(1, line.size() - 2));
            if (key.empty()) return fail("the key path is empty or has an empty part");
            // A key section that appears again adds to the same values, and a later value of the
            // same name overwrites the earlier one.
            current = &MakeKeyPath(keys, key);
            continue;
        }
        if (!current) return fail("a value before the first key");
        std::string name;
        std::size_t i = 0;
        if (line.front() == '@') {
            i = 1;
        } else if (line.front() != '"' || !Unquote(line, i, name)) {
            return fail("a value line begins with @ or a quoted name");
        }
        // After '@', i is 1; after a quoted name, i is just past its closing quote.
        std::string_view rest = Trim(line.substr(i));
        if (rest.empty() || rest.front() != '=') return fail("'=' missing after the value's name");
        rest = Trim(rest.substr(1));
        RegistryValue value;
        // The "dword:" prefix is case-sensitive, but its hex digits may be in either case.
        if (rest.substr(0, 6) == "dword:") {
            const std::string_view digits = rest.substr(6);
            // At most eight digits keep the value within 32 bits, e.g. "ffffffff" is 4294967295.
            if (digits.empty() || digits.size() > 8) return fail("dword: takes 1 to 8 hex digits");
            for (char c : digits) {
                const char d = Lower(c);
                const int v = d >= '0' && d <= '9' ? d - '0' : d >= 'a' && d <= 'f' ? d - 'a' + 10 : -1;
                if (v < 0) return fail("dword: takes 1 to 8 hex digits");
                // Each digit shifts the total left by four bits: "1A" gives 1, then 0x1A = 26.
                value.number = value.number << 4 | static_cast<std::uint32_t>(v);
            }
            value.isNumber = true;
        } else {
            std::size_t j = 0;
            // j must reach the end of `rest`: nothing may follow the closing quote, and trailing
            // blanks are already trimmed.
            if (rest.empty() || rest.front() != '"' || !Unquote(rest, j, value.text) || j != rest.size())
                return fail("a value is a quoted text or dword:<hex>");
        }
        (*current)[std::move(name)] = std::move(value);
    }
    // Text with no lines at all is an empty registry, but a file of only blank or comment lines
    // lacks the header and fails.
    if (!header && lineNo > 0) return fail("the file does not begin with \"" + std::string(kHeader) + "\"");
    return true;
}

// Checks ZARVENTO_REGISTRY, then XDG_CONFIG_HOME/zarvento/registry, then
// HOME/.config/zarvento/registry, falling back to the current folder when HOME is unset. A
// variable that is set but empty counts as unset.
std::filesystem::path DefaultRegistryFile() {
    if (const char* set = std::getenv("ZARVENTO_REGISTRY"); set && *set) return set;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::filesystem::path(config) / "zarvento" / "registry";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".config" / "zarvento" / "registry";
}

}  // namespace zarvento
