#pragma once
// The rules of the service-centre editor without its window: the boxes its
// Save button shows and in which order, and how a record that passed them
// joins the table. frmSMSCEdit reads its boxes into a CentreForm, shows the
// boxes check() returns through ShowMessage, and hands the form to store().
//
// Several words in a centre's name choose the dialogue the program speaks
// (orange, vodafone, libertel, tap), so the checks guard those words: a
// clash refuses the name, a reserved word asks whether the user means it.
#include "store/records.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace CentreChecks {

enum class Field { Modem, Name, CountryCode, AreaCode, Number, MaxMessages };
enum class Icon { Information, Exclamation, Question };

// What the editor's boxes hold when Save is pressed.
struct CentreForm {
    QString modemText;   // what the modem list shows
    int modemIndex = -1; // its position in the list
    QString name;
    QString password;
    QString countryCode;
    QString areaCode;
    QString number;
    QString maxChars;
    bool autoSplit = false;
    bool multiMessage = false;
    QString maxMessages;
    QByteArray deviceConfig; // the working configuration
    bool deviceConfigBounded = false;
};

struct Box {
    int check = 0; // 1..12, the order in which the checks run
    Icon icon = Icon::Information;
    QString text;
    Field focus = Field::Name;
    bool question() const { return icon == Icon::Question; }
};

// The boxes Save shows, in order. A refusal (checks 1 to 8) is the only box
// and ends the handler with its field focused. Otherwise the reserved-name
// questions (9 to 12) that apply: each goes on to the next on Yes, and No
// ends the handler with the name focused. An empty list means store.
// providerId is the index being edited or added; its own name is no clash.
QVector<Box> check(const CentreForm &form, const QVector<ServiceCentre> &table, int providerId);

// The record the form describes, over the one already at providerId (so
// fields the editor does not show are kept).
ServiceCentre recordFrom(const CentreForm &form, const ServiceCentre &base);

// Writes the form at providerId (growing the table when providerId is past
// its end), sorts the table by name as the program keeps it, and returns
// the index the stored name has now.
int store(QVector<ServiceCentre> &table, int providerId, const CentreForm &form);

// Every centre dials through the modem at this list position.
void setModemForAll(QVector<ServiceCentre> &table, int modemIndex);

// Removes centre index; refuses (false) to remove the last one or an index
// that is not in the table.
bool remove(QVector<ServiceCentre> &table, int index);

// The first time the user edits a centre.
QString firstEditNotice();

// The texts of the boxes.
extern const char *const kSelectModem;
extern const char *const kEnterName;
extern const char *const kNameExists;
extern const char *const kEnterCountryCode;
extern const char *const kEnterCityCode;
extern const char *const kEnterNumber;
extern const char *const kEnterMaxMessages;
extern const char *const kOrangeAndVodafone;
extern const char *const kLeaveOneCentre;
QString orangeWarning();
QString libertelWarning();
QString vodafoneWarning();
QString misspellingWarning();

} // namespace CentreChecks
