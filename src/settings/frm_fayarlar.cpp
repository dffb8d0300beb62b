#include "settings/frm_fayarlar.h"
#include "widgets/accessible_names.h"
#include "widgets/design_font.h"
#include "widgets/dialog_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

namespace velamo {

namespace {

constexpr int kClientWidth = 294;
// The specified 153 pixels, then the rows below them: the save folder's (30 pixels) and
// the clipboard's (28).
constexpr int kClientHeight = 153 + 30 + 28;

// The parent owns the box and deletes it, so callers must not. The name is read as Latin-1, one
// character per byte, unlike the visible text.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    return box;
}

} // namespace

Tfayarlar::Tfayarlar(QWidget* parent) : QDialog(parent) {
    giveCloseBoxOnly(*this, Qt::Dialog);
    setObjectName(QStringLiteral("fayarlar"));
    setWindowTitle(QStringLiteral("Ayarlar"));
    setFont(designFont(11));
    setFixedSize(kClientWidth, kClientHeight);

    chk1 = checkBox(this, "chk1", QStringLiteral("Windows açılışında otoamtik olarak başla"),
                    QRect(8, 8, 281, 17));

    Label1 = new QLabel(QStringLiteral("Varsayılan Dosya formatı :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 40, 122, 13);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->addItems({QStringLiteral("JPG"), QStringLiteral("BMP"), QStringLiteral("PNG")});
    ComboBox1->setCurrentIndex(0);
    ComboBox1->setGeometry(136, 36, 57, 21);
    tieLabel(Label1, ComboBox1, QStringLiteral("Varsayılan Dosya formatı"));

    chk2 = checkBox(this, "chk2",
                    QStringLiteral("Velamo tuşuna basıldıktan sonra otomatik kayıt yap..."),
                    QRect(8, 72, 281, 17));
    chk2->setToolTip(QStringLiteral("Varsayılan kayıt Konumu : Masa üstünüz"));
    chk3 = checkBox(this, "chk3", QStringLiteral("Dosya adını belirlemek istiyorum"),
                    QRect(8, 91, 177, 17));

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(4, 112, 285, 2);
    setAccessibleRole(Bevel1, QAccessible::Separator);

    Label2 = new QLabel(
        QStringLiteral("Ctrl + F12 tuşu gizli durumdaki \"Velamo\" yazılımını aktif yapmaktadır."),
        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont bold = font();
    bold.setBold(true);
    Label2->setFont(bold);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->setGeometry(8, 120, 265, 25);

    Label3 = new QLabel(QStringLiteral("Kayıt klasörü :"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(8, 159, 72, 13);
    edtKlasor = new QLineEdit(this);
    edtKlasor->setObjectName(QStringLiteral("edtKlasor"));
    edtKlasor->setGeometry(84, 155, 176, 21);
    edtKlasor->setPlaceholderText(QStringLiteral("Masa üstünüz"));
    edtKlasor->setToolTip(
        QStringLiteral("Otomatik kayıtların klasörü; boş bırakılırsa masa üstünüz"));
    tieLabel(Label3, edtKlasor, QStringLiteral("Kayıt klasörü"));
    btnKlasor = new QToolButton(this);
    btnKlasor->setObjectName(QStringLiteral("btnKlasor"));
    btnKlasor->setText(QStringLiteral("…"));
    btnKlasor->setGeometry(264, 155, 25, 21);
    btnKlasor->setFocusPolicy(Qt::StrongFocus);
    btnKlasor->setToolTip(QStringLiteral("Kayıt klasörünü seç"));
    btnKlasor->setAccessibleName(QStringLiteral("Kayıt klasörünü seç"));
    chk4 = checkBox(this, "chk4", QStringLiteral("Panoda hep düzenlenen resim olsun"),
                    QRect(8, 187, 281, 17));
    chk4->setToolTip(
        QStringLiteral("Her düzenlemeden sonra pencerede görünen resim panoya kopyalanır"));
    chk4->setAccessibleName(QStringLiteral("Panoda hep düzenlenen resim olsun"));

    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Bevel1),
                       static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3)})
        w->setFocusPolicy(Qt::NoFocus);
    setTabOrder(chk1, ComboBox1);
    setTabOrder(ComboBox1, chk2);
    setTabOrder(chk2, chk3);
    setTabOrder(chk3, edtKlasor);
    setTabOrder(edtKlasor, btnKlasor);
    setTabOrder(btnKlasor, chk4);

    connect(chk2, &QCheckBox::toggled, this, &Tfayarlar::chk2Click);
    const auto changed = [this] {
        if (isVisible())
            emit edited(shown());
    };
    connect(chk2, &QCheckBox::toggled, this, changed);
    connect(chk3, &QCheckBox::toggled, this, changed);
    connect(chk4, &QCheckBox::toggled, this, changed);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, changed);
    // Only a finished name: a capture must never make the folders of a half-typed one.
    connect(edtKlasor, &QLineEdit::editingFinished, this, changed);
    connect(btnKlasor, &QToolButton::clicked, this, [this, changed] {
        btnKlasorClick();
        changed();
    });
}

