/*
 * Supplies Qt's accessibility layer with interfaces for three kinds of object. Installing
 * registers one factory, which Qt asks with a class name and an object; a match gets a new
 * interface, and null leaves the object to other factories and to Qt's own. The answer's interface
 * keeps no copy of the text but reads the label at every call, so it follows each change.
 */
#include "accessibleinterfaces.h"

#include "draw.h"
#include "widget.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>

namespace {

// The answer's label. Qt 6.4 gives a label's text only as its name; screen
// readers and test drivers read labels through the text interface too. The
// answer is one line of plain text.
class AccessibleAnswer : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit AccessibleAnswer(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    // Qt asks here for the text interface. The cast to that base must come before the pointer
    // turns into void*, since with two bases their addresses differ and calls through the wrong
    // one would go astray.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the label still takes precedence over its text.
        if (t == QAccessible::Name && label()->accessibleName().isEmpty())
            return label()->text();
        return QAccessibleWidget::text(t);
    }

    // Read only, with no selection and the caret at the start.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void scrollToSubstring(int, int) override {}

    QString text(int startOffset, int endOffset) const override
    {
        // The end offset is exclusive; mid() stops at the end of the text if the offset lies
        // beyond it.
        return label()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(label()->text().size()); }

    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        // No attributes, reported as one run over the whole text whatever offset was asked for.
        return QString();
    }

    // On the screen, where the label draws the character.
    QRect characterRect(int offset) const override
    {
        const QString shown = label()->text();
        // The offset just after the last character has no rectangle either.
        if (offset < 0 || offset >= shown.size())
            return QRect();
        const QFontMetrics metrics(label()->font());
        // This swaps left and right for a right-to-left label, so alignedRect below is told left
        // to right, or it would swap them back.
        const Qt::Alignment alignment = QStyle::visualAlignment(label()->layoutDirection(), label()->alignment());
        const QRect line = QStyle::alignedRect(Qt::LeftToRight, alignment,
                                               QSize(metrics.horizontalAdvance(shown), metrics.height()),
                                               label()->contentsRect());
        // The character starts where the text before it ends: at offset 2 of "vlevo", after the
        // width of "vl".
        const QRect character(line.left() + metrics.horizontalAdvance(shown.left(offset)), line.top(),
                              metrics.horizontalAdvance(shown.at(offset)), line.height());
        return QRect(label()->mapToGlobal(character.topLeft()), character.size());
    }

    int offsetAtPoint(const QPoint& point) const override
    {
        // The point is in screen coordinates, as are the rectangles it is tested against.
        for (int offset = 0; offset < characterCount(); ++offset) {
            if (characterRect(offset).contains(point))
                return offset;
        }
        return -1;
    }

private:
    // The cast holds because the constructor takes nothing but a QLabel.
    QLabel* label() const { return static_cast<QLabel*>(widget()); }
};

QAccessibleInterface* windowParts(const QString& className, QObject* object)
{
    if (className == QLatin1String(Widget::staticMetaObject.className()) && static_cast<QWidget*>(object)->isWindow())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    // The canvas has no meta-object of its own.
    if (className == QLatin1String("QWidget")) {
        // Qt tries the names of an object's base classes in turn, so other widgets arrive under
        // this name too; the cast picks out the canvas.
        if (auto* canvas = dynamic_cast<draw*>(object))
            return new QAccessibleWidget(canvas, QAccessible::Canvas);
    }
    if (className == QLatin1String("QLabel") && object->objectName() == QLatin1String("label")
        && qobject_cast<Widget*>(object->parent()))
        return new AccessibleAnswer(static_cast<QLabel*>(object));
    return nullptr;
}

} // namespace

void installAccessibleInterfaces()
{
    // Qt skips a factory it already has, so a repeated call adds nothing.
    QAccessible::installFactory(windowParts);
}
