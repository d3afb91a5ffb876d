# Zarvento post-processor: a two-axis ISO lathe control whose program is
# made by the script below from the library's intermediate code.
#
# VERSION 18
# FILE_EXTENSION nc
# USE_PYTHON 1
# CNC_CODE_0 ISO-DIAMETER
# CNC_CODE_1 ISO-RADIUS
# CODE_SYNCHRON_NULLSPINDEL G32
#
# Header keys are found by their first occurrence anywhere in this file, so
# they stand here, before everything else, one to a line. No frame templates:
# every frame writes its built-in text, and the script turns that into the
# program of a two-axis ISO lathe control (Fanuc-T style, as ISO_Lathe):
# - the start block selects millimetres (inches), the ZX plane, no
#   compensation, no cycle and feed per revolution: G21 G18 G40 G80 G99;
#   the built-in start text's G90 (a turning cycle on such a control) and
#   G17 (the XY plane) are left out;
# - a tool call goes to the reference point and calls the tool with its own
#   offset: G28 U0, then M06 T0101;
# - the spindle speed states its mode, G97 S..., and a constant cutting
#   speed its upper limit first, G50 S<max>, then G96 S<speed> (in inches in
#   feet a minute, as the control reads it under G20);
# - a dwell is written in milliseconds, G04 P500;
# - a thread pass follows its synchronisation block (the code above): the
#   two become one G32 move with the lead as its F word, which starts on the
#   spindle's index by itself;
# - the input is in millimetres: in inches (G20) or centimetres every length
#   word (X, Z, I, K, R, U, W and the feed F) is divided by the units factor,
#   in inches by 25.4 exactly (the factor the library passes for inches,
#   25.40038, only tells that the program is in inches), to four decimals,
#   a thread pass's lead to six;
# - the program is in Latin letters: Cyrillic ones (the operations' names in
#   the comments) are transliterated as the template posts do, a roughing
#   operation's comment reading "( Chernovaja )".
#
# The script runs in the plan's temporary folder. It reads input.tmp and
# writes output.tmp (the program) and path.tmp (the moves of each block for
# the simulation), all in the Cyrillic code page Windows-1251 with CR LF line
# ends. Its arguments: this file, the coding index (0 diameter, 1 radius),
# in an export the export folder, and last the units factor (1.0, 25.40038 or
# 10.0).
import re
import sys

BLOCK_NUMBER = re.compile(r"^N(\d+)\s*")
X_WORD = re.compile(r"X(-?\d+(?:\.\d*)?)")
STEP = 5


def parse_arguments(argv):
    coding = 0
    factor = 1.0
    rest = argv[1:]
    if rest:
        try:
            coding = int(rest[0])
        except ValueError:
            coding = 0
    if len(rest) > 1:
        try:
            factor = float(rest[-1])
        except ValueError:
            factor = 1.0
    return coding, factor


# The factor the library passes for a program in inches, and the one the
# lengths are converted with.
INCH_FACTOR = 25.40038
MM_PER_INCH = 25.4
# A foot in metres: a cutting speed in m/min over it is in feet a minute.
FOOT = 0.3048

# Latin forms of the Cyrillic letters U+0430..U+044F (a capital takes its
# first letter up), U+0451 as U+0435: the transliteration of the library's
# template fields.
LATIN = ["a", "b", "v", "g", "d", "e", "zh", "z", "i", "j", "k", "l", "m", "n", "o", "p",
         "r", "s", "t", "u", "f", "h", "c", "ch", "sh", "shch", "", "y", "", "e", "ju", "ja"]
TRANSLIT = {}
for index, latin in enumerate(LATIN):
    TRANSLIT[chr(0x430 + index)] = latin
    TRANSLIT[chr(0x410 + index)] = latin[:1].upper() + latin[1:]
TRANSLIT["\u0451"] = "e"
TRANSLIT["\u0401"] = "E"


def transliterate(line):
    return "".join(TRANSLIT.get(c, c) for c in line)


LENGTH_WORD = re.compile(r"\b([XZIKRUWF])(-?\d+(?:\.\d*)?)")


