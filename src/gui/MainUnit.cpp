// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainUnit.hpp"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolTip>

#include <chrono>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>

#include "colour.hpp"
#include "fonts.hpp"
#include "help.hpp"
#include "input_line.hpp"
#include "request.hpp"
#include "request_thread.hpp"
#include "stack.hpp"

TMainForm* MainForm = nullptr;

namespace {

constexpr int status_bar_height = 15;

// Expression texts are 8-bit: the window's characters are their bytes (Latin-1), both ways.
std::string bytes(const QString& text) {
    return text.toLatin1().toStdString();
}
QString chars(const std::string& text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// The key code of a key-down: Return and the keypad's Enter are both 13.
int key_code(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter ? calc::VK_RETURN : event.key();
}

template <class W> W* control(QWidget* owner, const char* name, const QRect& geometry) {
    auto* w = new W(owner);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    return w;
}

// The program's icon, in every size rendered from its SVG and built into the program.
QIcon tavrenos_icon() {
    QIcon icon;
    const QDir icons(QStringLiteral(":/icons"));
    for (const QString& file : icons.entryList(QDir::Files)) icon.addFile(icons.filePath(file));
    return icon;
}

// A hint is kept with its control; only the controls that switch hints on show it on hover.
void set_hint(QWidget* w, const QString& hint, bool shown) {
    w->setProperty("hint", hint);
    if (shown) w->setToolTip(hint);
}

QLabel* static_text(QWidget* owner, const char* name, const QRect& geometry, const QString& text) {
    auto* label = control<QLabel>(owner, name, geometry);
    label->setText(text);
    return label;
}

QLineEdit* result_box(QWidget* owner, const char* name, const QRect& geometry, const QString& role) {
    auto* box = control<QLineEdit>(owner, name, geometry);
    box->setReadOnly(true);
    box->setAccessibleName(role);
    return box;
}

// The drop-down list of the history: rows of one height that are never measured one by one, so
// that the list opens at once however long the history is. It has one column, and Home and End
// go to the first and the last entry, as in a list.
class HistoryView : public QTableView {
  protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        if (action == MoveHome || action == MoveEnd) modifiers |= Qt::ControlModifier;
        return QTableView::moveCursor(action, modifiers);
    }
};

QTableView* history_view() {
    auto* view = new HistoryView;
    view->horizontalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setMinimumSectionSize(0);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return view;
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Tavrenos calculator"));
    setWindowIcon(tavrenos_icon());
    // A sizeable tool window, as designed. A top-level tool window does not end the program when
    // it is closed by itself; this one, the main window, does.
    setWindowFlag(Qt::Tool);
    setAttribute(Qt::WA_QuitOnClose, true);
    move(19, 45);
    resize(725, 193);
    setFont(gui::window_font());
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    SetColor(calc::clGreen);

    // Created in tab order: the input line first, then the result boxes top to bottom.
    ComboBox1 = control<QComboBox>(this, "ComboBox1", {136, 48, 562, 21});
    ComboBox1->setEditable(true);
    // Only the calculation request appends to the history, and nothing completes or rewrites
    // what the user types.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setCompleter(nullptr);
    stack_ = new gui::StackModel(ComboBox1);
    ComboBox1->setModel(stack_);
    ComboBox1->setView(history_view());
    // Neither the size of the box nor leaving the input line looks at every entry: the box keeps
    // its designed size, and the stock search of the history for the typed text, which would make
    // a matching entry current, is not made (the window alone decides what is current).
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    disconnect(ComboBox1->lineEdit(), &QLineEdit::editingFinished, ComboBox1, nullptr);
    // The input line takes a text of any length: the evaluators refuse what is too long, so an
    // overlong text is never cut to a shorter one that evaluates.
    ComboBox1->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    ComboBox1->setValidator(new gui::InputValidator(
        [this](const QString& character) { refuse_character(character); }, ComboBox1));
    ComboBox1->setAccessibleName(QStringLiteral("Arithmetical expr"));
    set_hint(ComboBox1, QStringLiteral("Input your calculation here and push return"), true);
    ComboBox1->installEventFilter(this);
    ComboBox1->lineEdit()->installEventFilter(this);

    Edit2 = result_box(this, "Edit2", {136, 80, 312, 22}, QStringLiteral("Default result"));
    set_hint(Edit2, QStringLiteral("The result of the calculation."), true);
    Edit1 = result_box(this, "Edit1", {135, 112, 313, 22}, QStringLiteral("Real result"));
    set_hint(Edit1, QStringLiteral("The real result of the calculation"), false);
    Edit3 = result_box(this, "Edit3", {135, 144, 313, 22}, QStringLiteral("Integer result"));
    set_hint(Edit3, QStringLiteral("The integer result of the calculation"), false);

    Button2 = control<QPushButton>(this, "Button2", {135, 8, 121, 25});
    Button2->setText(QStringLiteral("About and Help"));
    Button2->setAccessibleName(QStringLiteral("About and Help"));
    connect(Button2, &QPushButton::clicked, this, &TMainForm::Button2Click);

    StaticText3 = static_text(this, "StaticText3", {8, 48, 120, 17}, QStringLiteral("Arithmetical expr"));
    StaticText3->setBuddy(ComboBox1);
    StaticText4 = static_text(this, "StaticText4", {8, 80, 112, 17}, QStringLiteral("Default result"));
    StaticText4->setBuddy(Edit2);
    StaticText2 = static_text(this, "StaticText2", {8, 112, 88, 17}, QStringLiteral("Real result"));
    StaticText2->setBuddy(Edit1);
    StaticText1 = static_text(this, "StaticText1", {8, 144, 96, 17}, QStringLiteral("Integer result"));
    StaticText1->setBuddy(Edit3);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setAccessibleName(QStringLiteral("Status line"));
    set_hint(StatusBar1, QStringLiteral("Fejlmeddellelser...."), true);
    // The status bar keeps the face of a status bar; the window's colour shows around the
    // controls above it.
    QPalette face = StatusBar1->palette();
    face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    face.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    StatusBar1->setPalette(face);
    StatusBar1->setAutoFillBackground(true);
    StatusBar1->setMinimumHeight(0);
    StatusBar1->setGeometry(0, height() - status_bar_height, width(), status_bar_height);

    auto action = [this](QAction*& a, const char* name, const QString& text, const QKeySequence& key) {
        a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutVisibleInContextMenu(true);
        addAction(a);
    };
    action(OpenStack1, "OpenStack1", QStringLiteral("&Open stack..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    action(SaveStack1, "SaveStack1", QStringLiteral("&Save stack..."), QKeySequence(Qt::CTRL | Qt::Key_S));
    action(Help1, "Help1", QStringLiteral("About and &Help"), QKeySequence(Qt::Key_F1));
    // The three boxes top to bottom.
    action(CopyDefault1, "CopyDefault1", QStringLiteral("Copy &default result"),
           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_1));
    action(CopyReal1, "CopyReal1", QStringLiteral("Copy &real result"),
           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_2));
    action(CopyInteger1, "CopyInteger1", QStringLiteral("Copy &integer result"),
           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_3));
    action(Exit1, "Exit1", QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    insertAction(CopyDefault1, separator);
    separator = new QAction(this);
    separator->setSeparator(true);
    insertAction(Exit1, separator);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(OpenStack1, &QAction::triggered, this, &TMainForm::OpenStack1Click);
    connect(SaveStack1, &QAction::triggered, this, &TMainForm::SaveStack1Click);
    connect(Help1, &QAction::triggered, this, &TMainForm::Button2Click);
    connect(CopyDefault1, &QAction::triggered, this, [this] { copy_to_clipboard(Edit2); });
    connect(CopyReal1, &QAction::triggered, this, [this] { copy_to_clipboard(Edit1); });
    connect(CopyInteger1, &QAction::triggered, this, [this] { copy_to_clipboard(Edit3); });
    connect(Exit1, &QAction::triggered, this, &TMainForm::Exit1Click);

    // Every control keeps its place; the window does not get so small that one is cut off.
    QRect controls;
    for (QWidget* w : std::initializer_list<QWidget*>{Button2, StaticText3, ComboBox1, StaticText4, Edit2,
                                                      StaticText2, Edit1, StaticText1, Edit3})
        controls |= w->geometry();
    setMinimumSize(controls.right() + 1 + controls.left(), controls.bottom() + 1 + status_bar_height);

    // The input line's history position follows what the user does in it.
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        recalled_ = -1;
        typed_ = text;
    });
    connect(ComboBox1, &QComboBox::activated, this, [this](int row) { recalled_ = row; });
    for (QWidget* w : std::initializer_list<QWidget*>{Edit2, Edit1, Edit3, Button2})
        w->installEventFilter(this);

    worker_ = std::make_unique<gui::RequestThread>(
        [this] { QMetaObject::invokeMethod(this, &TMainForm::request_finished, Qt::QueuedConnection); });

    ComboBox1->setFocus();
}

