#ifndef ANSWERS_H
#define ANSWERS_H

#include <QString>

// The window's answer for a result code of Analysis::PointLine, in the
// program's own words, the same in every language: "vlevo", "vpravo" or
// "Na primce".
QString answerText(int side);

// What the answer means, in the user's language.
QString answerMeaning(int side);

#endif // ANSWERS_H