def in_units(line, factor):
    if factor == 1.0:
        return line
    # A ten-thousandth of an inch is as fine as a thousandth of a millimetre;
    # a thread pass's lead takes six decimals, since its error adds up with
    # every turn (four would cut a 2 mm lead at 1.999 mm).
    lead = line.startswith("G32")

    def word(m):
        decimals = 6 if lead and m.group(1) == "F" else 4
        return m.group(1) + ("%.*f" % (decimals, float(m.group(2)) / factor)).rstrip("0").rstrip(".")
    return LENGTH_WORD.sub(word, line)


def halve_x(line, decimals):
    def radius(match):
        value = float(match.group(1)) / 2.0
        return "X%s" % ("%.*f" % (decimals, value)).rstrip("0").rstrip(".")
    return X_WORD.sub(radius, line)


def number(text):
    return ("%.3f" % text).rstrip("0").rstrip(".")


START_WORDS = {"G17", "G18", "G19", "G20", "G21", "G40", "G80", "G90", "G99"}


class Lathe:
    """Turns the blocks of the built-in text into the control's blocks."""

    def __init__(self, inch):
        self.units = "G20" if inch else "G21"
        self.inch = inch
        self.feed = None  # the modal F word, the lead of a thread pass
        self.thread = False  # the next feed move is a thread pass

    def blocks(self, words):
        """The blocks one block of the built-in text becomes (word lists)."""
        codes = words.split()
        if not codes:
            return [words]
        for code in codes:
            if code.startswith("F"):
                self.feed = code
        if codes == [SYNC_CODE]:
            self.thread = True
            return []
        if "G17" in codes or "G19" in codes:
            rest = [c for c in codes if c not in START_WORDS]
            return [" ".join([self.units, "G18 G40 G80 G99"] + rest)]
        if len(codes) == 1 and TOOL_CALL.match(codes[0]):
            tool = int(codes[0][1:])
            return ["G28 U0", "M06 T%02d%02d" % (tool, tool)]
        if codes[0] == "G96":
            speed = [c for c in codes if c.startswith("S")]
            if self.inch:
                # Under G20 the control reads the cutting speed in feet a minute.
                speed = ["S%d" % round(float(c[1:]) / FOOT) for c in speed]
            limit = [c[len("_MAXS"):] for c in codes if c.startswith("_MAXS")]
            return (["G50 S" + limit[0]] if limit else []) + [" ".join(["G96"] + speed)]
        if codes[0].startswith("S") and "G97" not in codes:
            return ["G97 " + words]
        if codes[0] == "G04":
            out = ["G04"]
            for c in codes[1:]:
                out.append("P%d" % round(float(c[1:]) * 1000) if c.startswith("P") else c)
            return [" ".join(out)]
        if self.thread and codes[0] == "G01":
            self.thread = False
            out = ["G32"] + codes[1:]
            if not any(c.startswith("F") for c in out) and self.feed:
                out.append(self.feed)
            return [" ".join(out)]
        return [words]


SYNC_CODE = "G32"
TOOL_CALL = re.compile(r"^T\d+$")


def main():
    coding, factor = parse_arguments(sys.argv)
    with open("input.tmp", encoding="cp1251", newline="") as source:
        lines = [line.strip() for line in source.read().splitlines()]

    inch = factor == INCH_FACTOR
    scale = MM_PER_INCH if inch else factor
    lathe = Lathe(inch)
    program = ["%"]
    moves = []
    block = 0
    for line in lines:
        if not line:
            continue
        match = BLOCK_NUMBER.match(line)
        if match is None:
            program.append(transliterate(line))
            continue
        words = line[match.end():]
        if re.search(r"G0[0-3]|G04", words):
            moves.append("N%s %s" % (match.group(1), words))
        for out in lathe.blocks(words):
            block += STEP
            out = transliterate(in_units(out, scale))
            if coding == 1:
                out = halve_x(out, 3 if scale == 1.0 else 4)
            program.append("N%04d %s" % (block, out))
    program.append("%")

    with open("output.tmp", "w", encoding="cp1251", newline="\r\n") as target:
        for line in program:
            target.write(line + "\n")
    with open("path.tmp", "w", encoding="cp1251", newline="\r\n") as path:
        for line in moves:
            path.write(line + "\n")
    units = {1.0: "mm", INCH_FACTOR: "inch", 10.0: "cm"}.get(factor, "?")
    print("ISO_Python: %d blocks, coding %d, units %s" % (block // STEP, coding, units))
    return 0


if __name__ == "__main__":
    sys.exit(main())