TMainForm::~TMainForm() {
    worker_.reset(); // before the controls that a result would be shown on
}

std::uint32_t TMainForm::Color() const {
    return gui::colour_value(palette().color(QPalette::Window));
}

void TMainForm::SetColor(std::uint32_t color) {
    gui::set_background(*this, color);
}

void TMainForm::ComboBox1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) {
    (void)Sender;
    (void)Shift; // Shift+Return and Ctrl+Return count as Return
    if (Key != calc::VK_RETURN) return;
    // Requests run strictly in order: one entered while another runs waits until that one has
    // shown its result.
    waiting_.push_back(ComboBox1->currentText());
    run_waiting();
}

bool TMainForm::calculating() const {
    return calculating_;
}

void TMainForm::run_waiting() {
    while (!calculating_ && !waiting_.empty()) {
        const std::string text = bytes(waiting_.front());
        waiting_.pop_front();
        // The history entry first, whatever the evaluation then does. The input line keeps
        // exactly what was typed, with the cursor where it was. While it shows the new entry,
        // that entry is the current one, so that the Up arrow recalls the one before it.
        const bool shown = ComboBox1->currentText() == chars(text);
        keep_line([&] {
            stack_->append(text);
            if (shown) ComboBox1->setCurrentIndex(ComboBox1->count() - 1);
        });
        if (shown) {
            recalled_ = ComboBox1->count() - 1;
            typed_ = chars(text);
        }
        worker_->start(text);
        // A request that ends within a moment shows its result at once, as if it had run here;
        // a longer one lets the window go on, and shows its result when it comes.
        if (!worker_->wait_for(std::chrono::milliseconds(100))) {
            calculating_ = true;
            StatusBar1->showMessage(QStringLiteral("Calculating... (Esc cancels)"));
            return;
        }
        show_result();
    }
}

