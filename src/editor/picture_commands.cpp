// The format menu (invert, grey, colour depth), the resize and the margins commands.
#include "editor/frm_img_duzenle.h"
#include "editor/image_control.h"
#include "editor/tag.h"
#include "imaging/frm_bmp_resize.h"
#include "imaging/frm_resim_bosluklari.h"
#include "imaging/var_global.h"
#include "raster/error.h"
#include "widgets/spin_edit.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QToolButton>

#include <cmath>
#include <limits>
#include <memory>

namespace velamo {

namespace {

constexpr int kGreyTag = 9;
constexpr int kPercent = 1;

// A percent value of a starting size as pixels, in 64 bits; the box then holds it within
// its range. Returns the size asked for, which a failure names rather than the held one.
std::int64_t percentToPixels(SpinEdit& box) {
    const std::int64_t product = std::int64_t(box.Value()) * box.Tag();
    const auto asked = std::int64_t(std::trunc(double(product) / 100.0));
    box.setValue(asked);
    return asked;
}

} // namespace

// Format menu ---------------------------------------------------------------------------

void Timg_duzenle::BitBtn2Click() {
    popUpBelow(mnxxp, BitBtn2);
}

void Timg_duzenle::RenkleriTersevir1Click() {
    InvertImage(imgx->picture().bitmap());
    imgx->repaintNow(); // the inversion signals no change
}

void Timg_duzenle::q8Click(QAction* entry) {
    if (tagOf(entry) == kGreyTag)
        GrayscaleImage(imgx->picture().bitmap());
    imgx->repaintNow();
}

void Timg_duzenle::eren1Click(QAction* entry) {
    entry->setChecked(true);
    const int code = tagOf(entry);
    if (code < 1 || code > 7)
        return;
    Bitmap& bitmap = imgx->picture().bitmap();
    try {
        bitmap.setPixelFormat(static_cast<PixelFormat>(code));
    } catch (...) {
        // The picture keeps its depth, and the tick shows that depth rather than the one
        // that could not be made.
        const int kept = PixelFormatCode(bitmap);
        for (QAction* other : depthGroup->actions())
            other->setChecked(tagOf(other) == kept);
        throw;
    }
}

// Resize --------------------------------------------------------------------------------

void Timg_duzenle::Button4Click() {
    ResetSelection(true);
    if (!resizeForm_)
        return; // given at start, before any command can run
    Tbmp_resize& dialog = *resizeForm_;
    Picture& picture = imgx->picture();
    // The dialog is not shown yet: these writes start no coupling.
    dialog.wi->setValue(picture.width());
    dialog.wi->setTag(dialog.wi->Value());
    dialog.he->setValue(picture.height());
    dialog.he->setTag(dialog.he->Value());
    if (!dialog.runModal())
        return;

    AddHistoryOf(QStringLiteral("Kırpma"), [&] {
        const std::int64_t askedWidth = dialog.c1->currentIndex() == kPercent
                                            ? percentToPixels(*dialog.wi)
                                            : dialog.wi->Value();
        const std::int64_t askedHeight = dialog.c2->currentIndex() == kPercent
                                             ? percentToPixels(*dialog.he)
                                             : dialog.he->Value();
        const int width = dialog.wi->Value();
        const int height = dialog.he->Value();

        // The image control takes the new size only once the picture has it, so that a
        // stretch that cannot be done leaves both as they were.
        QString failure;
        if (!StretchToSize(picture.bitmap(), width, height, &failure))
            throw Error(QStringLiteral("Resim %1 x %2 piksele boyutlandırılamadı: %3")
                            .arg(askedWidth)
                            .arg(askedHeight)
                            .arg(failure));
        imgx->resize(imgx->width(), height);
        imgx->resize(width, imgx->height());
    });
}

// Margins -------------------------------------------------------------------------------

void Timg_duzenle::SetWaitCursor(bool on) {
    // One screen-wide cursor, as a single setting: on replaces it, off takes it away.
    if (on) {
        if (QGuiApplication::overrideCursor())
            QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
}

void Timg_duzenle::SpeedButton2Click() {
    ResetSelection(true);
    // Made for this command and freed at its end, whatever happens.
    const std::unique_ptr<Tresim_bosluklari> dialog(new Tresim_bosluklari(nullptr));
    marginsForm = dialog.get();
    struct Forget {
        Tresim_bosluklari*& form;
        ~Forget() { form = nullptr; }
    } forget{marginsForm};
    if (!dialog->runModal())
        return;

    AddHistoryOf(QStringLiteral("Marj ayarı"), [&] {
        const std::int64_t newHeight =
            std::int64_t(dialog->q3->Value()) + imgx->height() + dialog->q4->Value();
        const std::int64_t newWidth =
            std::int64_t(dialog->q1->Value()) + imgx->width() + dialog->q2->Value();
        constexpr std::int64_t kLargest = std::numeric_limits<int>::max();
        if (newWidth > kLargest || newHeight > kLargest)
            throw Error(QStringLiteral("Boşluklar eklenemedi: resim çok büyük olurdu."));
        AddMargins(int(newWidth), int(newHeight));
    });
}

void Timg_duzenle::AddMargins(int newWidth, int newHeight) {
    SetWaitCursor(true);
    // The cursor and the image come back also when the copy fails.
    struct Restore {
        Timg_duzenle& window;
        ~Restore() {
            window.imgx->show();
            window.SetWaitCursor(false);
        }
    } restore{*this};

    const int height = imgx->height();
    const int width = imgx->width();
    const int left = marginsForm ? marginsForm->q1->Value() : 0;
    const int top = marginsForm ? marginsForm->q3->Value() : 0;
    Picture& picture = imgx->picture();
    imgx->hide();
    Bitmap framed;
    try {
        framed = FramedCopy(picture.bitmap(), width, height, newWidth, newHeight, left, top);
    } catch (const Error& e) {
        throw Error(QStringLiteral("Boşluklar eklenemedi (%1 x %2 piksel): %3")
                        .arg(newWidth)
                        .arg(newHeight)
                        .arg(e.message()));
    }
    if (picture.hasGraphic())
        picture.clear();
    imgx->resize(imgx->width(), framed.height());
    imgx->resize(framed.width(), imgx->height());
    picture.bitmap() = std::move(framed);
}

} // namespace velamo
