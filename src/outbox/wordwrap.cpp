#include "outbox/wordwrap.h"

#include "outbox/outboxrecord.h"
#include "ui/showmessage.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kMargin = 720;   // left, right, and the footer above the bottom
constexpr double kBody = 1440;    // body top below the top edge, bottom above the bottom edge
constexpr int kTabColumns = 10;   // "0" widths between tab stops
constexpr qreal kPointSize = 12;

// A printer object as the layout expects it: a current position, text measured and
// drawn at it, pages numbered from 1. Positions are in device units; the
// twips of the layout are converted once.
class Page
{
public:
    Page(QPrinter &printer, QPainter &painter)
        : m_printer(printer), m_painter(painter), m_metrics(painter.font(), &printer)
    {
        const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
        m_width = paper.width();
        m_height = paper.height();
        m_dpiX = printer.logicalDpiX();
        m_dpiY = printer.logicalDpiY();
    }

    double twipsX(double t) const { return t * m_dpiX / kTwipsPerInch; }
    double twipsY(double t) const { return t * m_dpiY / kTwipsPerInch; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    double textWidth(const QString &s) const { return m_metrics.horizontalAdvance(s); }
    double textHeight() const { return m_metrics.height(); }
    int pageNumber() const { return m_page; }

    void newPage()
    {
        m_printer.newPage();
        ++m_page;
    }
    // Draws s with its top-left at the current position and moves past it.
    void print(const QString &s)
    {
        m_painter.drawText(QPointF(x, y + m_metrics.ascent()), s);
        x += textWidth(s);
    }

    double x = 0;
    double y = 0;

private:
    QPrinter &m_printer;
    QPainter &m_painter;
    QFontMetricsF m_metrics;
    double m_width = 0;
    double m_height = 0;
    double m_dpiX = 72;
    double m_dpiY = 72;
    int m_page = 1;
};

void PrintPageHeader(Page &page, const QString &title, bool NewPage, const QDate &today)
{
    if (NewPage)
        page.newPage();
    page.x = page.twipsX(kMargin);
    page.y = (page.twipsY(kBody) - page.textHeight()) / 2;
    page.print(title);
    page.x = page.twipsX(kMargin);
    page.y = page.height() - page.twipsY(kMargin);
    page.print(Outbox::shortDate(today));
    const QString number = QStringLiteral("Page ") + QString::number(page.pageNumber());
    page.x = page.width() - page.twipsX(kMargin) - page.textWidth(number);
    page.print(number);
    page.x = page.twipsX(kMargin);
    page.y = page.twipsY(kBody);
}

// A word is made of the characters that sort after the blank.
bool isWordChar(QChar c)
{
    return c.unicode() > 32 && c.unicode() != 127;
}

Wordwrap::PrinterChooser &chooser()
{
    static Wordwrap::PrinterChooser c;
    return c;
}

} // namespace

namespace Wordwrap {

bool PrintWrapped(QPrinter &printer, const QString &title, const QString &text,
                  const QDate &today, QString *error)
{
    // Positions are measured from the paper's edges, as the layout is.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = printer.outputFileName().isEmpty()
                         ? QStringLiteral("The printer %1 could not start printing.")
                               .arg(printer.printerName())
                         : QStringLiteral("%1 could not be written.").arg(printer.outputFileName());
        return false;
    }
    QFont font(QStringLiteral("Times New Roman"), 1);
    font.setPointSizeF(kPointSize);
    font.setStyleHint(QFont::Serif);
    painter.setFont(font);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    Page page(printer, painter);
    PrintPageHeader(page, title, false, today);

    const double left = page.twipsX(kMargin);
    const double right = page.width() - page.twipsX(kMargin);
    const double bottom = page.height() - page.twipsY(kBody);
    const double zero = page.textWidth(QStringLiteral("0"));
    const auto endLine = [&] {
        page.y += page.textHeight();
        if (page.y > bottom)
            PrintPageHeader(page, title, true, today);
        else
            page.x = left;
    };

    const int n = int(text.size());
    int p = 0;
    while (p < n) {
        const int start = p;
        while (p < n && isWordChar(text.at(p)))
            ++p;
        const QString word = text.mid(start, p - start);
        // A word wider than the line goes on a line of its own and runs
        // past the margin; a line that holds nothing yet is not ended first,
        // or the long word would leave an empty line above it.
        if (!word.isEmpty() && page.x + page.textWidth(word) > right && page.x > left)
            endLine();
        page.print(word);

        while (p < n && !isWordChar(text.at(p))) {
            const ushort c = text.at(p).unicode();
            if (c == ' ') {
                page.print(QStringLiteral(" "));
            } else if (c == '\n') {
                endLine();
            } else if (c == '\t') {
                // The next multiple of ten "0" widths from the margin; a
                // position already on one moves a full ten further.
                int columns = qRound((page.x - left) / zero);
                columns = (columns / kTabColumns + 1) * kTabColumns;
                page.x = left + columns * zero;
            }
            // Every other control character, CR among them, is dropped.
            ++p;
        }
    }
    painter.end();
    QApplication::restoreOverrideCursor();
    return true;
}

bool choosePrinter(QPrinter &printer, QWidget *parent)
{
    if (chooser())
        return chooser()(printer, parent);
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull()) {
        printer.setPrinterName(info.printerName());
        return true;
    }
    // Common on Linux desktops: nothing set up to print on. The same pages
    // can still go to a file.
    if (ShowMessage(QStringLiteral("No printer is set up. Save the pages as a PDF file "
                                   "instead?"),
                    MsgStyle::YesNoQuestion)
        != MsgResult::Yes)
        return false;
    const QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                          + QStringLiteral("/message.pdf");
    const QString file = QFileDialog::getSaveFileName(parent, QStringLiteral("Save as PDF"), start,
                                                      QStringLiteral("PDF files (*.pdf)"));
    if (file.isEmpty())
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    return true;
}

PrinterChooser setPrinterChooser(PrinterChooser c)
{
    PrinterChooser old = std::move(chooser());
    chooser() = std::move(c);
    return old;
}

void printText(const QString &text, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!choosePrinter(printer, parent))
        return;
    QString error;
    if (!PrintWrapped(printer, QStringLiteral(" "), text, QDate::currentDate(), &error))
        ShowMessage(error, MsgStyle::Exclamation);
}

} // namespace Wordwrap