void TMainForm::request_finished() {
    if (!calculating_ || !show_result()) return;
    calculating_ = false;
    run_waiting();
}

bool TMainForm::show_result() {
    std::optional<gui::RequestThread::Result> result = worker_->take();
    if (!result) return false;
    if (!result->outcome) {
        // Nothing of the request is shown: the boxes, the status line's text and the colour
        // stay as they were, and the status line says what happened meanwhile.
        StatusBar1->showMessage(
            result->failure.empty()
                ? QStringLiteral("Calculation cancelled")
                : QStringLiteral("Calculation failed: %1").arg(QString::fromStdString(result->failure)));
        return true;
    }
    calc::Display d;
    d.Edit2 = bytes(Edit2->text());
    d.Edit1 = bytes(Edit1->text());
    d.Edit3 = bytes(Edit3->text());
    d.StatusBar1 = bytes(status_line_);
    d.Color = Color();
    calc::show(d, *result->outcome);

    auto show = [](QLineEdit* box, const std::string& text) {
        const QString t = chars(text);
        if (box->text() != t) box->setText(t); // a box the request kept keeps its selection too
    };
    show(Edit2, d.Edit2);
    show(Edit1, d.Edit1);
    show(Edit3, d.Edit3);
    status_line_ = chars(d.StatusBar1);
    if (status_line_.isEmpty())
        StatusBar1->clearMessage();
    else
        StatusBar1->showMessage(status_line_);
    SetColor(d.Color);
    return true;
}

