#include "tst_desktop.h"

#include "canvasreference.h"
#include "draw.h"
#include "screenreader.h"
#include "screenreading.h"
#include "session.h"

#include <QApplication>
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
#include <cmath>

namespace {

const QString appId = QStringLiteral(ORVETTA_APP_ID);
const QString windowTitle = QStringLiteral("Orvetta Position");
// The buttons by their accessible names, top to bottom; the mode buttons
// are radio buttons.
const QString pointButton = QStringLiteral("Point");
const QString lineButton = QStringLiteral("Line");
const QString coordinatesButton = QStringLiteral("Coordinates");
const QString analyzeButton = QStringLiteral("Analyze");
const QStringList buttonNames{pointButton, lineButton, coordinatesButton, analyzeButton};
const QString radioButton = QStringLiteral("radio button");
const QString canvasName = QStringLiteral("Canvas");
const QString dialogTitle = QStringLiteral("Coordinates");
// The dialog's fields by their accessible names, in their Tab order.
const QStringList fieldNames{QStringLiteral("Point x"), QStringLiteral("Point y"), QStringLiteral("Line start x"),
    QStringLiteral("Line start y"), QStringLiteral("Line end x"), QStringLiteral("Line end y")};
// The colour of the dialog's plain-formula answer where it is not the exact one.
constexpr QRgb notExactColour = qRgb(0xa4, 0x00, 0x00);
constexpr QSize windowSize(600, 400);
constexpr int timeoutMs = 20000;
constexpr int dragSteps = 12;
// Where the window is moved to on X11, as a window manager would place it:
// away from the screen's corner, so that window and screen positions differ.
constexpr QPoint x11Placement(137, 91);

QString describe(QPoint p)
{
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

QString describe(const QRect& r)
{
    return QStringLiteral("(%1, %2) to (%3, %4)").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
}

QRgb windowColour()
{
    return QApplication::palette().color(QPalette::Window).rgb();
}

// A position in the program's words.
QString told(QPoint p)
{
    return QStringLiteral("x %1, y %2").arg(p.x()).arg(p.y());
}

// What Orca 43 says as a notification shows, such as "notification vlevo.".
QString spokenNotification(const QString& message)
{
    return QStringLiteral("notification ") + message
        + (message.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral("."));
}

// Whether the pixel is a grey that is neither the black of the mark and the
// line nor the window's background: the arrowhead's colour, the text colour
// partly transparent on the background.
bool isAddedGrey(QRgb pixel)
{
    return qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel) && (pixel & RGB_MASK) != 0
        && pixel != windowColour();
}

// Whether each edge of seen lies within slack of that of expected.
bool near(const QRect& seen, const QRect& expected, int slack)
{
    return !seen.isNull() && qAbs(seen.left() - expected.left()) <= slack
        && qAbs(seen.top() - expected.top()) <= slack && qAbs(seen.right() - expected.right()) <= slack
        && qAbs(seen.bottom() - expected.bottom()) <= slack;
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

// Where the program paints a position given as text: truncated toward zero.
QPoint painted(const QString& x, const QString& y)
{
    return QPoint(static_cast<int>(std::trunc(x.toDouble())), static_cast<int>(std::trunc(y.toDouble())));
}

} // namespace

tst_Desktop::tst_Desktop(const Session& session, const QString& program, const QString& screenshotFile)
    : session(session)
    , scale(session.options().scale)
    , slack(scale == 1 ? 0 : 1)
    , program(program)
    , screenshotFile(screenshotFile)
    , programOutput(scratch.filePath(QStringLiteral("program-output.log")))
{
}

tst_Desktop::~tst_Desktop() = default;

void tst_Desktop::initTestCase()
{
    qInfo("case %s: %s", qPrintable(session.name()), qPrintable(program));
    // Before any program starts, so that it finds the accessibility bus up.
    QVERIFY2(Accessible::connectToBus(&problem), qPrintable(problem));
    screenArea = QGuiApplication::primaryScreen()->geometry();
    if (session.options().wayland) {
        // Weston's output shows as a window of the Xvfb once it paints its background.
        const QSize output = session.outputSize();
        QRect background;
        const bool shown = QTest::qWaitFor(
            [&] {
                background = boxOf(screen(), session.background());
                return background.size() == output;
            },
            timeoutMs);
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
    frame = Accessible();
    buttons.clear();
    canvas = Accessible();
    label = Accessible();
    announcer = Accessible();
    dialog = Accessible();
    mark.reset();
    line.reset();
    keyboardCursor.reset();
    problem.clear();
}

void tst_Desktop::cleanup()
{
    if (QTest::currentTestFailed()) {
        QString name = QString::fromLatin1(QTest::currentTestFunction());
        if (const char* tag = QTest::currentDataTag())
            name += QLatin1Char('-') + QString::fromLatin1(tag).replace(QLatin1Char(' '), QLatin1Char('-'));
        qWarning("the screen is saved in %s", qPrintable(saveScreen(name)));
        if (!frame.isNull())
            qWarning("the window's accessibility tree:\n%s", qPrintable(frame.describe()));
        if (!dialog.isNull())
            qWarning("the dialog's accessibility tree:\n%s", qPrintable(dialog.describe()));
        if (app && session.options().wayland)
            qWarning("the program's protocol log is saved in %s", qPrintable(saveLog(name, readProgramOutput())));
        if (orca)
            qWarning("Orca's log is saved in %s", qPrintable(saveLog(name + QStringLiteral("-orca"), orca->log())));
    }
    orca.reset();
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

// The layout as the accessibility tree tells it, in logical pixels, in which
// it is exact at every scale; open() has checked that the window shows at
// 600 x 400 logical pixels, and the buttons where the tree has them.
void tst_Desktop::windowOpensAsDesigned()
{
    QVERIFY2(open(), qPrintable(problem));
    QCOMPARE(frame.extents().size(), windowSize);

    const QRect inside(QPoint(0, 0), windowSize);
    const QRect point = placeOf(buttons.value(pointButton));
    const QRect lineAt = placeOf(buttons.value(lineButton));
    const QRect answer = placeOf(label);
    const QRect coordinates = placeOf(buttons.value(coordinatesButton));
    const QRect analyze = placeOf(buttons.value(analyzeButton));
    // Right to left, the column stands on the left.
    if (session.options().reverse)
        QVERIFY2(point.right() < inside.center().x(), "the buttons are not on the left");
    else
        QVERIFY2(point.left() > inside.center().x(), "the buttons are not on the right");
    const int sideMargin = session.options().reverse ? point.left() : inside.right() - point.right();
    const struct
    {
        const char* what;
        int one;
        int other;
    } alike[] = {
        {"the left edges of Line and Point", lineAt.left(), point.left()},
        {"the left edges of the label and Point", answer.left(), point.left()},
        {"the left edges of Analyze and Point", analyze.left(), point.left()},
        {"the left edges of Coordinates and Point", coordinates.left(), point.left()},
        {"the right edges of Line and Point", lineAt.right(), point.right()},
        {"the right edges of the label and Point", answer.right(), point.right()},
        {"the right edges of Analyze and Point", analyze.right(), point.right()},
        {"the right edges of Coordinates and Point", coordinates.right(), point.right()},
        {"the spacings below Point and below Line", lineAt.top() - point.bottom(), answer.top() - lineAt.bottom()},
        // The coordinates' button stands in the free space, right above Analyze.
        {"the spacings below Point and below Coordinates", lineAt.top() - point.bottom(),
            analyze.top() - coordinates.bottom()},
        {"the heights of Coordinates and Analyze", coordinates.height(), analyze.height()},
        // The gap pushes "Analyze" down to the bottom margin, as far from the
        // bottom edge as "Point" is from the top.
        {"the bottom and top margins", inside.bottom() - analyze.bottom(), point.top()},
        {"the side and top margins", sideMargin, point.top()},
    };
    for (const auto& [what, one, other] : alike)
        QVERIFY2(one == other, qPrintable(QStringLiteral("%1 differ: %2 and %3").arg(what).arg(one).arg(other)));
    QVERIFY2(answer.bottom() < coordinates.top(), "the label does not stand above Coordinates");
    // Neither mode holds before the first choice.
    for (const QString& mode : {pointButton, lineButton}) {
        QCOMPARE(buttons.value(mode).roleName(), radioButton);
        QVERIFY2(!buttons.value(mode).has(Accessible::State::Checked), qPrintable(mode + " is checked at start"));
    }

    QCOMPARE(label.text(), QString());
    const QImage shot = windowShot();
    QCOMPARE(reader.read(shot.copy(answerArea()), windowColour()), std::optional<QString>(QString()));
    const QString blank = canvasDifference(shot, canvasArea(), expectedCanvas(std::nullopt, std::nullopt, scale), slack);
    QVERIFY2(blank.isEmpty(), qPrintable(QStringLiteral("the fresh canvas is not blank: ") + blank));
}

// Desktops match the window to the program's entry and icon by what the
// window tells them: on Wayland its app id, which is the entry's name, on
// X11 its WM_CLASS, which the entry names.
void tst_Desktop::identifiesItself()
{
    QVERIFY2(open(), qPrintable(problem));
    if (session.options().wayland) {
        const QString log = QString::fromLocal8Bit(readProgramOutput());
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

// With the mouse alone.
void tst_Desktop::sideOfTheLine()
{
    QFETCH(QLine, line);
    QFETCH(QPoint, point);
    QFETCH(QString, answer);

    QVERIFY2(open(), qPrintable(problem));
    const std::optional<QString> shown
        = drawAndAnalyze(line, point, [this](const QString& button) { return clickButton(button); });
    QVERIFY2(shown, qPrintable(problem));
    QCOMPARE(*shown, answer);
    if (!screenshotFile.isEmpty()) {
        QVERIFY2(windowShot().save(screenshotFile), qPrintable("cannot save " + screenshotFile));
        qInfo("saved %s", qPrintable(screenshotFile));
    }
}

// One row to each way the keyboard presses a focused button: Tab reaches
// it, and the arrow keys move between the mode buttons, which are one Tab
// stop. The point and the line are given with the mouse.
void tst_Desktop::keyboard_data()
{
    QTest::addColumn<QString>("pressKey");

    QTest::newRow("Tab and Space") << QStringLiteral("space");
    QTest::newRow("Tab and Return") << QStringLiteral("Return");
}

void tst_Desktop::keyboard()
{
    QFETCH(QString, pressKey);

    QVERIFY2(open(), qPrintable(problem));
    QVERIFY2(focusWindow(), qPrintable(problem));
    const std::optional<QString> shown = drawAndAnalyze(QLine(100, 200, 300, 100), QPoint(150, 100),
        [&](const QString& button) { return pressByKey(button, pressKey); });
    QVERIFY2(shown, qPrintable(problem));
    QCOMPARE(*shown, QStringLiteral("vlevo"));
}

// From the keyboard alone: the shortcuts choose the modes and analyze, and
// on the canvas, which Tab reaches, the arrow keys move its cursor and
// Space and Return act at it. Each step is announced.
void tst_Desktop::keyboardOnCanvas()
{
    QVERIFY2(open(), qPrintable(problem));
    QVERIFY2(focusWindow(), qPrintable(problem));
    QVERIFY2(pressAndAwaitAnnounced({QStringLiteral("alt+l")}, QStringLiteral("Line mode")) && awaitMode(lineButton),
        qPrintable(problem));
    QVERIFY2(focusOn(canvasName), qPrintable(problem));
    QVERIFY2(drawLineByKeys(QLine(100, 200, 300, 100), QStringLiteral("space")), qPrintable(problem));
    QVERIFY2(pressAndAwaitAnnounced({QStringLiteral("alt+p")}, QStringLiteral("Point mode")) && awaitMode(pointButton),
        qPrintable(problem));
    QVERIFY2(placePointByKeys(QPoint(150, 100), QStringLiteral("Return")), qPrintable(problem));
    // The shortcuts leave the focus where it is.
    QCOMPARE(focusedName(), canvasName);
    const std::optional<QString> shown
        = analyze([this](const QString&) { return pressKeys({QStringLiteral("alt+a")}); });
    QVERIFY2(shown, qPrintable(problem));
    QCOMPARE(*shown, QStringLiteral("vlevo"));
    QCOMPARE(focusedName(), canvasName);
}

void tst_Desktop::typedCoordinates_data()
{
    // The six coordinates as typed, and as the program shows them back: the
    // shortest decimal that reads as the same double.
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("plainAnswer");

    // A point one ulp (2^-46) beside the line y = x: in the plain formula the
    // differences from the line's start, of magnitude 140, round it away.
    const QStringList diagonal{QStringLiteral("240"), QStringLiteral("240"), QStringLiteral("360"),
        QStringLiteral("360")};
    QTest::newRow("one ulp left of the line, in hexadecimal")
        << QStringList{QStringLiteral("0x1.9000000000001p+6"), QStringLiteral("100")} + diagonal
        << QStringList{QStringLiteral("100.00000000000001"), QStringLiteral("100")} + diagonal << "vlevo"
        << "Na primce";
    const QStringList right = QStringList{QStringLiteral("100"), QStringLiteral("100.00000000000001")} + diagonal;
    QTest::newRow("one ulp right of the line") << right << right << "vpravo"
                                               << "Na primce";
    // No double is 300.1, but the same one on both axes lies on the line.
    const QStringList on = QStringList{QStringLiteral("300.1"), QStringLiteral("300.1")} + diagonal;
    QTest::newRow("on the line, between doubles") << on << on << "Na primce"
                                                  << "Na primce";
    // A point of Kettner's grid near (0.5, 0.5), against the line from
    // (12, 12) to (24, 24); it lies off the canvas, which says so.
    const QStringList grid{QStringLiteral("0.5000000000000001"), QStringLiteral("0.5"), QStringLiteral("12"),
        QStringLiteral("12"), QStringLiteral("24"), QStringLiteral("24")};
    QTest::newRow("Kettner's grid, off the canvas") << grid << grid << "vlevo"
                                                    << "Na primce";
}

// The exact coordinates from the keyboard alone: typed into the dialog that
// Alt+C opens, they reach the canvas and the answer exactly. The dialog
// answers for them at once, and marks the plain formula's answer where it is
// not the exact one, in words and in colour.
void tst_Desktop::typedCoordinates()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, shown);
    QFETCH(QString, answer);
    QFETCH(QString, plainAnswer);

    QVERIFY2(open(), qPrintable(problem));
    QVERIFY2(focusWindow(), qPrintable(problem));
    QVERIFY2(openCoordinates(), qPrintable(problem));
    QVERIFY2(typeCoordinates(typed), qPrintable(problem));

    // The answers are labels that start with the answer and its meaning;
    // the plain formula's goes on to its determinant in doubles.
    const bool marked = plainAnswer != answer;
    const auto answerLabel = [this](const QString& said, bool plain) {
        return dialog.find([&](const Accessible& object) {
            const QString name = object.name();
            return object.roleName() == QLatin1String("label") && name.startsWith(said + QStringLiteral(", "))
                && name.contains(QLatin1String(" in doubles")) == plain;
        });
    };
    bool coloured = false;
    const bool answered = QTest::qWaitFor(
        [&] {
            coloured = !boxOf(screen(), notExactColour).isNull();
            const Accessible plain = answerLabel(plainAnswer, true);
            return !answerLabel(answer, false).isNull() && !plain.isNull()
                && plain.name().contains(QLatin1String("not the exact answer")) == marked && coloured == marked;
        },
        timeoutMs);
    QVERIFY2(answered,
        qPrintable(QStringLiteral("the dialog should answer \"%1\", and \"%2\" for the plain formula, %3; it "
                                  "shows it %4, and its tree is\n%5")
                       .arg(answer, plainAnswer, marked ? QStringLiteral("marked") : QStringLiteral("unmarked"),
                           coloured ? QStringLiteral("in red") : QStringLiteral("in no red"), dialog.describe())));
    const QImage filledIn = screenshotFile.isEmpty() ? QImage() : grab(dialog.extents());
    QVERIFY2(closeCoordinates(), qPrintable(problem));

    // The canvas paints what was typed under where a click would have set
    // it, and its description gives every coordinate exactly.
    const QPoint corner = painted(shown.at(0), shown.at(1));
    const bool onCanvas = placeOf(canvas).contains(corner);
    QVERIFY2(awaitDescribed(QStringLiteral("Point at x %1, y %2%3 Line from x %4, y %5 to x %6, y %7.")
                                .arg(shown.at(0), shown.at(1),
                                    onCanvas ? QStringLiteral(".") : QStringLiteral(", off the canvas."),
                                    shown.at(2), shown.at(3), shown.at(4), shown.at(5))),
        qPrintable(problem));
    if (onCanvas)
        mark = corner;
    line = QLine(painted(shown.at(2), shown.at(3)), painted(shown.at(4), shown.at(5)));
    QVERIFY2(awaitCanvas(), qPrintable(problem));

    const std::optional<QString> given
        = analyze([this](const QString& button) { return pressByKey(button, QStringLiteral("Return")); });
    QVERIFY2(given, qPrintable(problem));
    QCOMPARE(*given, answer);
    if (!screenshotFile.isEmpty()) {
        QVERIFY2(filledIn.save(screenshotFile), qPrintable("cannot save " + screenshotFile));
        qInfo("saved %s", qPrintable(screenshotFile));
    }
}

// The buttons pressed as assistive technologies press them, by their
// accessible actions: Press, and Toggle for the mode buttons.
void tst_Desktop::accessibleActions()
{
    QVERIFY2(open(), qPrintable(problem));
    const std::optional<QString> shown = drawAndAnalyze(QLine(100, 200, 300, 100), QPoint(250, 250),
        [this](const QString& button) { return pressByAction(button); });
    QVERIFY2(shown, qPrintable(problem));
    QCOMPARE(*shown, QStringLiteral("vpravo"));
}

// What Orca says as the keyboard focus moves through the window, and as a
// keyboard user draws a line on the canvas, places the point left of it,
// right of it and on it, and analyzes each time.
void tst_Desktop::screenReader()
{
    const QString unchecked = QStringLiteral("not selected radio button");
    orca = std::make_unique<ScreenReader>(session);
    QVERIFY2(orca->start(&problem), qPrintable(problem));
    QVERIFY2(open(), qPrintable(problem));
    // The focus lands on Point as the window takes it; Orca is heard out
    // before each move, as it would skip what the next one makes stale.
    qsizetype heard = heardSoFar();
    QVERIFY2(focusWindow(), qPrintable(problem));
    QVERIFY2(awaitSpoken({windowTitle + QStringLiteral(" frame."), pointButton + QLatin1Char('.'), unchecked}, heard),
        qPrintable(problem));
    // On the canvas Orca reads its description, which tells where the point
    // and the line are.
    const auto onCanvas = [&] {
        return QStringList{canvasName + QStringLiteral(" canvas."), canvas.description()};
    };
    // Tab moves it down the column, on to the canvas and round; the two
    // modes are one stop.
    const std::pair<QString, QStringList> stops[] = {
        {coordinatesButton, {coordinatesButton + QStringLiteral(" push button.")}},
        {analyzeButton, {analyzeButton + QStringLiteral(" push button.")}},
        {canvasName, onCanvas()},
        {pointButton, {pointButton + QLatin1Char('.'), unchecked}},
    };
    for (const auto& [stop, said] : stops) {
        heard = heardSoFar();
        QVERIFY2(focusOn(stop) && awaitSpoken(said, heard), qPrintable(problem));
    }

    const auto focusCanvas = [&] {
        if (focusedName() == canvasName)
            return true;
        const qsizetype before = heardSoFar();
        return focusOn(canvasName) && awaitSpoken(onCanvas(), before);
    };
    QVERIFY2(pressAndAwaitAnnounced({QStringLiteral("alt+l")}, QStringLiteral("Line mode")) && awaitMode(lineButton),
        qPrintable(problem));
    QVERIFY2(focusCanvas() && drawLineByKeys(QLine(100, 200, 300, 100), QStringLiteral("space")), qPrintable(problem));
    QVERIFY2(pressAndAwaitAnnounced({QStringLiteral("alt+p")}, QStringLiteral("Point mode")) && awaitMode(pointButton),
        qPrintable(problem));
    // Analyzed by the shortcut on the canvas, or by Return on Analyze.
    const struct
    {
        QPoint corner;
        bool onAnalyze;
        QString answer;
    } uses[] = {
        {QPoint(150, 100), false, QStringLiteral("vlevo")},
        {QPoint(250, 250), true, QStringLiteral("vpravo")},
        {QPoint(200, 150), false, QStringLiteral("Na primce")},
    };
    for (const auto& use : uses) {
        QVERIFY2(focusCanvas() && placePointByKeys(use.corner, QStringLiteral("space")), qPrintable(problem));
        if (use.onAnalyze) {
            heard = heardSoFar();
            QVERIFY2(focusOn(analyzeButton) && awaitSpoken({analyzeButton + QStringLiteral(" push button.")}, heard),
                qPrintable(problem));
        }
        const QString key = use.onAnalyze ? QStringLiteral("Return") : QStringLiteral("alt+a");
        const std::optional<QString> shown = analyze([&](const QString&) { return pressKeys({key}); });
        QVERIFY2(shown, qPrintable(problem));
        QCOMPARE(*shown, use.answer);
    }
    QVERIFY2(orca->stop(&problem), qPrintable(problem));
}

bool tst_Desktop::open()
{
    app = std::make_unique<QProcess>();
    session.launch(*app, program, {}, programOutput);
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
    return awaitWindow(*app, windowSize, placement) && findControls() && awaitControlsPainted();
}

// Gives the window the keyboard focus, as a desktop gives it to the window
// it opens: weston does so itself, on X11 the test does, for want of a
// window manager.
bool tst_Desktop::focusWindow()
{
    if (!session.options().wayland
        && !xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(windowId)}))
        return false;
    return QTest::qWaitFor([&] { return frame.has(Accessible::State::Active) && !focusedName().isEmpty(); }, timeoutMs)
        || fail(QStringLiteral("the window does not take the keyboard focus"));
}

// Draws the line and places the point with the mouse, pressing the buttons
// with press, then analyzes.
std::optional<QString> tst_Desktop::drawAndAnalyze(QLine drawn, QPoint corner, const PressButton& press)
{
    if (!drawLine(drawn, press) || !placePoint(corner, press))
        return std::nullopt;
    return analyze(press);
}

bool tst_Desktop::drawLine(QLine drawn, const PressButton& press)
{
    if (!press(lineButton) || !awaitMode(lineButton) || !drag(onScreen(drawn.p1()), onScreen(drawn.p2())))
        return false;
    line = drawn;
    return awaitCanvas() && awaitArrowhead(drawn);
}

bool tst_Desktop::placePoint(QPoint corner, const PressButton& press)
{
    if (!press(pointButton) || !awaitMode(pointButton) || !click(onScreen(corner)))
        return false;
    mark = corner;
    return awaitCanvas();
}

// The answer as a screen reader reads it, once the screen shows it too.
// The label keeps its last answer until Analyze gives the next one, so the
// answer counts once the program announces it: each use here announces
// something else in between, such as where the point went, or nothing yet.
std::optional<QString> tst_Desktop::analyze(const PressButton& press)
{
    const qsizetype heard = heardSoFar();
    const QString announcedBefore = announcer.name();
    if (!press(analyzeButton))
        return std::nullopt;
    QString announced;
    QString text;
    std::optional<QString> drawn;
    const bool shown = QTest::qWaitFor(
        [&] {
            announced = announcer.name();
            text = label.text();
            drawn = reader.read(windowShot().copy(answerArea()), windowColour());
            return announced != announcedBefore && announced == text && !text.isEmpty() && drawn == text;
        },
        timeoutMs);
    if (shown)
        return !orca || awaitSpoken({spokenNotification(text)}, heard) ? std::optional(text) : std::nullopt;
    if (announced == announcedBefore)
        fail(QStringLiteral("nothing is announced after \"Analyze\"; the label's text is \"%1\"").arg(text));
    else if (announced != text)
        fail(QStringLiteral("the program announces \"%1\", but the label's text is \"%2\"").arg(announced, text));
    else if (!drawn)
        fail(QStringLiteral("the label's text is \"%1\", but it shows none of the answers \"%2\"")
                 .arg(text, AnswerReader::answers().join(QStringLiteral("\", \""))));
    else
        fail(QStringLiteral("the label's text is \"%1\", but it shows \"%2\"").arg(text, *drawn));
    return std::nullopt;
}

bool tst_Desktop::clickButton(const QString& button)
{
    return click(window.topLeft() + onWindow(placeOf(buttons.value(button))).center());
}

bool tst_Desktop::pressByAction(const QString& button)
{
    const Accessible target = buttons.value(button);
    // A radio button has Toggle, which checks it, in place of Press.
    if (target.roleName() == radioButton)
        return target.doAction(QStringLiteral("Toggle"), &problem);
    if (!target.doAction(QStringLiteral("Press"), &problem))
        return false;
    // The action animates a click, which lands when the button comes up; a
    // mouse press before that would be lost.
    return QTest::qWaitFor([&] { return !target.has(Accessible::State::Pressed); }, timeoutMs)
        || fail(QStringLiteral("\"%1\" stays pressed after its action").arg(button));
}

bool tst_Desktop::pressByKey(const QString& button, const QString& key)
{
    return focusOn(button) && pressKeys({key});
}

// Tab moves the focus on, each press once the focus has moved, and at most
// once round the window. The two mode buttons are one Tab stop, as radio
// buttons are; the arrow keys move between them.
bool tst_Desktop::focusOn(const QString& wanted)
{
    const Accessible target = control(wanted);
    const bool isMode = target.roleName() == radioButton;
    QStringList visited;
    for (QString from = focusedName(); from != wanted; from = focusedName()) {
        QString key = QStringLiteral("Tab");
        if (isMode && control(from).roleName() == radioButton) {
            key = placeOf(target).top() > placeOf(control(from)).top() ? QStringLiteral("Down") : QStringLiteral("Up");
        } else if (visited.contains(from)) {
            return fail(QStringLiteral("Tab takes the focus round \"%1\" but not onto \"%2\"")
                            .arg(visited.join(QStringLiteral("\", \"")), wanted));
        }
        visited += from;
        if (!pressKeys({key}))
            return false;
        if (!QTest::qWaitFor([&] { return focusedName() != from; }, timeoutMs))
            return fail(QStringLiteral("%1 does not move the focus from \"%2\"").arg(key, from));
    }
    return true;
}

// The arrow keys move the canvas's cursor by a pixel, by ten with Shift;
// it starts at the canvas's centre the first time the canvas has the focus.
bool tst_Desktop::moveCursorTo(QPoint position)
{
    const QPoint by = position - keyboardCursor.value_or(placeOf(canvas).center());
    QStringList keys;
    const auto steps = [&](int distance, const QString& back, const QString& forth) {
        const QString& key = distance < 0 ? back : forth;
        for (int i = 0; i < std::abs(distance) / 10; ++i)
            keys += QStringLiteral("shift+") + key;
        for (int i = 0; i < std::abs(distance) % 10; ++i)
            keys += key;
    };
    steps(by.x(), QStringLiteral("Left"), QStringLiteral("Right"));
    steps(by.y(), QStringLiteral("Up"), QStringLiteral("Down"));
    keyboardCursor = position;
    return keys.isEmpty() || pressAndAwaitAnnounced(keys, told(position));
}

// The key at the line's start, then at its end, draws it as a drag would.
bool tst_Desktop::drawLineByKeys(QLine drawn, const QString& key)
{
    const QString drawnTold = QStringLiteral("Line from %1 to %2.").arg(told(drawn.p1()), told(drawn.p2()));
    if (!moveCursorTo(drawn.p1())
        || !pressAndAwaitAnnounced(
            {key}, QStringLiteral("The line starts at %1. Move to its end and press Space.").arg(told(drawn.p1())))
        || !moveCursorTo(drawn.p2()) || !pressAndAwaitAnnounced({key}, drawnTold))
        return false;
    line = drawn;
    return awaitCanvas() && awaitArrowhead(drawn) && awaitDescribed(drawnTold);
}

bool tst_Desktop::placePointByKeys(QPoint corner, const QString& key)
{
    const QString placed = QStringLiteral("Point at %1.").arg(told(corner));
    if (!moveCursorTo(corner) || !pressAndAwaitAnnounced({key}, placed))
        return false;
    mark = corner;
    return awaitCanvas() && awaitDescribed(placed);
}

// The dialog opens with the focus on its first field.
bool tst_Desktop::openCoordinates()
{
    if (!pressKeys({QStringLiteral("alt+c")}))
        return false;
    const qint64 pid = app->processId();
    const bool opened = QTest::qWaitFor(
        [&] {
            dialog = Accessible::application(pid).findNamed(dialogTitle, QStringLiteral("dialog"));
            return dialog.has(Accessible::State::Active) && focusedName(dialog) == fieldNames.first();
        },
        timeoutMs);
    if (opened)
        return true;
    return fail(dialog.isNull() ? QStringLiteral("Alt+C opens no dialog \"%1\"").arg(dialogTitle)
                                : QStringLiteral("the dialog \"%1\" does not take the focus onto \"%2\"; it is on \"%3\"")
                                      .arg(dialogTitle, fieldNames.first(), focusedName(dialog)));
}

// Field by field, Tab to the next one, each text typed over what the field
// holds once the field reads the one before.
bool tst_Desktop::typeCoordinates(const QStringList& texts)
{
    for (qsizetype i = 0; i < fieldNames.size(); ++i) {
        const QString& name = fieldNames.at(i);
        if (i > 0 && !pressKeys({QStringLiteral("Tab")}))
            return false;
        if (!QTest::qWaitFor([&] { return focusedName(dialog) == name; }, timeoutMs))
            return fail(QStringLiteral("Tab does not take the focus onto \"%1\"; it is on \"%2\"")
                            .arg(name, focusedName(dialog)));
        if (!pressKeys({QStringLiteral("ctrl+a")}) || !xdotool({QStringLiteral("type"), texts.at(i)}))
            return false;
        const Accessible field = dialog.findNamed(name);
        if (!QTest::qWaitFor([&] { return field.text() == texts.at(i); }, timeoutMs))
            return fail(QStringLiteral("\"%1\" reads \"%2\" after typing \"%3\"").arg(name, field.text(), texts.at(i)));
    }
    return true;
}

// Return presses OK, the dialog's default button, and the window takes the
// focus back.
bool tst_Desktop::closeCoordinates()
{
    if (!pressKeys({QStringLiteral("Return")}))
        return false;
    return QTest::qWaitFor(
               [&] {
                   return !dialog.has(Accessible::State::Active) && frame.has(Accessible::State::Active)
                       && !focusedName().isEmpty();
               },
               timeoutMs)
        || fail(QStringLiteral("Return does not close the dialog and give the window the focus back"));
}

bool tst_Desktop::pressKeys(const QStringList& keys)
{
    return xdotool(QStringList{QStringLiteral("key")} + keys);
}

bool tst_Desktop::pressAndAwaitAnnounced(const QStringList& keys, const QString& message)
{
    const qsizetype heard = heardSoFar();
    return pressKeys(keys) && awaitAnnounced(message, heard);
}

bool tst_Desktop::awaitAnnounced(const QString& message, qsizetype heard)
{
    if (!QTest::qWaitFor([&] { return announcer.name() == message; }, timeoutMs))
        return fail(QStringLiteral("the program does not announce \"%1\"; it last announced \"%2\"")
                        .arg(message, announcer.name()));
    return !orca || awaitSpoken({spokenNotification(message)}, heard);
}

bool tst_Desktop::awaitSpoken(const QStringList& utterances, qsizetype heard)
{
    const auto saidInOrder = [&] {
        qsizetype next = 0;
        for (const QString& said : orca->spoken().mid(heard)) {
            if (next < utterances.size() && said == utterances.at(next))
                ++next;
        }
        return next == utterances.size();
    };
    if (QTest::qWaitFor(saidInOrder, timeoutMs))
        return true;
    return fail(QStringLiteral("Orca does not say \"%1\"; it says \"%2\"")
                    .arg(utterances.join(QStringLiteral("\", then \"")),
                        orca->spoken().mid(heard).join(QStringLiteral("\", \""))));
}

qsizetype tst_Desktop::heardSoFar()
{
    return orca ? orca->spoken().size() : 0;
}

// The mode's button shows checked, the other one not.
bool tst_Desktop::awaitMode(const QString& mode)
{
    const Accessible chosen = buttons.value(mode);
    const Accessible other = buttons.value(mode == pointButton ? lineButton : pointButton);
    return QTest::qWaitFor(
               [&] { return chosen.has(Accessible::State::Checked) && !other.has(Accessible::State::Checked); },
               timeoutMs)
        || fail(QStringLiteral("\"%1\" does not show checked alone").arg(mode));
}

// The line shows its direction: an arrowhead, in the grey that the canvas
// adds in, lies at its end, and nothing like it at its start.
bool tst_Desktop::awaitArrowhead(QLine drawn)
{
    const auto greyNear = [&](const QImage& shot, QPoint end) {
        const QPoint reach(draw::arrowheadLength + 1, draw::arrowheadLength + 1);
        const QRect area = onWindow(QRect(end - reach, end + reach)) & shot.rect();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (isAddedGrey(shot.pixel(x, y)))
                    return true;
            }
        }
        return false;
    };
    bool atEnd = false;
    bool atStart = false;
    if (QTest::qWaitFor(
            [&] {
                const QImage shot = windowShot();
                atEnd = greyNear(shot, drawn.p2());
                atStart = greyNear(shot, drawn.p1());
                return atEnd && !atStart;
            },
            timeoutMs))
        return true;
    return fail(atStart ? QStringLiteral("an arrowhead shows at the line's start %1").arg(describe(drawn.p1()))
                        : QStringLiteral("no arrowhead shows at the line's end %1").arg(describe(drawn.p2())));
}

