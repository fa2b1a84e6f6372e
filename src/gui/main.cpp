// SPDX-License-Identifier: GPL-3.0-or-later
// The program: initialises the application, creates the main window and runs it until the
// main window is closed. Nothing is saved. Its command line takes --help, --version and Qt's
// standard options (-platform, -display, -style, ...), and nothing else.
#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "MainUnit.hpp"
#include "request.hpp"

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

[[noreturn]] void usage_error(const QString& message) {
    std::fprintf(stderr, "tavrenos: %s\nTry 'tavrenos --help' for more information.\n", qPrintable(message));
    std::exit(2);
}

// Answers --help, --help-all and --version and ends the program; refuses anything it does not
// know (exit status 2). The application has already taken out Qt's standard options.
void read_command_line(const QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tavrenos calculator: evaluates an arithmetic expression over reals and over 32-bit\n"
                       "integers, in a window."));
    parser.addHelpOption();
    parser.addVersionOption();
    if (!parser.parse(app.arguments())) usage_error(parser.errorText());
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")) ||
        parser.isSet(QStringLiteral("version")))
        parser.process(app); // prints what was asked for and ends the program
    if (!parser.positionalArguments().isEmpty())
        usage_error(
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst()));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("tavrenos"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAVRENOS_VERSION));
    if (display_missing(argc, argv)) {
        // The command line is answered all the same.
        const QCoreApplication app(argc, argv);
        read_command_line(app);
        std::fputs(
            "tavrenos: no display found; start it under a virtual display with: xvfb-run -a tavrenos\n",
            stderr);
        return 1;
    }
    calc::keep_freed_memory();
    QApplication app(argc, argv);
    read_command_line(app);
    QGuiApplication::setDesktopFileName(QStringLiteral("tavrenos"));
    TMainForm form;
    MainForm = &form;
    form.show();
    const int status = QApplication::exec();
    MainForm = nullptr;
    return status;
}
