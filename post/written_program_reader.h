// A program's text read back as a lathe control reads it (ISO 6983, of the
// Fanuc-T kind the installed descriptions write for): modal G00 to G03 and
// G32, X by the settings' convention, the words in the program's units, an
// arc's centre from R or from I and K with the sense its letter has with Z
// to the right and the printed X up, and, when asked, the canned cycles
// G71, G70, G76, G83 and G84 as the moves the control makes of them. What
// the program drives is what this reads, not what the path computed: the
// main job checks it, the machine cycles take their moves from it, and so do
// the tests.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarvento {

// One move as written, in the internal turning plane (z, x), x the negated
// radius.
struct WrittenMove {
    int line = -1;  // the index the reader was given with its block
    int g = 0;      // 0 rapid, 1 feed, 2 and 3 arcs by their printed letter, 32 a thread cut, 4 a dwell
    int tool = -1;  // the last T word's value as printed
    int cycle = 0;  // the canned cycle whose move it is (71, 70, 76, 83, 84), 0 for none
    double z1 = 0.0, x1 = 0.0, z2 = 0.0, x2 = 0.0;
    double cz = 0.0, cx = 0.0, r = 0.0;  // an arc's centre and radius
    double sweep = 0.0;                  // an arc's angle, counter-clockwise in (z, x) positive
    double feed = 0.0;                   // the feed in millimetres a revolution (the lead of a thread cut), 0 unknown
    double speed = 0.0;                  // the S word in force: rpm, or m/min under G96 (read from feet a
                                         // minute in an inch program); 0 unknown
    int speedMode = 0;                   // 96 or 97 as the program last named it, 0 not named
    double dwell = 0.0;                  // a dwell's seconds
    bool fromKnownPoint = true;          // false after a return to the reference point that names no axis
    bool inCycle = false;                // a move of a machine cycle's profile

    bool Rapid() const { return g == 0; }
    bool Arc() const { return g == 2 || g == 3; }
};

struct WrittenProgramFormat {
    int xMode = 0;       // the settings' X convention: 0 diameter, 1 radius in -X, 2 radius
    double scale = 1.0;  // a word's value times this is millimetres
    double z0 = 0.0;     // where the tool stands before the first block
    double x0 = 0.0;
    // The canned cycles are read as the control runs them (control_cycles.h);
    // otherwise a roughing cycle's blocks move nothing and a threading
    // cycle's second block is read as its deepest pass.
    bool controlCycles = false;
    // The G word and the lead's letter of a thread pass, and the G word of a
    // dwell, as the program's description writes them: the Fanuc-T G32 ... F
    // and G04 unless it writes its control's own (G33 ... K).
    int threadCode = 32;
    char threadLead = 'F';
    int dwellCode = 4;
};

// The words of one block as the reader takes them.
struct BlockWords;

class WrittenProgramReader {
public:
    // A return to the reference point (G28 with U0 or W0) takes the axis
    // this far out, past anything on the lathe.
    static constexpr double kReference = 1000.0;

    // A peck drilling cycle goes back down to this short of the bottom it reached.
    static constexpr double kPeckClearance = 0.254;

    explicit WrittenProgramReader(const WrittenProgramFormat& format);
    ~WrittenProgramReader();
    WrittenProgramReader(const WrittenProgramReader&) = delete;
    WrittenProgramReader& operator=(const WrittenProgramReader&) = delete;

    // Reads one block (comments in brackets are no part of it); its move,
    // when it moves, is appended to `moves` with `index`. A canned cycle's
    // moves carry the index of the block that runs it; a roughing cycle's
    // come when its profile's last block is read. The block's text stays
    // where it is until the reader ends: a finishing cycle reads the
    // numbered blocks before it again, from the text it was given.
    void Read(std::string_view block, int index, std::vector<WrittenMove>& moves);
    // The size of the whole text about to be read. The numbered blocks are
    // noted as they are read, for the cycles that name them: those of a long
    // text then take their room at the first of them rather than in ever
    // larger copies; a short text's grow as they come, in blocks the heap
    // has room for already.
    void ExpectText(std::size_t blocks, std::size_t bytes) {
        expectedBlocks_ = blocks;
        expectedBytes_ = bytes;
    }
    // The blocks of a machine cycle the control's canned cycles do not
    // read stand between these: their moves are the cycle's profile, and
    // after them the control stands where the cycle began.
    void BeginCycle();
    void EndCycle();
    // The end of the text: a roughing cycle still waiting for its profile's
    // last block is a fault.
    void Finish();