bool tst_Desktop::awaitDescribed(const QString& part)
{
    return QTest::qWaitFor([&] { return canvas.description().contains(part); }, timeoutMs)
        || fail(QStringLiteral("the canvas's description does not say \"%1\"; it says \"%2\"")
                    .arg(part, canvas.description()));
}

// The program's one visible X11 window.
bool tst_Desktop::findWindowId()
{
    QByteArray found;
    QString error;
    const QStringList search{QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
        QString::number(app->processId())};
    // xdotool fails as long as it finds nothing.
    if (!QTest::qWaitFor(
            [&] {
                return app->state() == QProcess::NotRunning
                    || runTool(QStringLiteral("xdotool"), search, &found, &error);
            },
            timeoutMs))
        return fail(
            QStringLiteral("%1 showed no window within %2 s: %3").arg(program).arg(timeoutMs / 1000).arg(error));
    const QList<QByteArray> ids = found.trimmed().split('\n');
    if (ids.size() != 1 || ids.first().isEmpty())
        return fail(QStringLiteral("%1 shows %2 windows, not one").arg(program).arg(ids.size()));
    windowId = ids.first();
    return true;
}

// Waits until the process's window stands still on the screen, at its size
// of logical pixels and where placement says if given, and parks the pointer
// beside it. A box of the window's colour that has some other size is none
// of the window's: under load, weston at scale 2 has been seen to show one
// of 2 x 3 pixels for a moment before the window.
bool tst_Desktop::awaitWindow(const QProcess& process, QSize logicalSize, std::optional<QPoint> placement)
{
    const QSize size = logicalSize * scale;
    QRect seen;
    bool ended = false;
    const bool settled = QTest::qWaitFor(
        [&] {
            ended = process.state() == QProcess::NotRunning;
            const QRect box = boxOf(screen(), windowColour()).translated(screenArea.topLeft());
            const bool still = box.size() == size && box == seen && (!placement || box.topLeft() == *placement);
            seen = box;
            return ended || still;
        },
        timeoutMs);
    if (ended)
        return fail(QStringLiteral("%1 ended before it showed a window (exit code %2)")
                        .arg(process.program())
                        .arg(process.exitCode()));
    if (!settled && seen.isEmpty())
        return fail(QStringLiteral("no window of %1 showed within %2 s").arg(process.program()).arg(timeoutMs / 1000));
    if (!settled && seen.size() != size)
        return fail(QStringLiteral("the window of %1 is %2 x %3 device pixels, not %4 x %5 logical ones at scale %6")
                        .arg(process.program())
                        .arg(seen.width())
                        .arg(seen.height())
                        .arg(logicalSize.width())
                        .arg(logicalSize.height())
                        .arg(scale));
    if (!settled && !placement)
        return fail(QStringLiteral("the window of %1 does not stand still").arg(process.program()));
    if (!settled)
        return fail(
            QStringLiteral("the window stays at %1 instead of %2").arg(describe(seen.topLeft()), describe(*placement)));
    window = seen;
    return xdotool(enter(parkingSpot()));
}

