// SPDX-License-Identifier: GPL-3.0-or-later
// Unit MainUnit: the main window. A thin face over the calculation request of the core library:
// it appends the history entry, has the request evaluated on a thread of its own, and shows the
// outcome through a calc::Display made of the widget texts.
#pragma once

#include <QFileDialog>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
namespace gui {
class RequestThread;
class StackModel;
} // namespace gui

class TMainForm : public QWidget {
    Q_OBJECT

  public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The controls, by their design names (also their object names).
    QPushButton* Button2;
    QLabel* StaticText3;
    QComboBox* ComboBox1;
    QLabel* StaticText4;
    QLineEdit* Edit2;
    QLabel* StaticText2;
    QLineEdit* Edit1;
    QLabel* StaticText1;
    QLineEdit* Edit3;
    QStatusBar* StatusBar1;
    // The two stack file dialogs, made the first time they are needed and kept.
    QFileDialog* OpenDialog1 = nullptr;
    QFileDialog* SaveDialog1 = nullptr;

    // The window's context menu, each entry with its shortcut.
    QAction* OpenStack1;   // Ctrl+O
    QAction* SaveStack1;   // Ctrl+S
    QAction* Help1;        // F1
    QAction* CopyDefault1; // Ctrl+Shift+1
    QAction* CopyReal1;    // Ctrl+Shift+2
    QAction* CopyInteger1; // Ctrl+Shift+3
    QAction* Exit1;        // Ctrl+Q

    // The background colour as a colour value (0xBBGGRR).
    std::uint32_t Color() const;
    void SetColor(std::uint32_t color);

    // Key-down of ComboBox1 and of the window itself: Return (key code 13, any shift state)
    // runs the calculation request. The key code is left as it came. The evaluation runs on a
    // thread of its own: a request that takes longer than a moment lets the window go on, with
    // the status line saying that it is calculating, and Esc cancels it.
    void ComboBox1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    // Whether a request is running past its moment (its result is not shown yet).
    bool calculating() const;
    void Button2Click();
    // Shows a fresh help window modally and frees it when it is closed.
    void Help1Click(QObject* Sender);
    void Exit1Click();
    void OpenStack1Click();
    void SaveStack1Click();

    // The stack file operations without their dialogs. One history entry per line, each
    // entry's characters as the bytes of the line (Latin-1). On failure the reason is in why.
    // Opening replaces the history (a "\r" before a line break is dropped) and leaves it as it
    // was when the file cannot be read: only a regular file of at most 64 MiB is read. Saving
    // replaces a regular file whole or not at all, and nothing else.
    bool open_stack(const QString& path, QString& why);
    bool save_stack(const QString& path, QString& why) const;
    // The file a chosen save name stands for: ".stk" is appended unless the name already ends
    // in exactly ".stk" (letter case counts).
    static QString stack_file_name(const QString& chosen);

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Esc, Up and Down in the input line (Esc cancels a running request, or else clears the
    // line). Returns whether the key was taken.
    bool input_line_key(const QKeyEvent& key);
    // Shows the entry before (step -1) or after (+1) the one recalled last.
    void recall(int step);
    // The Menu key and Shift+F10 open the window's menu wherever the focus is in it.
    bool menu_key(QEvent* event);
    // Starts the requests that wait, in order, while none runs.
    void run_waiting();
    // Shows the finished request's result, if there is one; false while it runs.
    bool show_result();
    void request_finished();
    void cancel_request();
    // Shows a stack file dialog, made the first time it is needed. It starts in the folder that
    // either dialog was last confirmed in. Returns the chosen file, or an empty text.
    QString run_stack_dialog(QFileDialog*& dialog, const char* name, QFileDialog::AcceptMode mode,
                             const QString& title, const QStringList& filters, const QString& file);
    // Asks a question of the stack save, answered No unless the user chooses Yes.
    bool ask(const QString& question);
    // Says at the input line that an edit was not taken because it brought in this character.
    void refuse_character(const QString& character);
    void copy_to_clipboard(const QLineEdit* box);
    // Makes a change to the history that leaves the input line's text and cursor as they were
    // (the combo box would put the current entry's text there).
    void keep_line(const std::function<void()>& change);

    gui::StackModel* stack_; // the drop-down list's entries
    QString last_folder_;    // where a stack file dialog was last confirmed
    // The status line's text as the requests leave it; a note about a running or cancelled
    // request may stand in front of it for a while.
    QString status_line_;
    std::unique_ptr<gui::RequestThread> worker_;
    std::deque<QString> waiting_; // entered while a request runs
    bool calculating_ = false;
    // The history position: the entry that the input line shows from the history, or -1 while
    // it shows what was typed (typed_).
    int recalled_ = -1;
    QString typed_;
};

extern TMainForm* MainForm;
