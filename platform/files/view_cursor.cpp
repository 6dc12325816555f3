#include "platform/files/view_cursor.h"

#include <iterator>
#include <utility>

#include "platform/files/file.h"

namespace rt {

void ViewCursor::Clear() {
    fresh_previous_ = -1;
    rows_.clear();
    pos_ = -1;
}

void ViewCursor::Hold(std::vector<ViewRow> rows, long pos, long previous_from) {
    rows_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    pos_ = pos;
    fresh_previous_ = previous_from;
    more_before_ = more_after_ = false;
}

void ViewCursor::Join(std::deque<ViewRow>& page, bool forward, bool full, bool from_pivot, std::size_t keep) {
    const long got = static_cast<long>(page.size());
    const bool was_empty = rows_.empty();
    const std::size_t cap = keep;
    if (forward) {
        for (ViewRow& r : page) rows_.push_back(std::move(r));
        more_after_ = full;
        if (was_empty) more_before_ = from_pivot;
        if (rows_.size() > cap) {
            std::size_t k = rows_.size() - cap;
            rows_.erase(rows_.begin(), rows_.begin() + static_cast<long>(k));
            pos_ -= static_cast<long>(k);
            more_before_ = true;
        }
    } else {
        for (ViewRow& r : page) rows_.push_front(std::move(r));
        pos_ += got;
        more_before_ = full;
        if (was_empty) more_after_ = from_pivot;
        if (rows_.size() > cap) {
            rows_.resize(cap);
            more_after_ = true;
        }
    }
}

int ViewCursor::Next(const Fetch& fetch, const ViewRow*& row) {
    row = nullptr;
    fresh_previous_ = -1;
    const long size = static_cast<long>(rows_.size());
    if (pos_ + 1 < size) {
        row = &rows_[static_cast<std::size_t>(++pos_)];
        return kNoError;
    }
    if (size > 0 && !more_after_) {
        pos_ = size;
        return kNoError;
    }
    pos_ = size - 1;
    long got = 0;
    int rc = fetch(true, &got);
    if (rc != kNoError) return rc;
    if (got == 0) {
        pos_ = static_cast<long>(rows_.size());
        return kNoError;
    }
    row = &rows_[static_cast<std::size_t>(++pos_)];
    return kNoError;
}

int ViewCursor::Previous(const Fetch& fetch, const ViewRow*& row) {
    row = nullptr;
    // Held rows just reset: Previous reads the row before the place of the reset.
    if (fresh_previous_ >= 0) pos_ = fresh_previous_;
    fresh_previous_ = -1;
    const long size = static_cast<long>(rows_.size());
    if (pos_ - 1 >= 0 && pos_ - 1 < size) {
        row = &rows_[static_cast<std::size_t>(--pos_)];
        return kNoError;
    }
    if (size > 0 && !more_before_) {
        pos_ = -1;
        return kNoError;
    }
    pos_ = 0;
    long got = 0;
    int rc = fetch(false, &got);
    if (rc != kNoError) return rc;
    if (got == 0) {
        pos_ = -1;
        return kNoError;
    }
    row = &rows_[static_cast<std::size_t>(--pos_)];
    return kNoError;
}

}  // namespace rt