// Finds the window and its controls in the accessibility tree, once the
// program has joined it: the buttons and the canvas by their names, the
// label, which has none of its own, as the window's one label, and the
// announcer as its one notification.
bool tst_Desktop::findControls()
{
    const qint64 pid = app->processId();
    const auto withRole = [](const char* role) {
        return [role](const Accessible& object) { return object.roleName() == QLatin1String(role); };
    };
    const bool found = QTest::qWaitFor(
        [&] {
            frame = Accessible::application(pid).findNamed(windowTitle);
            buttons.clear();
            for (const QString& name : buttonNames) {
                if (const Accessible button = frame.findNamed(name); !button.isNull())
                    buttons.insert(name, button);
            }
            canvas = frame.findNamed(canvasName, QStringLiteral("canvas"));
            label = frame.find(withRole("label"));
            announcer = frame.find(withRole("notification"));
            return buttons.size() == buttonNames.size() && !canvas.isNull() && !label.isNull() && !announcer.isNull();
        },
        timeoutMs);
    if (found)
        return true;
    const Accessible application = Accessible::application(pid);
    return fail(application.isNull()
            ? QStringLiteral("%1 does not join the accessibility tree").arg(program)
            : QStringLiteral("the accessibility tree has not the window \"%1\" with the buttons \"%2\", the canvas "
                             "\"%3\", a label and a notification:\n%4")
                  .arg(windowTitle, buttonNames.join(QStringLiteral("\", \"")), canvasName, application.describe()));
}

