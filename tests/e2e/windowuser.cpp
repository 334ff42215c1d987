/*
 * Operates the application's window with the mouse and judges the result from screenshots. open()
 * has to succeed first, because it finds the column of controls whose places the other actions
 * click and read. Drawing actions record their stroke in line or mark, and waitForCanvas()
 * compares the canvas with everything recorded so far. Failures end in fail(), which saves the
 * screenshot and leaves the message in failure.
 */
#include "windowuser.h"

#include "answerreader.h"
#include "canvasink.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTest>

namespace {

constexpr int showTimeoutMs = 20000;
constexpr int pollIntervalMs = 20;

QString describe(QPoint p)
{
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

} // namespace

WindowUser::WindowUser(const QString& program, const AnswerReader& reader, const QString& failureShot)
    : window(program)
    , reader(reader)
    , failureShot(failureShot)
{
}

bool WindowUser::open()
{
    if (!window.open(&failure))
        return fail(failure, ApplicationWindow::screen());
    QString why;
    // Each new screenshot is searched afresh, so after a timeout why holds the reason from the
    // last attempt.
    const QImage shot = waitFor([&](const QImage& seen) {
        column = ButtonColumn::find(seen, &why);
        return column.has_value();
    });
    return column || fail(QStringLiteral("the window does not show its controls: ") + why, shot);
}

bool WindowUser::drawLine(QLine drawn)
{
    if (!window.click(column->line.center(), &failure) || !window.drag(drawn.p1(), drawn.p2(), &failure))
        return fail(failure, screenshot());
    // Recorded before the wait, because the expected pixels are computed from it; an earlier mark
    // stays expected as well.
    line = drawn;
    return waitForCanvas(QStringLiteral("the line from %1 to %2").arg(describe(drawn.p1()), describe(drawn.p2())));
}

bool WindowUser::placePoint(QPoint corner)
{
    if (!window.click(column->point.center(), &failure) || !window.click(corner, &failure))
        return fail(failure, screenshot());
    mark = corner;
    return waitForCanvas(QStringLiteral("the mark at %1").arg(describe(corner)));
}

std::optional<QString> WindowUser::analyze()
{
    if (!window.click(column->analyze.center(), &failure)) {
        fail(failure, screenshot());
        return std::nullopt;
    }
    std::optional<QString> answer;
    const QImage shot = waitFor([&](const QImage& seen) {
        // Without a value the label matches no known answer, and an empty one means a blank label;
        // both keep the wait going, and the last of them selects the message below.
        answer = reader.read(seen.copy(column->answerArea), column->background);
        return answer && !answer->isEmpty();
    });
    if (answer && !answer->isEmpty())
        return answer;
    fail(answer ? QStringLiteral("the label stays empty after \"Analyze\"")
                : QStringLiteral("the label shows none of the answers \"%1\"")
                      .arg(AnswerReader::answers().join(QStringLiteral("\", \""))),
         shot);
    return std::nullopt;
}

// Checks at least once, and the screenshot returned is always the one checked last, so a failure
// saves the very picture that was judged.
QImage WindowUser::waitFor(const std::function<bool(const QImage&)>& check) const
{
    const QDeadlineTimer deadline(showTimeoutMs);
    QImage shot = screenshot();
    while (!check(shot) && !deadline.hasExpired()) {
        QTest::qWait(pollIntervalMs);
        shot = screenshot();
    }
    return shot;
}

bool WindowUser::waitForCanvas(const QString& shown)
{
    const QSize size = windowGeometry().size();
    const QList<QPoint> expected = expectedBlackPixels(size, column->canvasArea, mark, line);
    QList<QPoint> seen;
    const QImage shot = waitFor([&](const QImage& image) {
        seen = blackPixels(image, column->canvasArea);
        // The lists have to agree in order as well as in content, so a single stray or missing
        // pixel keeps the wait going.
        return seen == expected;
    });
    if (seen == expected)
        return true;
    // The message names all that should be visible, not just the newest stroke: after a point is
    // placed on a drawn line, both are listed.
    QStringList what;
    if (line)
        what += QStringLiteral("the line from %1 to %2").arg(describe(line->p1()), describe(line->p2()));
    if (mark)
        what += QStringLiteral("the mark at %1").arg(describe(*mark));
    return fail(QStringLiteral("after %1 was drawn, the canvas should show %2 under the pointer: %3")
                    .arg(shown, what.join(QStringLiteral(" and ")), describeDifference(seen, expected)),
                shot);
}

// Always returns false, so that callers can return its result directly. what may refer to failure
// itself; the new text is complete before it is assigned. Every failure uses the same path, so a
// later screenshot replaces an earlier one.
bool WindowUser::fail(const QString& what, const QImage& shot)
{
    const QString path = QFileInfo(failureShot).absoluteFilePath();
    failure = shot.save(path) ? QStringLiteral("%1; the screen is saved in %2").arg(what, path)
                              : QStringLiteral("%1; saving the screenshot in %2 failed too").arg(what, path);
    return false;
}
