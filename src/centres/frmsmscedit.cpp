/*
 * Adds or edits one service centre in a table that the dialog shares by reference with its caller.
 * The constructor builds the widgets and fills the modem list through TAPISubs. The caller then
 * calls ProviderAdd or ProviderEdit to set the target index and fill the boxes before showing the
 * dialog. A user's modem choice reads that modem's configuration into m_config, and Properties
 * edits it in place. Save reads every box into a CentreForm and shows the boxes CentreChecks asks
 * for; only when all of them pass does it write the table and accept.
 */
#include "centres/frmsmscedit.h"

#include "line/tapisubs.h"
#include "store/countries.h"
#include "ui/accessibility.h"
#include "ui/showmessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Questions become Yes/No boxes so Save can test the answer; any other icon falls to Information.
MsgStyle styleOf(CentreChecks::Icon icon)
{
    switch (icon) {
    case CentreChecks::Icon::Exclamation: return MsgStyle::Exclamation;
    case CentreChecks::Icon::Question: return MsgStyle::YesNoQuestion;
    default: return MsgStyle::Information;
    }
}

} // namespace

frmSMSCEdit::frmSMSCEdit(QVector<ServiceCentre> &table, TAPISubs &tapi, QWidget *parent)
    : QDialog(parent), m_table(table), m_tapi(tapi)
{
    setObjectName(QStringLiteral("frmSMSCEdit"));
    setWindowTitle(QStringLiteral("Service Center Settings"));
    // buildWidgets must run first, because the list fill and the enable update below use
    // cboTapiDevice, txtMaxMessages and Label5.
    buildWidgets();
    // Form_Load: the modems as the line layer lists them, none chosen yet.
    m_tapi.ListLineDevices(cboTapiDevice);
    // With no modem chosen the list shows empty text, so Save refuses with check 1 until the user
    // picks one.
    cboTapiDevice->setCurrentIndex(-1);
    // Disables the max-messages box and its label, matching the unticked box.
    chkProviderMultiMessage_Click();
}

