#pragma once
// The image control imgx: shows its picture 1:1 from the top-left corner (no stretching,
// no centring, no automatic sizing: its owner sizes it) and reports the mouse in picture
// pixel coordinates. A left press on it captures the mouse until its release; the right and
// middle buttons do not: their moves and releases reach it only over its visible part.
#include "raster/picture.h"

#include <QRect>
#include <QTransform>

#include <optional>

#include <QWidget>

namespace velamo {

// The picture pixel drawn in a device pixel, given that pixel's centre in logical pixels
// from the picture's top-left corner. At a fractional scale a picture pixel covers one or
// two device pixels; the toolkit draws in each device pixel the picture pixel that holds its
// centre, and on a tie the one before.
int picturePixelAt(qreal deviceCentre);

class ImageControl : public QWidget {
    Q_OBJECT
  public:
    // Shows picture, which must outlive the control; every change it signals repaints it.
    explicit ImageControl(Picture& picture, QWidget* parent = nullptr);
    ~ImageControl() override;

    Picture& picture() { return picture_; }
    const Picture& picture() const { return picture_; }

    // Repaints at once; for pixel writes that signal no change.
    void repaintNow();

    // The next change the picture signals repaints only this area (a pen stroke touches a
    // few pixels of a picture that may be millions).
    void repaintNextChangeIn(const QRect& area) { nextChangeArea_ = area; }

    // Whether the picture is empty (none, or no pixels): the canvas then says how to bring
    // one in.
    bool showsNothing() const { return picture_.width() == 0 || picture_.height() == 0; }

  signals:
    // showsNothing() changed.
    void emptinessChanged();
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
    // The picture pixel drawn in the device pixel under the event's position.
    QPoint pictureAt(const QMouseEvent* event) const;
    // From the control's logical pixels to the window's device pixels, as last painted.
    QTransform paintedTransform() const;
    // The device pixel the picture's top-left corner is drawn from under a device
    // transform: the control's place, rounded up to a whole device pixel.
    static QPoint deviceCorner(const QTransform& device);
    const Bitmap* shownBitmap() const;
    // Whether an event at this local point reaches the control: always while the left
    // button captures the mouse, else only where the control is what lies under the cursor.
    bool reaches(const QPoint& local) const;

    Picture& picture_;
    Bitmap renderedVector_;        // a vector picture drawn once per change
    bool leftPressedHere_ = false; // a release over the control is then a click
    bool captured_ = false;        // the left button is held after a press here
    std::optional<QRect> nextChangeArea_;
    bool showedNothing_ = true; // what emptinessChanged() last told
    struct Painted {
        QTransform transform;
        qreal ratio;
        QPoint offset; // in the window, when painted
    };
    std::optional<Painted> painted_;
};

} // namespace velamo
