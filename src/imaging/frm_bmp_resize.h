#pragma once
// The resize dialog "Boyutlandır": created hidden at start and kept for the whole run.
#include <QDialog>

namespace velamo {

class Tbmp_resize : public QDialog {
    Q_OBJECT
  public:
    explicit Tbmp_resize(QWidget* parent = nullptr);
};

// The one resize dialog of the run; set before its constructor runs.
extern Tbmp_resize* bmp_resize;

} // namespace velamo
