#pragma once
// The controls of the history window, found by their names.
#include "history/frm_BitmapChache.h"
#include "support/named_child.h"

#include <QFrame>
#include <QPushButton>

namespace velamo::test {

struct HistoryControls {
    HistoryList* lstx;
    QFrame* Panel1;
    QPushButton* Button2;
};

inline HistoryControls controlsOf(const TBitmapChache_& w) {
    return {namedChild<HistoryList>(w, "lstx"), namedChild<QFrame>(w, "Panel1"),
            namedChild<QPushButton>(w, "Button2")};
}

} // namespace velamo::test
