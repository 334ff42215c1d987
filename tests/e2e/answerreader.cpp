#include "answerreader.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTest>

namespace {

constexpr int renderTimeoutMs = 20000;
constexpr int pollIntervalMs = 20;
// Keeps the text off the label's edges, so that a corner shows the background.
constexpr int labelMargin = 4;

} // namespace

QStringList AnswerReader::answers()
{
    return {QStringLiteral("vlevo"), QStringLiteral("vpravo"), QStringLiteral("Na primce")};
}

QImage AnswerReader::ink(const QImage& image, QRgb background)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box.isNull() ? QImage() : image.copy(box).convertToFormat(QImage::Format_RGB32);
}

bool AnswerReader::render(QString* error)
{
    renderings.clear();
    for (const QString& answer : answers()) {
        QLabel label(answer);
        label.setMargin(labelMargin);
        label.show();
        if (!QTest::qWaitForWindowExposed(&label)) {
            *error = QStringLiteral("the label rendering \"%1\" did not show").arg(answer);
            return false;
        }
        // The rendering is taken once two screenshots in a row agree, so that
        // a half-finished paint is not taken for it.
        QImage previous;
        QImage current;
        const QDeadlineTimer deadline(renderTimeoutMs);
        do {
            QTest::qWait(pollIntervalMs);
            previous = current;
            const QImage shot = label.screen()->grabWindow(label.winId()).toImage().convertToFormat(QImage::Format_RGB32);
            current = ink(shot, shot.pixel(0, 0));
        } while ((current.isNull() || current != previous) && !deadline.hasExpired());
        if (current.isNull() || current != previous) {
            *error = QStringLiteral("the label rendering \"%1\" did not settle on the screen within %2 s")
                         .arg(answer)
                         .arg(renderTimeoutMs / 1000);
            return false;
        }
        renderings.append(current);
    }
    return true;
}

std::optional<QString> AnswerReader::read(const QImage& area, QRgb background) const
{
    const QImage seen = ink(area, background);
    if (seen.isNull())
        return QString();
    const QStringList texts = answers();
    for (qsizetype i = 0; i < renderings.size(); ++i) {
        if (renderings.at(i) == seen)
            return texts.at(i);
    }
    return std::nullopt;
}

QImage AnswerReader::rendering(const QString& answer) const
{
    const qsizetype index = answers().indexOf(answer);
    return index >= 0 && index < renderings.size() ? renderings.at(index) : QImage();
}
