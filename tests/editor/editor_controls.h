#pragma once
// The editor window's controls that tests press, and the read-outs they read, as a user
// does: found through the widget tree by the names they are given.
#include "editor/bevel_panel.h"
#include "editor/frm_img_duzenle.h"
#include "editor/image_control.h"
#include "editor/shape_frame.h"
#include "history/frm_BitmapChache.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <gtest/gtest.h>

namespace velamo::test {

struct EditorControls {
    explicit EditorControls(Timg_duzenle& window) {
        // Each under its own panel or menu: the settings and history dialogs over the window
        // have controls of the same names.
        Panel1 = ownPanel(window, "Panel1");
        Panel2 = ownPanel(window, "Panel2");
        ScrollBox1 = child<QScrollArea>(Panel2, "ScrollBox1");
        imgx = child<ImageControl>(ScrollBox1, "imgx");
        Shape1 = child<ShapeFrame>(ScrollBox1, "Shape1");
        SpeedButton3 = child<QToolButton>(Panel1, "SpeedButton3");
        SpeedButton4 = child<QToolButton>(Panel1, "SpeedButton4");
        Button3 = child<QToolButton>(Panel1, "Button3");
        SpeedButton2 = child<QToolButton>(Panel1, "SpeedButton2");
        spkalem = child<QToolButton>(Panel1, "spkalem");
        Button4 = child<QToolButton>(Panel1, "Button4");
        BitBtn4 = child<QToolButton>(Panel1, "BitBtn4");
        spxpwww = child<QToolButton>(Panel1, "spxpwww");
        sprenksec = child<QToolButton>(Panel1, "sprenksec");
        SpeedButton1 = child<QToolButton>(Panel1, "SpeedButton1");
        btnsecxx5 = child<QToolButton>(Panel1, "btnsecxx5");
        btnsecxx4 = child<QToolButton>(Panel1, "btnsecxx4");
        btnsecxx2 = child<QToolButton>(Panel1, "btnsecxx2");
        btnsecxx3 = child<QToolButton>(Panel1, "btnsecxx3");
        btnsecxx = child<QToolButton>(Panel1, "btnsecxx");
        BitBtn3 = child<QToolButton>(Panel1, "BitBtn3");
        btnkopyala = child<QToolButton>(Panel1, "btnkopyala");
        BitBtn2 = child<QToolButton>(Panel1, "BitBtn2");
        BitBtn1 = child<QToolButton>(Panel1, "BitBtn1");
        btnpx = child<QToolButton>(Panel1, "btnpx");
        SpeedButton5 = child<QToolButton>(Panel1, "SpeedButton5");
        lblcizgi_rengi = child<QLabel>(Panel1, "lblcizgi_rengi");
        xC_ = child<QLabel>(Panel1, "xC_");
        oncolorR = child<QLabel>(Panel1, "oncolorR");
        oncolorG = child<QLabel>(Panel1, "oncolorG");
        oncolorB = child<QLabel>(Panel1, "oncolorB");
        xxx_ = child<QLabel>(Panel1, "xxx_");
        yyy_ = child<QLabel>(Panel1, "yyy_");
        xxx_2 = child<QLabel>(Panel1, "xxx_2");
        yyy_2 = child<QLabel>(Panel1, "yyy_2");
        mncizimxx = child<QMenu>(&window, "mncizimxx", Qt::FindDirectChildrenOnly);
        mnxxp = child<QMenu>(&window, "mnxxp", Qt::FindDirectChildrenOnly);
        mnxyz = child<QMenu>(&window, "mnxyz", Qt::FindDirectChildrenOnly);
        N1Px1 = child<QAction>(mncizimxx, "N1Px1");
        N3Px1 = child<QAction>(mncizimxx, "N3Px1");
        N5Px1 = child<QAction>(mncizimxx, "N5Px1");
        N7Px1 = child<QAction>(mncizimxx, "N7Px1");
        RenkleriTersevir1 = child<QAction>(mnxxp, "RenkleriTersevir1");
        q9 = child<QAction>(mnxxp, "q9");
        N1 = child<QAction>(mnxxp, "N1");
        eren1 = child<QAction>(mnxxp, "eren1");
        eren2 = child<QAction>(mnxxp, "eren2");
        eren3 = child<QAction>(mnxxp, "eren3");
        eren4 = child<QAction>(mnxxp, "eren4");
        eren5 = child<QAction>(mnxxp, "eren5");
        eren6 = child<QAction>(mnxxp, "eren6");
        eren7 = child<QAction>(mnxxp, "eren7");
        Pix1 = child<QAction>(mnxyz, "Pix1");
        inches1 = child<QAction>(mnxyz, "inches1");
        Centi1 = child<QAction>(mnxyz, "Centi1");
        Mm1 = child<QAction>(mnxyz, "Mm1");
        toolGroup = spkalem ? spkalem->group() : nullptr;
        penWidthGroup = N1Px1 ? N1Px1->actionGroup() : nullptr;
        depthGroup = eren1 ? eren1->actionGroup() : nullptr;
        // Made by the program, over the window; none for a window made alone.
        historyForm = window.findChild<TBitmapChache_*>(QString(), Qt::FindDirectChildrenOnly);
    }