// Waits until the screen shows each button where the accessibility tree has
// it: what the button paints fills its extents.
bool tst_Desktop::awaitControlsPainted()
{
    QStringList misplaced;
    const bool painted = QTest::qWaitFor(
        [&] {
            const QImage shot = windowShot();
            misplaced.clear();
            for (const QString& name : buttonNames) {
                const QRect expected = onWindow(placeOf(buttons.value(name)));
                const QRect seen = inkBox(shot, expected.adjusted(-slack - 1, -slack - 1, slack + 1, slack + 1),
                    windowColour());
                if (!near(seen, expected, slack))
                    misplaced += QStringLiteral("\"%1\" shows from %2 instead of %3")
                                     .arg(name, describe(seen), describe(expected));
            }
            return misplaced.isEmpty();
        },
        timeoutMs);
    return painted
        || fail(QStringLiteral("the buttons do not show where the accessibility tree has them; in the window's "
                               "device pixels, ")
            + misplaced.join(QStringLiteral(", ")));
}

// Waits until the canvas shows what has been drawn, under the pointer.
bool tst_Desktop::awaitCanvas()
{
    const QImage expected = expectedCanvas(mark, line, scale);
    QString difference;
    if (QTest::qWaitFor(
            [&] {
                difference = canvasDifference(windowShot(), canvasArea(), expected, slack);
                return difference.isEmpty();
            },
            timeoutMs))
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
    if (!awaitWindow(*sheet, AnswerReader::sheetSize(), std::nullopt))
        return false;
    QList<QList<QImage>> previous;
    QString why;
    const bool settled = QTest::qWaitFor(
        [&] {
            const bool taken = reader.take(windowShot(), scale, &why);
            const bool same = taken && reader.renderings() == previous;
            previous = reader.renderings();
            return same;
        },
        timeoutMs);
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
    if (!QTest::qWaitFor([&] { return boxOf(screen(), windowColour()).isNull(); }, timeoutMs))
        qWarning("a window stays on the screen after its program has ended");
}

