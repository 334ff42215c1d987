/*
 * Puts side codes into words: 1 is left, 0 is right, and any other value, such as -1, means on the
 * line.
 */
#include "answers.h"

#include <QCoreApplication>

QString answerText(int side)
{
    const char* answer = side == 1 ? "vlevo" : side == 0 ? "vpravo" : "Na primce";
    return QString::fromLatin1(answer);
}

QString answerMeaning(int side)
{
    if (side == 1)
        return QCoreApplication::translate("Widget", "left of the line");
    if (side == 0)
        return QCoreApplication::translate("Widget", "right of the line");
    return QCoreApplication::translate("Widget", "on the line");
}
