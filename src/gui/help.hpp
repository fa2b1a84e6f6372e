// SPDX-License-Identifier: GPL-3.0-or-later
// Unit help: the help window, a read-only memo with the syntax that both evaluators accept.
#pragma once

#include <QDialog>
#include <QStringList>

#include <cstdint>

class QPlainTextEdit;

class TForm1 : public QDialog {
    Q_OBJECT

  public:
    explicit TForm1(QWidget* owner = nullptr);

    QPlainTextEdit* Memo1;

    // The window's background colour (0xBBGGRR).
    void SetColor(std::uint32_t color);

    // The 31 lines of the help text, in order.
    static QStringList lines();

  private:
    // Runs once while the window is created: puts the help text into the memo.
    void FormCreate();
};
