#pragma once
// A freshly created editor window, the program's start run, for the editor's widget tests.
#include "app/program.h"
#include "editor/frm_img_duzenle.h"
#include "editor_controls.h"
#include "platform/platform_services.h"
#include "support/fake_clipboard.h"

#include <QApplication>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace velamo::test {

class EditorWindowTest : public testing::Test {
  protected:
    // The window starts with text on the clipboard, so its first read changes nothing.
    void SetUp() override {
        setClipboardFactory([] {
            auto clipboard = std::make_unique<FakeClipboard>();
            clipboard->setContent({{QStringLiteral("text/plain"), QByteArray("text")}});
            return clipboard;
        });
        program = std::make_unique<Program>();
        window = &program->window();
        program->start();
        ui = std::make_unique<EditorControls>(*window);
    }
    void TearDown() override {
        ui.reset();
        window = nullptr;
        program.reset();
        setClipboardFactory({});
    }

    // The tool group's buttons, in the window's column order.
    std::vector<QToolButton*> toolButtons() const {
        return {ui->spkalem,   ui->BitBtn4,   ui->sprenksec, ui->btnsecxx5,
                ui->btnsecxx4, ui->btnsecxx2, ui->btnsecxx3, ui->btnsecxx};
    }
    std::vector<QToolButton*> downTools() const {
        std::vector<QToolButton*> down;
        for (QToolButton* b : toolButtons())
            if (b->isChecked())
                down.push_back(b);
        return down;
    }

    std::unique_ptr<Program> program;
    Timg_duzenle* window = nullptr;
    std::unique_ptr<EditorControls> ui;
};

// Runs the action; once it opens a modal dialog (or a popup), calls handle with it.
inline void whenModalOpens(const std::function<void(QWidget*)>& handle,
                           const std::function<void()>& action) {
    QTimer::singleShot(0, [handle] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            modal = QApplication::activePopupWidget();
        handle(modal);
    });
    action();
}

} // namespace velamo::test
