#include "platform/qt/mdi_arrange.h"

#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "platform/qt/qt_window.h"

namespace rt::qt {

namespace {

// The children an arrangement moves: shown and not minimized, in the given order.
QList<QMdiSubWindow*> Arranged(QMdiArea& area, QMdiArea::WindowOrder order) {
    QList<QMdiSubWindow*> out;
    for (QMdiSubWindow* s : area.subWindowList(order))
        if (s->isVisible() && !s->isMinimized()) out << s;
    return out;
}

// The area's room for its children: all of its inside, also while scroll bars show
// because a child lies beyond it (they go once the children are inside).
QSize Room(const QMdiArea& area) { return area.contentsRect().size(); }

bool FixedSize(const QMdiSubWindow* s) { return s->property(kFixedSizeProperty).toBool(); }

// The least size of a child: a window of a fixed size keeps its own; a resizable one
// is never made smaller than its procedure keeps it.
QSize LeastSize(const QMdiSubWindow* s) {
    if (FixedSize(s)) return s->size();
    return s->minimumSize().expandedTo(QSize(1, 1));
}

// A child at its normal size (a maximized one is restored first), so that its frame and
// close box lie inside the area again.
void Restore(QMdiSubWindow* s) {
    if (s->isMaximized()) s->showNormal();
}

}  // namespace

// Each child keeps its size (a larger one is fitted to the area), and each lies one title
// bar lower and further right than the one beneath it; the window in front stays in
// front. A child that would run past the area starts again at its top left corner.
void CascadeChildren(QMdiArea& area) {
    const QList<QMdiSubWindow*> children = Arranged(area, QMdiArea::StackingOrder);
    if (children.isEmpty()) return;
    const QSize room = Room(area);
    QStyleOptionTitleBar title;
    title.initFrom(children.front());
    const int step = std::max(
        1, children.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, &title, children.front()));
    int offset = 0;
    for (QMdiSubWindow* s : children) {
        Restore(s);
        QSize size = s->size();
        if (!FixedSize(s)) size = size.boundedTo(room).expandedTo(LeastSize(s));
        if (offset > 0 && (offset + size.width() > room.width() || offset + size.height() > room.height()))
            offset = 0;
        s->setGeometry(QRect(QPoint(offset, offset), size));
        s->raise();
        offset += step;
    }
}

namespace {

// One axis of a tiling: where each of a run of parts starts and how far it reaches in
// `room`, each part needing at least its `need`. While every part fits an equal share
// the room is shared equally; while they fit together, in proportion to their needs.
// Otherwise each keeps its need, one after the other, so that none covers another: the
// last reach beyond the room (the frame's area scrolls to them).
struct Span {
    int start, extent;
};
std::vector<Span> Spread(int room, const std::vector<int>& need) {
    const int n = static_cast<int>(need.size());
    std::vector<Span> out;
    long long total = 0;
    bool equal = true;
    for (int v : need) {
        total += v;
        equal = equal && static_cast<long long>(v) * n <= room;
    }
    if (equal || total <= room) {
        long long before = 0;
        for (int i = 0; i < n; ++i) {
            const long long after = before + need[static_cast<std::size_t>(i)];
            const int start =
                static_cast<int>(equal ? room * static_cast<long long>(i) / n : room * before / total);
            const int end =
                static_cast<int>(equal ? room * static_cast<long long>(i + 1) / n : room * after / total);
            out.push_back({start, end - start});
            before = after;
        }
        return out;
    }
    int start = 0;
    for (int v : need) {
        out.push_back({start, v});
        start += v;
    }
    return out;
}

// A tiling: the children, in the order they were opened, in runs side by side (a row) or
// one above the other (a column); the runs follow each other down or across. `runs` holds
// how many children each run takes.
struct Tiling {
    bool columns = false;
    std::vector<int> runs;
};

// Each child's cell in `room` under a tiling, for children of the given least sizes.
std::vector<QRect> Cells(QSize room, const std::vector<QSize>& least, const Tiling& t) {
    auto along = [&](QSize s) { return t.columns ? s.height() : s.width(); };
    auto across = [&](QSize s) { return t.columns ? s.width() : s.height(); };
    const QSize turned = t.columns ? QSize(room.height(), room.width()) : room;
    std::vector<int> thickness;
    std::size_t first = 0;
    for (int run : t.runs) {
        int most = 1;
        for (int k = 0; k < run; ++k)
            most = std::max(most, across(least[first + static_cast<std::size_t>(k)]));
        thickness.push_back(most);
        first += static_cast<std::size_t>(run);
    }
    const std::vector<Span> lanes = Spread(turned.height(), thickness);
    std::vector<QRect> cells;
    first = 0;
    for (std::size_t r = 0; r < t.runs.size(); ++r) {
        std::vector<int> need;
        for (int k = 0; k < t.runs[r]; ++k) need.push_back(along(least[first + static_cast<std::size_t>(k)]));
        for (const Span& x : Spread(turned.width(), need)) {
            const Span& y = lanes[r];
            cells.push_back(t.columns ? QRect(y.start, x.start, y.extent, x.extent)
                                      : QRect(x.start, y.start, x.extent, y.extent));
        }
        first += static_cast<std::size_t>(t.runs[r]);
    }
    return cells;
}

// The tilings weighed for n children: every division of the order into runs, in rows and
// in columns (for many children only runs of one length).
std::vector<Tiling> Tilings(int n) {
    std::vector<Tiling> out;
    for (bool columns : {false, true}) {
        if (n <= 10) {
            for (unsigned cuts = 0; cuts < (1u << (n - 1)); ++cuts) {
                Tiling t{columns, {1}};
                for (int i = 1; i < n; ++i) {
                    if (cuts & (1u << (i - 1)))
                        t.runs.push_back(1);
                    else
                        ++t.runs.back();
                }
                out.push_back(std::move(t));
            }
        } else {
            for (int length = 1; length <= n; ++length) {
                Tiling t{columns, {}};
                for (int left = n; left > 0; left -= length) t.runs.push_back(std::min(length, left));
                out.push_back(std::move(t));
            }
        }
    }
    return out;
}

}  // namespace