    // What no control could read, or this reader cannot: a word that is no
    // number, an arc whose R is shorter than half its chord or that has
    // neither R nor I and K, a canned cycle the control refuses, a block that
    // moves under a G word whose meaning the reader does not know.
    const std::vector<std::string>& Faults() const { return faults_; }

private:
    struct Cursor {
        double z = 0.0, x = 0.0;
        int modal = 0;
    };
    // A numbered block as read (its comments gone): the text the reader was
    // given, or for a block that had comments, its text without them kept
    // in ownTexts_.
    struct StoredBlock {
        long number = -1;
        std::string_view text;
    };
    struct Roughing;
    struct CycleMemory;

    // The move of a block's words from the cursor, if it moves, set into a
    // move just made (`m` as WrittenMove{} leaves it).
    bool MoveOf(const BlockWords& b, std::string_view block, int index, Cursor& cursor, WrittenMove& m);
    // A canned cycle's block: true when it was one.
    bool ReadCycleBlock(const BlockWords& b, std::string_view block, int index, std::vector<WrittenMove>& moves);
    // G71's first block, or its second, whose profile the blocks after it give.
    void ReadRoughingBlock(const BlockWords& b, std::string_view block, int index);
    void ReadThreadingBlock(const BlockWords& b, std::string_view block, int index, std::vector<WrittenMove>& moves);
    // G83 and G84.
    void ReadHoleBlock(const BlockWords& b, std::string_view block, int index, std::vector<WrittenMove>& moves);
    // The printed X to a radius, and its sense to the internal x.
    double XRadius() const { return format_.xMode == 0 ? 0.5 : 1.0; }
    double XSense() const { return format_.xMode == 1 ? 1.0 : -1.0; }
    void CollectProfile(const BlockWords& b, std::string_view block, int index, std::vector<WrittenMove>& moves);
    // The profile of blocks p to q read before, as moves from the cursor.
    bool StoredProfile(long p, long q, Cursor cursor, std::vector<WrittenMove>& profile, bool& namesZ);
    void FinishRoughing(std::vector<WrittenMove>& moves);
    // Appends a cycle's moves made from the block at `index`.
    void AddCycleMoves(std::vector<WrittenMove> made, int code, int index, const std::string& fault,
                       std::string_view block, std::vector<WrittenMove>& moves);
    // A length word read to millimetres; the depths of the cycles (P and Q)
    // are in microns, or ten-thousandths of an inch.
    double Micro() const;
    bool Inches() const;
    // The spindle speed in force: rpm, or the cutting speed in m/min.
    double Speed() const;

    WrittenProgramFormat format_;
    int modal_ = 0, tool_ = -1;
    double z_ = 0.0, x_ = 0.0;
    double feed_ = 0.0;
    double speed_ = 0.0;
    int speedMode_ = 0;
    bool known_ = true;
    bool inCycle_ = false;
    double cycleZ_ = 0.0, cycleX_ = 0.0;
    bool cycleKnown_ = true;
    std::vector<StoredBlock> stored_;
    std::deque<std::string> ownTexts_;  // where each stays while the reader lives
    std::size_t expectedBlocks_ = 0, expectedBytes_ = 0;
    std::string uncommented_;  // the block being read without its comments, when it has any
    std::unique_ptr<CycleMemory> memory_;
    std::unique_ptr<Roughing> roughing_;
    std::vector<std::string> faults_;
};

// A whole text read block by block, each line's index its number from 0.
std::vector<WrittenMove> ReadWrittenProgram(const std::vector<std::string>& lines, const WrittenProgramFormat& format,
                                            std::vector<std::string>* faults = nullptr);

}  // namespace zarvento
