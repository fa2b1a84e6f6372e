// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a user meets it: the real main window and help window, offscreen, driven by
// real key presses and clicks. A watchdog fails a test that an unexpected modal window or menu
// would otherwise block for ever.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <functional>
#include <memory>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "MainUnit.hpp"
#include "Rlib.hpp"
#include "help.hpp"
#include "help_config.hpp"
#include "request.hpp"
#include "stack.hpp"
#include "traps.hpp"

namespace {

// The colours as drawn pixels. Tests compare them with what pixel() grabs, and compare
// form->Color() with calc::clGreen or calc::clRed on its own, so both the colour the window
// reports and the one it paints are checked.
const QColor green(0, 128, 0);
const QColor red(255, 0, 0);

// A point of bare window, right of the help button and above the input line.
const QPoint bare_spot(600, 20);

// grab() paints the widget with its children into a picture at the moment of the call, so no paint
// event has to arrive first. The point is in w's own coordinates and must lie inside it. It is
// used as a picture index, so the tests count on one picture pixel per widget point.
QColor pixel(QWidget* w, QPoint at) {
    return w->grab().toImage().pixelColor(at);
}

// A file that cannot be opened gives a marker text instead of empty bytes. Otherwise a file that
// was not written would compare equal to one saved from an empty history, which is expected to
// hold no bytes. No text mode is asked for, so a "\r" reaches the comparison unchanged.
QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// WriteOnly empties an earlier file of that name. The file is closed when f goes out of scope, so
// its bytes are on disk for whatever reads them after the call. A failing QVERIFY or QCOMPARE
// returns from this helper alone: the failure is recorded, but the calling test runs on.
void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Requests that run long: with the real evaluator's fast path off, the long inputs that wrap an
// inside without result in parentheses level by level take seconds at the input limit (the time
// grows with the square of the length).
class LongRequests {
  public:
    // Picks one input by its name out of those that traps::all gives for this length, and an empty
    // string if none has that name. The long-request test calls it twice with 12000, once to paste
    // and once to compare the history, so the same length must give the same text.
    static QString input(std::size_t length) {
        for (const traps::Trap& t : traps::all(length))
            if (t.name == "unclosed_point")
                return QString::fromLatin1(t.input.data(), qsizetype(t.input.size()));
        return {};
    }

  private:
    // Holds for as long as the LongRequests object lives. Each of the three tests with long
    // requests makes its object before its first request and keeps it to the end. input() is
    // static and works without an object, but then nothing turns the fast path off.
    const Rlib::PassesScope plain_{false};
};

// Counts the paint events of a widget.
struct PaintCount : QObject {
    int count = 0;
    // The widget and this object must live in the same thread, as Qt requires of event filters. Qt
    // drops the filter when this object is destroyed, so a test can keep the counter as a local
    // variable.
    explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        // False lets the event go on to the widget. True would swallow it, and the widget would no
        // longer be painted.
        return false;
    }
};

// The interface belongs to Qt's accessibility cache and must not be deleted here. A widget without
// one gives a marker text, so that the comparison in controls() fails with a readable reason and
// does not follow a null pointer.
QString accessible_name(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QStringLiteral("<no accessible interface>");
}

} // namespace

