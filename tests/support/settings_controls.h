#pragma once
// The controls of the settings dialog, found by their names.
#include "settings/frm_fayarlar.h"
#include "support/named_child.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>

namespace velamo::test {

struct SettingsControls {
    QCheckBox* chk1;
    QComboBox* ComboBox1;
    QCheckBox* chk2;
    QCheckBox* chk3;
    QLabel* Label1;
    QFrame* Bevel1;
    QLabel* Label2;
};

inline SettingsControls controlsOf(const Tfayarlar& d) {
    return {namedChild<QCheckBox>(d, "chk1"), namedChild<QComboBox>(d, "ComboBox1"),
            namedChild<QCheckBox>(d, "chk2"), namedChild<QCheckBox>(d, "chk3"),
            namedChild<QLabel>(d, "Label1"),  namedChild<QFrame>(d, "Bevel1"),
            namedChild<QLabel>(d, "Label2")};
}

} // namespace velamo::test
