#pragma once
// The scrolled area of the scroll box: as large as the extent of its children, so that the
// box scrolls exactly over the picture (and a frame reaching past it).
#include <QWidget>

namespace velamo {

class ScrollContent : public QWidget {
    Q_OBJECT
  public:
    explicit ScrollContent(QWidget* parent = nullptr);

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fitToChildren();
};

} // namespace velamo
