#include "answerreader.h"

#include "screenreading.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cmath>

namespace {

// Positions one logical pixel apart start a text at every quarter of a
// device pixel at the scales in quarters.
constexpr int phases = 4;
// One label to a cell; cells lie at multiples of the phase count, so that
// the label's offset within its cell alone sets its phase.
constexpr QSize cellSize(128, 32);
constexpr int labelOffset = 8;

// The cell of the answer at the given phase, in logical pixels; the answers
// lie in bands of rows, one row to a vertical phase, one column to a
// horizontal one.
QRect cell(qsizetype answer, int xPhase, int yPhase)
{
    return QRect(QPoint(xPhase * cellSize.width(), (answer * phases + yPhase) * cellSize.height()), cellSize);
}

QRect inDevicePixels(const QRect& logical, qreal scale)
{
    return QRect(static_cast<int>(std::floor(logical.x() * scale)), static_cast<int>(std::floor(logical.y() * scale)),
        static_cast<int>(std::floor(logical.width() * scale)), static_cast<int>(std::floor(logical.height() * scale)));
}

} // namespace

QStringList AnswerReader::answers()
{
    return {QStringLiteral("vlevo"), QStringLiteral("vpravo"), QStringLiteral("Na primce")};
}

QSize AnswerReader::sheetSize()
{
    return QSize(phases * cellSize.width(), answers().size() * phases * cellSize.height());
}

int AnswerReader::showSheet(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget sheet;
    sheet.setWindowTitle(QStringLiteral("Answers"));
    sheet.setFixedSize(sheetSize());
    const QStringList texts = answers();
    for (qsizetype answer = 0; answer < texts.size(); ++answer) {
        for (int yPhase = 0; yPhase < phases; ++yPhase) {
            for (int xPhase = 0; xPhase < phases; ++xPhase) {
                auto* label = new QLabel(texts.at(answer), &sheet);
                label->move(
                    cell(answer, xPhase, yPhase).topLeft() + QPoint(labelOffset + xPhase, labelOffset + yPhase));
            }
        }
    }
    sheet.show();
    return application.exec();
}

bool AnswerReader::take(const QImage& sheet, qreal scale, QString* why)
{
    inks.clear();
    const QStringList texts = answers();
    for (qsizetype answer = 0; answer < texts.size(); ++answer) {
        QList<QImage> distinct;
        for (int yPhase = 0; yPhase < phases; ++yPhase) {
            for (int xPhase = 0; xPhase < phases; ++xPhase) {
                const QImage shown = sheet.copy(inDevicePixels(cell(answer, xPhase, yPhase), scale));
                const QImage rendering = ink(shown, shown.pixel(0, 0));
                if (rendering.isNull()) {
                    *why = QStringLiteral("the sheet shows no \"%1\" at phase (%2, %3)")
                               .arg(texts.at(answer))
                               .arg(xPhase)
                               .arg(yPhase);
                    return false;
                }
                if (!distinct.contains(rendering))
                    distinct.append(rendering);
            }
        }
        inks.append(distinct);
    }
    return true;
}

std::optional<QString> AnswerReader::read(const QImage& area, QRgb background) const
{
    const QImage seen = ink(area, background);
    if (seen.isNull())
        return QString();
    for (qsizetype answer = 0; answer < inks.size(); ++answer) {
        if (inks.at(answer).contains(seen))
            return answers().at(answer);
    }
    return std::nullopt;
}
