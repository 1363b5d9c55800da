#pragma once

#include <memory>
#include <vector>

class QTextBlock;
class QTextDocument;
class QTextLine;

// Where each printed sheet begins in a document laid out as one column (a text width and no
// page height). The page view, the PDF's sheets and the Contents numbers of every export all
// read one map built by build_page_map, so they agree on which sheet holds what.
class PageMap {
public:
    // One sheet that begins at the top of the column.
    PageMap() = default;
    // Starts: the document y where each sheet's text begins, ascending, at least one.
    // Unprinted: the height each sheet gives to lines that never print (none when short).
    explicit PageMap(std::vector<double> Starts, std::vector<double> Unprinted = {});

    int sheet_count() const { return static_cast<int>(_starts.size()); }
    const std::vector<double>& starts() const { return _starts; }
    double start_of(int Sheet) const { return _starts.at(static_cast<std::size_t>(Sheet)); }
    // How much taller than its text area the sheet's slice of the column may be: the height
    // of the lines on it that the page shows and the print leaves out.
    const std::vector<double>& unprinted() const { return _unprinted; }

    // The sheet (from 0) whose slice of the column holds document y Y; above the first
    // start, the first sheet.
    int sheet_of_y(double Y) const;
    // A line belongs to the sheet that holds its middle; OriginY is the top of its block's
    // blockBoundingRect in document coordinates.
    int sheet_of_line(const QTextLine& Line, double OriginY) const;
    // A block belongs to the sheet of its first line; a block with no line, by its top.
    int sheet_of_block(const QTextBlock& Block) const;

private:
    std::vector<double> _starts{0.0};
    std::vector<double> _unprinted{0.0};
};

// The sheets of Document, laid out as one column, when each holds ContentHeight of text and
// the first one's text begins at FirstTop:
// - a line, a picture or another frame that would cross a sheet's lower edge begins the
//   next sheet at its top; so does a block that asks for a break before it or follows one
//   that asks for a break after it;
// - a table row moves to the next sheet whole; a row taller than a sheet breaks between
//   the lines of its cells;
// - a heading never ends a sheet: when what follows it (a paragraph whole, or only its first
//   line when with the headings it is taller than a sheet) begins a new sheet, the heading
//   (and the headings right before it) move onto that sheet too, as long as that moves no
//   more than half a sheet of text;
// - a line the page shows and no print holds (an editor-only line: a banner, a template's
//   guide line) takes no room and keeps no heading: the sheets hold what the print's sheets
//   hold, each slice that much taller (PageMap::unprinted).
PageMap build_page_map(const QTextDocument& Document, double FirstTop, double ContentHeight);

// The same map built a unit at a time (a block or a frame of the root frame, in reading
// order, a table a row at a time), for a document whose layout is made as the walk asks for
// it: a long text, or a long table, is counted in short steps. Each sheet in starts() but
// the last is final once begun. The document must not change while the walk lasts.
class PageMapWalk {
public:
    PageMapWalk(const QTextDocument& Document, double FirstTop, double ContentHeight);
    PageMapWalk(PageMapWalk&&) noexcept;
    PageMapWalk& operator=(PageMapWalk&&) noexcept;
    ~PageMapWalk();

    // Places the next unit, or the next row of a table; false when every unit is placed.
    bool step();
    const std::vector<double>& starts() const;
    // PageMap::unprinted of the sheets begun so far.
    std::vector<double> unprinted() const;

private:
    struct State;
    std::unique_ptr<State> _state;
};
