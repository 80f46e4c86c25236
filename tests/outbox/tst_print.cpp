// Print of a record through the viewer's print code into a PDF file, read
// back with poppler's pdftotext: -layout for what each page says, -bbox for
// where each word sits (in points, 20 twips each). The tab stop is measured
// in the PDF itself, from a printed run of ten "0".
#include "outbox/frmopen.h"
#include "outbox/outboxrecord.h"
#include "outbox/wordwrap.h"
#include "ui/showmessage.h"

#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Word {
    int page;
    double xMin, yMin, xMax;
    QString text;
};

struct Pdf {
    QString layout; // pages separated by form feeds
    QVector<Word> words;
    double width = 0, height = 0;
    int pages = 0;
};

Pdf readPdf(const QString &file)
{
    Pdf pdf;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return pdf;
    pdf.layout = QString::fromUtf8(p.readAllStandardOutput());
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return pdf;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    for (const QString &line : html.split(u'\n')) {
        const auto pm = page.match(line);
        if (pm.hasMatch()) {
            ++pdf.pages;
            pdf.width = pm.captured(1).toDouble();
            pdf.height = pm.captured(2).toDouble();
        }
        const auto wm = word.match(line);
        if (wm.hasMatch())
            pdf.words.append({pdf.pages, wm.captured(1).toDouble(), wm.captured(2).toDouble(),
                              wm.captured(3).toDouble(), wm.captured(4)});
    }
    return pdf;
}

const Word *find(const Pdf &pdf, const QString &text, int page = 0)
{
    for (const Word &w : pdf.words)
        if (w.text == text && (page == 0 || w.page == page))
            return &w;
    return nullptr;
}

// A record with every case the wrapping must handle, long enough for three
// pages of A4 at 12 points.
QString printedRecord()
{
    QueueEntry e;
    e.CountryCode = QStringLiteral("44");
    e.AreaCode = QStringLiteral("7700");
    e.Number = QStringLiteral("900123");
    QString m = QStringLiteral("one blank and two  blanks\r\n");
    m += QStringLiteral("x\tafter-one-tab\r\n");
    m += QStringLiteral("0000000000\tten-zeros-then-tab\r\n");
    m += QStringLiteral("\ttab-at-margin\r\n");
    m += QStringLiteral("Supercalifragilistic") .repeated(8) + QStringLiteral(" tail-word\r\n");
    for (int i = 0; i < 12; ++i)
        m += QStringLiteral("wrapping words run on and on across the page ");
    m += QStringLiteral("\r\n");
    for (int i = 1; i <= 110; ++i)
        m += QStringLiteral("line-%1 of the long message\r\n").arg(i, 3, 10, QLatin1Char('0'));
    m += QStringLiteral("last-line");
    e.Message = m;
    return Outbox::recordText(QStringLiteral("Message Sent Successfully"), e,
                              QStringLiteral("Orange"),
                              QDateTime(QDate(2026, 12, 13), QTime(10, 15, 0)));
}

} // namespace

