// Reading a program's blocks back into moves, word by word, with the modal
// motion and position a control keeps between them.
#include "post/written_program_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>

#include "nc/frame_text_format.h"
#include "post/control_cycles.h"

#include "platform/core/numbers.h"
#include "platform/core/variant.h"

namespace zarvento {

namespace {

// The block without its comments; a comment left open runs to the end.
// Most blocks have none (nor a carriage return): the block itself, else
// the rest written into `out`, which the view returned then shows.
std::string_view WithoutComments(std::string_view block, std::string& out) {
    if (block.find('(') == std::string_view::npos && block.find('\r') == std::string_view::npos) return block;
    out.clear();
    out.reserve(block.size());
    int depth = 0;
    for (char c : block) {
        if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        } else if (depth == 0 && c != '\r') {
            out += c;
        }
    }
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The numbered blocks kept for a finishing cycle to find its profile by.
constexpr std::size_t kMaxStoredBlocks = 1000000;
// A text this long keeps its numbered blocks in room taken at once.
constexpr std::size_t kLongText = 128 * 1024;

// A word that names a block or packs digits (P, Q) as a whole number; one
// that is no number, or beyond any block number, names none.
long WholeWord(double value) {
    if (!std::isfinite(value) || std::fabs(value) > 1e15) return -1;
    return static_cast<long>(value);
}

}  // namespace

WrittenProgramReader::WrittenProgramReader(const WrittenProgramFormat& format)
    : format_(format), z_(format.z0), x_(format.x0) {}

void WrittenProgramReader::BeginCycle() {
    inCycle_ = true;
    cycleZ_ = z_;
    cycleX_ = x_;
    cycleKnown_ = known_;
}

void WrittenProgramReader::EndCycle() {
    if (!inCycle_) return;
    inCycle_ = false;
    z_ = cycleZ_;
    x_ = cycleX_;
    known_ = cycleKnown_;
}

// The words of one block the reading takes.
struct BlockWords {
    bool hasX = false, hasZ = false, hasR = false, hasI = false, hasK = false, reference = false;
    bool referenceX = false, referenceZ = false, threadCycle = false, dwell = false;
    bool hasN = false, hasU = false, hasW = false, hasP = false, hasQ = false, hasF = false, hasS = false;
    double wx = 0, wz = 0, wr = 0, wi = 0, wk = 0;
    double wu = 0, ww = 0, wp = 0, wq = 0, wf = 0, ws = 0;
    long number = -1;
    int cycle = 0;      // 70, 71, 76, 80, 83 or 84 when the block names one
    int speedCode = 0;  // 96, 97 or 50 (the S word a limit) when the block names one
    // The first G word whose meaning the reader does not know, if any, and
    // whether it changes how later blocks read (G91, G8).
    std::string_view unknownCode;
    bool changesReading = false;
};

namespace {

// A word's number as ParseDouble reads it; the plain decimals every written
// word has are read without the general conversion.
bool ReadWordNumber(std::string_view text, double& value) {
    std::string_view plain = text;
    if (!plain.empty() && plain.front() == '+') plain.remove_prefix(1);
    return ReadPlainDecimal(plain, value) || ParseDouble(text, value);
}

// ReadWordNumber of the word's text from `at` (past its letter) to the next
// blank or `last`, found as the text is read: a plain decimal, the word of
// nearly every block, is read in the one pass that finds the word's end; any
// other text is handed to ReadWordNumber whole. `at` is left at the word's end.
bool ReadWordNumberAt(const char*& at, const char* last, double& value) {
    const char* const start = at;
    const char* p = at;
    if (p != last && *p == '+') ++p;
    if (ReadPlainDecimalPrefix(p, last, value) && (p == last || IsBlank(*p))) {
        at = p;
        return true;
    }
    while (p != last && !IsBlank(*p)) ++p;
    at = p;
    return ReadWordNumber(std::string_view(start, static_cast<std::size_t>(p - start)), value);
}

// As std::toupper in the "C" locale the program runs in.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The letters of the words the reading takes: G X Z R I K T N U W P Q F S.
bool IsReadLetter(char letter) {
    if (letter < 'A' || letter > 'Z') return false;
    constexpr auto bit = [](char c) { return std::uint32_t{1} << (c - 'A'); };
    constexpr std::uint32_t kRead = bit('G') | bit('X') | bit('Z') | bit('R') | bit('I') | bit('K') | bit('T') |
                                    bit('N') | bit('U') | bit('W') | bit('P') | bit('Q') | bit('F') | bit('S');
    return ((kRead >> (letter - 'A')) & 1u) != 0;
}

// The G words whose meaning is a mode the moves of later blocks are read
// under as they are (planes, units, compensation, work offsets, absolute
// positions, feed per revolution, the spindle's modes, the end of a cycle):
// they change nothing the reading takes.
bool IsModeCode(int code) {
    constexpr int kModes[] = {7,  17, 18, 19, 20, 21, 40, 41, 42, 43, 49, 54, 55, 56,
                              57, 58, 59, 61, 64, 80, 90, 94, 95, 96, 97, 98, 99};
    return std::find(std::begin(kModes), std::end(kModes), code) != std::end(kModes);
}

// Reads the words of a block (comments gone); G and T words set the modal
// move and the tool, an unreadable number is a fault.
BlockWords ReadWords(std::string_view text, std::string_view block, const WrittenProgramFormat& format, int& modal,
                     int& tool, std::vector<std::string>& faults) {
    const double scale = format.scale;
    BlockWords b;
    // Scanned through pointers, so the text's size is not read again at every character.
    const char* at = text.data();
    const char* const last = at + text.size();
    while (at != last) {
        while (at != last && IsBlank(*at)) ++at;
        if (at == last) break;
        // A word: its letter, then its number up to the next blank. A word
        // of a letter not read, or of the letter alone, is passed over.
        const char* const word = at++;
        const char letter = UpperAscii(*word);
        if (at == last || IsBlank(*at) || !IsReadLetter(letter)) {
            while (at != last && !IsBlank(*at)) ++at;
            continue;
        }
        double value = 0;
        const bool readable = ReadWordNumberAt(at, last, value);
        if (at - word == 2 && word[1] == '0') {
            if (letter == 'U') b.referenceX = true;
            if (letter == 'W') b.referenceZ = true;
        }
        if (!readable) {
            // A block number and a spindle speed are no words of the
            // motion: one that is no number is left alone.
            const std::string_view w(word, static_cast<std::size_t>(at - word));
            if (letter != 'N' && letter != 'S')
                faults.push_back("unreadable word " + std::string(w) + " in: " + std::string(block));
            continue;
        }
        switch (letter) {
            case 'G': {
                // Only a whole code names anything the reading knows: told by
                // the code's own integer, with no call to round it, and then
                // asked as one.
                const int code = value >= 0.0 && value < 100.0 ? static_cast<int>(value) : -1;
                const bool known = static_cast<double>(code) == value &&
                                   (code <= 4 || code == 32 || code == format.threadCode || code == format.dwellCode ||
                                    code == 28 || code == 50 || code == 70 || code == 71 || code == 76 || code == 83 ||
                                    code == 84 || IsModeCode(code));
                if (!known) {
                    if (b.unknownCode.empty())
                        b.unknownCode = std::string_view(word, static_cast<std::size_t>(at - word));
                    if (static_cast<double>(code) == value && (code == 8 || code == 91)) b.changesReading = true;
                    break;
                }
                if (code <= 3) modal = code;
                if (code == 32 || code == format.threadCode) modal = 32;
                if (code == format.dwellCode) b.dwell = true;
                if (code == 28) b.reference = true;
                if (code == 76) b.threadCycle = true;
                if (code == 70 || code == 71 || code == 76 || code == 80 || code == 83 || code == 84) b.cycle = code;
                if (code == 96 || code == 97 || code == 50) b.speedCode = code;
                break;
            }
            case 'X': b.hasX = true, b.wx = value * scale; break;
            case 'Z': b.hasZ = true, b.wz = value * scale; break;
            case 'R': b.hasR = true, b.wr = value * scale; break;
            case 'I': b.hasI = true, b.wi = value * scale; break;
            case 'K': b.hasK = true, b.wk = value * scale; break;
            case 'U': b.hasU = true, b.wu = value * scale; break;
            case 'W': b.hasW = true, b.ww = value * scale; break;
            case 'F': b.hasF = true, b.wf = value * scale; break;
            case 'S': b.hasS = true, b.ws = value; break;
            // P and Q name blocks, depths in microns or a dwell: read as written.
            case 'P': b.hasP = true, b.wp = value; break;
            case 'Q': b.hasQ = true, b.wq = value; break;
            case 'N': b.hasN = true, b.number = static_cast<long>(std::clamp(value, -1.0, 1e15)); break;
            case 'T': tool = static_cast<int>(std::clamp(value, -1.0, 1e9)); break;
            default: break;
        }
    }
    return b;
}

// The threading cycle's block names the last pass's depth and the thread's
// end; its deepest pass is the one that reaches furthest: in at the start,
// along the thread, out, and back to the start (z0, x0).
void AppendThreadCycle(const WrittenMove& m, double z0, double x0, std::vector<WrittenMove>& moves) {
    const double z1 = m.z2, x1 = m.x2;
    const auto pass = [&](int g, double za, double xa, double zb, double xb) {
        WrittenMove p = m;
        p.g = g;
        p.z1 = za, p.x1 = xa, p.z2 = zb, p.x2 = xb;
        moves.push_back(p);
    };
    pass(1, z0, x0, z0, x1);
    pass(32, z0, x1, z1, x1);
    pass(0, z1, x1, z1, x0);
    pass(0, z1, x0, z0, x0);
}

// The arc's centre, radius and sweep from its R or its I, K.
void SetArc(WrittenMove& m, const BlockWords& b, double mirror, std::string_view block,
            std::vector<std::string>& faults) {
    // In the printed plane: u along Z, v along the printed X (a radius).
    const double u1 = m.z1, v1 = mirror * m.x1, u2 = m.z2, v2 = mirror * m.x2;
    double cu = 0, cv = 0;
    if (b.hasR) {
        const double du = u2 - u1, dv = v2 - v1, chord = std::hypot(du, dv);
        const double rr = std::fabs(b.wr);
        if (rr < chord / 2 - 1e-3) faults.push_back("R shorter than half the chord: " + std::string(block));
        const double h = std::sqrt(std::max(0.0, rr * rr - chord * chord / 4));
        // G02 turns clockwise: the centre of its shorter arc lies right of the chord.
        const double side = (m.g == 2 ? 1.0 : -1.0) * (b.wr < 0 ? -1.0 : 1.0);
        if (chord > 0.0) {
            cu = (u1 + u2) / 2 + side * h * dv / chord;
            cv = (v1 + v2) / 2 - side * h * du / chord;
        } else {
            cu = u1, cv = v1;
        }
        m.r = rr;
    } else if (b.hasI || b.hasK) {
        cu = u1 + b.wk;
        cv = v1 + b.wi;
        m.r = std::hypot(u1 - cu, v1 - cv);
    } else {
        faults.push_back("an arc without R or I, K: " + std::string(block));
        cu = u1, cv = v1;
    }
    double sweep = std::atan2(v2 - cv, u2 - cu) - std::atan2(v1 - cv, u1 - cu);
    if (m.g == 2 && sweep > 0) sweep -= 2 * PI;
    if (m.g == 3 && sweep < 0) sweep += 2 * PI;
    m.cz = cu;
    m.cx = mirror * cv;
    m.sweep = mirror * sweep;
}

}  // namespace

// A roughing cycle whose profile is being read: its words, where it began
// and the profile so far.
struct WrittenProgramReader::Roughing {
    RoughingCycle words;
    long p = -1, q = -1;
    int index = -1;
    std::string block;
    double z = 0.0, x = 0.0;
    bool known = true;
    int tool = -1;
    Cursor cursor;
    bool started = false, namesZ = false;
    std::vector<WrittenMove> profile;
};

// The first blocks of the two-block cycles, which the second ones take.
struct WrittenProgramReader::CycleMemory {
    double depth = 0.0, retract = 0.0;  // G71 U R
    bool haveRoughing = false;
    ThreadingCycle thread;  // G76 P Q R
    bool haveThread = false;
};

WrittenProgramReader::~WrittenProgramReader() = default;

bool WrittenProgramReader::Inches() const { return std::fabs(format_.scale - 25.4) < 0.01; }

double WrittenProgramReader::Micro() const {
    // The cycles' depths: ten-thousandths of an inch in an inch program,
    // microns in any other.
    return Inches() ? 0.0001 * format_.scale : 0.001;
}

double WrittenProgramReader::Speed() const {
    // A cutting speed in an inch program is in feet a minute.
    return speedMode_ == 96 && Inches() ? speed_ * 0.3048 : speed_;
}

bool WrittenProgramReader::MoveOf(const BlockWords& b, std::string_view block, int index, Cursor& cursor,
                                  WrittenMove& m) {
    if (!b.hasX && !b.hasZ) return false;
    const double mirror = XSense();
    m.line = index;
    m.g = cursor.modal;
    m.tool = tool_;
    m.feed = feed_;
    m.speed = Speed();
    m.speedMode = speedMode_;
    m.fromKnownPoint = known_;
    m.inCycle = inCycle_;
    m.z1 = cursor.z, m.x1 = cursor.x;
    m.z2 = b.hasZ ? b.wz : cursor.z;
    m.x2 = b.hasX ? mirror * b.wx * XRadius() : cursor.x;
    if (m.Arc()) SetArc(m, b, mirror, block, faults_);
    cursor.z = m.z2, cursor.x = m.x2;
    return true;
}

void WrittenProgramReader::Read(std::string_view block, int index, std::vector<WrittenMove>& moves) {
    const std::string_view text = WithoutComments(block, uncommented_);
    const bool collecting = roughing_ != nullptr;
    int& modal = collecting ? roughing_->cursor.modal : modal_;
    const BlockWords b = ReadWords(text, block, format_, modal, tool_, faults_);
    if (b.hasN && stored_.size() < kMaxStoredBlocks) {
        if (stored_.capacity() == 0 && expectedBytes_ >= kLongText)
            stored_.reserve(std::min(expectedBlocks_, kMaxStoredBlocks));
        // Nearly every block has no comment: its text is the block as given.
        std::string_view kept = text;
        if (text.data() != block.data()) kept = ownTexts_.emplace_back(text);
        stored_.push_back({b.number, kept});
    }
    if (collecting) {
        CollectProfile(b, block, index, moves);
        return;
    }
    if (b.hasF) feed_ = b.wf;
    // A thread pass whose lead another letter gives (G33 ... K).
    if (modal_ == 32 && format_.threadLead == 'K' && b.hasK) feed_ = b.wk;
    // G50's S is the spindle's limit, not its speed.
    if (b.speedCode == 96 || b.speedCode == 97) speedMode_ = b.speedCode;
    if (b.hasS && b.speedCode != 50) speed_ = b.ws;
    if (format_.controlCycles && !inCycle_ && b.cycle != 0 && ReadCycleBlock(b, block, index, moves)) return;
    // A block that moves under a G word the reading does not know (or sets
    // the coordinates, G50 X Z) is said so by name, never read as a move of
    // the modal motion; a machine cycle's own blocks are its profile.
    // Incremental positions (G91) and X as a radius (G8) change how every
    // later block reads: said so wherever they stand.
    const bool changesReading = b.changesReading;
    if (!inCycle_ && (b.hasX || b.hasZ || changesReading) && (!b.unknownCode.empty() || b.speedCode == 50)) {
        const std::string code = b.unknownCode.empty() ? std::string("G50") : std::string(b.unknownCode);
        faults_.push_back((changesReading ? "a block under " : "a block that moves under ") + code +
                          ", which the program's check cannot read: " + std::string(block));
        known_ = false;
        return;
    }
    // A dwell moves nothing, whatever its words (G04 X1.5 dwells 1.5 s).
    if (b.dwell) return;
    if (b.reference) {
        if (b.referenceX) x_ = -kReference;
        if (b.referenceZ) z_ = kReference;
        if (!b.referenceX && !b.referenceZ) known_ = false;
        return;
    }
    // A block without X or Z does not move.
    if (!b.hasX && !b.hasZ) return;
    Cursor cursor{z_, x_, modal_};
    if (b.threadCycle) {
        WrittenMove m;
        MoveOf(b, block, index, cursor, m);
        // Read without the control's cycles: the deepest pass alone.
        m.g = modal_;
        m.r = 0.0;
        AppendThreadCycle(m, z_, x_, moves);
        known_ = true;
        return;
    }
    // Nearly every block of a long program moves: its move is made where it
    // is kept rather than copied there.
    MoveOf(b, block, index, cursor, moves.emplace_back());
    z_ = cursor.z, x_ = cursor.x;
    known_ = true;
}

void WrittenProgramReader::AddCycleMoves(std::vector<WrittenMove> made, int code, int index, const std::string& fault,
                                         std::string_view block, std::vector<WrittenMove>& moves) {
    if (!fault.empty()) {
        faults_.push_back("G" + std::to_string(code) + " " + fault + ": " + std::string(block));
        return;
    }
    for (WrittenMove& m : made) {
        m.line = index;
        m.cycle = code;
        m.tool = tool_;
        m.fromKnownPoint = known_;
        if (m.feed <= 0.0) m.feed = feed_;
        m.speed = Speed();
        m.speedMode = speedMode_;
        moves.push_back(std::move(m));
    }
}

bool WrittenProgramReader::ReadCycleBlock(const BlockWords& b, std::string_view block, int index,
                                          std::vector<WrittenMove>& moves) {
    if (!memory_) memory_ = std::make_unique<CycleMemory>();
    switch (b.cycle) {
        case 71: ReadRoughingBlock(b, block, index); return true;
        case 70: {
            if (!b.hasP || !b.hasQ) return false;
            std::vector<WrittenMove> profile;
            bool namesZ = false;
            if (!StoredProfile(WholeWord(b.wp), WholeWord(b.wq), {z_, x_, modal_}, profile, namesZ)) {
                faults_.push_back("G70 names blocks the program does not have before it: " + std::string(block));
                return true;
            }
            std::string fault;
            AddCycleMoves(FinishingMoves(z_, x_, profile, feed_, fault), 70, index, fault, block, moves);
            return true;
        }
        case 76: ReadThreadingBlock(b, block, index, moves); return true;
        case 83:
        case 84: ReadHoleBlock(b, block, index, moves); return true;
        default: return b.cycle == 80;
    }
}

void WrittenProgramReader::ReadRoughingBlock(const BlockWords& b, std::string_view block, int index) {
    CycleMemory& memory = *memory_;
    if (!b.hasP || !b.hasQ) {
        memory.depth = b.hasU ? b.wu : memory.depth;
        memory.retract = b.hasR ? b.wr : memory.retract;
        memory.haveRoughing = true;
        return;
    }
    if (!memory.haveRoughing) {
        faults_.push_back("G71 without its first block (U, R): " + std::string(block));
        return;
    }
    roughing_ = std::make_unique<Roughing>();
    Roughing& r = *roughing_;
    r.words.depth = memory.depth;
    r.words.retract = memory.retract;
    r.words.allowanceX = b.hasU ? XSense() * b.wu * XRadius() : 0.0;
    r.words.allowanceZ = b.hasW ? b.ww : 0.0;
    r.words.feed = b.hasF ? b.wf : feed_;
    r.p = WholeWord(b.wp);
    r.q = WholeWord(b.wq);
    r.index = index;
    r.block = std::string(block);
    r.z = z_, r.x = x_;
    r.known = known_;
    r.tool = tool_;
    // The profile's blocks follow: they move nothing by themselves.
    r.cursor = {z_, x_, modal_};
}

void WrittenProgramReader::ReadThreadingBlock(const BlockWords& b, std::string_view block, int index,
                                              std::vector<WrittenMove>& moves) {
    CycleMemory& memory = *memory_;
    if (!b.hasX && !b.hasZ) {
        const long p = std::max(0L, WholeWord(std::fabs(b.wp)));
        memory.thread.finishingPasses = b.hasP ? static_cast<int>(p / 10000) : 1;
        memory.thread.chamfer = static_cast<double>((p / 100) % 100) / 10.0;  // tenths of the lead
        memory.thread.angle = static_cast<double>(p % 100);
        memory.thread.minimumCut = b.hasQ ? b.wq * Micro() : 0.0;
        memory.thread.finishAllowance = b.hasR ? b.wr : 0.0;
        memory.haveThread = true;
        return;
    }
    ThreadingCycle c = memory.thread;
    if (!memory.haveThread) faults_.push_back("G76 without its first block (P, Q, R): " + std::string(block));
    c.zEnd = b.hasZ ? b.wz : z_;
    c.xEnd = b.hasX ? XSense() * b.wx * XRadius() : x_;
    c.taper = b.hasR ? b.wr : 0.0;
    c.height = b.hasP ? b.wp * Micro() : 0.0;
    c.firstCut = b.hasQ ? b.wq * Micro() : 0.0;
    c.lead = b.hasF ? b.wf : feed_;
    c.chamfer *= c.lead;
    std::string fault;
    AddCycleMoves(ThreadingMoves(c, z_, x_, fault), 76, index, fault, block, moves);
}

void WrittenProgramReader::ReadHoleBlock(const BlockWords& b, std::string_view block, int index,
                                         std::vector<WrittenMove>& moves) {
    if (!b.hasZ) {
        faults_.push_back("a drilling cycle without Z: " + std::string(block));
        return;
    }
    if (b.hasX) {
        // The cycle first puts the tool on its X.
        WrittenMove to;
        Cursor cursor{z_, x_, 0};
        BlockWords onlyX = b;
        onlyX.hasZ = false;
        MoveOf(onlyX, block, index, cursor, to);
        to.cycle = b.cycle;
        moves.push_back(to);
        x_ = cursor.x;
    }
    const double dwell = b.hasP ? b.wp / 1000.0 : 0.0;
    std::string fault;
    if (b.cycle == 83)
        AddCycleMoves(
            PeckDrillingMoves(z_, x_, b.wz, b.hasQ ? b.wq * Micro() : 0.0, dwell, feed_, kPeckClearance, fault), 83,
            index, fault, block, moves);
    else
        AddCycleMoves(TappingMoves(z_, x_, b.wz, feed_, dwell), 84, index, fault, block, moves);
}

bool WrittenProgramReader::StoredProfile(long p, long q, Cursor cursor, std::vector<WrittenMove>& profile,
                                         bool& namesZ) {
    profile.clear();
    // The latest block of that number: the one the cycle follows.
    std::size_t first = stored_.size();
    for (std::size_t k = stored_.size(); k-- > 0;)
        if (stored_[k].number == p) {
            first = k;
            break;
        }
    if (first == stored_.size()) return false;
    for (std::size_t k = first; k < stored_.size(); ++k) {
        const std::string_view text = stored_[k].text;
        // Read once already: its faults are known.
        int ignoredTool = tool_;
        std::vector<std::string> ignoredFaults;
        const BlockWords b = ReadWords(text, text, format_, cursor.modal, ignoredTool, ignoredFaults);
        if (k == first) namesZ = b.hasZ;
        WrittenMove m;
        const std::size_t known = faults_.size();
        if (MoveOf(b, text, -1, cursor, m)) profile.push_back(m);
        faults_.resize(known);
        if (stored_[k].number == q) return !profile.empty();
    }
    profile.clear();
    return false;
}

void WrittenProgramReader::CollectProfile(const BlockWords& b, std::string_view block, int index,
                                          std::vector<WrittenMove>& moves) {
    Roughing& r = *roughing_;
    if (!r.started) {
        if (!b.hasN || b.number != r.p) return;
        r.started = true;
        r.namesZ = b.hasZ;
    }
    WrittenMove m;
    if (MoveOf(b, block, index, r.cursor, m)) r.profile.push_back(m);
    if (b.hasN && b.number == r.q) FinishRoughing(moves);
}

void WrittenProgramReader::FinishRoughing(std::vector<WrittenMove>& moves) {
    const std::unique_ptr<Roughing> r = std::move(roughing_);
    r->words.pockets = r->namesZ;
    std::string fault;
    std::vector<WrittenMove> made = RoughingMoves(r->words, r->z, r->x, r->profile, fault);
    const bool known = std::exchange(known_, r->known);
    const int tool = std::exchange(tool_, r->tool);
    AddCycleMoves(std::move(made), 71, r->index, fault, r->block, moves);
    known_ = known;
    tool_ = tool;
    // The cycle ends where it began.
    z_ = r->z, x_ = r->x;
}

void WrittenProgramReader::Finish() {
    if (!roughing_) return;
    faults_.push_back("G71 whose profile never reaches its block Q: " + roughing_->block);
    roughing_.reset();
}

std::vector<WrittenMove> ReadWrittenProgram(const std::vector<std::string>& lines, const WrittenProgramFormat& format,
                                            std::vector<std::string>* faults) {
    WrittenProgramReader reader(format);
    std::vector<WrittenMove> moves;
    for (std::size_t i = 0; i < lines.size(); ++i) reader.Read(lines[i], static_cast<int>(i), moves);
    reader.Finish();
    if (faults) *faults = reader.Faults();
    return moves;
}

}  // namespace zarvento
