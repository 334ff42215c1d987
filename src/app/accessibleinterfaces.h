#ifndef ACCESSIBLEINTERFACES_H
#define ACCESSIBLEINTERFACES_H

// Tells accessibility what the main window's parts are, where Qt's own
// interfaces fall short: the window is a frame, the canvas a canvas rather
// than a filler, and the answer a label whose text can be read as text, not
// only as its name. Safe to call more than once.
void installAccessibleInterfaces();

#endif // ACCESSIBLEINTERFACES_H