void TMainForm::cancel_request() {
    if (calculating_) worker_->cancel();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Closing ends the program at once: the running request is cancelled, the waiting ones
    // dropped.
    waiting_.clear();
    cancel_request();
    QWidget::closeEvent(event);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (menu_key(event)) return true;
    if (event->type() == QEvent::KeyPress && (watched == ComboBox1 || watched == ComboBox1->lineEdit())) {
        auto* key_event = static_cast<QKeyEvent*>(event);
        if (input_line_key(*key_event)) return true;
        int Key = key_code(*key_event);
        ComboBox1KeyDown(ComboBox1, Key, key_event->modifiers());
        // Return belongs to the calculation: the combo box and its line edit never see it.
        if (Key == calc::VK_RETURN) return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TMainForm::input_line_key(const QKeyEvent& key) {
    QLineEdit* line = ComboBox1->lineEdit();
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    switch (key.key()) {
    case Qt::Key_Escape:
        // Esc clears the line as an edit of the user's, which Ctrl+Z takes back.
        if (calculating_) {
            cancel_request();
        } else if (!line->text().isEmpty()) {
            line->selectAll();
            line->del();
        }
        return true;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        if (modifiers & Qt::ControlModifier) return false;
        recall(-1);
        return true;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return false; // Alt+Down opens the list
        recall(+1);
        return true;
    default:
        return false;
    }
}

void TMainForm::recall(int step) {
    // From what was typed, Up goes to the newest entry; Down past the newest comes back to what
    // was typed.
    const int newest = ComboBox1->count() - 1;
    if (step > 0 && recalled_ < 0) return;
    const int row = recalled_ < 0 ? newest : recalled_ + step;
    if (row < 0) return;
    if (row > newest) {
        recalled_ = -1;
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->lineEdit()->setText(typed_);
        return;
    }
    recalled_ = row;
    ComboBox1->setCurrentIndex(row);
    ComboBox1->lineEdit()->setText(ComboBox1->itemText(row)); // also when it was current already
}

bool TMainForm::menu_key(QEvent* event) {
    // The Menu key comes as a context menu event from the keyboard (under X11, followed by its key
    // press, which the menu then receives), or as the key press alone; Shift+F10 as its key press.
    if (event->type() == QEvent::ContextMenu) {
        if (static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard) return false;
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (!(key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) &&
            !(key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier))
            return false;
    } else {
        return false;
    }
    // The window's menu opens below the control that holds the focus.
    QWidget* at = QApplication::focusWidget();
    if (at == nullptr || at->window() != this) at = this;
    QMenu::exec(actions(), at->mapToGlobal(at == this ? QPoint(8, 8) : QPoint(0, at->height())), nullptr,
                this);
    return true;
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    // Esc cancels a running request wherever in the window it is pressed.
    if (event->key() == Qt::Key_Escape && calculating_) {
        cancel_request();
        return;
    }
    if (menu_key(event)) return;
    // The window's own key-down, while no control holds the focus. A key that a focused result
    // box or the button passes on is not the window's.
    if (focusWidget() == nullptr) {
        int Key = key_code(*event);
        ComboBox1KeyDown(this, Key, event->modifiers());
        if (Key == calc::VK_RETURN) return;
    }
    QWidget::keyPressEvent(event);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    // The controls keep their places; the status line runs along the bottom edge.
    StatusBar1->setGeometry(0, height() - status_bar_height, width(), status_bar_height);
    QWidget::resizeEvent(event);
}

void TMainForm::Button2Click() {
    Help1Click(this);
}

void TMainForm::Help1Click(QObject* Sender) {
    (void)Sender;
    const std::unique_ptr<TForm1> Form1(new TForm1(this));
    Form1->SetColor(0xFFFFFF);
    Form1->exec();
}

void TMainForm::Exit1Click() {
    close();
}

QString TMainForm::run_stack_dialog(QFileDialog*& dialog, const char* name, QFileDialog::AcceptMode mode,
                                    const QString& title, const QStringList& filters, const QString& file) {
    if (!dialog) {
        dialog = new QFileDialog(this);
        dialog->setObjectName(QString::fromLatin1(name));
        dialog->setAcceptMode(mode);
        dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                            : QFileDialog::AnyFile);
        // Qt's own dialog on every desktop: the one whose filters behave as set here.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        // "*.*" stands for all files, as on the system the filter comes from, names without a dot
        // included.
        connect(dialog, &QFileDialog::filterSelected, dialog, [d = dialog](const QString& filter) {
            if (!filter.endsWith(QStringLiteral("(*.*)"))) return;
            if (auto* files = d->findChild<QFileSystemModel*>()) files->setNameFilters({QStringLiteral("*")});
        });
    }
    dialog->setWindowTitle(title);
    dialog->setNameFilters(filters);
    if (!last_folder_.isEmpty()) dialog->setDirectory(last_folder_);
    dialog->selectFile(file);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    const QString chosen = dialog->selectedFiles().constFirst();
    last_folder_ = QFileInfo(chosen).absolutePath();
    return chosen;
}

void TMainForm::OpenStack1Click() {
    const QString chosen = run_stack_dialog(
        OpenDialog1, "OpenDialog1", QFileDialog::AcceptOpen, QStringLiteral("Open stack file"),
        {QStringLiteral("Stack files (*.stk)"), QStringLiteral("All files (*.*)")},
        QStringLiteral("calculator.stk"));
    if (chosen.isEmpty()) return;
    QString why;
    if (!open_stack(chosen, why)) QMessageBox::warning(this, QStringLiteral("Open stack file"), why);
}

void TMainForm::SaveStack1Click() {
    const QString chosen = run_stack_dialog(
        SaveDialog1, "SaveDialog1", QFileDialog::AcceptSave, QStringLiteral("Save stack file"),
        {QStringLiteral("Stack files (*.stk)")}, QStringLiteral("calculator"));
    if (chosen.isEmpty()) return;
    const QString path = stack_file_name(chosen);
    // The dialog asked before replacing the name it was given; a name that gets ".stk" appended
    // may still be an existing file, which is not replaced without asking.
    if (path != chosen && QFileInfo::exists(path) &&
        !ask(
            QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName())))
        return;
    // Every entry that the input line can hold reads back as it was saved; an entry from a
    // stack file that ends in a carriage return would lose it, and is not saved without asking.
    const int changed = stack_->first_changed_by_reading();
    if (changed >= 0 &&
        !ask(QStringLiteral("Entry %1 of the stack would not read back from the file as it is: it ends in a "
                            "carriage return, which is read as part of the line break.\nSave it all the "
                            "same?")
                 .arg(changed + 1)))
        return;
    QString why;
    if (!save_stack(path, why)) QMessageBox::warning(this, QStringLiteral("Save stack file"), why);
}

