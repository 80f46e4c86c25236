#pragma once
// Wordwrap: prints a text as one document with word wrap, a title band, a
// footer with the date and "Page N", and tab stops every ten widths of "0".
// The layout is fixed in twips (1440 to the inch) from the paper's edges:
// margins of 720 left and right, the body from 1440 below the top to 1440
// above the bottom, the footer 720 above the bottom.
#include <QDate>
#include <QString>

#include <functional>

class QPrinter;
class QWidget;

namespace Wordwrap {

// Prints text on printer (which must not be printing yet); today is the
// date the footers show. False with *error set when the printer cannot
// start the document.
bool PrintWrapped(QPrinter &printer, const QString &title, const QString &text,
                  const QDate &today, QString *error = nullptr);

// Sets printer up for the user's default printer, asking for a PDF file
// instead when no printer is set up. False when the user chose neither.
// Tests replace it (a PDF file of theirs) through setPrinterChooser.
bool choosePrinter(QPrinter &printer, QWidget *parent);
using PrinterChooser = std::function<bool(QPrinter &printer, QWidget *parent)>;
PrinterChooser setPrinterChooser(PrinterChooser chooser);

// Prints text as the viewer's Print does: "Times New Roman" (the system's
// substitute where it is missing), title " ", today's date; reports a
// failure through ShowMessage.
void printText(const QString &text, QWidget *parent);

} // namespace Wordwrap
