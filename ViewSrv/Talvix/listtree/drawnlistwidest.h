// The widest label of a one-column list with single-line labels, taken over the rows from
// the top index to the last: the list's total width, which its scroll bars and rows
// follow after every change. Kept as rows come, go and are measured, so that a change
// costs what it touches rather than a walk over every row.
//
// The list tells every change; what the keeper cannot follow (rows before the top,
// a widest row that goes or shrinks, all heights forgotten) makes it forget, and the next
// question walks the rows again.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

struct DrawnListItem;

class DrawnWidestLabel {
public:
    // A row (record, the row it stood in) whose measure is to be taken in.
    using Pending = std::pair<DrawnListItem *, int>;

    // The widest right edge known for the rows from `top`; false when it must be walked
    // for again.
    bool Known(int top, int *right) const
    {
        if (!m_valid || m_top != top)
            return false;
        *right = m_right;
        return true;
    }
    // The rows came or were forgotten since the last answer, to be measured and taken in.
    std::vector<Pending> TakePending() { return std::move(m_pending); }
    // The walk's answer, unless the rows changed meanwhile (`epoch` as it stood when the
    // walk began).
    void Set(int top, int right, unsigned epoch)
    {
        if (epoch != m_epoch)
            return;
        m_valid = true;
        m_top = top;
        m_right = right;
        m_pending.clear();
    }
    unsigned Epoch() const { return m_epoch; }
    void Forget()
    {
        ++m_epoch;
        m_valid = false;
        m_pending.clear();
    }

    // `count` rows came at `row` (records at `records`).
    void RowsInserted(int row, DrawnListItem *const *records, int count)
    {
        if (!m_valid) {
            ++m_epoch;
            return;
        }
        // Rows before the top shift the rows that the range holds.
        if (row < m_top) {
            Forget();
            return;
        }
        for (int i = 0; i < count; ++i)
            m_pending.emplace_back(records[i], row + i);
    }
    // Rows go from `row`; `right` is the widest measure among them (-1 for none).
    void RowsRemoved(int row, int right)
    {
        // A row waiting to be measured may be one that goes; rows before the top shift.
        if (!m_valid || right >= m_right || row < m_top || !m_pending.empty())
            Forget();
    }
    // The row's measure is forgotten (it will be taken again): `right` is what it was
    // measured as, or -1.
    void RowForgotten(DrawnListItem *record, int row, int right)
    {
        if (!m_valid) {
            ++m_epoch;
            return;
        }
        if (row < m_top)
            return;
        if (right >= m_right)
            Forget();
        else
            m_pending.emplace_back(record, row);
    }
    // The row was measured: `before` is its earlier measure (-1 for none), `now` the new.
    void RowMeasured(int row, int before, int now)
    {
        if (!m_valid || row < m_top)
            return;
        if (before >= m_right && now < before)
            Forget();
        else
            m_right = std::max(m_right, now);
    }

private:
    bool m_valid = false;
    int m_top = 0;
    int m_right = 0;
    std::vector<Pending> m_pending;
    // Counts the changes made while nothing is known, so that a walk during which the rows
    // changed (an owner answering a callback) does not store its answer.
    unsigned m_epoch = 0;
};
