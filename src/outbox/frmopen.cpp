/*
 * Builds the viewer for one outbox record and wires its three buttons. The constructor keeps the
 * raw record text in m_text and shows it in a read-only editor. Print goes through printedText,
 * which returns either the selection or the whole record. Send Again parses m_text with
 * Outbox::resendFields, hands the fields to the resend callback, then closes the dialog as
 * accepted. Exit rejects it.
 */
#include "outbox/frmopen.h"

#include "outbox/wordwrap.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

frmOpen::frmOpen(const QString &text, bool truncated, Resend resend, QWidget *parent)
    : QDialog(parent), m_text(text), m_resend(std::move(resend))
{
    setObjectName(QStringLiteral("frmOpen"));
    setWindowTitle(QStringLiteral("Message"));
    auto *layout = new QVBoxLayout(this);
    txtMessage = new QPlainTextEdit(this);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    txtMessage->setAccessibleName(QStringLiteral("Message record"));
    // A record is never rewritten; the text can be selected for printing.
    txtMessage->setReadOnly(true);
    txtMessage->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Tab stops of eight '0' widths, so each value after its label's TAB lines up with the others.
    txtMessage->setTabStopDistance(8 * txtMessage->fontMetrics().horizontalAdvance(u'0'));
    txtMessage->setPlainText(text);
    layout->addWidget(txtMessage);

    lblNote = new QLabel(this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    lblNote->setVisible(truncated);
    lblNote->setText(QStringLiteral("This file is too large to be a message record: only its "
                                    "beginning is shown, and it cannot be sent again."));
    layout->addWidget(lblNote);

    auto *row = new QHBoxLayout;
    cmdResend = new QPushButton(QStringLiteral("Send &Again"), this);
    cmdResend->setObjectName(QStringLiteral("cmdResend"));
    // Stays disabled for a cut-off file or an empty callback, so a click never parses a partial
    // record or calls an empty std::function.
    cmdResend->setEnabled(!truncated && m_resend);
    cmdPrint = new QPushButton(QStringLiteral("&Print"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdExit = new QPushButton(QStringLiteral("E&xit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    row->addWidget(cmdResend);
    row->addWidget(cmdPrint);
    row->addStretch(1);
    row->addWidget(cmdExit);
    layout->addLayout(row);

    connect(cmdResend, &QPushButton::clicked, this, &frmOpen::cmdResend_Click);
    connect(cmdPrint, &QPushButton::clicked, this,
            [this] { Wordwrap::printText(printedText(), this); });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    // Exit is the default button, so Enter closes the viewer instead of resending.
    cmdExit->setDefault(true);
    resize(520, 380);
}

QString frmOpen::printedText() const
{
    const QTextCursor c = txtMessage->textCursor();
    // With no selection the stored text is printed, CR LF pairs included, not the editor's copy.
    if (!c.hasSelection())
        return m_text;
    // The editor hands a selection out with paragraph separators.
    QString s = c.selectedText();
    s.replace(QChar(0x2029), u'\n');
    return s;
}

void frmOpen::cmdResend_Click()
{
    // Parses the text as read from the file, not whatever is shown in the editor.
    const Outbox::ResendFields fields = Outbox::resendFields(m_text);
    m_resend(fields);
    // The callback runs first, so the caller sees Accepted only after the fields have been handed
    // over.
    accept();
}
