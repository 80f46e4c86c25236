#pragma once
// Small helpers the main window's editing commands share: the program's own
// message boxes and the texts of its lists as tables.
#include "store/records.h"
#include "ui/showmessage.h"

#include <QComboBox>
#include <QListWidget>
#include <QStringList>
#include <QVector>

namespace FrmMainLists {

inline MsgResult ask(const QString &prompt)
{
    return ShowMessage(prompt, MsgStyle::YesNoQuestion, QStringLiteral("Tellaro"));
}

inline void tell(const QString &prompt, MsgStyle style = MsgStyle::Information)
{
    ShowMessage(prompt, style, QStringLiteral("Tellaro"));
}

inline QStringList itemsOf(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

inline QStringList itemsOf(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

inline QVector<NameRecord> recordsOf(const QStringList &names)
{
    QVector<NameRecord> out;
    for (const QString &n : names)
        out << NameRecord{n};
    return out;
}

} // namespace FrmMainLists
