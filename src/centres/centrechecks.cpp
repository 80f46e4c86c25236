/*
 * Checks a service-centre form against the table and writes it in. check() runs eight refusals in
 * a fixed order and returns the first that fails as the only box. When none fails, it gathers in
 * order the reserved-name questions that the name calls for. recordFrom lays the form over an
 * existing record; store places that record, sorts the table and finds the name again. The warning
 * texts are paragraphs joined by blank lines, each ending with the same question, and remove and
 * setModemForAll change the table directly.
 */
#include "centres/centrechecks.h"

#include "store/tablesort.h"

#include <QStringList>

namespace CentreChecks {

const char *const kSelectModem = "Select the Modem to Use";
const char *const kEnterName = "Please Enter the Service Providers Name";
const char *const kNameExists = "This Service Center name already exists. Please choose a new name";
const char *const kEnterCountryCode = "Please Enter A Country Code";
const char *const kEnterCityCode = "Please Enter A City Code";
const char *const kEnterNumber = "Please Enter the Service Providers Telephone Number";
const char *const kEnterMaxMessages =
    "Please Enter The Maximum Number Of Messages Your Service Provide Will Accept";
const char *const kOrangeAndVodafone =
    "You can not use both the words Orange and Vodafone in the same name";
const char *const kLeaveOneCentre = "You must leave at least one service provider";

namespace {

const QString kParagraph = QStringLiteral("\r\n\r\n");
const QString kContinue = QStringLiteral("Do you still want to continue?");

// parts arrives by value, so appending the closing question leaves the caller's list alone. With
// two parts the result is three paragraphs separated by CR LF CR LF, and the last is always
// kContinue.
QString paragraphs(QStringList parts)
{
    parts << kContinue;
    return parts.join(kParagraph);
}

} // namespace

QString orangeWarning()
{
    return paragraphs({QStringLiteral("Orange is a reserved name. It is used exclusively for the "
                                      "Orange network and is not a TAP compatible protocol. If you "
                                      "want to use the Orange TAP service then please include TAP "
                                      "within the service provider name"),
                       QStringLiteral("If you use this name and your service is not part of the "
                                      "Orange network your connections will fail")});
}

QString libertelWarning()
{
    return paragraphs({QStringLiteral("Libertel is a reserved name. It is used exclusively for the "
                                      "Libertel network and is not a TAP compatible protocol"),
                       QStringLiteral("If you use this name and your service is not part of the "
                                      "Libertel Netherlands network your connections will fail")});
}

QString vodafoneWarning()
{
    return paragraphs({QStringLiteral("Vodafone is a reserved name. It is used exclusively for the "
                                      "Vodafone network and is not a TAP compatible protocol"),
                       QStringLiteral("If you want to use the Vodafone TAP service then please "
                                      "include TAP within the service provider name"),
                       QStringLiteral("If you use this name and your service is not part of the "
                                      "Vodafone network your connections will fail")});
}

QString misspellingWarning()
{
    return paragraphs({QStringLiteral("Are you sure you mean Vodaphone? If you are attempting to "
                                      "connect to Vodafone UK or Vodafone Australia then you must "
                                      "spell Vodafone correctly")});
}

// Joined like the warnings but without kContinue, since it is a notice and asks nothing.
QString firstEditNotice()
{
    return QStringList{
        QStringLiteral("IMPORTANT MESSAGE FOR FIRST TIME USERS:"),
        QStringLiteral("Please do not alter the speed of your modem or the telephone access number "
                       "for your network unless you are sure that you know what you are doing"),
        QStringLiteral("All Service Centre settings have been thoroughly tested and work. Altering "
                       "the access telephone number to the one displayed in your cellular phone "
                       "will NOT work and choosing a modem speed higher than a network modem "
                       "speed multiplied by 4 will inevitably cause negotiation problems. Most "
                       "network Service Centres work with modems running at a speed between 2400 "
                       "and 9600 baud"),
        QStringLiteral("If the default settings do not work for you and if you are in doubt about "
                       "the access number for your network or other modem settings required, "
                       "please check with the network concerned FIRST and make sure they "
                       "understand that you are connecting to their Service Centre by a land "
                       "line, not from a cellular telephone"),
    }
        .join(kParagraph);
}

QVector<Box> check(const CentreForm &form, const QVector<ServiceCentre> &table, int providerId)
{
    // A refusal is a one-box list returned at once, so the checks after it never run and the user
    // sees a single reason.
    auto refuse = [](int n, Icon icon, const char *text, Field focus) {
        return QVector<Box>{Box{n, icon, QString::fromLatin1(text), focus}};
    };
    const Icon info = Icon::Information;
    const Icon stop = Icon::Exclamation;

    // A modem list showing the text Not Available is refused the same way as no choice at all.
    if (form.modemText.isEmpty() || form.modemText == QLatin1String("Not Available"))
        return refuse(1, info, kSelectModem, Field::Modem);
    if (form.name.isEmpty())
        return refuse(2, info, kEnterName, Field::Name);
    // The row being edited is skipped, so saving a centre under its own name passes. A providerId
    // of -1 or past the end skips no row. Names compare exactly, so Orange UK and orange uk do not
    // clash.
    for (int i = 0; i < table.size(); ++i)
        if (i != providerId && table.at(i).ProviderName == form.name)
            return refuse(3, stop, kNameExists, Field::Name);
    if (form.countryCode.isEmpty())
        return refuse(4, info, kEnterCountryCode, Field::CountryCode);
    if (form.areaCode.isEmpty())
        return refuse(5, info, kEnterCityCode, Field::AreaCode);
    if (form.number.isEmpty())
        return refuse(6, info, kEnterNumber, Field::Number);
    // Max messages is required only while multiple messages are allowed, and its content is not
    // checked here.
    if (form.multiMessage && form.maxMessages.isEmpty())
        return refuse(7, info, kEnterMaxMessages, Field::MaxMessages);

    // The words are looked for in the lower-cased name; whole names are
    // compared exactly.
    const QString lower = form.name.toLower();
    auto has = [&lower](const char *word) { return lower.contains(QLatin1String(word)); };
    auto is = [&form](const char *whole) { return form.name == QLatin1String(whole); };

    // Both words together are refused outright, even when TAP is in the name.
    if (has("orange") && has("vodafone"))
        return refuse(8, stop, kOrangeAndVodafone, Field::Name);

    // Unlike refusals, every question that applies is collected, in check order 9 to 12, and each
    // one focuses the name when answered No.
    QVector<Box> questions;
    auto ask = [&questions](int n, const QString &text) {
        questions << Box{n, Icon::Question, text, Field::Name};
    };
    // Orange UK exactly asks nothing, and Orange TAP asks nothing because tap is found. orange uk
    // is not the exact whole name, so it is asked.
    if (!is("Orange UK") && has("orange") && !has("tap"))
        ask(9, orangeWarning());
    // Libertel has no TAP exception: the name is reserved whatever follows.
    if (!is("Libertel Netherlands") && has("libertel"))
        ask(10, libertelWarning());
    // Vodafone UK asks nothing, Vodafone NZ is asked, and Vodafone NZ TAP is not.
    if (!is("Vodafone Australia") && !is("Vodafone UK") && !has("tap") && has("vodafone"))
        ask(11, vodafoneWarning());
    // vodaphone does not contain vodafone, so a name such as Vodaphone UK gets only this question.
    if (has("vodaphone"))
        ask(12, misspellingWarning());
    return questions;
}

// Starting from base keeps every field the editor does not show. The modem is stored as the
// decimal text of its list position, and the two ticks are stored as 1 or 0.
ServiceCentre recordFrom(const CentreForm &form, const ServiceCentre &base)
{
    ServiceCentre r = base;
    r.ProviderName = form.name;
    r.Password = form.password;
    r.TapiDevice = QString::number(form.modemIndex);
    r.CountryCode = form.countryCode;
    r.AreaCode = form.areaCode;
    r.Number = form.number;
    r.ProviderMaxChars = form.maxChars;
    r.ProviderMultiMessage = form.multiMessage ? 1 : 0;
    r.ProviderAutoSplit = form.autoSplit ? 1 : 0;
    r.MaxMessages = form.maxMessages;
    r.DeviceConfig = form.deviceConfig;
    // A configuration once captured keeps its bounds even when it is empty.
    r.DeviceConfigBounded = form.deviceConfigBounded || !form.deviceConfig.isEmpty();
    return r;
}

// A negative providerId appends. An id past the end grows the table with default records, so a new
// centre starts from a default base. Sorting moves rows, so the index is found again by name; the
// first row with that name wins, and -1 comes back only when no row matches.
int store(QVector<ServiceCentre> &table, int providerId, const CentreForm &form)
{
    if (providerId < 0)
        providerId = table.size();
    if (providerId >= table.size())
        table.resize(providerId + 1);
    table[providerId] = recordFrom(form, table.at(providerId));
    sortServiceCentres(table);
    for (int i = 0; i < table.size(); ++i)
        if (table.at(i).ProviderName == form.name)
            return i;
    return -1;
}

// Every row gets the same decimal text, and the index is not checked against the modem list here.
void setModemForAll(QVector<ServiceCentre> &table, int modemIndex)
{
    const QString text = QString::number(modemIndex);
    for (ServiceCentre &c : table)
        c.TapiDevice = text;
}

bool remove(QVector<ServiceCentre> &table, int index)
{
    // A table of one row refuses any index, so removing through here never empties the table. A
    // size of 3 with index 3 is refused as out of range.
    if (table.size() <= 1 || index < 0 || index >= table.size())
        return false;
    table.remove(index);
    return true;
}

} // namespace CentreChecks