// The fixture and the tests. Qt Test runs the private slots in the order they are declared, with
// init() before and cleanup() after each test and each data row, so every run gets its own window
// and folder. A test types through enter(), press() or paste_and_return(). Where a key opens a
// modal window it calls on_modal() first, because the key press does not return until that window
// is closed. The checks inside helpers and lambdas record a failure but do not stop the test that
// called them.
class WindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TMainForm> form;
    // Repeats every 15 seconds from the end of init() until cleanup() and looks only at whether a
    // modal window or popup is open at that moment. A test that waits longer without one, such as
    // the long request with its 120 seconds, is not failed by it.
    QTimer watchdog;
    // Parent of the timers that on_modal() makes. Resetting it in cleanup() deletes those still
    // waiting, so none of them meets a window of the next test.
    std::unique_ptr<QObject> polls; // the waits for modal windows of the running test
    // QTemporaryDir removes the folder with all its content when it is destroyed, so file names
    // can be reused from test to test without meeting an earlier file.
    std::unique_ptr<QTemporaryDir> dir;

    // Makes a string for every row, oldest entry first. The test with a million entries therefore
    // compares the count alone.
    QStringList history() const {
        QStringList items;
        for (int i = 0; i < form->ComboBox1->count(); ++i) items << form->ComboBox1->itemText(i);
        return items;
    }

    // Replaces the input line's text as a user does (select all, erase, type) and presses
    // Return with the given modifiers, all sent to the widget that holds the keyboard focus.
    void enter(const QString& text, Qt::Key key = Qt::Key_Return, Qt::KeyboardModifiers modifiers = {}) {
        // The keyboard focus is expected on the combo box itself, not on the line edit inside it.
        // The check comes before the first key, so that keys are not typed into some other
        // control.
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused == form->ComboBox1);
        QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
        // Erases the selection made by Ctrl+A. On an empty line nothing is selected and the key
        // changes nothing, so enter() works for the first expression too, and with an empty text
        // it leaves an empty line to be entered.
        QTest::keyClick(focused, Qt::Key_Backspace);
        QTest::keyClicks(focused, text);
        // Checked before Return, so that a character refused or a completion added by the input
        // line shows up here and not as a wrong result later. keyClicks types Latin-1 characters
        // only, which also bounds what text may hold.
        QCOMPARE(form->ComboBox1->currentText(), text);
        QTest::keyClick(focused, key, modifiers);
    }

    // A key pressed on the main window, which has the keyboard again once a modal window is
    // gone (offscreen no window manager gives the activation back by itself).
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        if (!form->isActiveWindow()) {
            form->activateWindow();
            QTRY_VERIFY(form->isActiveWindow());
        }
        // Asked for after the window has become active: while no window of the application is
        // active there is no focus widget, and the key would have no receiver.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    // Once the next modal window shows, hands it to inspect and then makes sure it is closed.
    // Sets *seen when it came.
    void on_modal(std::function<void(QWidget*)> inspect, bool* seen = nullptr) {
        // Being a child of polls ties the timer to the running test: if no modal window comes,
        // cleanup() deletes it at the latest.
        auto* poll = new QTimer(polls.get());
        // Shared, because the lambda uses it long after on_modal() has returned.
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        // The timer fires inside the event loop that the modal window runs, which is how the test
        // acts while the key press or click that opened the window has not yet returned. For the
        // same reason on_modal() must be called before that key press.
        connect(poll, &QTimer::timeout, this, [poll, clock, inspect, seen] {
            // A QPointer turns null when the window is deleted. inspect may close the window, and
            // the help window is freed once closed, so a plain pointer could dangle at the check
            // after inspect.
            QPointer<QWidget> modal = QApplication::activeModalWidget();
            if (!modal) {
                // Gives up after 10 seconds without a window. *seen then stays false, and the
                // test's own QVERIFY on it reports that the window did not come.
                if (clock->elapsed() > 10000) {
                    poll->stop();
                    poll->deleteLater();
                }
                return;
            }
            // Stopped before inspect runs, since inspect may run event loops of its own, by QTRY
            // waits or by a second modal window. A further tick there would hand the same inspect
            // a window again. deleteLater is used because the timer is the sender of the signal
            // being handled.
            poll->stop();
            poll->deleteLater();
            // Says that the window came, not that inspect was content with it: failures in inspect
            // are recorded by its own checks. The variable must outlive the wait, which the tests
            // ensure by checking it right after the key press.
            if (seen) *seen = true;
            inspect(modal);
            // Closes what inspect left open, so that the loop of the modal window ends and the
            // blocked key press returns. Tests also use this on purpose: an inspect that does
            // nothing more to a file dialog amounts to cancelling it.
            if (modal && modal->isVisible()) modal->close();
        });
        poll->start(10);
    }

    // Only puts the name together; nothing is created. The name must be relative and may lead
    // through a folder that does not exist, as "missing/x.stk" does in the tests of failing saves.
    QString path(const QString& name) const { return dir->filePath(name); }

    // Presses Ctrl+Q in the application's own loop, as the program runs it: the loop must end
    // with status 0 and the window be closed.
    void quit_with_ctrl_q() {
        // The zero timer is due as soon as exec() runs, so the key arrives inside the loop it has
        // to end. Pressed before exec(), the quit would find no loop running and be lost. The key
        // goes to the native window, the way a key from the platform arrives.
        QTimer::singleShot(0, this,
                           [this] { QTest::keyClick(form->windowHandle(), Qt::Key_Q, Qt::ControlModifier); });
        // If Ctrl+Q does not end the loop, this ends it after 10 seconds with status 99, and the
        // comparison with 0 fails instead of hanging. The timer is local, so it is gone before any
        // later loop could be stopped by it.
        QTimer stuck;
        stuck.setSingleShot(true);
        connect(&stuck, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        stuck.start(10000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!form->isVisible());
    }

    // Opens the input line's drop-down list (Alt+Down), presses key in it, then Return to pick.
    void pick_from_list(Qt::Key key) {
        // The key moves from the row that is current when the list opens. With "2+2" shown, Down
        // leads to "3+3"; End leads to the last row whatever is current.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        // Keys sent to the popup's frame would miss the list, so the child that has the focus
        // inside the popup is used.
        QWidget* list = QApplication::activePopupWidget()->focusWidget();
        QVERIFY(list);
        QTest::keyClick(list, key);
        QTest::keyClick(list, Qt::Key_Return);
        // Waits for the popup to go, since a test reads the input line or presses further keys
        // right after this.
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    // Puts text into the input line as pasted, and presses Return.
    void paste_and_return(const QString& text) {
        // For texts too long to type: keyClicks would send a press and a release for each of 12000
        // characters. The pasted text replaces the selection, so no Backspace is needed. The
        // clipboard is shared by the whole program and keeps the text after the test.
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused == form->ComboBox1);
        QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(focused, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form->ComboBox1->currentText(), text);
        QTest::keyClick(focused, Qt::Key_Return);
    }

    // A FIFO of the test's folder, which no one writes to.
    QString make_fifo(const QString& name) const {
        const QString node = path(name);
        // Warns instead of using QVERIFY, which contains a plain return and so cannot stand in a
        // function that returns a value. Without the FIFO the tests fail later, as the message
        // they look for must say "a FIFO".
        if (::mkfifo(QFile::encodeName(node).constData(), 0600) != 0)
            qWarning("no FIFO %s", qPrintable(node));
        return node;
    }

    // A character device (major number 1) of the test's folder: a node of its own where the test
    // may make one, else a link to the system's device of that kind.
    QString device(const QString& name, unsigned minor, const char* system) const {
        const QString node = path(name);
        const QByteArray native = QFile::encodeName(node);
        // Making a device node needs a privilege that ordinary users lack, hence the link. Both
        // ways serve the tests, because the stat calls in read_stack_file and save_stack_file
        // follow links and report a character device either way.
        if (::mknod(native.constData(), S_IFCHR | 0666, makedev(1, minor)) != 0)
            QFile::link(QString::fromLatin1(system), node);
        return node;
    }

    // Chooses a file in a file dialog as a user would, and confirms it.
    static void choose_file(QFileDialog* dialog, const QString& file) {
        // Qt's dialog only takes a selected name while its name box has no focus.
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        // selectFile must have taken the name in full, which the next line proves. If it had not,
        // the dialog would be confirmed with another file, perhaps outside the test's folder.
        dialog->selectFile(file);
        QCOMPARE(dialog->selectedFiles(), QStringList{file});
        // QFileDialog declares accept() protected, so it is called by name through the
        // meta-object. It may open a question box before it returns, so a wait for that box has to
        // be set up before choose_file() is called.
        QMetaObject::invokeMethod(dialog, "accept");
    }

  private slots:
    // Runs once, before the first init(). The picture folder must exist because QPixmap::save does
    // not create folders. The watchdog is only set up here; init() starts it and cleanup() stops
    // it.
    void initTestCase() {
        QVERIFY(QDir().mkpath(QStringLiteral(TAVRENOS_PICTURE_DIR)));
        watchdog.setInterval(15000);
        connect(&watchdog, &QTimer::timeout, this, [] {
            while (QWidget* blocker = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                                        : QApplication::activePopupWidget()) {
                // Calls qFail directly, because the QFAIL macro would also return from the lambda
                // and leave the window open. The message names the window by its class and title,
                // as the test itself is stuck somewhere in that window's event loop.
                QTest::qFail(qPrintable(QStringLiteral("an unexpected window blocked the test: %1 \"%2\"")
                                            .arg(QString::fromLatin1(blocker->metaObject()->className()),
                                                 blocker->windowTitle())),
                             __FILE__, __LINE__);
                // Closing lets the blocked call return. The loop then looks again, so a question
                // box on top of a file dialog is closed first and the dialog after it.
                blocker->close();
            }
        });
    }

    // Sets up what the helpers rely on: polls for on_modal(), dir for path(), form with the input
    // line focused. When a check fails here, Qt Test skips the test and goes on with the next one.
    void init() {
        polls = std::make_unique<QObject>();
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        form = std::make_unique<TMainForm>();
        // The global points at the window under test for as long as that window lives. cleanup()
        // clears it before destroying the form, so it does not dangle between tests.
        MainForm = form.get();
        form->show();
        form->activateWindow(); // no window manager does it offscreen or on a bare X server
        // Tests begin by sending keys to QApplication::focusWidget(), which is null until the
        // window is active.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Started last, so that the first 15 seconds count from a window that is ready.
        watchdog.start();
    }

    // Runs after a failed test too. The order matters: waits go before the window they might act
    // on, the global is cleared before the form is destroyed, and the folder goes last, when no
    // window that may use its files is left.
    void cleanup() {
        watchdog.stop();
        polls.reset();
        MainForm = nullptr;
        form.reset();
        dir.reset();
    }

    void starts_empty_green_and_focused() {
        QCOMPARE(form->windowTitle(), QStringLiteral("Tavrenos calculator"));
        QCOMPARE(form->windowType(), Qt::Tool); // a sizeable tool window that ends the program when closed
        QVERIFY(form->testAttribute(Qt::WA_QuitOnClose));
        // Its icon, in the sizes of the icon theme: the window's green around the input line.
        const QList<QSize> sizes = form->windowIcon().availableSizes();
        for (const int size : {16, 24, 32, 48, 256}) QVERIFY(sizes.contains(QSize(size, size)));
        const QImage icon = form->windowIcon().pixmap(QSize(48, 48)).toImage();
        QCOMPARE(icon.size(), QSize(48, 48));
        // Two sample points of the 48 by 48 icon: (3, 24) at its left edge, halfway down, must be
        // green, and (24, 12) in the upper middle must be the white of the input line.
        QCOMPARE(icon.pixelColor(3, 24), green);
        QCOMPARE(icon.pixelColor(24, 12), QColor(Qt::white));
        QCOMPARE(form->size(), QSize(725, 193));
        QCOMPARE(form->pos(), QPoint(19, 45));
        QCOMPARE(form->ComboBox1->currentText(), QString());
        QCOMPARE(form->ComboBox1->count(), 0);
        QCOMPARE(form->Edit1->text(), QString());
        QCOMPARE(form->Edit2->text(), QString());
        QCOMPARE(form->Edit3->text(), QString());
        QCOMPARE(form->StatusBar1->currentMessage(), QString());
        QCOMPARE(form->Color(), calc::clGreen);
        QCOMPARE(pixel(form.get(), bare_spot), green);
        QCOMPARE(pixel(form.get(), QPoint(600, 120)), green); // between the result boxes and the edge
        QCOMPARE(QApplication::focusWidget(), form->ComboBox1);

        // The input line is first in the tab order; Tab then walks the result boxes top to bottom.
        const QList<QWidget*> order{form->Edit2, form->Edit1, form->Edit3, form->Button2, form->ComboBox1};
        // The fifth Tab must come back to the input line, so the list is the full cycle: no other
        // control takes the focus. Edit2 stands before Edit1 because it lies higher in the window,
        // at y 80 against 112.
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    // One row for each control. The row's name is also the object name by which controls() finds
    // the widget. hint and hint_shown are separate because a hint can be stored without being
    // shown: Edit1 and Edit3 have a text but must have no tool tip.
    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("hint_shown");
        QTest::addColumn<QString>("accessible");
        auto row = [](const char* name, QRect g, const char* text, const char* hint, bool shown,
                      const char* accessible) {
            QTest::newRow(name) << QString::fromLatin1(name) << g << QString::fromLatin1(text)
                                << QString::fromLatin1(hint) << shown << QString::fromLatin1(accessible);
        };
        // Geometry is given as x, y, width and height inside the window. The last column is what a
        // screen reader is told; for the input line and the result boxes it must equal the text of
        // the label to their left.
        row("Button2", {135, 8, 121, 25}, "About and Help", "", false, "About and Help");
        row("StaticText3", {8, 48, 120, 17}, "Arithmetical expr", "", false, "Arithmetical expr");
        row("ComboBox1", {136, 48, 562, 21}, "", "Input your calculation here and push return", true,
            "Arithmetical expr");
        row("StaticText4", {8, 80, 112, 17}, "Default result", "", false, "Default result");
        row("Edit2", {136, 80, 312, 22}, "", "The result of the calculation.", true, "Default result");
        row("StaticText2", {8, 112, 88, 17}, "Real result", "", false, "Real result");
        row("Edit1", {135, 112, 313, 22}, "", "The real result of the calculation", false, "Real result");
        row("StaticText1", {8, 144, 96, 17}, "Integer result", "", false, "Integer result");
        row("Edit3", {135, 144, 313, 22}, "", "The integer result of the calculation", false,
            "Integer result");
        // At the bottom edge over the full width: 178 + 15 = 193, the height of the window at its
        // start size of 725 by 193.
        row("StatusBar1", {0, 178, 725, 15}, "", "Fejlmeddellelser....", true, "Status line");
    }

    void controls() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        QFETCH(bool, hint_shown);
        QFETCH(QString, accessible);
        auto* w = form->findChild<QWidget*>(name);
        QVERIFY(w);
        // findChild also finds widgets nested deeper. The position compared below is relative to
        // the parent, so it is a window position only if the parent is the window itself.
        QCOMPARE(w->parentWidget(), form.get());
        QVERIFY(w->isVisible());
        QCOMPARE(w->geometry(), geometry);
        // Each cast gives null for a widget of another kind, so one test body serves all rows.
        // ComboBox1 and StatusBar1 match none of the three casts; their texts are checked in
        // starts_empty_green_and_focused().
        if (auto* label = qobject_cast<QLabel*>(w)) QCOMPARE(label->text(), text);
        if (auto* button = qobject_cast<QPushButton*>(w)) QCOMPARE(button->text(), text);
        if (auto* box = qobject_cast<QLineEdit*>(w)) {
            QCOMPARE(box->text(), text);
            QVERIFY(box->isReadOnly());
        }
        QCOMPARE(w->property("hint").toString(), hint);
        QCOMPARE(w->toolTip(), hint_shown ? hint : QString());
        QCOMPARE(accessible_name(w), accessible);
    }

    void fonts_fall_back_to_metric_compatible_ones() {
        // QFontInfo describes the font that was really picked, whereas QFont would give back the
        // family that was asked for, whether or not it is installed.
        const QFontInfo window(form->font());
        QCOMPARE(window.pixelSize(), 11);
        QVERIFY(!window.fixedPitch());
        QCOMPARE(QFontInfo(form->Edit2->font()).family(), window.family()); // the controls inherit it
        // The family is compared only where the fallback can be seen: the wanted font is absent
        // and its substitute is installed. On other systems the pixel size and the pitch are all
        // that is checked.
        if (!QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif")) &&
            QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")))
            QCOMPARE(window.family(), QStringLiteral("Liberation Sans"));

        // Made without being shown, since only its fonts are needed. As a local variable it is
        // destroyed before its parent, the form, which therefore does not delete it a second time.
        TForm1 help(form.get());
        const QFontInfo memo(help.Memo1->font());
        QCOMPARE(memo.pixelSize(), 13);
        QVERIFY(memo.bold());
        QVERIFY(memo.fixedPitch());
        const QFontMetrics metrics(help.Memo1->font());
        // Measures the pitch as well as asking for it: the narrow "i" and the wide "W" take the
        // same advance only in a fixed-pitch font, and the columns of the help text depend on
        // that.
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("i")),
                 metrics.horizontalAdvance(QStringLiteral("W")));
        if (!QFontDatabase::hasFamily(QStringLiteral("Courier New")) &&
            QFontDatabase::hasFamily(QStringLiteral("Liberation Mono")))
            QCOMPARE(memo.family(), QStringLiteral("Liberation Mono"));
    }

    // The keypad's Enter has a key code of its own, so it gets a row beside the three ways to
    // press Return.
    void return_with_any_shift_state_calculates_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("Shift+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }

    void return_with_any_shift_state_calculates() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        enter(QStringLiteral("2+3*4"), Qt::Key(key), modifiers);
        // Read without waiting: a short calculation is expected to have shown its result by the
        // time the key click returns.
        QCOMPARE(form->Edit2->text(), QStringLiteral("14"));
        // The real result has one digit before the point, twelve after it and a signed exponent of
        // three digits, so 14 is written 1.400000000000E+001.
        QCOMPARE(form->Edit1->text(), QStringLiteral("1.400000000000E+001"));
        QCOMPARE(form->Edit3->text(), QStringLiteral("14"));
        QCOMPARE(form->StatusBar1->currentMessage(), QStringLiteral("No error"));
        QCOMPARE(form->Color(), calc::clGreen);
        QCOMPARE(pixel(form.get(), bare_spot), green);
        QCOMPARE(history(), QStringList{QStringLiteral("2+3*4")});         // one Return, one entry
        QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("2+3*4")); // the line keeps the text
        QCOMPARE(QApplication::focusWidget(), form->ComboBox1);
    }

    void other_keys_do_not_calculate() {
        // Gives the line something to calculate. The first key, Esc, empties it again, but a
        // calculation by any later key would still be noticed, as even an empty line adds an entry
        // and sets the status line.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2+3"));
        // Ctrl+M and Ctrl+J are included because their control characters are the carriage return
        // and the line feed, which must not be taken for the Return key.
        const QList<QPair<Qt::Key, Qt::KeyboardModifiers>> keys{{Qt::Key_Escape, {}},
                                                                {Qt::Key_F5, {}},
                                                                {Qt::Key_Space, Qt::ShiftModifier},
                                                                {Qt::Key_M, Qt::ControlModifier},
                                                                {Qt::Key_J, Qt::ControlModifier},
                                                                {Qt::Key_Down, {}}};
        for (const auto& [key, modifiers] : keys)
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QCOMPARE(form->ComboBox1->count(), 0);
        QCOMPARE(form->Edit2->text(), QString());
        QCOMPARE(form->StatusBar1->currentMessage(), QString());
    }

    void return_on_the_window_itself_calculates() {
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7*6"));
        form->ComboBox1->clearFocus();
        QCOMPARE(QApplication::focusWidget(), nullptr); // the window itself holds the keyboard
        // Sent to the native window, which hands the key to the focus widget or, as there is none
        // here, to the window itself. Shift is held to show that the modifiers do not matter on
        // this path either.
        QTest::keyClick(form->windowHandle(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(form->Edit2->text(), QStringLiteral("42"));
        QCOMPARE(history(), QStringList{QStringLiteral("7*6")});

        // Return that a focused result box or the button passes on is not the window's.
        for (QWidget* w : {static_cast<QWidget*>(form->Edit2), static_cast<QWidget*>(form->Button2)}) {
            // The count must stay at the 1 left by "7*6". The text is still in the input line, so
            // a calculation started by mistake would add a second entry.
            w->setFocus();
            QTest::keyClick(form->windowHandle(), Qt::Key_Return);
            QCOMPARE(form->ComboBox1->count(), 1);
        }
    }

    void overlong_input_is_kept_whole_and_refused() {
        // Pasted: the input line keeps all 40001 characters, and both evaluators refuse the text.
        const QString sum = QStringLiteral("1") + QStringLiteral("+1").repeated(20000);
        QGuiApplication::clipboard()->setText(sum);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form->ComboBox1->currentText(), sum);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(form->Edit1->text(), QStringLiteral("Not a real expression"));
        QCOMPARE(form->StatusBar1->currentMessage(), QStringLiteral(" Error occured. Runstring TOO long."));
        QCOMPARE(form->Color(), calc::clRed);
        QCOMPARE(history(), QStringList{sum});

        // Recalled from a stack file, it is whole too.
        write_bytes(path(QStringLiteral("long.stk")), "2\n" + sum.toLatin1() + "\n");
        // Last in the file means newest in the history. Esc then empties the line, so the
        // comparison after Up can only succeed if the entry really came from the history.
        QString why;
        QVERIFY2(form->open_stack(path(QStringLiteral("long.stk")), why), qPrintable(why));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(form->ComboBox1->currentText(), sum);
    }

    void input_line_takes_one_line_of_latin1() {
        QWidget* line = QApplication::focusWidget();
        QTest::keyClicks(line, QStringLiteral("2*"));
        // Pasted line breaks of every kind become blanks.
        QGuiApplication::clipboard()->setText(QStringLiteral("3\r\n+4\n-5\r+\u00d7"));
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("2*3 +4 -5 +\u00d7"));
        // Takes the multiplication sign away again, which leaves "2*3 +4 -5 +". The sign was
        // accepted because it belongs to Latin-1. The line with its trailing "+" is still expected
        // to give 5 further down.
        QTest::keyClick(line, Qt::Key_Backspace);

        // A character outside Latin-1, pasted or typed, is not taken, and the input line says so.
        const QString before = form->ComboBox1->currentText();
        for (const auto& [pasted, refused] :
             {std::pair{QStringLiteral("7\u20ac"), QStringLiteral("\u20ac")},
              std::pair{QStringLiteral("\U0001F600"), QStringLiteral("\U0001F600")}}) {
            // Hides the message of the round before, so that the tool tip waited for below must
            // come from this paste.
            QToolTip::hideText();
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
            // A paste is refused as a whole: of "7" with the euro sign not even the "7" may
            // arrive. The second text is one character but two UTF-16 units, and the message has
            // to name it undivided.
            QCOMPARE(form->ComboBox1->currentText(), before);
            QTRY_VERIFY(QToolTip::isVisible());
            QVERIFY2(QToolTip::text().contains(QLatin1Char('"') + refused + QLatin1Char('"')),
                     qPrintable(QToolTip::text()));
        }
        // keyClicks cannot type a character outside Latin-1, so the euro sign is sent as the text
        // of a key event with an unknown key, much as a keyboard layout would deliver it.
        QTest::sendKeyEvent(QTest::Click, line, Qt::Key_unknown, QStringLiteral("\u20ac"), Qt::NoModifier);
        QCOMPARE(form->ComboBox1->currentText(), before);
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(history(), QStringList{before});
        QCOMPARE(form->Edit2->text(), QStringLiteral("5")); // 2*3+4-5
    }

    void history_keeps_every_entry_as_typed() {
        // The window is active and the input line focused, so a completer would act here.
        enter(QStringLiteral("2+3"));
        enter(QStringLiteral("2")); // no completion to '2+3'
        QCOMPARE(form->Edit2->text(), QStringLiteral("2"));
        // An empty line fails to evaluate and still becomes an entry, as the comparison of the
        // history below shows.
        enter(QString());
        QCOMPARE(form->StatusBar1->currentMessage(), QStringLiteral(" Error occured. Empty runstring."));
        enter(QStringLiteral("2"));
        enter(QStringLiteral("2 + 3"));
        // Five Returns, five entries: the second "2" is not merged with the first, the empty one
        // stays in its place, and "2 + 3" keeps its blanks and counts as different from "2+3".
        QCOMPARE(history(), (QStringList{QStringLiteral("2+3"), QStringLiteral("2"), QString(),
                                         QStringLiteral("2"), QStringLiteral("2 + 3")}));
        QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("2 + 3"));
    }

    void earlier_expressions_are_recalled() {
        for (const char* e : {"1+1", "2+2", "3+3"}) enter(QString::fromLatin1(e));
        // After Return the line shows the newest entry: Up recalls the one before it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("2+2"));
        // Typing leaves the history: Up recalls the newest entry first, and Down past the newest
        // gives back what was typed.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("*2"));
        // The typed text is "2+2*2". The walk tries both ends: the fourth Up stays on "1+1", the
        // second Down after "3+3" stays on the typed text. It stops at "2+2", so that the
        // drop-down list opens with that row current.
        const QList<QPair<Qt::Key, const char*>> walk{
            {Qt::Key_Up, "3+3"},   {Qt::Key_Up, "2+2"},   {Qt::Key_Up, "1+1"},     {Qt::Key_Up, "1+1"},
            {Qt::Key_Down, "2+2"}, {Qt::Key_Down, "3+3"}, {Qt::Key_Down, "2+2*2"}, {Qt::Key_Down, "2+2*2"},
            {Qt::Key_Up, "3+3"},   {Qt::Key_Up, "2+2"}};
        for (const auto& [key, shown] : walk) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QCOMPARE(form->ComboBox1->currentText(), QString::fromLatin1(shown));
        }

        // From the drop-down list: Return there picks the entry and does not calculate.
        pick_from_list(Qt::Key_Down);
        QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("3+3"));
        // The count proves that nothing was calculated. The 6 alone would not, since it is the
        // result of "3+3" from the start of the test and would look the same if calculated again.
        QCOMPARE(form->ComboBox1->count(), 3);
        QCOMPARE(form->Edit2->text(), QStringLiteral("6"));

        // Back in the input line, Return calculates the picked text and adds it as the fourth
        // entry, though an equal one exists.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(form->ComboBox1->count(), 4);
    }

    void failure_turns_the_window_red_and_success_green_again() {
        enter(QStringLiteral("2+3*4"));
        const QString pictures = QStringLiteral(TAVRENOS_PICTURE_DIR);
        QVERIFY(form->grab().save(pictures + QStringLiteral("/main-success.png")));

        enter(QStringLiteral("1/0"));
        QCOMPARE(form->Color(), calc::clRed);
        QCOMPARE(pixel(form.get(), bare_spot), red);
        QCOMPARE(form->StatusBar1->currentMessage(),
                 QStringLiteral(" Error occured. Cannot divide with zero."));
        QCOMPARE(form->Edit1->text(), QStringLiteral("Not a real expression"));
        QCOMPARE(form->Edit2->text(), QStringLiteral("14")); // kept from the success before
        QCOMPARE(form->Edit3->text(), QStringLiteral("14"));
        QVERIFY(form->grab().save(pictures + QStringLiteral("/main-failure.png")));

        // The pictures show the colour, and the texts of the boxes drawn over it.
        for (const auto& [name, colour] :
             {std::pair{"main-success.png", green}, std::pair{"main-failure.png", red}}) {
            const QImage image(pictures + QLatin1Char('/') + QString::fromLatin1(name));
            QCOMPARE(image.size(), QSize(725, 193));
            QCOMPARE(image.pixelColor(bare_spot), colour);
            // Counts dark pixels in an area of 60 by 14 inside the Default result box, whose
            // geometry is 136, 80, 312 by 22. Both pictures must have them, because the 14 stays
            // in that box after the failed "1/0".
            int dark = 0;
            for (int x = 140; x < 200; ++x)
                for (int y = 84; y < 98; ++y) dark += image.pixelColor(x, y).lightness() < 100;
            QVERIFY2(dark > 10, name); // '14' in the Default result box
        }

        enter(QStringLiteral("255#h"));
        QCOMPARE(form->Edit3->text(), QStringLiteral("FF"));
        QCOMPARE(form->StatusBar1->currentMessage(), QStringLiteral("No error"));
        QCOMPARE(pixel(form.get(), bare_spot), green);
    }

    void resizing_moves_nothing() {
        QList<QWidget*> controls{form->Button2,     form->StaticText3, form->ComboBox1,
                                 form->StaticText4, form->Edit2,       form->StaticText2,
                                 form->Edit1,       form->StaticText1, form->Edit3};
        QList<QRect> before;
        for (QWidget* w : controls) before << w->geometry();
        // Smaller than the controls need, it keeps them all in view.
        const QSize smallest(706, 181);
        // Just enough for the controls: the input line ends at 136 + 562 = 698, which leaves 8 to
        // the right edge at 706, the same as the labels have on the left.
        QCOMPARE(form->minimumSize(), smallest);
        // Asks for less than the minimum in both directions, so the size waited for next must be
        // the minimum and not 400 by 150.
        form->resize(400, 150);
        QTRY_COMPARE(form->size(), smallest);
        for (QWidget* w : controls) QVERIFY(form->rect().contains(w->geometry()));
        // At the smallest height they touch without overlapping: Edit3 ends at 144 + 22 = 166, and
        // the status line starts at 181 - 15 = 166.
        QVERIFY(!form->StatusBar1->geometry().intersects(form->Edit3->geometry()));
        for (const QSize size : {QSize(1000, 400), smallest, QSize(725, 193)}) {
            form->resize(size);
            QTRY_COMPARE(form->size(), size);
            for (qsizetype i = 0; i < controls.size(); ++i) QCOMPARE(controls[i]->geometry(), before[i]);
            // The status line is the one control that follows the window: 15 high, at the bottom,
            // as wide as the window. At 1000 by 400 it stands at y 385.
            QCOMPARE(form->StatusBar1->geometry(), QRect(0, size.height() - 15, size.width(), 15));
            // A point near the right edge that the larger size has just uncovered; it must have
            // been painted in the window's colour too.
            QCOMPARE(pixel(form.get(), QPoint(size.width() - 5, 40)), green);
            if (size.width() > 700)
                QCOMPARE(pixel(form.get(), QPoint(size.width() - 20, size.height() - 30)), green);
        }
    }

    void help_button_shows_a_fresh_modal_help_window_each_time() {
        const QStringList expected{
            QStringLiteral("The calculator is made as a free download from"),
            QStringLiteral("my homepage: " TAVRENOS_DOWNLOAD_LOCATION),
            QStringLiteral("Many people like it because of the stack. E-mail: " TAVRENOS_CONTACT_ADDRESS),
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
        // These two lines check the test's own table. Its columns are made with blanks, which an
        // editor could collapse: in the "Addition" line the "n" and the "+" must have 11 blanks
        // between them.
        QCOMPARE(expected.size(), 31);
        QCOMPARE(expected[4].indexOf(QLatin1Char('+')) - expected[4].indexOf(QLatin1Char('n')) - 1, 11);

        // Leaves an expression waiting, so that a Return which reached the main window in spite of
        // the modal help window would add an entry and be noticed.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1+1"));
        int destroyed = 0;
        for (int opening = 1; opening <= 2; ++opening) {
            bool seen = false;
            on_modal(
                [&](QWidget* modal) {
                    auto* help = qobject_cast<TForm1*>(modal);
                    QVERIFY(help);
                    QVERIFY(!help->property("inspected").isValid()); // not the window shown before
                    // Marks this window object. If the second opening showed the same object
                    // again, the mark would still be there and the check above would fail.
                    help->setProperty("inspected", true);
                    // Counts destroyed help windows. The counter is declared outside the loop, so
                    // it must be 1 after the first opening and 2 after the second.
                    connect(help, &QObject::destroyed, this, [&destroyed] { ++destroyed; });
                    QCOMPARE(help->parent(), form.get());
                    QVERIFY(help->isModal());
                    QCOMPARE(help->windowTitle(), QStringLiteral("Help "));
                    QCOMPARE(help->size(), QSize(513, 506));
                    QCOMPARE(help->pos(), QPoint(64, 264));
                    QCOMPARE(help->palette().color(QPalette::Window), QColor(Qt::white));
                    QVERIFY(help->autoFillBackground());

                    QPlainTextEdit* memo = help->Memo1;
                    QCOMPARE(memo->objectName(), QStringLiteral("Memo1"));
                    QCOMPARE(memo->geometry(), help->rect());
                    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
                    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
                    QCOMPARE(memo->document()->blockCount(), 31);
                    QCOMPARE(memo->toPlainText().split(QLatin1Char('\n')), expected);
                    if (!help->isActiveWindow()) help->activateWindow(); // no window manager here
                    QTRY_COMPARE(QApplication::focusWidget(), memo);

                    // The memo cannot be edited.
                    QTest::keyClicks(memo, QStringLiteral("x"));
                    QTest::keyClick(memo, Qt::Key_Delete);
                    QTest::keyClick(memo, Qt::Key_Return);
                    QCOMPARE(memo->toPlainText().split(QLatin1Char('\n')), expected);

                    // The main window takes no input meanwhile.
                    QTest::keyClick(form->windowHandle(), Qt::Key_Return);
                    // Checked while the help window is still open: the key sent to the main window
                    // must have been dropped, not kept for later. The count is compared once more
                    // after both openings.
                    QCOMPARE(form->ComboBox1->count(), 0);

                    if (opening == 1)
                        QVERIFY(help->grab().save(QStringLiteral(TAVRENOS_PICTURE_DIR "/help.png")));
                    QTest::keyClick(memo, Qt::Key_Escape);
                },
                &seen);
            // Returns only when the help window has been closed by the Esc in the inspection, so
            // the checks that follow need no waiting.
            QTest::mouseClick(form->Button2, Qt::LeftButton);
            QVERIFY(seen);
            QCOMPARE(destroyed, opening); // freed once closed
            // The main window must not collect closed help windows as children, or each use of the
            // button would leave one behind until the program ends.
            QVERIFY(form->findChildren<TForm1*>().isEmpty());
        }
        QCOMPARE(form->ComboBox1->count(), 0);

        const QImage picture(QStringLiteral(TAVRENOS_PICTURE_DIR "/help.png"));
        QCOMPARE(picture.size(), QSize(513, 506));

        // F1 opens it as the button does.
        bool seen = false;
        // Checks the kind of window and leaves the closing to on_modal().
        on_modal([](QWidget* modal) { QVERIFY(qobject_cast<TForm1*>(modal)); }, &seen);
        press(Qt::Key_F1);
        QVERIFY(seen);
    }

    void stack_files_round_trip() {
        for (const char* e : {"2+3", "", "2+3", "10#h"}) enter(QString::fromLatin1(e));
        QString why;
        QVERIFY2(form->save_stack(path(QStringLiteral("a.stk")), why), qPrintable(why));
        // One "\n" after each entry, the last included; the empty entry is the line with nothing
        // on it. Repeated entries are written each time.
        QCOMPARE(file_bytes(path(QStringLiteral("a.stk"))), QByteArray("2+3\n\n2+3\n10#h\n"));

        // Opening replaces the history; the input line keeps what was typed.
        enter(QStringLiteral("7"));
        // After Return the line still shows "7", so typing "*8" makes "7*8". That text was typed
        // but not entered, and opening the stack must not touch it.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("*8"));
        QVERIFY2(form->open_stack(path(QStringLiteral("a.stk")), why), qPrintable(why));
        QCOMPARE(history(), (QStringList{QStringLiteral("2+3"), QString(), QStringLiteral("2+3"),
                                         QStringLiteral("10#h")}));
        QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("7*8"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(form->Edit2->text(), QStringLiteral("56"));
        QCOMPARE(history().size(), 5);

        // Line breaks of either kind, 8-bit characters as Latin-1, a last line without a break.
        write_bytes(path(QStringLiteral("b.stk")), QByteArray("1+1\r\n\xe9\xa0x\r\n\r\nend\rx\nlast"));
        QVERIFY2(form->open_stack(path(QStringLiteral("b.stk")), why), qPrintable(why));
        // How the bytes fall into entries: a "\r" directly before "\n" goes with the line break,
        // so the lone "\r\n" gives an empty entry, while the "\r" within "end\rx" stays. The bytes
        // e9 and a0 become the characters with the same numbers, and "last" counts without a
        // break.
        QCOMPARE(history(), (QStringList{QStringLiteral("1+1"), QStringLiteral("\u00e9\u00a0x"), QString(),
                                         QStringLiteral("end\rx"), QStringLiteral("last")}));
        QVERIFY2(form->save_stack(path(QStringLiteral("c.stk")), why), qPrintable(why));
        // Saving evens the file out: the Windows line breaks have become "\n" and the last entry
        // has got one, while the bytes of the entries are the same as before.
        QCOMPARE(file_bytes(path(QStringLiteral("c.stk"))), QByteArray("1+1\n\xe9\xa0x\n\nend\rx\nlast\n"));

        // An empty file is an empty history, and an empty history an empty file.
        write_bytes(path(QStringLiteral("empty.stk")), {});
        QVERIFY(form->open_stack(path(QStringLiteral("empty.stk")), why));
        QCOMPARE(form->ComboBox1->count(), 0);
        QVERIFY(form->save_stack(path(QStringLiteral("d.stk")), why));
        QCOMPARE(file_bytes(path(QStringLiteral("d.stk"))), QByteArray());
    }

    void stack_file_name_rule_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("file");
        auto row = [](const char* name, const char* chosen, const char* file) {
            QTest::newRow(name) << QString::fromLatin1(chosen) << QString::fromLatin1(file);
        };
        // The rule shown by the rows: a name that ends in ".stk", in lower case, stays as it is,
        // and any other gets ".stk" appended. A different spelling or a second extension does not
        // count, and neither does ".stk" in the name of a folder.
        row("no extension", "calculator", "calculator.stk");
        row(".stk", "/d/x.stk", "/d/x.stk");
        row(".STK", "x.STK", "x.STK.stk");
        row(".Stk", "x.Stk", "x.Stk.stk");
        row("other extension", "x.stk.txt", "x.stk.txt.stk");
        row("folder with .stk", "/d.stk/x", "/d.stk/x.stk");
    }

    void stack_file_name_rule() {
        QFETCH(QString, chosen);
        QFETCH(QString, file);
        QCOMPARE(TMainForm::stack_file_name(chosen), file);
    }

    void stack_that_cannot_be_read_leaves_the_history() {
        enter(QStringLiteral("1+2"));
        // Now both things that a failed opening could spoil are there: a history of one entry and
        // the typed text "1+2*3", which differs from it.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("*3"));
        // One byte more than a stack file may hold (a sparse file), a FIFO that no one writes
        // to, an endless device: none is read, none makes the window wait.
        const QString huge = path(QStringLiteral("huge.stk"));
        {
            // The inner block closes the file before it is opened as a stack. resize() sets the
            // length of 67108865 bytes without writing them, so the test stays quick and needs
            // hardly any disk space.
            QFile f(huge);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(gui::max_stack_file_size + 1));
        }
        const QString fifo = make_fifo(QStringLiteral("fifo.stk"));
        const QString zero = device(QStringLiteral("zero.stk"), 5, "/dev/zero");
        // For the file that does not exist no wording is given, as the reason is the system's own
        // error text and may be in another language. An empty string is contained in any text, so
        // for that row only the name is checked.
        const QList<QPair<QString, QString>> bad{{path(QStringLiteral("missing.stk")), {}},
                                                 {dir->path(), QStringLiteral("a folder")},
                                                 {huge, QStringLiteral("larger than 64 MiB")},
                                                 {fifo, QStringLiteral("a FIFO")},
                                                 {zero, QStringLiteral("a character device")}};
        for (const auto& [name, says] : bad) {
            QString why;
            QVERIFY(!form->open_stack(name, why));
            QVERIFY2(why.contains(name) && why.contains(says), qPrintable(why));
            // Checked after each refusal, so that a failure points to the kind of file that caused
            // it.
            QCOMPARE(history(), QStringList{QStringLiteral("1+2")});
            QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("1+2*3"));
        }
    }

    void huge_history_opens_its_list_at_once() {
        // A million entries: the list's rows are of one height and laid out only where they show.
        QByteArray content;
        for (int i = 0; i < 1000000; ++i) content += QByteArray::number(i) + "+1\n";
        write_bytes(path(QStringLiteral("big.stk")), content);
        QString why;
        QVERIFY2(form->open_stack(path(QStringLiteral("big.stk")), why), qPrintable(why));
        QCOMPARE(form->ComboBox1->count(), 1000000);
        auto* view = qobject_cast<QTableView*>(form->ComboBox1->view());
        QVERIFY(view);
        // With a fixed height the view can work out where a row lies. If rows were sized by their
        // content, it would have to measure them, which is what makes a long list slow to open.
        QCOMPARE(view->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);

        // The jump to the end reaches the last of the entries "0+1" to "999999+1" without passing
        // through those between.
        pick_from_list(Qt::Key_End);
        QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("999999+1"));
    }

    void failed_save_keeps_the_earlier_file() {
        enter(QStringLiteral("5-1"));
        // The name leaves no room for the temporary file that an atomic save writes beside it.
        const QString earlier = path(QString(250, QLatin1Char('a')) + QStringLiteral(".stk"));
        // The name has 254 characters, and common Linux file systems allow 255. The file itself
        // can be written, but QSaveFile adds a suffix to the name for its temporary file, which
        // makes that name too long.
        write_bytes(earlier, "earlier\n");
        QString why;
        QVERIFY(!form->save_stack(earlier, why));
        QVERIFY2(why.contains(earlier), qPrintable(why));
        QCOMPARE(file_bytes(earlier), QByteArray("earlier\n"));

        const QString nowhere = path(QStringLiteral("missing/x.stk"));
        QVERIFY(!form->save_stack(nowhere, why));
        QVERIFY(!QFile::exists(nowhere));
        // Neither failed save may leave anything behind, such as a temporary file: the earlier
        // file must be the only one in the folder.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files),
                 QStringList{QString(250, QLatin1Char('a')) + ".stk"});
    }

    // What the save dialog is when it shows, and the name of the test's folder chosen in it.
    std::function<void(QWidget*)> save_as(const QString& name) {
        // Gives back an inspection for on_modal(). The name is captured by value, because the
        // inspection runs later, when the string passed in may be gone.
        return [this, name](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QStringLiteral("SaveDialog1"));
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Save stack file"));
            QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("Stack files (*.stk)")});
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), QStringLiteral("calculator"));
            choose_file(dialog, path(name));
        };
    }

    void save_replaces_only_regular_files() {
        enter(QStringLiteral("5-1"));
        const QString fifo = make_fifo(QStringLiteral("fifo.stk"));
        const QString null = device(QStringLiteral("null.stk"), 3, "/dev/null");
        const QList<QPair<QString, QString>> refused{{dir->path(), QStringLiteral("a folder")},
                                                     {fifo, QStringLiteral("a FIFO")},
                                                     {null, QStringLiteral("a character device")}};
        for (const auto& [name, says] : refused) {
            QString why;
            QVERIFY(!form->save_stack(name, why));
            QVERIFY2(why.contains(name) && why.contains(says), qPrintable(why));
        }
        // lstat looks at the FIFO's name itself, so a regular file or a link put in its place
        // would show. The null name may be a link made by device(), so stat follows it to the
        // device.
        struct stat st {};
        QVERIFY(::lstat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        QVERIFY(::stat(QFile::encodeName(null).constData(), &st) == 0 && S_ISCHR(st.st_mode));

        // A folder that takes no new file, for a user who may not write there (root may write
        // anywhere: the save then runs with the file permissions of another user).
        const QString locked = path(QStringLiteral("locked"));
        QVERIFY(QDir().mkdir(locked));
        const auto read_and_enter = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::ExeOther;
        // QTemporaryDir lets only its owner in. The other user must be able to pass through it, or
        // the save would fail for that reason and not because of the locked folder. The owner
        // keeps the right to write, which cleaning up needs.
        QVERIFY(QFile::setPermissions(dir->path(), read_and_enter | QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(locked, read_and_enter));
        const bool root = ::geteuid() == 0;
        // On Linux this changes the user for file access alone, for this thread, and takes away
        // root's power to override permissions. The program keeps its other rights, so it can
        // switch back.
        if (root) ::setfsuid(65534);
        QString why;
        const bool saved = form->save_stack(locked + QStringLiteral("/x.stk"), why);
        // Switched back before the result is checked: a failing QVERIFY returns at once and would
        // leave the remaining tests running with the other user's file access.
        if (root) ::setfsuid(0);
        QVERIFY(!saved);
        QVERIFY2(why.contains(locked) && why.contains(QStringLiteral("must be writable")), qPrintable(why));
        QVERIFY(QDir(locked).isEmpty());
    }

    void save_asks_before_an_entry_that_would_not_read_back() {
        // An entry ending in a carriage return can only come from a file ("a\r" + "\r\n").
        write_bytes(path(QStringLiteral("r.stk")), "1\na\r\r\n2\n");
        QString why;
        QVERIFY(form->open_stack(path(QStringLiteral("r.stk")), why));
        // Of "a\r\r\n" reading drops the "\r" next to "\n" and keeps the other, so the entry is
        // "a\r". It stands in row 1, counted from 0, and the question below is expected to call it
        // "Entry 2".
        QCOMPARE(history(), (QStringList{QStringLiteral("1"), QStringLiteral("a\r"), QStringLiteral("2")}));
        for (const bool yes : {false, true}) {
            bool asked = false;
            // Two modal windows follow each other, so the waits are nested: the file dialog's
            // inspection first sets up the wait for the question and then confirms the dialog. The
            // other way round, the question could open with nobody waiting for it.
            on_modal([&, yes](QWidget* modal) {
                on_modal(
                    [yes](QWidget* box) {
                        auto* question = qobject_cast<QMessageBox*>(box);
                        QVERIFY(question);
                        QVERIFY2(question->text().contains(QStringLiteral("Entry 2 ")),
                                 qPrintable(question->text()));
                        QCOMPARE(question->defaultButton(), question->button(QMessageBox::No));
                        // The first round answers with Return, so it also proves that the default
                        // button is the one that writes nothing.
                        if (yes)
                            QTest::mouseClick(question->button(QMessageBox::Yes), Qt::LeftButton);
                        else
                            QTest::keyClick(question, Qt::Key_Return); // the default
                    },
                    &asked);
                save_as(QStringLiteral("r2"))(modal);
            });
            press(Qt::Key_S, Qt::ControlModifier);
            QVERIFY(asked);
            // After No there must be no file, after Yes there must be one. The round with No comes
            // first, as the name has to be unused then.
            QCOMPARE(QFile::exists(path(QStringLiteral("r2.stk"))), yes);
        }
        // Why the question is asked: the entry "a\r" followed by "\n" looks like a Windows line
        // break, so reading this file again would give "a".
        QCOMPARE(file_bytes(path(QStringLiteral("r2.stk"))), QByteArray("1\na\r\n2\n"));
    }

    void save_stack_through_its_dialog() {
        enter(QStringLiteral("6*7"));
        auto choose = [this](const QString& name) { return save_as(name); };

        // Ctrl+S; a name ending in '.STK' still gets ".stk".
        bool seen = false;
        on_modal(choose(QStringLiteral("x.STK")), &seen);
        press(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(seen);
        QCOMPARE(file_bytes(path(QStringLiteral("x.STK.stk"))), QByteArray("6*7\n"));
        // The extension is added and not put in place of ".STK", so no file may exist under the
        // name as it was chosen.
        QVERIFY(!QFile::exists(path(QStringLiteral("x.STK"))));

        // A chosen name that becomes an existing file is replaced only when the user agrees.
        write_bytes(path(QStringLiteral("y.stk")), "earlier\n");
        // No goes first: the earlier file has to be still there for the second round, in which Yes
        // replaces it.
        for (const auto button : {QMessageBox::No, QMessageBox::Yes}) {
            bool asked = false;
            on_modal([&, button, choose](QWidget* modal) {
                on_modal(
                    [button](QWidget* box) {
                        auto* question = qobject_cast<QMessageBox*>(box);
                        QVERIFY(question);
                        // The chosen name was "y", yet the question must name "y.stk": what counts
                        // is whether the file exists after the extension has been added.
                        QVERIFY(question->text().contains(QStringLiteral("y.stk")));
                        QCOMPARE(question->defaultButton(), question->button(QMessageBox::No));
                        QTest::mouseClick(question->button(button), Qt::LeftButton);
                    },
                    &asked);
                choose(QStringLiteral("y"))(modal);
            });
            press(Qt::Key_S, Qt::ControlModifier);
            QVERIFY(asked);
            QCOMPARE(file_bytes(path(QStringLiteral("y.stk"))),
                     button == QMessageBox::Yes ? QByteArray("6*7\n") : QByteArray("earlier\n"));
        }

        // A save that fails says why.
        bool told = false;
        // The folder does not exist, so the save fails after the dialog has been confirmed. The
        // warning is a second modal window, and its wait is set up first for that reason.
        on_modal([&, choose](QWidget* modal) {
            on_modal(
                [this](QWidget* box) {
                    auto* warning = qobject_cast<QMessageBox*>(box);
                    QVERIFY(warning);
                    QVERIFY2(warning->text().contains(path(QStringLiteral("missing/z.stk"))),
                             qPrintable(warning->text()));
                },
                &told);
            choose(QStringLiteral("missing/z"))(modal);
        });
        press(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(told);
    }

    void open_stack_through_its_dialog() {
        write_bytes(path(QStringLiteral("s.stk")), "1+1\n2+2\n");
        // An entry that is not in the file, so that the comparison below fails if opening adds to
        // the history instead of replacing it.
        enter(QStringLiteral("9"));
        bool seen = false;
        on_modal(
            [this](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                QVERIFY(dialog);
                QCOMPARE(dialog->objectName(), QStringLiteral("OpenDialog1"));
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Open stack file"));
                QCOMPARE(dialog->nameFilters(), (QStringList{QStringLiteral("Stack files (*.stk)"),
                                                             QStringLiteral("All files (*.*)")}));
                QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
                // The proposed name has its extension here, unlike "calculator" in the save
                // dialog. The file need not exist: the test's folder holds only "s.stk".
                QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(),
                         QStringLiteral("calculator.stk"));
                choose_file(dialog, path(QStringLiteral("s.stk")));
            },
            &seen);
        press(Qt::Key_O, Qt::ControlModifier);
        QVERIFY(seen);
        QCOMPARE(history(), (QStringList{QStringLiteral("1+1"), QStringLiteral("2+2")}));

        // Cancelling changes nothing.
        on_modal([](QWidget* modal) { QVERIFY(qobject_cast<QFileDialog*>(modal)); });
        press(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(history(), (QStringList{QStringLiteral("1+1"), QStringLiteral("2+2")}));
    }

    void menu_key_and_shift_f10_open_the_window_menu() {
        enter(QStringLiteral("7/2"));
        const QList<QPair<Qt::Key, Qt::KeyboardModifiers>> keys{{Qt::Key_Menu, {}},
                                                                {Qt::Key_F10, Qt::ShiftModifier}};
        // Four places for the focus: the input line, a result box, the button and nothing at all.
        // The menu keys must work from each, although some of these controls could handle a key
        // themselves.
        for (QWidget* focus : {static_cast<QWidget*>(form->ComboBox1), static_cast<QWidget*>(form->Edit1),
                               static_cast<QWidget*>(form->Button2), static_cast<QWidget*>(nullptr)}) {
            for (const auto& [key, modifiers] : keys) {
                form->activateWindow(); // the window has the keyboard again once the menu is gone
                QTRY_VERIFY(form->isActiveWindow());
                if (focus)
                    focus->setFocus();
                else if (QWidget* focused = QApplication::focusWidget())
                    focused->clearFocus();
                // Also proves the last case: after clearFocus() there is really no focus widget,
                // and the key is then sent to the window.
                QCOMPARE(QApplication::focusWidget(), focus);
                bool shown = false;
                // on_modal() would not notice a menu, which is a popup and not a modal window. The
                // timer is set before the key because the menu may run its own event loop until it
                // is closed.
                QTimer::singleShot(0, this, [&] {
                    QTRY_VERIFY(QApplication::activePopupWidget());
                    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    QVERIFY(menu);
                    // Looks for the window's own Exit1 action, because a text box could also open
                    // a menu of its own with its editing commands.
                    shown = menu->actions().contains(form->Exit1);
                    QTest::keyClick(menu, Qt::Key_Escape);
                    if (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
                });
                QTest::keyClick(focus ? focus : static_cast<QWidget*>(form.get()), key, modifiers);
                // Waits for the lambda to have run before this round ends. It refers to shown and
                // focus by reference, and they go out of scope with the round.
                QTRY_VERIFY(shown);
                QTRY_VERIFY(!QApplication::activePopupWidget());
            }
        }
        // Neither key may have typed into the line or started a calculation.
        QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("7/2"));
        QCOMPARE(form->ComboBox1->count(), 1);
    }

    void esc_clears_the_input_line() {
        enter(QStringLiteral("1+2"));
        QWidget* line = QApplication::focusWidget();
        QTest::keyClick(line, Qt::Key_Escape);
        QCOMPARE(form->ComboBox1->currentText(), QString());
        // Undo brings the text back, which it could not if Esc had set the line's text anew and
        // dropped its undo steps.
        QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier); // an edit like any other
        QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("1+2"));
        QTest::keyClick(line, Qt::Key_Escape);
        QTest::keyClick(line, Qt::Key_Up); // the history starts from the newest entry again
        QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("1+2"));
        QCOMPARE(form->ComboBox1->count(), 1);

        // While the help window is open, Esc closes it and leaves the input line.
        bool seen = false;
        on_modal(
            [](QWidget* modal) {
                auto* help = qobject_cast<TForm1*>(modal);
                QVERIFY(help);
                if (!help->isActiveWindow()) help->activateWindow();
                QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(help->Memo1));
                QTest::keyClick(help->Memo1, Qt::Key_Escape);
                QTRY_VERIFY(!help->isVisible());
            },
            &seen);
        press(Qt::Key_F1);
        QVERIFY(seen);
        // The text was put there by the Up above. Had the Esc meant for the help window reached
        // the main window, the line would be empty.
        QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("1+2"));
    }

    void stack_dialogs_start_in_the_last_folder_and_list_all_files() {
        const QString sub = path(QStringLiteral("sub"));
        QVERIFY(QDir().mkdir(sub));
        for (const char* name : {"a.stk", "b.txt", "nodot"})
            write_bytes(sub + QLatin1Char('/') + name, "1\n");
        // Opened from the test's folder, then saved in sub: Open starts in sub.
        write_bytes(path(QStringLiteral("s.stk")), "4\n");
        on_modal([this](QWidget* modal) {
            choose_file(qobject_cast<QFileDialog*>(modal), path(QStringLiteral("s.stk")));
        });
        press(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(history(), QStringList{QStringLiteral("4")});
        // The dialog opens in the test's folder and the name leads down into "sub", so the folder
        // of the last chosen file changes with this save and not with the opening before it.
        on_modal(save_as(QStringLiteral("sub/x")));
        press(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QFile::exists(sub + QStringLiteral("/x.stk")));

        bool seen = false;
        on_modal(
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                QVERIFY(dialog);
                QCOMPARE(dialog->directory().absolutePath(), sub);
                // Reads the names from the dialog's file model, which holds what the chosen file
                // type lets through. They are sorted so that the comparison does not depend on the
                // order in which the model has them.
                auto listed = [dialog, &sub] {
                    QStringList names;
                    auto* files = dialog->findChild<QFileSystemModel*>();
                    const QModelIndex folder = files->index(sub);
                    for (int i = 0; i < files->rowCount(folder); ++i)
                        names << files->fileName(files->index(i, 0, folder));
                    names.sort();
                    return names;
                };
                // Retried, since QFileSystemModel reads a folder in a thread of its own and the
                // names arrive later. "x.stk" comes from the save above; "b.txt" and "nodot" must
                // be held back by the filter.
                QTRY_COMPARE(listed(), (QStringList{QStringLiteral("a.stk"), QStringLiteral("x.stk")}));
                // "All files (*.*)", chosen in the list of file types, lists names without a dot too.
                auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                QVERIFY(types);
                // "fileTypeCombo" is the name that Qt's own dialog gives to its list of file
                // types. Down moves from the stack files to the second choice, as a user would
                // with the keyboard.
                types->setFocus();
                QTest::keyClick(types, Qt::Key_Down);
                QCOMPARE(types->currentText(), QStringLiteral("All files (*.*)"));
                QTRY_COMPARE(listed(), (QStringList{QStringLiteral("a.stk"), QStringLiteral("b.txt"),
                                                    QStringLiteral("nodot"), QStringLiteral("x.stk")}));
            },
            &seen);
        press(Qt::Key_O, Qt::ControlModifier);
        QVERIFY(seen);
    }

    void context_menu_offers_the_actions_and_copies_results() {
        enter(QStringLiteral("7/2"));
        QCOMPARE(form->Edit2->text(), QStringLiteral("3.5"));

        bool shown = false;
        // Set up before the right click, since the menu may keep control until it is closed. The
        // lambda then works on the open menu from within its event loop.
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(QApplication::activePopupWidget());
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            shown = true;
            QStringList entries;
            for (QAction* a : menu->actions())
                if (!a->isSeparator()) {
                    // Qt can hide shortcuts in context menus, depending on the platform. Each
                    // action must ask for its own to be shown, or users would not learn of it.
                    QVERIFY(a->isShortcutVisibleInContextMenu());
                    entries << a->text() + QLatin1Char('\t') + a->shortcut().toString();
                }
            QCOMPARE(entries, (QStringList{QStringLiteral("&Open stack...\tCtrl+O"),
                                           QStringLiteral("&Save stack...\tCtrl+S"),
                                           QStringLiteral("About and &Help\tF1"),
                                           QStringLiteral("Copy &default result\tCtrl+Shift+1"),
                                           QStringLiteral("Copy &real result\tCtrl+Shift+2"),
                                           QStringLiteral("Copy &integer result\tCtrl+Shift+3"),
                                           QStringLiteral("E&xit\tCtrl+Q")}));
            // "D" stands for "Copy &default result", so choosing by mnemonic both runs the action
            // and closes the menu. The clipboard is compared once the menu is gone.
            QTest::keyClick(menu, Qt::Key_D); // its mnemonic
            if (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
        });
        QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, bare_spot);
        QTRY_VERIFY(shown);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("3.5"));
        // The copies are made in the order 2, 3, 1, so that each comparison expects a text
        // different from the one before it and cannot pass on what was left in the clipboard.
        press(Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("3.500000000000E+000"));
        press(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
        // The integer result of 7/2 is 3, without the fraction, while the default result is 3.5.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("3"));
        press(Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("3.5"));
        QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("7/2"));

        // The result boxes are selectable for copying too.
        QGuiApplication::clipboard()->clear();
        form->Edit2->setFocus();
        QTest::keyClick(form->Edit2, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(form->Edit2, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("3.5"));
    }

    void long_request_lets_the_window_go_on_and_keeps_the_order() {
        const LongRequests slow;
        // Gives the boxes a known result. As long as 3.5 is still shown, neither the long request
        // nor the one entered after it has delivered its own.
        enter(QStringLiteral("7/2"));
        const PaintCount paints(form->StatusBar1);

        // Shorter than the input limit because this request has to run to its end. With the time
        // growing as the square of the length, half the length takes about a quarter of the time.
        paste_and_return(LongRequests::input(12000));
        QVERIFY(form->calculating());
        QCOMPARE(form->StatusBar1->currentMessage(), QStringLiteral("Calculating... (Esc cancels)"));
        // Asks for a repaint, which is done only when the window's event loop gets to run. If the
        // calculation held the window's thread, the wait for a paint event would not be served.
        form->StatusBar1->update();
        QTRY_VERIFY(paints.count > 0); // the window repaints meanwhile
        QCOMPARE(history().size(), 2);

        // Entered meanwhile: it waits until the long request has shown its result.
        enter(QStringLiteral("2+3"));
        QVERIFY(form->calculating());
        // Still the two entries from before: a request that is waiting joins the history when its
        // turn comes, not when Return is pressed.
        QCOMPARE(history().size(), 2);
        QCOMPARE(form->Edit2->text(), QStringLiteral("3.5"));
        QTRY_VERIFY_WITH_TIMEOUT(!form->calculating(), 120000);
        // The final order is the order of entry, and the boxes show the last request, 2+3 = 5.
        QCOMPARE(history(),
                 (QStringList{QStringLiteral("7/2"), LongRequests::input(12000), QStringLiteral("2+3")}));
        QCOMPARE(form->Edit2->text(), QStringLiteral("5"));
        QCOMPARE(form->StatusBar1->currentMessage(), QStringLiteral("No error"));
    }

    void esc_cancels_a_long_request() {
        const LongRequests slow;
        enter(QStringLiteral("7/2"));
        enter(QStringLiteral("255#h"));
        const QStringList boxes{form->Edit2->text(), form->Edit1->text(), form->Edit3->text()};
        // "255#h" changes the integer box only: the default result stays at 3.5 from "7/2", and
        // the real box says that the text is no real expression. Three different texts make it
        // easy to see if cancelling touches one of them.
        QCOMPARE(boxes, (QStringList{QStringLiteral("3.5"), QStringLiteral("Not a real expression"),
                                     QStringLiteral("FF")}));

        // As long as the input may be, so that the request is surely still running when Esc is
        // pressed.
        paste_and_return(LongRequests::input(traps::kLimit));
        QVERIFY(form->calculating());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Waited for, as cancelling is a request to stop and not an immediate end: the evaluation
        // goes on until it next looks at the flag.
        QTRY_VERIFY(!form->calculating()); // at its next pass, long before it would end
        QCOMPARE(form->StatusBar1->currentMessage(), QStringLiteral("Calculation cancelled"));
        QCOMPARE((QStringList{form->Edit2->text(), form->Edit1->text(), form->Edit3->text()}), boxes);
        QCOMPARE(form->Color(), calc::clGreen);
        QCOMPARE(history().size(), 3);                      // its entry stays
        QVERIFY(!form->ComboBox1->currentText().isEmpty()); // Esc went to the request, not the line

        // The radix requested before the cancelled request still holds for an empty line.
        enter(QString());
        // Unlike the failure of "1/0", which leaves its earlier integer result standing in the
        // colour test, an empty line after "255#h" is expected to empty the integer box.
        QCOMPARE(form->Edit3->text(), QString());
        QCOMPARE(form->StatusBar1->currentMessage(), QStringLiteral(" Error occured. Empty runstring."));
    }

    void closing_during_a_long_request_ends_the_program_at_once() {
        const LongRequests slow;
        paste_and_return(LongRequests::input(traps::kLimit));
        QVERIFY(form->calculating());
        // Allows 10 seconds and demands status 0, so waiting for the full calculation could fail
        // here, and so would a program that does not end at all.
        quit_with_ctrl_q();
        QTRY_VERIFY(!form->calculating()); // ended, not left running
    }

    void command_line_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out"); // patterns
        QTest::addColumn<QString>("err");
        // Both kinds of wrong command line end with this hint. The "$" makes it the last thing
        // printed, and it is joined to a pattern that starts with "^", so the whole error text is
        // fixed.
        const QString usage = QStringLiteral("Try 'tavrenos --help' for more information.\n$");
        // The statuses tell the cases apart: 0 for an answered option, 2 for a command line that
        // is not understood, 1 when there is no display to open the window on.
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0
                                   << QStringLiteral("^tavrenos " TAVRENOS_VERSION "\n$")
                                   << QStringLiteral("^$");
        QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << 0
                            << QStringLiteral("^tavrenos " TAVRENOS_VERSION "\n$") << QStringLiteral("^$");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0
                                << QStringLiteral(
                                       "^Usage: \\S*tavrenos \\[options\\]\n(.|\n)*-h, --help(.|\n)*"
                                       "--help-all(.|\n)*-v, --version")
                                << QStringLiteral("^$");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << 2 << QStringLiteral("^$")
                                        << QStringLiteral("^tavrenos: Unknown option 'bogus'.\n") + usage;
        QTest::newRow("argument") << QStringList{QStringLiteral("2+3")} << 2 << QStringLiteral("^$")
                                  << QStringLiteral("^tavrenos: unexpected argument '2\\+3'\n") + usage;
        QTest::newRow("no display") << QStringList{} << 1 << QStringLiteral("^$")
                                    << QStringLiteral("^tavrenos: no display found; ");
    }

    void command_line() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // Without a display: the command line is answered all the same.
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // All three are removed, the platform choice too: the tests may themselves run offscreen
        // by that variable, and the started program would inherit it and find a display after all.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TAVRENOS_PROGRAM), arguments);
        QVERIFY(program.waitForFinished(60000));
        // An exit code means something only after a normal exit, so a crash is ruled out first.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        const QString stdout_text = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString stderr_text = QString::fromLocal8Bit(program.readAllStandardError());
        // The texts are compared before the status, so that a failing row shows what the program
        // printed and not just a wrong number.
        QVERIFY2(QRegularExpression(out).match(stdout_text).hasMatch(), qPrintable(stdout_text));
        QVERIFY2(QRegularExpression(err).match(stderr_text).hasMatch(), qPrintable(stderr_text));
        QCOMPARE(program.exitCode(), status);
    }

    // Last: it runs the application's own loop, as the program does.
    void exit_ends_the_program() { quit_with_ctrl_q(); }
};

// Provides main(): it makes the QApplication and runs the slots of WindowTest. The moc file
// included below is needed because a class with Q_OBJECT is defined in this source file and not in
// a header.
QTEST_MAIN(WindowTest)
#include "test_window.moc"
