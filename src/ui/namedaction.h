#pragma once

#include <QAction>
#include <QMenu>
#include <QString>

// A menu command that tests and screen readers find by its object name.
inline QAction *namedAction(QMenu *menu, const QString &text, const char *name)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}
