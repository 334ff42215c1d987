// Runs the application on an X display of its own and works it as a person
// would. With a program alone it runs the desktop test; with --screenshot it
// performs the typical use and saves the window as a picture.
//
// Usage: orvetta-e2e PROGRAM [Qt Test options]
//        orvetta-e2e PROGRAM --screenshot FILE.png

#include "answerreader.h"
#include "tst_desktop.h"
#include "virtualdisplay.h"
#include "windowuser.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

int report(const QString& problem)
{
    std::fprintf(stderr, "orvetta-e2e: %s\n", qPrintable(problem));
    return 1;
}

int saveScreenshot(const QString& program, const QString& output)
{
    AnswerReader reader;
    QString error;
    if (!reader.render(&error))
        return report(error);
    WindowUser user(program, reader, QDir::temp().filePath(QStringLiteral("orvetta-screenshot-failure.png")));
    if (!user.open() || !user.drawLine(QLine(100, 200, 300, 100)) || !user.placePoint(QPoint(150, 100)))
        return report(user.error());
    const std::optional<QString> answer = user.analyze();
    if (!answer)
        return report(user.error());
    if (*answer != QLatin1String("vlevo"))
        return report(QStringLiteral("the window answers \"%1\" instead of \"vlevo\"").arg(*answer));
    if (!user.screenshot().save(output))
        return report(QStringLiteral("cannot save the screenshot in %1").arg(output));
    std::printf("orvetta-e2e: saved %s\n", qPrintable(output));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    VirtualDisplay display;
    QString error;
    if (!display.start(&error))
        return report(error);
    qputenv("DISPLAY", display.name());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // A session's runtime folder of its own, as a desktop session gives.
    const QTemporaryDir runtimeDir;
    if (!runtimeDir.isValid())
        return report(QStringLiteral("cannot create a runtime folder: %1").arg(runtimeDir.errorString()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));

    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2)
        return report(QStringLiteral("usage: orvetta-e2e PROGRAM [--screenshot FILE.png | Qt Test options]"));
    const QString program = arguments.takeAt(1);
    if (arguments.value(1) == QLatin1String("--screenshot")) {
        if (arguments.size() != 3)
            return report(QStringLiteral("--screenshot needs the file to save in, and nothing after it"));
        return saveScreenshot(program, arguments.at(2));
    }

    tst_Desktop test(program);
    return QTest::qExec(&test, arguments);
}
