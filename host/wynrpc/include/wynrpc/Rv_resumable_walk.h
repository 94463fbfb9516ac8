// The resumable walk of Rv_visitor.h over an array, whatever keeps its elements: begin_array,
// visitElement(i) for each element from where a stopped walk left off, end_array, each stop reported to
// the visitor by its position.
#pragma once

#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_visitor.h>

#include <algorithm>

namespace wynrpc {

// visitElement(i) walks element i and returns whether the walk goes on.
template <typename VisitElement>
bool WalkResumably(const Rv_array& array, Rv_visitor& visitor, VisitElement visitElement) {
    int resume = 0;
    if (!visitor.is_resuming(array, resume)) resume = 0;
    const int count = array.get_member_count();
    if (resume <= 0 && !visitor.begin_array(array, count)) {
        visitor.set_stop_position(array, 0);
        return false;
    }
    const int start = resume > 1 ? std::min(resume - 1, count) : 0;
    int position = start + 1;
    for (int i = start; i < count; ++i) {
        if (!visitElement(i)) {
            visitor.set_stop_position(array, position);
            return false;
        }
        ++position;
    }
    if (position < resume) return true;
    if (!visitor.end_array(array)) {
        visitor.set_stop_position(array, position);
        return false;
    }
    return true;
}

}  // namespace wynrpc
