#pragma once
// The image control imgx: shows its picture 1:1 from the top-left corner (no stretching,
// no centring, no automatic sizing: its owner sizes it) and reports the mouse in picture
// pixel coordinates.
#include "platform/picture.h"

#include <QWidget>

namespace velamo {

class ImageControl : public QWidget {
    Q_OBJECT
  public:
    explicit ImageControl(QWidget* parent = nullptr);

    // The picture; every change it signals repaints the control.
    Picture& picture() { return picture_; }
    const Picture& picture() const { return picture_; }

    // Repaints at once; for pixel writes that signal no change.
    void repaintNow();

  signals:
    // Any button; x, y in picture pixels (outside the picture while a press holds the mouse).
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void mouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // The left button released over the control after being pressed there; comes before
    // that release's mouseUp.
    void clicked();
    // Comes before the second press's mouseDown.
    void doubleClicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void pictureChanged();
    const Bitmap* shownBitmap() const;

    Picture picture_;
    Bitmap renderedVector_; // a vector picture drawn once per change
    bool leftPressedHere_ = false;
};

} // namespace velamo
