// Outbox records and their readers. The first byte chooses:
//  - any text as a record file: every reader returns a piece of it;
//  - a record written from fields cut out of the input (status, country,
//    area, number, centre, message): the readers give back exactly those
//    fields, with control characters of the one-line fields as blanks and
//    the message as queued, also after the trip through the file's bytes.
#include "fuzz_check.h"

#include "outbox/outboxrecord.h"
#include "store/ansi.h"

namespace {

const QDateTime kWhen(QDate(2026, 12, 13), QTime(10, 15, 0));

QString blanked(QString s)
{
    for (QChar &c : s) {
        const auto cat = c.category();
        if (cat == QChar::Other_Control || cat == QChar::Separator_Line
            || cat == QChar::Separator_Paragraph)
            c = u' ';
    }
    return s;
}

void readersOnAnyText(const QString &text)
{
    for (const QString &piece : {Outbox::readDate(text), Outbox::readTime(text),
                                 Outbox::readSentTo(text), Outbox::readStatus(text),
                                 Outbox::readPreview(text), Outbox::readResendCentre(text),
                                 Outbox::readResendRecipient(text)})
        FUZZ_CHECK(text.contains(piece));
    const QString message = Outbox::readResendMessage(text);
    FUZZ_CHECK(message.isEmpty() || text.contains(message));
    Outbox::listDateColumn(text);
}

void writtenFieldsReadBack(FuzzInput &in)
{
    const char sep = '\xFF';
    const QString status = Ansi::toUnicode(in.piece(sep));
    QueueEntry e;
    e.CountryCode = Ansi::toUnicode(in.piece(sep));
    e.AreaCode = Ansi::toUnicode(in.piece(sep));
    e.Number = Ansi::toUnicode(in.piece(sep));
    const QString centre = Ansi::toUnicode(in.piece(sep));
    e.Message = Ansi::toUnicode(in.rest());
    e.ServiceIndex = 0;

    const QString area = e.AreaCode.startsWith(u'0') ? e.AreaCode.mid(1) : e.AreaCode;
    const QString written = Outbox::recordText(status, e, centre, kWhen);
    const QString fromFile = Ansi::toUnicode(Ansi::fromUnicode(written));
    for (const QString &text : {written, fromFile}) {
        FUZZ_CHECK(Outbox::readStatus(text) == blanked(status));
        FUZZ_CHECK(Outbox::readSentTo(text) == u'+' + blanked(e.CountryCode + area + e.Number));
        FUZZ_CHECK(Outbox::readResendCentre(text) == blanked(centre));
        FUZZ_CHECK(Outbox::readResendMessage(text) == e.Message);
        FUZZ_CHECK(Outbox::listDateColumn(text) == QLatin1String("2026-12-13 10:15:00"));
        FUZZ_CHECK(Outbox::readPreview(text).startsWith(QLatin1String("Message: \r\n\r\n")));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    if (in.byte() % 2 == 0)
        readersOnAnyText(Ansi::toUnicode(in.rest()));
    else
        writtenFieldsReadBack(in);
    return 0;
}
