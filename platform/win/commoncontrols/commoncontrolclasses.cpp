#include "commoncontrolclasses.h"

#include "systemclasses.h"

namespace {

// The classes are added when the layer is loaded, so that they are there before any
// program makes a window, as the system's own classes are.
[[maybe_unused]] const bool added = [] {
    const int word = static_cast<int>(sizeof(LONG_PTR));
    qelwin::AddSystemClasses({
        {"msctls_progress32", qelwin::ProgressBarProcedure, qelwin::kProgressBarExtraBytes},
        {"SysListView32", qelwin::ListViewProcedure, word},
        {"SysTreeView32", qelwin::TreeViewProcedure, word},
        {"tooltips_class32", qelwin::ToolTipProcedure, word},
    });
    return true;
}();

} // namespace