class TestPrint : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
    }

    void layoutOfThreePages()
    {
        const QString file = m_dir.filePath(QStringLiteral("record.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageSize(QPageSize(QPageSize::A4));
        QString error;
        QVERIFY2(Wordwrap::PrintWrapped(printer, QStringLiteral(" "), printedRecord(),
                                        QDate(2027, 1, 4), &error),
                 qPrintable(error));
        const Pdf pdf = readPdf(file);
        QCOMPARE(pdf.pages, 3);
        QVERIFY(qAbs(pdf.width - 595.3) < 1 && qAbs(pdf.height - 841.9) < 1);

        // Each page: the date at the left of the footer, "Page N" ending at
        // the right margin, 36 pt (720 twips) above the bottom.
        const QStringList pages = pdf.layout.split(u'\f');
        for (int n = 1; n <= 3; ++n) {
            const QRegularExpression footer(
                QStringLiteral("\\n\\s*2027-01-04\\s+Page %1\\s*$").arg(n));
            QVERIFY2(footer.match(pages.at(n - 1)).hasMatch(), qPrintable(pages.at(n - 1).right(200)));
            const Word *date = find(pdf, QStringLiteral("2027-01-04"), n);
            const Word *number = find(pdf, QString::number(n), n);
            QVERIFY(date && number);
            QVERIFY2(qAbs(date->xMin - 36) < 1.5, qPrintable(QString::number(date->xMin)));
            QVERIFY2(qAbs(number->xMax - (pdf.width - 36)) < 1.5, qPrintable(QString::number(number->xMax)));
            // The footer text starts at 720 twips above the bottom; the
            // body ends above 1440 twips.
            QVERIFY(date->yMin > pdf.height - 40 && date->yMin < pdf.height - 30);
            for (const Word &w : pdf.words)
                if (w.page == n && w.text != QLatin1String("2027-01-04") && w.text != QLatin1String("Page")
                    && &w != number)
                    QVERIFY2(w.yMin >= 70 && w.yMin < pdf.height - 72 + 2,
                             qPrintable(w.text + u' ' + QString::number(w.yMin)));
        }
        QVERIFY(!pdf.layout.contains(QLatin1String("Page 4")));
        QVERIFY(find(pdf, QStringLiteral("line-050")) && find(pdf, QStringLiteral("last-line"), 3));

        // The body starts at the left margin, 1440 twips below the top.
        const Word *first = find(pdf, QStringLiteral("Date:"), 1);
        QVERIFY(first);
        QVERIFY(qAbs(first->xMin - 36) < 1.5);
        QVERIFY2(first->yMin > 70 && first->yMin < 78, qPrintable(QString::number(first->yMin)));

        // Two blanks print two blanks.
        const Word *one = find(pdf, QStringLiteral("one"));
        const Word *blank = find(pdf, QStringLiteral("blank"));
        const Word *two = find(pdf, QStringLiteral("two"));
        const Word *blanks = find(pdf, QStringLiteral("blanks"));
        QVERIFY(one && blank && two && blanks);
        const double single = blank->xMin - one->xMax;
        const double twice = blanks->xMin - two->xMax;
        QVERIFY2(qAbs(twice - 2 * single) < 0.6, qPrintable(QStringLiteral("%1 %2").arg(single).arg(twice)));

        // Tab stops every ten widths of "0" from the left margin; a
        // position already on a stop moves a full stop further.
        const Word *zeros = find(pdf, QStringLiteral("0000000000"));
        QVERIFY(zeros);
        const double stop = zeros->xMax - zeros->xMin;
        QVERIFY(qAbs(zeros->xMin - 36) < 1.5);
        const Word *afterOne = find(pdf, QStringLiteral("after-one-tab"));
        const Word *afterTen = find(pdf, QStringLiteral("ten-zeros-then-tab"));
        const Word *atMargin = find(pdf, QStringLiteral("tab-at-margin"));
        QVERIFY(afterOne && afterTen && atMargin);
        QVERIFY2(qAbs(afterOne->xMin - (36 + stop)) < 1, qPrintable(QString::number(afterOne->xMin)));
        QVERIFY2(qAbs(afterTen->xMin - (36 + 2 * stop)) < 1, qPrintable(QString::number(afterTen->xMin)));
        QVERIFY2(qAbs(atMargin->xMin - (36 + stop)) < 1, qPrintable(QString::number(atMargin->xMin)));

        // CR LF ends exactly one line: consecutive lines are one line apart,
        // and the record's empty lines leave exactly one line free.
        const Word *l1 = find(pdf, QStringLiteral("line-001"));
        const Word *l2 = find(pdf, QStringLiteral("line-002"));
        const Word *using_ = find(pdf, QStringLiteral("Using:"));
        const Word *message = find(pdf, QStringLiteral("Message:"));
        QVERIFY(l1 && l2 && using_ && message);
        const double line = l2->yMin - l1->yMin;
        QVERIFY(line > 10 && line < 18);
        QVERIFY2(qAbs(message->yMin - using_->yMin - 2 * line) < 0.5,
                 qPrintable(QString::number(message->yMin - using_->yMin)));

        // Words wrap at the right margin; a word longer than the line has a
        // line of its own and runs past the margin unbroken.
        const QString longWord = QStringLiteral("Supercalifragilistic").repeated(8);
        // It runs past the paper's edge too, where the text reader cuts it.
        const Word *lw = nullptr;
        for (const Word &w : pdf.words)
            if (w.text.size() > 80 && longWord.startsWith(w.text))
                lw = &w;
        QVERIFY2(lw, "the long word was broken");
        QVERIFY(qAbs(lw->xMin - 36) < 1.5);
        QVERIFY(lw->xMax > pdf.width - 36);
        const Word *tail = find(pdf, QStringLiteral("tail-word"));
        QVERIFY(tail && qAbs(tail->xMin - 36) < 1.5 && qAbs(tail->yMin - lw->yMin - line) < 0.5);
        const Word *before = find(pdf, QStringLiteral("tab-at-margin"));
        QVERIFY(qAbs(lw->yMin - before->yMin - line) < 0.5); // no empty line above it
        int wrapped = 0;
        for (const Word &w : pdf.words) {
            if (&w == lw)
                continue;
            QVERIFY2(w.xMax <= pdf.width - 36 + 0.5, qPrintable(w.text));
            if (w.text == QLatin1String("wrapping") && qAbs(w.xMin - 36) < 1.5)
                ++wrapped;
        }
        QVERIFY(wrapped >= 1);
    }

    // Print in the viewer: the selection when there is one, through the
    // printer the chooser gives (here a PDF file).
    void viewerPrintsSelection()
    {
        const QString file = m_dir.filePath(QStringLiteral("selection.pdf"));
        Wordwrap::setPrinterChooser([&](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return true;
        });
        frmOpen viewer(printedRecord(), false, nullptr);
        QVERIFY(!viewer.cmdResend->isEnabled());
        QTextCursor c = viewer.txtMessage->textCursor();
        c.movePosition(QTextCursor::Start);
        c.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 2);
        viewer.txtMessage->setTextCursor(c);
        viewer.cmdPrint->click();
        Wordwrap::setPrinterChooser(nullptr);
        const Pdf pdf = readPdf(file);
        QCOMPARE(pdf.pages, 1);
        QVERIFY(pdf.layout.contains(QLatin1String("Date:")));
        QVERIFY(pdf.layout.contains(QLatin1String("Time:")));
        QVERIFY(!pdf.layout.contains(QLatin1String("Status:")));
        QVERIFY(pdf.layout.contains(QLatin1String("Page 1")));
    }

    // No printer and no file chosen: nothing is printed, the user was asked.
    void noPrinterDeclined()
    {
        QStringList prompts;
        setMessageAnswerer([&](const QString &text, MsgStyle, const QString &) {
            prompts << text;
            return MsgResult::No;
        });
        QPrinter printer;
        const bool chosen = Wordwrap::choosePrinter(printer, nullptr);
        setMessageAnswerer(nullptr);
        if (chosen)
            QSKIP("this machine has a default printer");
        QCOMPARE(prompts, QStringList{"No printer is set up. Save the pages as a PDF file instead?"});
    }
};

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
