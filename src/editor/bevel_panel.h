#pragma once
// A panel with the classic one-pixel bevel: raised or lowered, drawn a border width in from
// its edge. Children are placed in its own coordinates.
#include <QWidget>

namespace velamo {

class BevelPanel : public QWidget {
    Q_OBJECT
  public:
    enum class Bevel { Raised, Lowered };

    BevelPanel(Bevel inner, int borderWidth, QWidget* parent = nullptr);

    Bevel innerBevel() const { return inner_; }
    int borderWidth() const { return borderWidth_; }
    // Where aligned children go: inside the border and the bevel.
    QRect clientRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Bevel inner_;
    int borderWidth_;
};

} // namespace velamo