    BevelPanel *Panel1 = nullptr, *Panel2 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    ImageControl* imgx = nullptr;
    ShapeFrame* Shape1 = nullptr;
    QToolButton *SpeedButton3 = nullptr, *SpeedButton4 = nullptr, *Button3 = nullptr,
                *SpeedButton2 = nullptr, *spkalem = nullptr, *Button4 = nullptr, *BitBtn4 = nullptr,
                *spxpwww = nullptr, *sprenksec = nullptr, *SpeedButton1 = nullptr,
                *btnsecxx5 = nullptr, *btnsecxx4 = nullptr, *btnsecxx2 = nullptr,
                *btnsecxx3 = nullptr, *btnsecxx = nullptr, *BitBtn3 = nullptr,
                *btnkopyala = nullptr, *BitBtn2 = nullptr, *BitBtn1 = nullptr, *btnpx = nullptr,
                *SpeedButton5 = nullptr;
    QLabel *lblcizgi_rengi = nullptr, *xC_ = nullptr, *oncolorR = nullptr, *oncolorG = nullptr,
           *oncolorB = nullptr, *xxx_ = nullptr, *yyy_ = nullptr, *xxx_2 = nullptr,
           *yyy_2 = nullptr;
    QMenu *mncizimxx = nullptr, *mnxxp = nullptr, *mnxyz = nullptr;
    QAction *N1Px1 = nullptr, *N3Px1 = nullptr, *N5Px1 = nullptr, *N7Px1 = nullptr,
            *RenkleriTersevir1 = nullptr, *q9 = nullptr, *N1 = nullptr, *eren1 = nullptr,
            *eren2 = nullptr, *eren3 = nullptr, *eren4 = nullptr, *eren5 = nullptr,
            *eren6 = nullptr, *eren7 = nullptr, *Pix1 = nullptr, *inches1 = nullptr,
            *Centi1 = nullptr, *Mm1 = nullptr;
    QButtonGroup* toolGroup = nullptr;
    QActionGroup *penWidthGroup = nullptr, *depthGroup = nullptr;
    TBitmapChache_* historyForm = nullptr;

  private:
    // The panel of the window itself, not one of a dialog over it.
    static BevelPanel* ownPanel(Timg_duzenle& window, const char* name) {
        for (BevelPanel* panel : window.findChildren<BevelPanel*>(QLatin1String(name)))
            if (panel->window() == &window)
                return panel;
        ADD_FAILURE() << "no control named " << name;
        return nullptr;
    }
    template <class T>
    static T* child(QObject* parent, const char* name,
                    Qt::FindChildOptions options = Qt::FindChildrenRecursively) {
        T* found = parent ? parent->findChild<T*>(QLatin1String(name), options) : nullptr;
        if (!found)
            ADD_FAILURE() << "no control named " << name;
        return found;
    }
};

} // namespace velamo::test
