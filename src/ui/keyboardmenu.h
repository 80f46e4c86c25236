#pragma once
// The pop-up menu of a list from the keyboard. Shift+F10 asks for it at the
// current item, as a right-click there would, so that someone who does not
// use the mouse reaches the same commands. (The Menu key already reaches
// the list as a context-menu request on X11.)
#include <QAbstractItemView>
#include <QKeySequence>
#include <QShortcut>

inline void menuFromKeyboard(QAbstractItemView *view)
{
    auto *shortcut = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), view);
    shortcut->setContext(Qt::WidgetShortcut);
    QObject::connect(shortcut, &QShortcut::activated, view, [view] {
        // Positions are the viewport's, as the mouse's are.
        const QRect item = view->visualRect(view->currentIndex());
        Q_EMIT view->customContextMenuRequested(item.isValid() ? item.center() : QPoint(4, 4));
    });
}
