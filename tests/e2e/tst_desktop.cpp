#include "tst_desktop.h"

#include "canvasreference.h"
#include "session.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <algorithm>

namespace {

const QString appId = QStringLiteral(ORVETTA_APP_ID);
const QString windowTitle = QStringLiteral("Orvetta Position");
constexpr QSize windowSize(600, 400);
constexpr int timeoutMs = 20000;
constexpr int pollIntervalMs = 20;
constexpr int dragSteps = 12;
// Where the window is moved to on X11, as a window manager would place it:
// away from the screen's corner, so that window and screen positions differ.
constexpr QPoint x11Placement(137, 91);

QString describe(QPoint p)
{
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

QRgb windowColour()
{
    return QApplication::palette().color(QPalette::Window).rgb();
}

// The quoted values of one line of xprop's output, such as
// WM_CLASS = "orvetta-position", "orvetta-position".
QStringList xpropValues(const QByteArray& output, const QByteArray& property)
{
    QStringList values;
    for (const QByteArray& line : output.split('\n')) {
        if (!line.startsWith(property + " = "))
            continue;
        static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
        for (const QRegularExpressionMatch& match : quoted.globalMatch(QString::fromUtf8(line)))
            values += match.captured(1);
    }
    return values;
}

// The values the client sent with an xdg_toplevel request, in order, from
// its WAYLAND_DEBUG log.
QStringList toplevelRequests(const QString& log, const QString& request)
{
    const QRegularExpression sent(QStringLiteral("-> xdg_toplevel@\\d+\\.%1\\(\"([^\"]*)\"\\)").arg(request));
    QStringList values;
    for (const QRegularExpressionMatch& match : sent.globalMatch(log))
        values += match.captured(1);
    return values;
}

// What the installed desktop entry beside the program tells X11 desktops to
// match its windows by.
QString startupWmClass(const QString& program)
{
    QFile entry(QFileInfo(program).dir().filePath(QStringLiteral("../share/applications/%1.desktop").arg(appId)));
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("(no desktop entry at %1)").arg(entry.fileName());
    while (!entry.atEnd()) {
        const QString line = QString::fromUtf8(entry.readLine()).trimmed();
        if (line.startsWith(QLatin1String("StartupWMClass=")))
            return line.section(QLatin1Char('='), 1);
    }
    return QStringLiteral("(no StartupWMClass in %1)").arg(entry.fileName());
}

// What the canvas should show, in the window's device pixels: the shapes in
// the coordinates of a stand-in of the window's size, in which the program
// paints under the pointer.
QImage expectedCanvas(std::optional<QPoint> mark, std::optional<QLine> line, qreal scale)
{
    QWidget standIn;
    standIn.resize(windowSize);
    return referenceCanvas(&standIn, mark, line, scale);
}

} // namespace

tst_Desktop::tst_Desktop(const Session& session, const QString& program, const QString& screenshotFile)
    : session(session)
    , scale(session.options().scale)
    , slack(scale == 1 ? 0 : 1)
    , program(program)
    , screenshotFile(screenshotFile)
{
}

tst_Desktop::~tst_Desktop() = default;

void tst_Desktop::initTestCase()
{
    qInfo("case %s: %s", qPrintable(session.name()), qPrintable(program));
    screenArea = QGuiApplication::primaryScreen()->geometry();
    if (session.options().wayland) {
        // Weston's output shows as a window of the Xvfb once it paints its background.
        const QSize output = session.outputSize();
        QRect background;
        const bool shown = waitFor([&] {
            background = boxOf(screen(), session.background());
            return background.size() == output;
        });
        if (!shown)
            QFAIL(qPrintable(
                QStringLiteral("weston's output of %1 x %2 pixels shows no background; the screen is saved in %3")
                    .arg(output.width())
                    .arg(output.height())
                    .arg(saveScreen(QStringLiteral("weston")))));
        screenArea = background;
        QVERIFY2(!screenArea.contains(QGuiApplication::primaryScreen()->geometry().bottomRight()),
            "weston's output covers the screen's corner, through which the pointer enters it");
    }
    if (!readAnswers())
        QFAIL(qPrintable(
            QStringLiteral("%1; the screen is saved in %2").arg(problem, saveScreen(QStringLiteral("answer-sheet")))));
    QStringList counts;
    for (const QList<QImage>& renderings : reader.renderings())
        counts += QString::number(renderings.size());
    qInfo("distinct renderings of %s: %s", qPrintable(AnswerReader::answers().join(QStringLiteral(", "))),
        qPrintable(counts.join(QStringLiteral(", "))));
}

void tst_Desktop::init()
{
    windowId.clear();
    window = QRect();
    mark.reset();
    line.reset();
    problem.clear();
}

void tst_Desktop::cleanup()
{
    if (QTest::currentTestFailed()) {
        QString name = QString::fromLatin1(QTest::currentTestFunction());
        if (const char* tag = QTest::currentDataTag())
            name += QLatin1Char('-') + QString::fromLatin1(tag).replace(QLatin1Char(' '), QLatin1Char('-'));
        qWarning("the screen is saved in %s", qPrintable(saveScreen(name)));
        if (app && session.options().wayland)
            qWarning("the program's protocol log is saved in %s", qPrintable(saveLog(name, app->readAll())));
    }
    close(app);
}

// The label can be read only if no two answers look alike, and an answer
// reads the same wherever it lies in the area.
void tst_Desktop::answersCanBeToldApart()
{
    const QStringList answers = AnswerReader::answers();
    const QRgb background = qRgb(0x12, 0x34, 0x56);
    QCOMPARE(reader.renderings().size(), answers.size());
    for (qsizetype answer = 0; answer < answers.size(); ++answer) {
        for (const QImage& rendering : reader.renderings().at(answer)) {
            for (qsizetype other = 0; other < answers.size(); ++other) {
                if (other != answer)
                    QVERIFY2(!reader.renderings().at(other).contains(rendering),
                        qPrintable(answers.at(answer) + " looks like " + answers.at(other)));
            }
            QImage area(rendering.size() + QSize(40, 20), QImage::Format_RGB32);
            area.fill(background);
            QPainter(&area).drawImage(QPoint(17, 6), rendering);
            QCOMPARE(reader.read(area, background), std::optional<QString>(answers.at(answer)));
            // A speck beside the text makes it none of the answers.
            area.setPixel(2, 2, qRgb(0, 0, 0));
            QCOMPARE(reader.read(area, background), std::nullopt);
        }
    }
    QImage blank(50, 20, QImage::Format_RGB32);
    blank.fill(background);
    QCOMPARE(reader.read(blank, background), std::optional<QString>(QString()));
}

void tst_Desktop::windowOpensAsDesigned()
{
    QVERIFY2(open(), qPrintable(problem));
    QCOMPARE(window.size(), windowSize * scale);

    const QRect inside(QPoint(0, 0), window.size());
    // Right to left, the column of buttons stands on the left.
    if (session.options().reverse)
        QVERIFY2(controls.point.right() < inside.center().x(), "the buttons are not on the left");
    else
        QVERIFY2(controls.point.left() > inside.center().x(), "the buttons are not on the right");
    const int sideMargin = session.options().reverse ? controls.point.left() : inside.right() - controls.point.right();
    const struct
    {
        const char* what;
        int one;
        int other;
    } alike[] = {
        {"the left edges of Line and Point", controls.line.left(), controls.point.left()},
        {"the left edges of Analyze and Point", controls.analyze.left(), controls.point.left()},
        {"the right edges of Line and Point", controls.line.right(), controls.point.right()},
        {"the right edges of Analyze and Point", controls.analyze.right(), controls.point.right()},
        // The gap pushes "Analyze" down to the bottom margin, as far from the
        // bottom edge as "Point" is from the top.
        {"the bottom and top margins", inside.bottom() - controls.analyze.bottom(), controls.point.top()},
        {"the side and top margins", sideMargin, controls.point.top()},
    };
    for (const auto& [what, one, other] : alike)
        QVERIFY2(qAbs(one - other) <= slack,
            qPrintable(QStringLiteral("%1 differ: %2 and %3").arg(what).arg(one).arg(other)));

    const QImage shot = windowShot();
    QCOMPARE(reader.read(shot.copy(controls.answerArea), controls.background), std::optional<QString>(QString()));
    const QString blank
        = canvasDifference(shot, controls.canvasArea, expectedCanvas(std::nullopt, std::nullopt, scale), slack);
    QVERIFY2(blank.isEmpty(), qPrintable(QStringLiteral("the fresh canvas is not blank: ") + blank));
}

// Desktops match the window to the program's entry and icon by what the
// window tells them: on Wayland its app id, which is the entry's name, on
// X11 its WM_CLASS, which the entry names.
void tst_Desktop::identifiesItself()
{
    QVERIFY2(open(), qPrintable(problem));
    if (session.options().wayland) {
        const QString log = QString::fromLocal8Bit(app->readAll());
        const QStringList appIds = toplevelRequests(log, QStringLiteral("set_app_id"));
        const QStringList titles = toplevelRequests(log, QStringLiteral("set_title"));
        QVERIFY2(!appIds.isEmpty(), "the window asks for no app id");
        QCOMPARE(appIds.last(), appId);
        QVERIFY2(!titles.isEmpty(), "the window asks for no title");
        QCOMPARE(titles.last(), windowTitle);
    } else {
        QByteArray properties;
        QString error;
        QVERIFY2(runTool(QStringLiteral("xprop"),
                     {QStringLiteral("-id"), QString::fromLatin1(windowId), QStringLiteral("-notype"),
                         QStringLiteral("WM_CLASS"), QStringLiteral("_NET_WM_NAME")},
                     &properties, &error),
            qPrintable(error));
        QCOMPARE(xpropValues(properties, "_NET_WM_NAME"), QStringList{windowTitle});
        const QStringList wmClass = xpropValues(properties, "WM_CLASS");
        QCOMPARE(wmClass.size(), 2);
        QCOMPARE(wmClass.at(1), startupWmClass(program));
    }
}

void tst_Desktop::sideOfTheLine_data()
{
    QTest::addColumn<QLine>("line");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("answer");

    const QLine drawn(100, 200, 300, 100);
    QTest::newRow("left") << drawn << QPoint(150, 100) << "vlevo";
    QTest::newRow("right") << drawn << QPoint(250, 250) << "vpravo";
    QTest::newRow("on the line") << drawn << QPoint(200, 150) << "Na primce";
    QTest::newRow("reversed line swaps the sides") << QLine(300, 100, 100, 200) << QPoint(150, 100) << "vpravo";
}

void tst_Desktop::sideOfTheLine()
{
    QFETCH(QLine, line);
    QFETCH(QPoint, point);
    QFETCH(QString, answer);

    QVERIFY2(open(), qPrintable(problem));
    QVERIFY2(drawLine(line), qPrintable(problem));
    QVERIFY2(placePoint(point), qPrintable(problem));
    const std::optional<QString> shown = analyze();
    QVERIFY2(shown, qPrintable(problem));
    QCOMPARE(*shown, answer);
    if (!screenshotFile.isEmpty()) {
        QVERIFY2(windowShot().save(screenshotFile), qPrintable("cannot save " + screenshotFile));
        qInfo("saved %s", qPrintable(screenshotFile));
    }
}

bool tst_Desktop::open()
{
    app = std::make_unique<QProcess>();
    session.launch(*app, program);
    // On X11 the window is moved as a window manager would place it; weston
    // places it itself.
    std::optional<QPoint> placement;
    if (!session.options().wayland) {
        if (!findWindowId()
            || !xdotool({QStringLiteral("windowmove"), QString::fromLatin1(windowId), QString::number(x11Placement.x()),
                QString::number(x11Placement.y())}))
            return false;
        placement = x11Placement;
    }
    if (!awaitWindow(*app, placement))
        return false;

    QString why;
    const bool found = waitFor([&] {
        const std::optional<Controls> seen = findControls(windowShot(), scale, &why);
        if (seen)
            controls = *seen;
        return seen.has_value();
    });
    return found || fail(QStringLiteral("the window does not show its controls: ") + why);
}

// The program's one visible X11 window.
bool tst_Desktop::findWindowId()
{
    QByteArray found;
    QString error;
    const QStringList search{QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
        QString::number(app->processId())};
    // xdotool fails as long as it finds nothing.
    if (!waitFor([&] {
            return app->state() == QProcess::NotRunning || runTool(QStringLiteral("xdotool"), search, &found, &error);
        }))
        return fail(
            QStringLiteral("%1 showed no window within %2 s: %3").arg(program).arg(timeoutMs / 1000).arg(error));
    const QList<QByteArray> ids = found.trimmed().split('\n');
    if (ids.size() != 1 || ids.first().isEmpty())
        return fail(QStringLiteral("%1 shows %2 windows, not one").arg(program).arg(ids.size()));
    windowId = ids.first();
    return true;
}

// Waits until the process's window stands still on the screen, where
// placement says if given, and parks the pointer beside it.
bool tst_Desktop::awaitWindow(const QProcess& process, std::optional<QPoint> placement)
{
    QRect seen;
    bool ended = false;
    const bool settled = waitFor([&] {
        ended = process.state() == QProcess::NotRunning;
        const QRect box = boxOf(screen(), windowColour()).translated(screenArea.topLeft());
        const bool still = !box.isEmpty() && box == seen && (!placement || box.topLeft() == *placement);
        seen = box;
        return ended || still;
    });
    if (ended)
        return fail(QStringLiteral("%1 ended before it showed a window (exit code %2)")
                        .arg(process.program())
                        .arg(process.exitCode()));
    if (!settled && seen.isEmpty())
        return fail(QStringLiteral("no window of %1 showed within %2 s").arg(process.program()).arg(timeoutMs / 1000));
    if (!settled)
        return fail(
            QStringLiteral("the window stays at %1 instead of %2").arg(describe(seen.topLeft()), describe(*placement)));
    window = seen;
    return xdotool(enter(parkingSpot()));
}

bool tst_Desktop::drawLine(QLine drawn)
{
    if (!click(window.topLeft() + controls.line.center()) || !drag(onScreen(drawn.p1()), onScreen(drawn.p2())))
        return false;
    line = drawn;
    return awaitCanvas();
}

bool tst_Desktop::placePoint(QPoint corner)
{
    if (!click(window.topLeft() + controls.point.center()) || !click(onScreen(corner)))
        return false;
    mark = corner;
    return awaitCanvas();
}

std::optional<QString> tst_Desktop::analyze()
{
    if (!click(window.topLeft() + controls.analyze.center()))
        return std::nullopt;
    std::optional<QString> answer;
    const bool shown = waitFor([&] {
        answer = reader.read(windowShot().copy(controls.answerArea), controls.background);
        return answer && !answer->isEmpty();
    });
    if (shown)
        return answer;
    fail(answer ? QStringLiteral("the label stays empty after \"Analyze\"")
                : QStringLiteral("the label shows none of the answers \"%1\"")
                      .arg(AnswerReader::answers().join(QStringLiteral("\", \""))));
    return std::nullopt;
}

// Waits until the canvas shows what has been drawn, under the pointer.
bool tst_Desktop::awaitCanvas()
{
    const QImage expected = expectedCanvas(mark, line, scale);
    QString difference;
    if (waitFor([&] {
            difference = canvasDifference(windowShot(), controls.canvasArea, expected, slack);
            return difference.isEmpty();
        }))
        return true;
    QStringList drawn;
    if (line)
        drawn += QStringLiteral("the line from %1 to %2").arg(describe(line->p1()), describe(line->p2()));
    if (mark)
        drawn += QStringLiteral("the mark at %1").arg(describe(*mark));
    return fail(QStringLiteral("the canvas should show %1 under the pointer; in the window's device pixels, %2")
                    .arg(drawn.join(QStringLiteral(" and ")), difference));
}

// Takes the answers' renderings from the sheet, once two screenshots in a
// row agree, so that a half-finished paint is not taken for them.
bool tst_Desktop::readAnswers()
{
    auto sheet = std::make_unique<QProcess>();
    session.launch(*sheet, QCoreApplication::applicationFilePath(), {QStringLiteral("--answer-sheet")});
    if (!awaitWindow(*sheet, std::nullopt))
        return false;
    if (window.size() != AnswerReader::sheetSize() * scale)
        return fail(QStringLiteral("the answer sheet is %1 x %2 device pixels, not %3 x %4 logical ones at scale %5")
                        .arg(window.width())
                        .arg(window.height())
                        .arg(AnswerReader::sheetSize().width())
                        .arg(AnswerReader::sheetSize().height())
                        .arg(scale));
    QList<QList<QImage>> previous;
    QString why;
    const bool settled = waitFor([&] {
        const bool taken = reader.take(windowShot(), scale, &why);
        const bool same = taken && reader.renderings() == previous;
        previous = reader.renderings();
        return same;
    });
    close(sheet);
    return settled || fail(QStringLiteral("the answer sheet does not settle on the screen: ") + why);
}

// Ends the process and waits until its window has left the screen, so that
// the next window is not mistaken for it.
void tst_Desktop::close(std::unique_ptr<QProcess>& process)
{
    if (!process)
        return;
    process->terminate();
    if (!process->waitForFinished(timeoutMs)) {
        process->kill();
        process->waitForFinished();
    }
    process.reset();
    if (!waitFor([&] { return boxOf(screen(), windowColour()).isNull(); }))
        qWarning("a window stays on the screen after its program has ended");
}

bool tst_Desktop::click(QPoint onScreen)
{
    return xdotool(enter(onScreen) + QStringList{QStringLiteral("click"), QStringLiteral("1")} + moveTo(parkingSpot()));
}

// Presses at from, moves to to in steps and releases there.
bool tst_Desktop::drag(QPoint from, QPoint to)
{
    QStringList steps = enter(from) + QStringList{QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int step = 1; step <= dragSteps; ++step)
        steps += moveTo(from + (to - from) * step / dragSteps);
    return xdotool(steps + QStringList{QStringLiteral("mouseup"), QStringLiteral("1")} + moveTo(parkingSpot()));
}

bool tst_Desktop::xdotool(const QStringList& arguments)
{
    return runTool(QStringLiteral("xdotool"), arguments, nullptr, &problem);
}

// The X server handles one client's requests in order, so a move needs no
// waiting before the button that follows it.
QStringList tst_Desktop::moveTo(QPoint onScreen) const
{
    return {QStringLiteral("mousemove"), QString::number(onScreen.x()), QString::number(onScreen.y())};
}

// Weston's X11 backend follows the X pointer by its relative moves, and
// takes its position afresh only when the pointer enters weston's window. If
// it ever misses where the pointer is, which happens now and then when
// weston starts under load, every later click lands off by a fixed offset.
// So each action brings the pointer in from outside weston's window, from
// the screen's corner; on X11 that is just a detour.
QStringList tst_Desktop::enter(QPoint onScreen) const
{
    return moveTo(QGuiApplication::primaryScreen()->geometry().bottomRight()) + moveTo(onScreen);
}

// The middle of the widest strip of the screen beside the window: weston
// draws the pointer into its output, where it must not cover the window.
QPoint tst_Desktop::parkingSpot() const
{
    const QRect strips[] = {
        QRect(screenArea.topLeft(), QPoint(window.left() - 1, screenArea.bottom())),
        QRect(QPoint(window.right() + 1, screenArea.top()), screenArea.bottomRight()),
        QRect(screenArea.topLeft(), QPoint(screenArea.right(), window.top() - 1)),
        QRect(QPoint(screenArea.left(), window.bottom() + 1), screenArea.bottomRight()),
    };
    const QRect* widest = std::max_element(std::begin(strips), std::end(strips), [](const QRect& a, const QRect& b) {
        return std::min(a.width(), a.height()) < std::min(b.width(), b.height());
    });
    return widest->center();
}

// Where the logical window position lands on the screen: the device pixel
// that the program maps back to it.
QPoint tst_Desktop::onScreen(QPoint logical) const
{
    return window.topLeft() + (QPointF(logical) * scale).toPoint();
}

bool tst_Desktop::waitFor(const std::function<bool()>& done) const
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(pollIntervalMs);
    }
    return true;
}

QImage tst_Desktop::grab(const QRect& area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage tst_Desktop::screen() const
{
    return grab(screenArea);
}

QImage tst_Desktop::windowShot() const
{
    return grab(window);
}

QString tst_Desktop::saveScreen(const QString& name) const
{
    const QString path
        = QFileInfo(QStringLiteral("e2e-failure-%1-%2.png").arg(session.name(), name)).absoluteFilePath();
    return screen().save(path) ? path : QStringLiteral("nowhere: saving it in %1 failed").arg(path);
}

QString tst_Desktop::saveLog(const QString& name, const QByteArray& log) const
{
    QFile file(QStringLiteral("e2e-failure-%1-%2.log").arg(session.name(), name));
    const QString path = QFileInfo(file).absoluteFilePath();
    return file.open(QIODevice::WriteOnly) && file.write(log) == log.size()
        ? path
        : QStringLiteral("nowhere: saving it in %1 failed").arg(path);
}

bool tst_Desktop::fail(const QString& what)
{
    problem = what;
    return false;
}