void frmSMSCEdit::buildWidgets()
{
    // Every line edit reports to this dialog's eventFilter so it can select its text on focus. The
    // digit validator allows an empty text and a + anywhere, so required fields still rely on the
    // Save checks.
    auto edit = [this](const char *name, bool digits) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->installEventFilter(this);
        if (digits) {
            // Digits and "+" only, typed or pasted.
            e->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9+]*")), e));
        }
        return e;
    };
    auto check = [this](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto label = [this](const char *name, const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        // The buddy lets the label's & key move focus to its field.
        l->setBuddy(buddy);
        return l;
    };

    txtProviderName = edit("txtProviderName", false);
    txtPassword = edit("txtPassword", false);
    // The logon password is typed into a masked box; the user may show it
    // while typing.
    txtPassword->setEchoMode(QLineEdit::Password);
    chkShowPassword = check("chkShowPassword", QStringLiteral("Sh&ow"));
    connect(chkShowPassword, &QCheckBox::toggled, this, [this](bool on) {
        txtPassword->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });

    cboTapiDevice = new QComboBox(this);
    cboTapiDevice->setObjectName(QStringLiteral("cboTapiDevice"));
    cboTapiDevice->setMinimumContentsLength(24);
    // activated fires only on a user's choice, not on setCurrentIndex from code, so ProviderEdit's
    // selection does not reach cboTapiDevice_Click.
    connect(cboTapiDevice, &QComboBox::activated, this, &frmSMSCEdit::cboTapiDevice_Click);
    cmdLineConfigDialog = new QPushButton(QStringLiteral("&Properties"), this);
    cmdLineConfigDialog->setObjectName(QStringLiteral("cmdLineConfigDialog"));
    // Not auto-default, so Enter in any box still presses Save, the default button, rather than
    // opening the modem's settings.
    cmdLineConfigDialog->setAutoDefault(false);
    connect(cmdLineConfigDialog, &QPushButton::clicked, this, &frmSMSCEdit::cmdLineConfigDialog_Click);

    Country = new QComboBox(this);
    Country->setObjectName(QStringLiteral("Country"));
    Country->addItems(countryNames());
    Country->setCurrentIndex(-1);
    Country->installEventFilter(this);
    // Choosing a country overwrites the country code box, and the code can still be typed by hand
    // afterwards.
    connect(Country, &QComboBox::activated, this, [this](int index) {
        txtCountryCode->setText(LookupCountryCode(Country->itemText(index)));
    });
    txtCountryCode = edit("txtCountryCode", true);
    txtAreaCode = edit("txtAreaCode", true);
    txtNumber = edit("txtNumber", true);
    txtProviderMaxChars = edit("txtProviderMaxChars", true);
    chkProviderAutoSplit = check("chkProviderAutoSplit", QStringLiteral("&Split Messages"));
    chkProviderMultiMessage = check("chkProviderMultiMessage", QStringLiteral("Multiple Messages &Allowed"));
    connect(chkProviderMultiMessage, &QCheckBox::toggled, this, &frmSMSCEdit::chkProviderMultiMessage_Click);
    txtMaxMessages = edit("txtMaxMessages", true);
    chkDefaultSMSC = check("chkDefaultSMSC", QStringLiteral("&Default Service Provider"));
    chkDefModem = check("chkDefModem", QStringLiteral("Make this modem the default for ALL Service Cen&ters"));

    cmdProviderItemOk = new QPushButton(QStringLiteral("Sa&ve"), this);
    cmdProviderItemOk->setObjectName(QStringLiteral("cmdProviderItemOk"));
    cmdProviderItemOk->setDefault(true);
    connect(cmdProviderItemOk, &QPushButton::clicked, this, &frmSMSCEdit::cmdProviderItemOk_Click);
    cmdProviderItemCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdProviderItemCancel->setObjectName(QStringLiteral("cmdProviderItemCancel"));
    cmdProviderItemCancel->setAutoDefault(false);
    connect(cmdProviderItemCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout;
    int row = 0;
    grid->addWidget(label("Label1", QStringLiteral("Service Center &Name:"), txtProviderName), row, 0);
    grid->addWidget(txtProviderName, row++, 1, 1, 3);
    grid->addWidget(label("Label6", QStringLiteral("&Logon Password"), txtPassword), row, 0);
    grid->addWidget(txtPassword, row, 1, 1, 2);
    grid->addWidget(chkShowPassword, row++, 3);
    grid->addWidget(label("Label2", QStringLiteral("&Modem:"), cboTapiDevice), row, 0);
    grid->addWidget(cboTapiDevice, row, 1, 1, 2);
    grid->addWidget(cmdLineConfigDialog, row++, 3);
    grid->addWidget(label("LabelCountry", QStringLiteral("Countr&y"), Country), row, 0);
    grid->addWidget(Country, row++, 1, 1, 3);
    grid->addWidget(label("Label3", QStringLiteral("Service Center N&umber:"), txtCountryCode), row, 0);
    grid->addWidget(txtCountryCode, row, 1);
    grid->addWidget(txtAreaCode, row, 2);
    grid->addWidget(txtNumber, row++, 3);
    grid->addWidget(label("Label4", QStringLiteral("Maximum Message &Length"), txtProviderMaxChars), row, 0);
    grid->addWidget(txtProviderMaxChars, row, 1);
    grid->addWidget(chkProviderAutoSplit, row++, 2, 1, 2);
    grid->addWidget(chkProviderMultiMessage, row++, 0, 1, 4);
    // Kept as a member so chkProviderMultiMessage_Click can enable it together with
    // txtMaxMessages.
    Label5 = label("Label5", QStringLiteral("Maximum No of Messa&ges"), txtMaxMessages);
    grid->addWidget(Label5, row, 0);
    grid->addWidget(txtMaxMessages, row++, 1);
    grid->addWidget(chkDefaultSMSC, row++, 0, 1, 4);
    grid->addWidget(chkDefModem, row++, 0, 1, 4);
    grid->setColumnStretch(3, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdProviderItemOk);
    buttons->addWidget(cmdProviderItemCancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addSpacing(6);
    top->addLayout(buttons);
    // The dialog takes the layout's size and cannot be resized.
    top->setSizeConstraint(QLayout::SetFixedSize);

    // Tab follows the visual layout, with each widget chained after the one before it.
    QWidget *order[] = {txtProviderName, txtPassword, chkShowPassword, cboTapiDevice,
                        cmdLineConfigDialog, Country, txtCountryCode, txtAreaCode, txtNumber,
                        txtProviderMaxChars, chkProviderAutoSplit, chkProviderMultiMessage,
                        txtMaxMessages, chkDefaultSMSC, chkDefModem, cmdProviderItemOk,
                        cmdProviderItemCancel};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    txtProviderName->setWhatsThis(QStringLiteral(
        "The service center's name. Words in it choose how Tellaro talks to the center: "
        "Orange, Vodafone and Libertel are their networks' own dialogues; every other name, "
        "and a name with TAP in it, speaks TAP."));
    txtPassword->setWhatsThis(QStringLiteral(
        "The password the service center asks for when Tellaro logs on. Leave it empty when "
        "the center asks for none. Tick Show to see what you type."));
    chkShowPassword->setWhatsThis(QStringLiteral("Shows the logon password while it is ticked."));
    cboTapiDevice->setWhatsThis(QStringLiteral(
        "The modem that dials this service center. Modems are set up under Settings, "
        "Properties, Modems."));
    cmdLineConfigDialog->setWhatsThis(QStringLiteral(
        "The chosen modem's settings for this service center: speed, data format and "
        "dialling."));
    Country->setWhatsThis(QStringLiteral("Choose the center's country to fill in its dialling code."));
    txtCountryCode->setWhatsThis(QStringLiteral("The country code of the center's access number (digits only)."));
    txtAreaCode->setWhatsThis(QStringLiteral("The area (city) code of the center's access number."));
    txtNumber->setWhatsThis(QStringLiteral("The center's access number, without country and area code."));
    txtProviderMaxChars->setWhatsThis(QStringLiteral("The most characters one message may have at this center."));
    chkProviderAutoSplit->setWhatsThis(QStringLiteral("Longer messages are split into several."));
    chkProviderMultiMessage->setWhatsThis(QStringLiteral(
        "The center takes several messages in one call. Give the most it takes below."));
    txtMaxMessages->setWhatsThis(QStringLiteral("The most messages the center takes in one call."));
    chkDefaultSMSC->setWhatsThis(QStringLiteral(
        "Names with no service center of their own, and group messages, go through this center."));
    chkDefModem->setWhatsThis(QStringLiteral("Every service center dials through the modem chosen here."));
    cmdProviderItemOk->setWhatsThis(QStringLiteral("Checks the settings and saves the service center."));
    cmdProviderItemCancel->setWhatsThis(QStringLiteral("Closes the window without saving."));
    txtProviderName->setAccessibleName(QStringLiteral("Service Center Name"));
    txtPassword->setAccessibleName(QStringLiteral("Logon Password"));
    cboTapiDevice->setAccessibleName(QStringLiteral("Modem"));
    Country->setAccessibleName(QStringLiteral("Country"));
    txtCountryCode->setAccessibleName(QStringLiteral("Country code"));
    txtAreaCode->setAccessibleName(QStringLiteral("City code"));
    txtNumber->setAccessibleName(QStringLiteral("Service Center Number"));
    txtProviderMaxChars->setAccessibleName(QStringLiteral("Maximum Message Length"));
    txtMaxMessages->setAccessibleName(QStringLiteral("Maximum No of Messages"));
    txtCountryCode->setToolTip(QStringLiteral("Country Code"));
    txtAreaCode->setToolTip(QStringLiteral("Area Code"));
    txtNumber->setToolTip(QStringLiteral("Telephone Number"));
    Accessibility::describeFromHelp(this);
}

// Only the index and the dialling codes are set; every other box keeps what the constructor left.
// NUL characters in the returned codes become spaces before trimming, so a code of 44 followed by
// NULs shows as 44.
void frmSMSCEdit::ProviderAdd(int ProviderID)
{
    m_providerId = ProviderID;
    QString country, city;
    // The boxes take whatever the location gives, also after a failure.
    m_tapi.GetLocationCodes(country, city, true);
    txtCountryCode->setText(country.replace(QChar(0), u' ').trimmed());
    txtAreaCode->setText(city.replace(QChar(0), u' ').trimmed());
}

void frmSMSCEdit::ProviderEdit(int ProviderID)
{
    m_providerId = ProviderID;
    // An index outside the table keeps m_providerId but fills nothing, so Save would store at that
    // index, appending or growing the table as store does.
    if (ProviderID < 0 || ProviderID >= m_table.size())
        return;
    const ServiceCentre &c = m_table.at(ProviderID);
    txtProviderName->setText(c.ProviderName);
    txtPassword->setText(c.Password);
    m_config = c.DeviceConfig;
    m_configBounded = c.DeviceConfigBounded;
    bool ok = false;
    // A TapiDevice that is not a number, or not a position in the modem list, leaves no modem
    // chosen, so check 1 refuses until one is picked.
    const int device = c.TapiDevice.trimmed().toInt(&ok);
    if (ok && device >= 0 && device < cboTapiDevice->count()) {
        // The stored configuration stays: choosing another modem later in
        // this editor does not replace it by that modem's.
        m_suppressSelection = true;
        cboTapiDevice->setCurrentIndex(device);
    }
    txtCountryCode->setText(c.CountryCode);
    txtAreaCode->setText(c.AreaCode);
    txtNumber->setText(c.Number);
    txtProviderMaxChars->setText(c.ProviderMaxChars);
    chkProviderAutoSplit->setChecked(c.ProviderAutoSplit != 0);
    chkProviderMultiMessage->setChecked(c.ProviderMultiMessage != 0);
    txtMaxMessages->setText(c.MaxMessages);
    // Called directly because setChecked emits toggled only when the state changes; an unchanged
    // tick would otherwise leave the enable state as it was.
    chkProviderMultiMessage_Click();
}

void frmSMSCEdit::DefModem(int index)
{
    // Changes every row in place, the edited one included, and the caller sees it through the
    // shared table.
    CentreChecks::setModemForAll(m_table, index);
}

// A user's modem choice replaces m_config with that modem's stored configuration. Once
// ProviderEdit has chosen a modem, the flag keeps the record's configuration for the rest of this
// dialog.
void frmSMSCEdit::cboTapiDevice_Click(int index)
{
    if (m_suppressSelection || index < 0)
        return;
    m_tapi.ReadDeviceConfig(quint32(index), m_config);
}

void frmSMSCEdit::cmdLineConfigDialog_Click()
{
    // Does nothing with no modem chosen. Otherwise the modem's dialog edits m_config in place, and
    // the result is saved with the form.
    const int index = cboTapiDevice->currentIndex();
    if (cboTapiDevice->currentText().isEmpty() || index < 0)
        return;
    m_tapi.EditDeviceConfig(quint32(index), this, m_config);
}

// The max-messages box and its label follow the tick, and check 7 asks for the box only while it
// is ticked.
void frmSMSCEdit::chkProviderMultiMessage_Click()
{
    const bool on = chkProviderMultiMessage->isChecked();
    txtMaxMessages->setEnabled(on);
    Label5->setEnabled(on);
}

// A snapshot of the boxes at Save; modemIndex is -1 and modemText is empty when no modem is
// chosen.
CentreChecks::CentreForm frmSMSCEdit::form() const
{
    CentreChecks::CentreForm f;
    f.modemText = cboTapiDevice->currentText();
    f.modemIndex = cboTapiDevice->currentIndex();
    f.name = txtProviderName->text();
    f.password = txtPassword->text();
    f.countryCode = txtCountryCode->text();
    f.areaCode = txtAreaCode->text();
    f.number = txtNumber->text();
    f.maxChars = txtProviderMaxChars->text();
    f.autoSplit = chkProviderAutoSplit->isChecked();
    f.multiMessage = chkProviderMultiMessage->isChecked();
    f.maxMessages = txtMaxMessages->text();
    f.deviceConfig = m_config;
    f.deviceConfigBounded = m_configBounded;
    return f;
}

QWidget *frmSMSCEdit::fieldWidget(CentreChecks::Field f) const
{
    using F = CentreChecks::Field;
    switch (f) {
    case F::Modem: return cboTapiDevice;
    case F::Name: return txtProviderName;
    case F::CountryCode: return txtCountryCode;
    case F::AreaCode: return txtAreaCode;
    case F::Number: return txtNumber;
    case F::MaxMessages: return txtMaxMessages;
    }
    // Reached only for a value outside the enum, with the name box as the fallback focus.
    return txtProviderName;
}

void frmSMSCEdit::cmdProviderItemOk_Click()
{
    const CentreChecks::CentreForm f = form();
    // Boxes run in check order. A refusal shows and ends Save with its field focused, whatever the
    // answer. A question answered Yes goes on to the next box, and No focuses the name. Only an
    // empty list, or Yes to every question, reaches the store below.
    for (const CentreChecks::Box &box : CentreChecks::check(f, m_table, m_providerId)) {
        const MsgResult answer = ShowMessage(box.text, styleOf(box.icon), QStringLiteral("Tellaro"));
        if (box.question() && answer == MsgResult::Yes)
            continue;
        fieldWidget(box.focus)->setFocus();
        return;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The table is sorted inside store, so m_storedIndex is the centre's new row, not
    // m_providerId. Being non-negative, it also makes stored() true.
    m_storedIndex = CentreChecks::store(m_table, m_providerId, f);
    m_storedName = f.name;
    // Runs after store, so a newly added centre also gets the modem.
    if (chkDefModem->isChecked())
        DefModem(f.modemIndex);
    QApplication::restoreOverrideCursor();
    // accept ends the dialog as Accepted; Cancel rejects it without touching the table.
    accept();
}

bool frmSMSCEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Printable keys are consumed so the list cannot be typed into; arrows and other keys with no
    // printable text reach the combo box.
    if (event->type() == QEvent::KeyPress && watched == Country) {
        // Countries are chosen from the list; typed letters are refused.
        const QString text = static_cast<QKeyEvent *>(event)->text();
        return !text.isEmpty() && text.at(0).isPrint();
    }
    if (event->type() == QEvent::FocusIn) {
        if (auto *e = qobject_cast<QLineEdit *>(watched)) {
            // After the click that gave focus has placed the caret.
            QTimer::singleShot(0, e, [e] { e->selectAll(); });
        }
    }
    // FocusIn and all other events continue to the base filter, so the watched widget still
    // handles them.
    return QDialog::eventFilter(watched, event);
}
