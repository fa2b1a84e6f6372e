// The program: initialises the application, creates the main window and runs it until the
// main window is closed. Nothing is saved.
#include <QApplication>

#include <cstdio>
#include <cstring>

#include "MainUnit.hpp"

namespace {

// Without a display Qt would abort with a page of platform-plugin warnings; one line says what
// to do instead.
bool display_missing(int argc, char** argv) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return false;
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    (void)argc;
    (void)argv;
    return false;
#endif
}

} // namespace

int main(int argc, char** argv) {
    if (display_missing(argc, argv)) {
        std::fputs(
            "tavrenos: no display found; start it under a virtual display with: xvfb-run -a tavrenos\n",
            stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("tavrenos"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tavrenos"));
    TMainForm form;
    MainForm = &form;
    form.show();
    const int status = QApplication::exec();
    MainForm = nullptr;
    return status;
}
