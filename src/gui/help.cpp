// SPDX-License-Identifier: GPL-3.0-or-later
#include "help.hpp"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "colour.hpp"
#include "fonts.hpp"
#include "help_config.hpp"

// Builds a dialog whose whole area is one read-only text box and fills it with a fixed list of
// strings. The constructor creates and sets up the box first and calls FormCreate last, because
// FormCreate writes through Memo1. FormCreate takes its text from lines(), which needs no window
// and builds a new list at each call. SetColor touches only the dialog's palette.
TForm1::TForm1(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Help "));
    setFont(gui::window_font());
    move(64, 264);
    resize(513, 506);

    // The dialog is the box's parent and so deletes it; nothing here has to free it.
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFont(gui::memo_font());
    Memo1->setReadOnly(true);
    // Read-only, but the text can still be walked and selected from the keyboard.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // With both bars off, text beyond the edge is reached by moving the cursor, which scrolls the
    // view along.
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setAccessibleName(QStringLiteral("Help"));
    Memo1->setPlainText(QStringLiteral("Memo1"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
    // The keyboard goes to the text as soon as the dialog opens, without a click first.
    Memo1->setFocus();

    FormCreate();
}

// Red is the lowest byte, so 0x0000FF gives a red background, not a blue one.
void TForm1::SetColor(std::uint32_t color) {
    gui::set_background(*this, color);
}

// The list must keep at least one entry, since FormCreate calls first() on it. The runs of blanks
// inside the entries form columns that line up only in a fixed-pitch font.
QStringList TForm1::lines() {
    return {
        QStringLiteral("The calculator is made as a free download from"),
        QStringLiteral("my homepage: ") + QString::fromUtf8(TAVRENOS_DOWNLOAD_LOCATION),
        QStringLiteral("Many people like it because of the stack. E-mail: ") +
            QString::fromUtf8(TAVRENOS_CONTACT_ADDRESS),
        QStringLiteral("Both for integer and real calculations, following is legal:"),
        QStringLiteral("Addition           +"),
        QStringLiteral("Subtraction        -"),
        QStringLiteral("Multiplication     *"),
        QStringLiteral("Division           /"),
        QStringLiteral("Power        ^ or **"),
        QStringLiteral("Parantes  ( expression )"),
        QStringLiteral("\"number\"! gives fakultet : number*(number-1)..1"),
        QStringLiteral("     "),
        QStringLiteral("For real calculations furthermore:"),
        QStringLiteral("Square root      sqrt"),
        QStringLiteral("Percentage          %"),
        QStringLiteral("Natural logarithm  ln"),
        QStringLiteral("pi                 pi"),
        QStringLiteral("cos                cos"),
        QStringLiteral("sin                sin"),
        QStringLiteral("tangens            tan"),
        QStringLiteral("arctangens         arctan"),
        QStringLiteral("All arguments is in radian"),
        QStringLiteral("     "),
        QStringLiteral("Only for integer calculation:"),
        QStringLiteral("\"number\"MOD\"number\" gives modulus"),
        QStringLiteral("\"number\"b = \"number\" is in binary format"),
        QStringLiteral("\"number\"o = \"number\" is in octal format"),
        QStringLiteral("\"number\"h = \"number\" is in hexadecimal format"),
        QStringLiteral("#b after expression gives result in binary format"),
        QStringLiteral("#o after expression gives result in octal format"),
        QStringLiteral("#h after expression gives result in hexadecimal format"),
    };
}

void TForm1::FormCreate() {
    const QStringList text = lines();
    // The designed memo holds the single line "Memo1": the first line replaces it, the others
    // are appended, so the memo holds the help text once however often windows are created.
    Memo1->setPlainText(text.first());
    // Starts at 1 because entry 0 is already in place; each append begins a new paragraph, so 31
    // entries give 31 lines.
    for (qsizetype i = 1; i < text.size(); ++i) Memo1->appendPlainText(text[i]);
    // Appending can leave the view at the end; this brings the first line back into sight.
    Memo1->moveCursor(QTextCursor::Start);
}
