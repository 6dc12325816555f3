// The paging cursor of a view: the rows it holds around its reading position, at most
// three pages of them, and the steps to the next and previous row, which ask for another
// page past either end of what is held while the view has more rows there.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "platform/files/expr.h"

namespace rt {

// One row of a view: its sort values (the order's items, then the appended keys), and
// per table its record image and whether a joined table had a match.
struct ViewRow {
    std::vector<expr::Value> keys;
    std::vector<std::vector<unsigned char>> images;
    std::vector<char> matched;
};

class ViewCursor {
public:
    // Reads a page next to the rows held (after them forward, before them backward, from
    // the reading's start when none is held) and joins it to them; `got` its rows. An
    // error code, or 0.
    using Fetch = std::function<int(bool forward, long* got)>;

    // Forgets the rows and the position.
    void Clear();
    // A reading from its start: whether there are rows beyond either end is not known.
    void Start() { more_before_ = more_after_ = false; }
    // Every row of the reading at once (a table read whole): Next reads the row after
    // `pos`, Previous the row before `previous_from` until the first step.
    void Hold(std::vector<ViewRow> rows, long pos, long previous_from);

    bool empty() const { return rows_.empty(); }
    // The row held at the end a page is read past.
    const ViewRow& edge(bool forward) const { return forward ? rows_.back() : rows_.front(); }
    // Joins a page read forward (after the rows held) or backward (before them): `full`
    // when the page has as many rows as asked for (more may follow), `from_pivot` when
    // the reading started in the middle of the order (rows may lie on the other side).
    // At most `keep` rows stay held, those farther from the position going.
    void Join(std::deque<ViewRow>& page, bool forward, bool full, bool from_pivot, std::size_t keep);

    // The next or previous row: 0 with `row` set, 0 with `row` null past the end, or the
    // error code of `fetch`.
    int Next(const Fetch& fetch, const ViewRow*& row);
    int Previous(const Fetch& fetch, const ViewRow*& row);

private:
    std::deque<ViewRow> rows_;
    long pos_ = -1;
    bool more_before_ = false;
    bool more_after_ = false;
    long fresh_previous_ = -1;  // held rows just reset: where Previous starts (-1: not so)
};

}  // namespace rt
