#include "history/frm_BitmapChache.h"
#include "widgets/accessible_names.h"
#include "widgets/design_font.h"

#include "platform/window_visibility.h"
#include "widgets/message_boxes.h"

#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace velamo {

namespace {

constexpr int kItemHeight = 13;

class FixedHeightDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(kItemHeight);
        return size;
    }
};

} // namespace

const QString TBitmapChache_::kAlreadyShownText = QStringLiteral("\r\nişlem yapılmamış...");

HistoryList::HistoryList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setItemDelegate(new FixedHeightDelegate(this));
}

int HistoryList::selectedRow() const {
    const QListWidgetItem* item = currentItem();
    return item && item->isSelected() ? row(item) : -1;
}

void HistoryList::focusInEvent(QFocusEvent* event) {
    // The view makes the first entry current when it gets the focus without one; a list
    // box selects nothing until the user does, and the first key press then selects the
    // first entry (and restores it).
    const bool hadCurrent = currentIndex().isValid();
    QListWidget::focusInEvent(event);
    if (!hadCurrent && selectedItems().isEmpty())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void HistoryList::keyPressEvent(QKeyEvent* event) {
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before && currentRow() >= 0)
        emit userSelected(currentRow());
}

void HistoryList::mousePressEvent(QMouseEvent* event) {
    // Only the left button selects, as in a list box; a click on the selected entry
    // still counts, so an entry can be put back again after further edits.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
    if (indexAt(event->position().toPoint()).isValid() && currentRow() >= 0)
        emit userSelected(currentRow());
}

void HistoryList::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
}

void HistoryList::mouseMoveEvent(QMouseEvent* event) {
    const int before = currentRow();
    QListWidget::mouseMoveEvent(event);
    if ((event->buttons() & Qt::LeftButton) && currentRow() != before && currentRow() >= 0)
        emit userSelected(currentRow());
}

TBitmapChache_::TBitmapChache_(HistoryStore& store, QWidget* parent)
    : QWidget(parent, Qt::Window), store_(store) {
    setObjectName(QStringLiteral("BitmapChache_"));
    setWindowTitle(QStringLiteral("Geçmiş [F5]"));
    setFont(designFont(11));
    move(233, 119);
    resize(278, 289);
    setMaximumWidth(278);

    lstx = new HistoryList(this);
    lstx->setObjectName(QStringLiteral("lstx"));
    lstx->setAccessibleName(QStringLiteral("Geçmiş"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setFixedHeight(32);
    // Only holds the button: a reader passes over it, as over any other filler.
    setAccessibleRole(Panel1, QAccessible::Client);

    Button2 = new QPushButton(QStringLiteral("Geçmişi Temizle"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(3, 4, 86, 25);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(lstx, 1);
    layout->addWidget(Panel1);

    connect(lstx, &HistoryList::userSelected, this,
            [this] { runGuarded([this] { lstxClick(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { runGuarded([this] { Button2Click(); }); });

    follow();
    store_.setChangeHandler([this] { follow(); });
}

TBitmapChache_::~TBitmapChache_() {
    store_.setChangeHandler({});
}

void TBitmapChache_::follow() {
    // Removing the selected item moves the current row; userSelected stays silent, since
    // only the user's keys and clicks raise it.
    for (int row = lstx->count() - 1; row >= store_.count(); --row)
        delete lstx->takeItem(row);
    for (int row = lstx->count(); row < store_.count(); ++row)
        lstx->addItem(store_.at(row).label);
}

void TBitmapChache_::lstxClick() {
    const int row = lstx->selectedRow();
    if (store_.isEmpty() || row < 0 || row >= store_.count())
        return;
    emit entryChosen(row);
}

void TBitmapChache_::showInFront() {
    showWindowInFront(*this);
}

void TBitmapChache_::BitBtn1Click() {
    if (!isWindowVisible(*this)) {
        showInFront();
        return;
    }
    showWarningBox(kAlreadyShownText);
}

} // namespace velamo
