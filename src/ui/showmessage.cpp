#include "ui/showmessage.h"
#include "platform/consolelog.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace {
MessageAnswerer &answerer()
{
    static MessageAnswerer a;
    return a;
}
bool s_unattended = false;
int s_unattendedCount = 0;
}

void setUnattended(bool unattended)
{
    s_unattended = unattended;
}

bool isUnattended()
{
    return s_unattended;
}

int unattendedMessageCount()
{
    return s_unattendedCount;
}

MessageAnswerer setMessageAnswerer(MessageAnswerer a)
{
    MessageAnswerer old = std::move(answerer());
    answerer() = std::move(a);
    return old;
}

MsgResult ShowMessage(const QString &prompt, MsgStyle style, const QString &title)
{
    if (answerer())
        return answerer()(prompt, style, title);

    const int buttons = int(style) & 0x0F;
    if (s_unattended) {
        ++s_unattendedCount;
        // A box's text may run over lines; the caller reads one per box.
        QString text = prompt;
        text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\n', u' ');
        ConsoleLog::line(title + QStringLiteral(": ") + text);
        return buttons == 4 ? MsgResult::No : MsgResult::Ok;
    }
    const int icon = int(style) & 0x70;

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(prompt);
    // Addresses and file names in a message are often needed elsewhere.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    switch (icon) {
    case 16: box.setIcon(QMessageBox::Critical); break;
    case 32: box.setIcon(QMessageBox::Question); break;
    case 48: box.setIcon(QMessageBox::Warning); break;
    case 64: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    if (buttons == 4) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // Closing a Yes/No box by its frame means No: nothing was agreed to.
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int result = box.exec();
    switch (result) {
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    default: return buttons == 4 ? MsgResult::No : MsgResult::Ok;
    }
}
