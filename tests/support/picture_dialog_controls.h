#pragma once
// The controls of the resize and margins dialogs, found by their names.
#include "imaging/frm_bmp_resize.h"
#include "imaging/frm_resim_bosluklari.h"
#include "support/named_child.h"
#include "widgets/spin_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace velamo::test {

struct ResizeControls {
    QLabel* Label2;
    QLabel* Label1;
    QLabel* Label3;
    QLabel* Label4;
    SpinEdit* wi;
    SpinEdit* he;
    QPushButton* Button1;
    QPushButton* Button2;
    QComboBox* c1;
    QComboBox* c2;
    QCheckBox* chk1;
};

inline ResizeControls controlsOf(const Tbmp_resize& d) {
    return {namedChild<QLabel>(d, "Label2"),       namedChild<QLabel>(d, "Label1"),
            namedChild<QLabel>(d, "Label3"),       namedChild<QLabel>(d, "Label4"),
            namedChild<SpinEdit>(d, "wi"),         namedChild<SpinEdit>(d, "he"),
            namedChild<QPushButton>(d, "Button1"), namedChild<QPushButton>(d, "Button2"),
            namedChild<QComboBox>(d, "c1"),        namedChild<QComboBox>(d, "c2"),
            namedChild<QCheckBox>(d, "chk1")};
}

struct MarginsControls {
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8;
    SpinEdit *q1, *q2, *q3, *q4;
    QLabel *Label9, *Label10, *Label11, *Label12;
    QPushButton *Button1, *Button2;
    QCheckBox* chk1;
};

inline MarginsControls controlsOf(const Tresim_bosluklari& d) {
    auto label = [&d](const char* name) { return namedChild<QLabel>(d, name); };
    auto box = [&d](const char* name) { return namedChild<SpinEdit>(d, name); };
    return {label("Label1"),
            label("Label2"),
            label("Label3"),
            label("Label4"),
            label("Label5"),
            label("Label6"),
            label("Label7"),
            label("Label8"),
            box("q1"),
            box("q2"),
            box("q3"),
            box("q4"),
            label("Label9"),
            label("Label10"),
            label("Label11"),
            label("Label12"),
            namedChild<QPushButton>(d, "Button1"),
            namedChild<QPushButton>(d, "Button2"),
            namedChild<QCheckBox>(d, "chk1")};
}

} // namespace velamo::test
