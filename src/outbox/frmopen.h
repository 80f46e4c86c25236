#pragma once
// frmOpen: the message viewer. Shows one record's whole text and offers
// Send Again (the record's recipient, centre and message handed to the
// main window, which queues them), Print and Exit.
#include "outbox/outboxrecord.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class frmOpen : public QDialog
{
    Q_OBJECT
public:
    using Resend = std::function<void(const Outbox::ResendFields &)>;
    // truncated: text is only the head of a file too big to be a record;
    // it is shown, but not sent again.
    frmOpen(const QString &text, bool truncated, Resend resend, QWidget *parent = nullptr);

    QPlainTextEdit *txtMessage = nullptr;
    QPushButton *cmdResend = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdExit = nullptr;
    QLabel *lblNote = nullptr;

    // The text Print prints: the selection when there is one, else the
    // whole record.
    QString printedText() const;

private:
    void cmdResend_Click();
    QString m_text; // as read from the file, CR LF pairs included
    Resend m_resend;
};
