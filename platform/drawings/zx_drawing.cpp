// ZxDrawing: SVG text in model units (mm), strokes in page pixels.
#include "platform/drawings/zx_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/host_error.h"
#include "platform/core/text_file.h"
#include "platform/core/variant.h"

namespace zarvento {

namespace {

// Covers the characters that matter in text and in attributes quoted with double quotes, the only
// quoting written here.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// The low byte is red, then green, then blue, and the top byte is ignored: 0x0000FF gives
// "#ff0000".
std::string Hex(std::uint32_t colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    return text;
}

// Coordinates to a thousandth of a millimetre are more than any page shows.
std::string Coord(double v) { return FormatDouble(std::round(v * 1000.0) / 1000.0 + 0.0); }

// A segment's part inside the box as the parameters [t0, t1] of a + t (b - a);
// false when none of it is inside.
bool ClipSegment(const std::array<double, 2>& a, const std::array<double, 2>& b, double zmin, double zmax, double xmin,
                 double xmax, double& t0, double& t1) {
    // Index 0 of a point is z and index 1 is x. Each of the four edges either narrows t0, where
    // the segment enters, or t1, where it leaves. Example: a (-5, 0), b (5, 0) in z 0..10, x
    // -1..1: the first edge gives r = 0.5 and t0 = 0.5, the second r = 1.5 and t1 stays 1, so
    // [0.5, 1] is the half from z 0 to z 5.
    const double dz = b[0] - a[0], dx = b[1] - a[1];
    const double p[4] = {-dz, dz, -dx, dx};
    const double q[4] = {a[0] - zmin, zmax - a[0], a[1] - xmin, xmax - a[1]};
    t0 = 0.0, t1 = 1.0;
    for (int k = 0; k < 4; ++k) {
        // A segment parallel to this edge is wholly inside or wholly outside it; q < 0 means
        // outside.
        if (p[k] == 0.0) {
            if (q[k] < 0.0) return false;
            continue;
        }
        const double r = q[k] / p[k];
        if (p[k] < 0.0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
    }
    return t0 <= t1;
}

// Each run starts a new subpath with M and joins its later points with L, so runs are never
// connected to each other.
std::string PathData(const std::vector<ZxRun>& runs) {
    std::string d;
    for (const ZxRun& run : runs)
        for (std::size_t i = 0; i < run.size(); ++i)
            d += (i == 0 ? (d.empty() ? "M" : " M") : " L") + Coord(run[i][0]) + "," + Coord(run[i][1]);
    return d;
}

// An arrowhead of `size` with its tip at `tip`, pointing along (dz, dx).
std::string Arrowhead(const std::array<double, 2>& tip, double dz, double dx, double size) {
    // The tip and two barbs drawn as a V: each barb lies `size` back from the tip along the
    // direction and half of `size` to one side. (dz, dx) must not be zero, since it is divided by
    // its length.
    const double length = std::hypot(dz, dx);
    const double uz = dz / length, ux = dx / length;
    const auto point = [&](double back, double side) {
        return Coord(tip[0] - back * uz - side * ux) + "," + Coord(tip[1] - back * ux + side * uz);
    };
    return point(size, size * 0.5) + " " + point(0, 0) + " " + point(size, -size * 0.5);
}

// Also the text of the legend line added when any path runs off the page; LegendElements
// recognises that line by this text.
constexpr const char* kBeyondText = "the move goes on beyond the drawing";
// In pixels: Text divides it by the page's width in millimetres to get the pixels per millimetre.
constexpr double kPageWidth = 1200.0;
// The legend's lines in columns across the page, each line this high (pixels).
constexpr int kLegendColumns = 3;
constexpr double kLegendLine = 22.0;

}  // namespace

void ZxDrawing::Box::Add(double z, double x) {
    zmin = std::min(zmin, z), zmax = std::max(zmax, z);
    xmin = std::min(xmin, x), xmax = std::max(xmax, x);
}

void ZxDrawing::BeginGroup(const std::string& id, const std::string& title) {
    // Opening a group closes the open one first, so groups never nest.
    if (inGroup_) EndGroup();
    items_.push_back({"<g id=\"" + Escaped(id) + "\"><title>" + Escaped(title) + "</title>\n", {}, {}, {}, false});
    inGroup_ = true;
}

void ZxDrawing::EndGroup() {
    if (!inGroup_) return;
    items_.push_back({{}, {}, {}, {}, true});
    inGroup_ = false;
}

// Runs of fewer than two points are dropped; only kept points enlarge paths_, and a path with
// nothing kept adds no item.
void ZxDrawing::AddPath(const std::string& id, const std::vector<ZxRun>& runs, const ZxStyle& style) {
    std::vector<ZxRun> kept;
    for (const ZxRun& run : runs) {
        if (run.size() < 2) continue;
        for (const auto& point : run) paths_.Add(point[0], point[1]);
        kept.push_back(run);
    }
    if (!kept.empty()) items_.push_back({{}, id, std::move(kept), style, false});
}

// Only sizes the page: the fit box is drawn nothing of, but paths reaching beyond it are cut with
// arrowheads.
void ZxDrawing::FitTo(const std::vector<ZxRun>& runs) {
    for (const ZxRun& run : runs)
        for (const auto& point : run) fit_.Add(point[0], point[1]);
}

void ZxDrawing::AddLegend(const std::string& text, const ZxStyle& style) { legend_.push_back({text, style}); }

// The path's element; runs beyond the page cut at its edge, with an
// arrowhead where a run leaves it or comes back into it.
std::string ZxDrawing::PathElements(const Item& item, const Box& page, double unit) const {
    const ZxStyle& style = item.style;
    // Pixels to millimetres, kept at least 0.001 so a stroke never gets a width of zero.
    const auto px = [&](double pixels) { return Coord(std::max(pixels / unit, 0.001)); };
    std::vector<ZxRun> runs;
    std::vector<std::string> marks;
    // Without a fit box the page is built from paths_ and so holds every path; a filled path is
    // never cut, since cutting would change the area it fills.
    if (fit_.Empty() || style.filled) {
        runs = item.runs;
    } else {
        const double arrow = 9.0 / unit;
        for (const ZxRun& run : item.runs) {
            ZxRun piece;
            // A piece of fewer than two points is discarded.
            const auto close = [&] {
                if (piece.size() >= 2) runs.push_back(std::move(piece));
                piece.clear();
            };
            for (std::size_t i = 1; i < run.size(); ++i) {
                const auto& a = run[i - 1];
                const auto& b = run[i];
                double t0 = 0, t1 = 0;
                if (!ClipSegment(a, b, page.zmin, page.zmax, page.xmin, page.xmax, t0, t1)) {
                    close();
                    continue;
                }
                const double dz = b[0] - a[0], dx = b[1] - a[1];
                const std::array<double, 2> in{a[0] + t0 * dz, a[1] + t0 * dx}, out{a[0] + t1 * dz, a[1] + t1 * dx};
                // The segment comes onto the page here: a new piece starts, and the arrowhead's
                // tip sits 9 pixels inside the edge, pointing along the travel, with its barbs on
                // the edge.
                if (t0 > 0.0) {
                    close();
                    marks.push_back(
                        Arrowhead({in[0] + arrow * dz / std::hypot(dz, dx), in[1] + arrow * dx / std::hypot(dz, dx)},
                                  dz, dx, arrow));
                }
                // Consecutive segments on the page add only their exit points, so they join into
                // one run.
                if (piece.empty()) piece.push_back(in);
                piece.push_back(out);
                // The segment leaves the page: the arrowhead's tip is on the edge, pointing
                // outward.
                if (t1 < 1.0) {
                    close();
                    marks.push_back(Arrowhead(out, dz, dx, arrow));
                }
            }
            close();
        }
        if (runs.empty()) {
            // Nothing of the path lies on the page: an arrowhead at the edge
            // points the way to it from the page's middle.
            Box box;
            for (const ZxRun& run : item.runs)
                for (const auto& point : run) box.Add(point[0], point[1]);
            // A ray from the page's middle to the middle of the path's box; t1 < 1 means that
            // middle lies off the page, and the arrowhead goes where the ray crosses the edge.
            // When the middle lies on the page, t1 is 1 and no arrowhead is drawn.
            const std::array<double, 2> middle{(page.zmin + page.zmax) / 2, (page.xmin + page.xmax) / 2};
            const std::array<double, 2> there{(box.zmin + box.zmax) / 2, (box.xmin + box.xmax) / 2};
            double t0 = 0, t1 = 0;
            const double dz = there[0] - middle[0], dx = there[1] - middle[1];
            if (std::hypot(dz, dx) > 0 &&
                ClipSegment(middle, there, page.zmin, page.zmax, page.xmin, page.xmax, t0, t1) && t1 < 1.0)
                marks.push_back(Arrowhead({middle[0] + t1 * dz, middle[1] + t1 * dx}, dz, dx, arrow));
        }
    }
    std::string s;
    if (!runs.empty()) {
        s += "<path id=\"" + Escaped(item.id) + "\" d=\"" + PathData(runs) + "\" stroke=\"" + Hex(style.colour) +
             "\" stroke-width=\"" + px(style.width) + "\"";
        // Dashes of 6 pixels with gaps of 4, at any scale.
        if (style.dashed) s += " stroke-dasharray=\"" + px(6) + "," + px(4) + "\"";
        s += style.filled ? " fill=\"" + Hex(style.colour) + "\" fill-opacity=\"0.25\"" : std::string(" fill=\"none\"");
        s += " stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n";
    }
    // Text finds these by their class "beyond" to add the legend line; data-path names the path
    // each belongs to.
    for (const std::string& mark : marks)
        s += "<polyline class=\"beyond\" data-path=\"" + Escaped(item.id) + "\" points=\"" + mark + "\" stroke=\"" +
             Hex(style.colour) + "\" stroke-width=\"" + px(1.5) + "\" fill=\"none\" stroke-linejoin=\"round\"><title>" +
             kBeyondText + "</title></polyline>\n";
    return s;
}

// The legend in page pixels, under the drawing.
std::string ZxDrawing::LegendElements(const Box& page, double unit, double top, bool beyond) const {
    // A copy, so that the line for arrowheads is added for this output only.
    std::vector<LegendLine> lines = legend_;
    if (beyond) lines.push_back({kBeyondText, {}});
    // The origin sits at the page's left edge and at `top`, the bottom of the drawing, since model
    // x runs down the page; scaling by 1 / unit lets the legend be laid out in pixels.
    std::string s = "<g id=\"legend\" transform=\"translate(" + Coord(page.zmin) + " " + Coord(top) + ") scale(" +
                    FormatDouble(1.0 / unit) + ")\" font-family=\"sans-serif\" font-size=\"13\">\n";
    s += "<line x1=\"0\" y1=\"0\" x2=\"" + Coord(kPageWidth) + "\" y2=\"0\" stroke=\"#c0c0c0\" stroke-width=\"1\"/>\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ZxStyle& style = lines[i].style;
        const double x = 12.0 + static_cast<double>(i % kLegendColumns) * (kPageWidth / kLegendColumns);
        const double y = kLegendLine * (static_cast<double>(i / kLegendColumns) + 0.5) + 6.0;
        const std::string colour = Hex(style.colour);
        // Each sample is 28 pixels wide: a tinted box for a filled style, an arrowhead for the
        // off-page line, and otherwise a line at least 1.5 pixels thick.
        if (style.filled) {
            s += "<rect x=\"" + Coord(x) + "\" y=\"" + Coord(y - 6) + "\" width=\"28\" height=\"12\" fill=\"" + colour +
                 "\" fill-opacity=\"0.25\" stroke=\"" + colour + "\" stroke-width=\"" + Coord(style.width) + "\"/>\n";
        } else if (lines[i].text == kBeyondText) {
            s += "<polyline points=\"" + Arrowhead({x + 28, y}, 1, 0, 9) +
                 "\" stroke=\"#404040\" stroke-width=\"1.5\"" + " fill=\"none\"/>\n";
        } else {
            s += "<line x1=\"" + Coord(x) + "\" y1=\"" + Coord(y) + "\" x2=\"" + Coord(x + 28) + "\" y2=\"" + Coord(y) +
                 "\" stroke=\"" + colour + "\" stroke-width=\"" + Coord(std::max(style.width, 1.5)) + "\"" +
                 (style.dashed ? " stroke-dasharray=\"6,4\"" : "") + "/>\n";
        }
        s += "<text x=\"" + Coord(x + 36) + "\" y=\"" + Coord(y + 4.5) + "\" fill=\"#202020\">" +
             Escaped(lines[i].text) + "</text>\n";
    }
    return s + "</g>\n";
}

// Strokes and dashes are given in page pixels; the page shows the drawing's
// millimetres at `unit` pixels each, so they are written divided by it.
std::string ZxDrawing::Text() const {
    // The page is the fit box when FitTo was called, else the box of every path; with neither, a
    // square from -1 to 1 each way.
    Box page = fit_.Empty() ? paths_ : fit_;
    if (page.Empty()) page = {-1, 1, -1, 1};
    // The page always reaches x = 0, so the axis drawn at y 0 lies on it.
    page.xmin = std::min(page.xmin, 0.0), page.xmax = std::max(page.xmax, 0.0);
    // The margin is 5% of the larger side, or 8% with a fit box, and never less than that share of
    // 1 mm. Example: z 0..100 and x 0..40 give 5 mm each way, a width of 110 mm and 1200 / 110,
    // about 10.9 pixels per millimetre.
    const double margin = (fit_.Empty() ? 0.05 : 0.08) * std::max({page.zmax - page.zmin, page.xmax - page.xmin, 1.0});
    page.zmin -= margin, page.zmax += margin, page.xmin -= margin, page.xmax += margin;
    const double w = page.zmax - page.zmin, h = page.xmax - page.xmin;
    const double unit = kPageWidth / w;
    std::string paths;
    bool beyond = false;
    for (const Item& item : items_) {
        if (item.close) {
            paths += "</g>\n";
        } else if (!item.open.empty()) {
            paths += item.open;
        } else {
            const std::string element = PathElements(item, page, unit);
            beyond = beyond || element.find("class=\"beyond\"") != std::string::npos;
            paths += element;
        }
    }
    // Closes an open group in the text only; the drawing itself stays unchanged, since the method
    // is const.
    if (inGroup_) paths += "</g>\n";
    const std::size_t legendLines = legend_.size() + (beyond ? 1 : 0);
    // The legend needs one row per three lines, plus 12 pixels: 4 lines give 2 rows, 22 * 2 + 12 =
    // 56 pixels.
    const double legendHeight =
        legendLines == 0
            ? 0.0
            : kLegendLine * static_cast<double>((legendLines + kLegendColumns - 1) / kLegendColumns) + 12.0;
    // The legend's pixels are turned into millimetres so the viewBox keeps the drawing's own
    // scale.
    const double height = h + legendHeight / unit;
    const auto px = [&](double pixels) { return Coord(std::max(pixels / unit, 0.001)); };
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The picture is 1200 pixels wide, and its viewBox is in millimetres, so one viewBox unit is
    // `unit` pixels.
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Coord(kPageWidth) + "\" height=\"" +
         Coord(h * unit + legendHeight) + "\" viewBox=\"" + Coord(page.zmin) + " " + Coord(page.xmin) + " " + Coord(w) +
         " " + Coord(height) + "\">\n";
    s += "<title>" + Escaped(title_) + "</title>\n";
    s += "<rect x=\"" + Coord(page.zmin) + "\" y=\"" + Coord(page.xmin) + "\" width=\"" + Coord(w) + "\" height=\"" +
         Coord(height) + "\" fill=\"#ffffff\"/>\n";
    // The axis is a dash-dot line along x = 0, its widths and dashes in pixels.
    s += "<line id=\"axis\" x1=\"" + Coord(page.zmin) + "\" y1=\"0\" x2=\"" + Coord(page.zmax) +
         "\" y2=\"0\" stroke=\"#808080\" stroke-width=\"" + px(1) + "\" stroke-dasharray=\"" + px(12) + "," + px(3) +
         "," + px(2) + "," + px(3) + "\"/>\n";
    s += paths;
    // Placed at page.xmax, the bottom of the drawing area, in the room the added height leaves.
    if (legendLines > 0) s += LegendElements(page, unit, page.xmax, beyond);
    return s + "</svg>\n";
}

void ZxDrawing::Write(const std::string& path) const {
    // The whole SVG text is made before anything is written.
    const FileWriteResult written = WriteFileAtomic(path, Text());
    if (!written.ok) throw HostError(STG_E_WRITEFAULT_, "cannot write the drawing: " + written.error);
}

}  // namespace zarvento