bool TMainForm::ask(const QString& question) {
    return QMessageBox::question(this, QStringLiteral("Save stack file"), question,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

QString TMainForm::stack_file_name(const QString& chosen) {
    return chosen.endsWith(QStringLiteral(".stk"), Qt::CaseSensitive) ? chosen
                                                                      : chosen + QStringLiteral(".stk");
}

bool TMainForm::open_stack(const QString& path, QString& why) {
    std::optional<std::string> content = gui::read_stack_file(path, why);
    if (!content) return false;
    // The input line keeps what was typed; no entry is current.
    keep_line([&] {
        stack_->read_lines(std::move(*content));
        ComboBox1->setCurrentIndex(-1);
    });
    recalled_ = -1;
    typed_ = ComboBox1->currentText();
    return true;
}

bool TMainForm::save_stack(const QString& path, QString& why) const {
    return gui::save_stack_file(path, *stack_, why);
}

void TMainForm::keep_line(const std::function<void()>& change) {
    QLineEdit* line = ComboBox1->lineEdit();
    const QString typed = line->text();
    const int cursor = line->cursorPosition();
    change();
    if (line->text() != typed) line->setText(typed);
    line->setCursorPosition(cursor);
}

void TMainForm::refuse_character(const QString& character) {
    QToolTip::showText(ComboBox1->mapToGlobal(QPoint(0, ComboBox1->height())),
                       QStringLiteral("\"%1\" was not entered: the calculator takes the characters of "
                                      "Latin-1 only.")
                           .arg(character),
                       ComboBox1);
}

void TMainForm::copy_to_clipboard(const QLineEdit* box) {
    QGuiApplication::clipboard()->setText(box->text());
}
