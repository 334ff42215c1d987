// The desktop test. Runs the installed program on a desktop of its own and
// uses it as people do: with the mouse, from the keyboard, through the
// accessibility tree and with a screen reader. One run is one case: X11 at a
// QT_SCALE_FACTOR, or Wayland (weston nested in the Xvfb) at an output
// scale, left to right or, with --reverse, right to left; the test functions
// named after the program choose the ways of use.
//
// Usage: orvetta-e2e [--wayland] [--scale S] [--reverse] [--screenshot FILE.png]
//                    PROGRAM [Qt Test options and test functions]
// With --screenshot, each passing sideOfTheLine row saves the window in
// FILE.png, and each passing typedCoordinates row the coordinates dialog as
// it was filled in (on X11, where the dialog's place on the screen is known).
// The test runs orvetta-e2e --answer-sheet itself, to render the answers.

#include "answerreader.h"
#include "session.h"
#include "tst_desktop.h"

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace {

int usage(const char* problem)
{
    std::fprintf(stderr,
        "orvetta-e2e: %s\n"
        "usage: orvetta-e2e [--wayland] [--scale S] [--reverse] [--screenshot FILE.png] PROGRAM\n"
        "                   [Qt Test options and test functions]\n",
        problem);
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--answer-sheet") == 0)
        return AnswerReader::showSheet(argc, argv);

    Session::Options options;
    QString screenshotFile;
    QString program;
    QStringList testArguments{QString::fromLocal8Bit(argv[0])};
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (!program.isEmpty()) {
            testArguments += QString::fromLocal8Bit(argument);
        } else if (argument == "--wayland") {
            options.wayland = true;
        } else if (argument == "--reverse") {
            options.reverse = true;
        } else if (argument == "--scale" && hasValue) {
            bool isNumber = false;
            options.scale = QByteArray(argv[++i]).toDouble(&isNumber);
            if (!isNumber || options.scale < 1)
                return usage("the scale must be a number of at least 1");
        } else if (argument == "--screenshot" && hasValue) {
            screenshotFile = QString::fromLocal8Bit(argv[++i]);
        } else if (argument.startsWith('-')) {
            return usage("unknown option before the program");
        } else {
            program = QString::fromLocal8Bit(argument);
        }
    }
    if (program.isEmpty())
        return usage("no program to test");

    Session session(options);
    QString error;
    if (!session.start(&error)) {
        std::fprintf(stderr, "orvetta-e2e: %s\n", qPrintable(error));
        return 1;
    }
    // Qt's own options are the case's business, not this process's.
    int applicationArgc = 1;
    QApplication application(applicationArgc, argv);
    tst_Desktop test(session, program, screenshotFile);
    return QTest::qExec(&test, testArguments);
}