void Tfayarlar::btnKlasorClick() {
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Kayıt klasörünü seçin"), edtKlasor->text(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (!chosen.isEmpty())
        edtKlasor->setText(chosen);
}

Settings Tfayarlar::shown() const {
    Settings settings;
    settings.autoSave = chk2->isChecked();
    settings.askFileName = chk3->isChecked();
    settings.autoSaveType = autoSaveFormatOfIndex(ComboBox1->currentIndex());
    settings.startWithSession = chk1->isChecked();
    settings.saveFolder = edtKlasor->text();
    settings.keepClipboard = chk4->isChecked();
    return settings;
}

// Clearing chk3 forgets its earlier state: switching chk2 off and on again leaves chk3 enabled but
// unchecked.
void Tfayarlar::chk2Click() {
    chk3->setEnabled(chk2->isChecked());
    if (!chk2->isChecked())
        chk3->setChecked(false);
}

void Tfayarlar::showEvent(QShowEvent* event) {
    // Needed when chk2 has not changed since construction, because its signal has then never run
    // the slot.
    chk2Click();
    QDialog::showEvent(event);
}

void Tfayarlar::fitTexts() {
    // Measured at the first showing, so that a copy waiting hidden never loads a font.
    // A control whose text is wider grows to the right, and the combo box beside the
    // label moves along; none goes past the dialog's edge.
    if (textsFitted_)
        return;
    textsFitted_ = true;
    const int right = width() - 5;
    for (QWidget* control : {static_cast<QWidget*>(chk1), static_cast<QWidget*>(chk2),
                             static_cast<QWidget*>(chk3), static_cast<QWidget*>(Label1),
                             static_cast<QWidget*>(Label3), static_cast<QWidget*>(chk4)}) {
        const int wanted = std::min(control->sizeHint().width(), right - control->x());
        if (wanted > control->width())
            control->resize(wanted, control->height());
    }
    constexpr int kLabelGap = 3;
    const int comboLeft = std::max(ComboBox1->x(), Label1->geometry().right() + 1 + kLabelGap);
    ComboBox1->move(comboLeft, ComboBox1->y());
    const int editLeft = std::max(edtKlasor->x(), Label3->geometry().right() + 1 + kLabelGap);
    edtKlasor->setGeometry(editLeft, edtKlasor->y(), btnKlasor->x() - 4 - editLeft,
                           edtKlasor->height());
}

void Tfayarlar::setVisible(bool visible) {
    // Only a change from hidden to visible places the window; a repeated call leaves it where the
    // user dragged it.
    if (visible && !isVisible()) {
        fitTexts();
        // The frame's size is known once the window has been shown; until then the client's.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), frameGeometry().size());
            frame.moveCenter(screen->geometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::setVisible(visible);
}

Settings Tfayarlar::edit(const Settings& settings) {
    chk2->setChecked(settings.autoSave); // runs chk2Click when it changes
    chk3->setChecked(settings.asksFileName());
    ComboBox1->setCurrentIndex(indexOfAutoSaveFormat(settings.autoSaveType)); // None: -1
    chk1->setChecked(settings.startWithSession);
    edtKlasor->setText(settings.saveFolder);
    chk4->setChecked(settings.keepClipboard);
    exec(); // the result is not consulted: the settings are kept after every showing
    return shown();
}

} // namespace velamo