// The area is divided into runs of children (rows, or columns) in the order they were
// opened, the room shared among the runs and within each run (see Spread); a child fills
// its cell and is never smaller than its least size, and no child covers another, so that
// every title bar with its close box shows whichever child is in front. Of the possible
// divisions the one is taken that leaves the least of the title bars outside the area,
// then reaches least beyond it (none when the area holds the least sizes), then is the
// nearest to a square grid, then keeps its runs of one length, rows before columns.
void TileChildren(QMdiArea& area) {
    const QList<QMdiSubWindow*> children = Arranged(area, QMdiArea::CreationOrder);
    const int n = static_cast<int>(children.size());
    if (n == 0) return;
    for (QMdiSubWindow* s : children) Restore(s);
    const QSize room = Room(area);
    std::vector<QSize> least;
    for (QMdiSubWindow* s : children) least.push_back(LeastSize(s));
    QStyleOptionTitleBar title;
    title.initFrom(children.front());
    const int bar = std::max(
        1, children.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, &title, children.front()));
    int squarest = 1;
    while (squarest * squarest < n) ++squarest;
    auto place = [&](const std::vector<QRect>& cells) {
        std::vector<QRect> out;
        for (int i = 0; i < n; ++i) {
            const QRect& c = cells[static_cast<std::size_t>(i)];
            const QSize size = FixedSize(children[i])
                                   ? children[i]->size()
                                   : c.size().expandedTo(least[static_cast<std::size_t>(i)]);
            out.emplace_back(c.topLeft(), size);
        }
        return out;
    };
    struct Score {
        long long hidden, beyond;
        int unsquare, shape;
        auto Key() const { return std::tie(hidden, beyond, unsquare, shape); }
    };
    std::vector<QRect> best;
    Score best_score{};
    const QRect inside(QPoint(0, 0), room);
    for (const Tiling& t : Tilings(n)) {
        std::vector<QRect> rects = place(Cells(room, least, t));
        Score sc{0, 0, 0, 0};
        QRect all;
        for (const QRect& r : rects) {
            const QRect strip(r.topLeft(), QSize(r.width(), bar));
            const QRect shown = strip.intersected(inside);
            sc.hidden += static_cast<long long>(strip.width()) * strip.height() -
                         static_cast<long long>(shown.width()) * shown.height();
            all = all.united(r);
        }
        sc.beyond =
            std::max(0, all.right() + 1 - room.width()) + std::max(0, all.bottom() + 1 - room.height());
        const int longest = *std::max_element(t.runs.begin(), t.runs.end());
        const int grid_columns = t.columns ? static_cast<int>(t.runs.size()) : longest;
        sc.unsquare = std::abs(grid_columns - squarest);
        bool regular = true;
        for (std::size_t r = 0; r + 1 < t.runs.size(); ++r) regular = regular && t.runs[r] == t.runs.front();
        regular = regular && t.runs.back() <= t.runs.front();
        sc.shape = (regular ? 0 : 2) + (t.columns ? 1 : 0);
        if (best.empty() || sc.Key() < best_score.Key()) {
            best = std::move(rects);
            best_score = sc;
        }
    }
    for (int i = 0; i < n; ++i) children[i]->setGeometry(best[static_cast<std::size_t>(i)]);
}

// Minimized children line up along the bottom of the area.
void ArrangeIcons(QMdiArea& area) {
    int x = 0;
    for (QMdiSubWindow* s : area.subWindowList()) {
        if (!s->isMinimized()) continue;
        s->move(x, area.viewport()->height() - s->height());
        x += s->width();
    }
}

}  // namespace rt::qt