// Where the object lies in the window, in logical pixels.
QRect tst_Desktop::placeOf(const Accessible& object) const
{
    return object.extents().translated(-frame.extents().topLeft());
}

// The device pixels of the window that a rectangle of its logical ones covers.
QRect tst_Desktop::onWindow(const QRect& logical) const
{
    return QRect(QPoint(qRound(logical.left() * scale), qRound(logical.top() * scale)),
        QPoint(qRound((logical.right() + 1) * scale) - 1, qRound((logical.bottom() + 1) * scale) - 1));
}

// The column of buttons and the label, in logical pixels.
QRect tst_Desktop::column() const
{
    QRect united = placeOf(label);
    for (const Accessible& button : buttons)
        united |= placeOf(button);
    return united;
}

// Everything beside the column: the canvas with the window's margins, in
// the window's device pixels.
QRect tst_Desktop::canvasArea() const
{
    const QRect beside = onWindow(column());
    const QRect inside(QPoint(0, 0), window.size());
    return session.options().reverse ? QRect(QPoint(beside.right() + 1, 0), inside.bottomRight())
                                     : QRect(inside.topLeft(), QPoint(beside.left() - 1, inside.bottom()));
}

// Where the label shows its text, in the window's device pixels.
QRect tst_Desktop::answerArea() const
{
    return onWindow(placeOf(label)).adjusted(-slack, -slack, slack, slack);
}

QString tst_Desktop::focusedName(const Accessible& window) const
{
    return window.find([](const Accessible& object) { return object.has(Accessible::State::Focused); }).name();
}

Accessible tst_Desktop::control(const QString& name) const
{
    return name == canvasName ? canvas : buttons.value(name);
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

QByteArray tst_Desktop::readProgramOutput() const
{
    QFile output(programOutput);
    return output.open(QIODevice::ReadOnly) ? output.readAll() : QByteArray();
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
