#pragma once
// Whether a shown window clips or overlaps its own texts: every visible
// label, button and filled-in line edit is at least as large as its text
// needs, and no two visible controls side by side cover each other. Used at
// several font sizes to show that a window grows with the font.
#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

namespace LayoutCheck {

inline QString describe(const QWidget *w)
{
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(w->metaObject()->className()),
                                           w->objectName());
}

inline QStringList faults(const QWidget *window)
{
    QStringList out;
    const QList<QWidget *> all = window->findChildren<QWidget *>();
    for (const QWidget *w : all) {
        if (!w->isVisibleTo(window) || w->isWindow())
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(w)) {
            if (label->text().isEmpty())
                continue;
            const bool tooSmall = label->wordWrap()
                ? label->height() < label->heightForWidth(label->width())
                : label->width() < label->minimumSizeHint().width()
                      || label->height() < label->minimumSizeHint().height();
            if (tooSmall)
                out << describe(w) + QStringLiteral(" clips its text");
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
            if (button->width() < button->minimumSizeHint().width()
                || button->height() < button->minimumSizeHint().height())
                out << describe(w) + QStringLiteral(" clips its text");
        } else if (const auto *edit = qobject_cast<const QLineEdit *>(w)) {
            // The text's room: the box less its frame (as the style draws
            // it), the text margins and QLineEdit's own 2 pixels a side.
            QStyleOptionFrame opt;
            opt.initFrom(edit);
            const int frame = edit->style()
                                  ->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(0, 0), edit)
                                  .width();
            const QMargins m = edit->textMargins();
            const int room = edit->width() - frame - m.left() - m.right() - 4;
            const int needed = edit->fontMetrics().horizontalAdvance(edit->text());
            if (!edit->text().isEmpty() && room < needed)
                out << describe(w) + QStringLiteral(" clips \"") + edit->text() + u'"';
        }
    }
    for (const QWidget *a : all) {
        if (!a->isVisibleTo(window) || a->isWindow())
            continue;
        for (const QWidget *b : all) {
            if (a >= b || a->parentWidget() != b->parentWidget() || !b->isVisibleTo(window)
                || b->isWindow())
                continue;
            if (a->geometry().intersects(b->geometry()))
                out << describe(a) + QStringLiteral(" overlaps ") + describe(b);
        }
    }
    return out;
}

// Sets the application font to a point size for the life of the object.
class FontSize
{
public:
    explicit FontSize(qreal points) : m_saved(QApplication::font())
    {
        QFont f = m_saved;
        f.setPointSizeF(points);
        QApplication::setFont(f);
    }
    ~FontSize() { QApplication::setFont(m_saved); }

private:
    QFont m_saved;
};

} // namespace LayoutCheck
