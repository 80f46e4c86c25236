/*
 * Builds the line layer's configuration dialogs: serial settings for one modem, the dialling
 * location with a live preview of a translated number, adding or editing one modem's port, and the
 * modems list that drives the other two. Each dialog is seeded from a value passed in or loaded,
 * keeps its edits in widgets or members, and hands back a value only when accepted. The free
 * functions at the end are the entry points: they run one dialog modally and write to the settings
 * store only on acceptance, so cancelling anywhere leaves the store unchanged. Each widget gets a
 * fixed object name.
 */
#include "platform/telephony/telephonydialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

namespace Telephony {

namespace {

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename W>
W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Only rejected is wired here; each caller connects accepted itself, so a dialog can check its
// input before closing.
QDialogButtonBox *okCancel(QDialog *d)
{
    auto *box = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d),
                      "buttonBox");
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}

// The typing field of an editable combo box is a control of its own to a
// screen reader; it carries the box's caption too.
void nameTypingField(QComboBox *box, const QString &caption)
{
    // Strips the mnemonic and colon from the caption, so "&Speed:" becomes "Speed".
    box->lineEdit()->setAccessibleName(QString(caption).remove(u'&').remove(u':'));
}

// Wide enough for text in the box's own font, so the box grows with the
// font instead of clipping what it shows.
void fitWidth(QLineEdit *box, const QString &text)
{
    // initFrom copies the box's state and palette into the option, so the style adds the frame the
    // box will actually draw.
    QStyleOptionFrame opt;
    opt.initFrom(box);
    // QLineEdit keeps 2 pixels a side and a caret's width free of text.
    const QSize content(box->fontMetrics().horizontalAdvance(text) + 6, box->fontMetrics().height());
    // sizeFromContents adds the style's frame and margins around the text size; e.g. a 250-pixel
    // text asks for 256 pixels of content plus whatever the style adds.
    box->setMinimumWidth(box->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, content, box).width());
}

// When no item carries the value, the current index is left as it was, which for a freshly filled
// box is its first item.
void selectData(QComboBox *box, const QVariant &v)
{
    const int i = box->findData(v);
    if (i >= 0)
        box->setCurrentIndex(i);
}

} // namespace

// ------------------------------------------------------------ modem config

ModemConfigDialog::ModemConfigDialog(const QString &modemName, const DeviceConfig &c, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmModemConfig"));
    setWindowTitle(modemName.isEmpty() ? tr("Modem Properties") : modemName + tr(" Properties"));
    auto *form = new QFormLayout;
    // Editable so a speed outside the list can be typed; the stored speed is shown as text even
    // when it is not one of the listed rates.
    cboSpeed = named(new QComboBox(this), "cboSpeed");
    for (int s : {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400})
        cboSpeed->addItem(QString::number(s), s);
    cboSpeed->setEditable(true);
    cboSpeed->setCurrentText(QString::number(c.speed));
    form->addRow(tr("&Speed:"), cboSpeed);
    nameTypingField(cboSpeed, tr("&Speed:"));
    cboDataBits = named(new QComboBox(this), "cboDataBits");
    for (int b : {5, 6, 7, 8})
        cboDataBits->addItem(QString::number(b), b);
    // A stored data-bits value outside 5 to 8 matches nothing, so the box stays on its first item,
    // 5.
    selectData(cboDataBits, int(c.dataBits));
    form->addRow(tr("&Data bits:"), cboDataBits);
    cboParity = named(new QComboBox(this), "cboParity");
    cboParity->addItem(tr("None"), int(DeviceConfig::NoParity));
    cboParity->addItem(tr("Odd"), int(DeviceConfig::OddParity));
    cboParity->addItem(tr("Even"), int(DeviceConfig::EvenParity));
    cboParity->addItem(tr("Mark"), int(DeviceConfig::MarkParity));
    cboParity->addItem(tr("Space"), int(DeviceConfig::SpaceParity));
    selectData(cboParity, int(c.parity));
    form->addRow(tr("&Parity:"), cboParity);
    cboStopBits = named(new QComboBox(this), "cboStopBits");
    cboStopBits->addItem(QStringLiteral("1"), 1);
    cboStopBits->addItem(QStringLiteral("2"), 2);
    selectData(cboStopBits, int(c.stopBits));
    form->addRow(tr("S&top bits:"), cboStopBits);
    cboFlow = named(new QComboBox(this), "cboFlow");
    cboFlow->addItem(tr("None"), int(DeviceConfig::NoFlow));
    cboFlow->addItem(tr("Hardware (RTS/CTS)"), int(DeviceConfig::HardwareFlow));
    cboFlow->addItem(tr("Software (XON/XOFF)"), int(DeviceConfig::SoftwareFlow));
    selectData(cboFlow, int(c.flow));
    form->addRow(tr("&Flow control:"), cboFlow);
    txtInit = named(new QLineEdit(c.initString, this), "txtInit");
    // Caps typing at the configuration's own length limit, so the field cannot hold more than the
    // configuration accepts.
    txtInit->setMaxLength(DeviceConfig::kMaxInit);
    form->addRow(tr("E&xtra initialisation:"), txtInit);
    auto *dial = new QHBoxLayout;
    optTone = named(new QRadioButton(tr("T&one"), this), "optTone");
    optPulse = named(new QRadioButton(tr("P&ulse"), this), "optPulse");
    (c.pulse ? optPulse : optTone)->setChecked(true);
    dial->addWidget(optTone);
    dial->addWidget(optPulse);
    form->addRow(tr("Dialling:"), dial);
    chkWaitDialTone = named(new QCheckBox(tr("&Wait for dial tone before dialling"), this),
                            "chkWaitDialTone");
    chkWaitDialTone->setChecked(c.waitForDialTone);
    form->addRow(chkWaitDialTone);
    txtCallTimeout = named(new QSpinBox(this), "txtCallTimeout");
    // setValue clamps into this range, so a stored timeout of 0 shows as 1 and one of 900 as 600.
    txtCallTimeout->setRange(1, 600);
    txtCallTimeout->setSuffix(tr(" seconds"));
    txtCallTimeout->setValue(c.callTimeout);
    form->addRow(tr("&Cancel the call if not connected within:"), txtCallTimeout);
    auto *box = okCancel(this);
    connect(box, &QDialogButtonBox::accepted, this, &ModemConfigDialog::acceptIfValid);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(box);
}

DeviceConfig ModemConfigDialog::config() const
{
    DeviceConfig c;
    // toUInt gives 0 for text that is not a whole number, such as "fast"; isValid in acceptIfValid
    // then judges the result.
    c.speed = cboSpeed->currentText().toUInt();
    c.dataBits = quint8(cboDataBits->currentData().toInt());
    c.parity = quint8(cboParity->currentData().toInt());
    c.stopBits = quint8(cboStopBits->currentData().toInt());
    c.flow = quint8(cboFlow->currentData().toInt());
    // Trimmed so stray spaces typed around the string are not kept.
    c.initString = txtInit->text().trimmed();
    c.pulse = optPulse->isChecked();
    c.waitForDialTone = chkWaitDialTone->isChecked();
    c.callTimeout = quint16(txtCallTimeout->value());
    return c;
}

// Builds the configuration from the widgets as they stand; when isValid refuses it, the reason it
// reports is shown and the dialog stays open.
void ModemConfigDialog::acceptIfValid()
{
    QString why;
    if (!config().isValid(&why)) {
        QMessageBox::warning(this, QStringLiteral("Tellaro"), tr("This configuration cannot be used: ") + why);
        return;
    }
    accept();
}

// ------------------------------------------------------------ location

DialLocationDialog::DialLocationDialog(const DialLocation &loc, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDialLocation"));
    setWindowTitle(tr("Dialing Properties"));
    auto *form = new QFormLayout;
    // Each code field is limited in length and refreshes the preview on every keystroke.
    auto digits = [this](const QString &text, const char *name, int max) {
        auto *e = named(new QLineEdit(text, this), name);
        e->setMaxLength(max);
        connect(e, &QLineEdit::textChanged, this, &DialLocationDialog::updateSample);
        return e;
    };
    // Country and city codes are capped at 7 characters, the limit tapiGetLocationInfo documents
    // for what it reports.
    txtCountryCode = digits(loc.countryCode, "txtCountryCode", 7);
    txtCountryCode->setValidator(nullptr);
    form->addRow(tr("&Country code:"), txtCountryCode);
    txtCityCode = digits(loc.cityCode, "txtCityCode", 7);
    form->addRow(tr("&Area (city) code:"), txtCityCode);
    txtOutsideLine = digits(loc.outsideLine, "txtOutsideLine", 10);
    form->addRow(tr("To reach an &outside line, dial:"), txtOutsideLine);
    txtLongDistance = digits(loc.longDistance, "txtLongDistance", 10);
    form->addRow(tr("For &long distance, dial:"), txtLongDistance);
    txtInternational = digits(loc.international, "txtInternational", 10);
    form->addRow(tr("For &international calls, dial:"), txtInternational);
    auto *dial = new QHBoxLayout;
    optTone = named(new QRadioButton(tr("&Tone"), this), "optTone");
    optPulse = named(new QRadioButton(tr("&Pulse"), this), "optPulse");
    (loc.pulse ? optPulse : optTone)->setChecked(true);
    dial->addWidget(optTone);
    dial->addWidget(optPulse);
    form->addRow(tr("Dial using:"), dial);
    txtSample = named(new QLineEdit(QStringLiteral("+44 (20) 7946 0000"), this), "txtSample");
    connect(txtSample, &QLineEdit::textChanged, this, &DialLocationDialog::updateSample);
    form->addRow(tr("Try a number:"), txtSample);
    txtSampleResult = named(new QLineEdit(this), "txtSampleResult");
    txtSampleResult->setReadOnly(true);
    form->addRow(tr("Number dialled:"), txtSampleResult);
    // Both sample fields are made wide enough for the longest text they show, the "cannot be
    // dialled" message, so it is never clipped.
    for (QLineEdit *e : {txtSample, txtSampleResult})
        fitWidth(e, tr("(not a number that can be dialled)"));
    auto *box = okCancel(this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(box);
    // Text passed to a QLineEdit constructor emits no textChanged, so the preview for the starting
    // values has to be computed here.
    updateSample();
}

DialLocation DialLocationDialog::location() const
{
    // Every code is trimmed, so the preview and the saved location ignore surrounding spaces.
    DialLocation d;
    d.countryCode = txtCountryCode->text().trimmed();
    d.cityCode = txtCityCode->text().trimmed();
    d.outsideLine = txtOutsideLine->text().trimmed();
    d.longDistance = txtLongDistance->text().trimmed();
    d.international = txtInternational->text().trimmed();
    d.pulse = optPulse->isChecked();
    return d;
}

void DialLocationDialog::updateSample()
{
    QString out;
    // Translates the sample against the location as currently typed; any result other than Ok
    // shows the fixed message instead of a number.
    if (translateAddress(location(), txtSample->text(), &out) != TranslateResult::Ok)
        out = tr("(not a number that can be dialled)");
    txtSampleResult->setText(out);
}

// ------------------------------------------------------------ add modem

AddModemDialog::AddModemDialog(QWidget *parent, const ModemEntry &start) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddModem"));
    // An empty starting port means a new modem; any other means an edit of an existing one.
    setWindowTitle(start.port.isEmpty() ? tr("Add New Modem") : tr("Edit Modem"));
    // The serial configuration is carried through unchanged; this dialog edits only the name and
    // the port.
    m_config = start.config;
    auto *form = new QFormLayout;
    txtName = named(new QLineEdit(start.name, this), "txtName");
    form->addRow(tr("&Name:"), txtName);
    optSerial = named(new QRadioButton(tr("Modem on a &serial port"), this), "optSerial");
    optDirect = named(new QRadioButton(tr("Terminal &wired to a serial port"), this), "optDirect");
    optNetwork = named(new QRadioButton(tr("Paging terminal on the &network"), this), "optNetwork");
    form->addRow(optSerial);
    form->addRow(optDirect);
    cboPort = named(new QComboBox(this), "cboPort");
    cboPort->setEditable(true); // pseudo-terminals are never listed: type the path
    // Each listed port shows its path and description, and carries the bare path as item data for
    // modem() to use.
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        cboPort->addItem(info.systemLocation() + QStringLiteral("  ") + info.description(),
                         info.systemLocation());
    form->addRow(tr("&Port:"), cboPort);
    nameTypingField(cboPort, tr("&Port:"));
    // What is wrong with the port as typed or picked, before the user
    // finds out from a failed call.
    lblPortStatus = named(new QLabel(this), "lblPortStatus");
    lblPortStatus->setWordWrap(true);
    lblPortStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblPortStatus->setAccessibleDescription(tr("Port status"));
    form->addRow(lblPortStatus);
    form->addRow(optNetwork);
    cboNetwork = named(new QComboBox(this), "cboNetwork");
    cboNetwork->addItem(tr("TLS (certificate checked)"), QStringLiteral("tls"));
    cboNetwork->addItem(tr("Plain TCP"), QStringLiteral("tcp"));
    form->addRow(tr("&Connection:"), cboNetwork);
    txtHost = named(new QLineEdit(this), "txtHost");
    form->addRow(tr("&Host:"), txtHost);
    txtNetPort = named(new QSpinBox(this), "txtNetPort");
    txtNetPort->setRange(1, 65535);
    txtNetPort->setValue(5000);
    form->addRow(tr("Po&rt number:"), txtNetPort);

    // For network kinds the parsed path is the host; setValue clamps the parsed port into 1 to
    // 65535.
    const PortSpec spec = PortSpec::parse(start.port);
    switch (spec.kind) {
    case PortSpec::Tcp:
    case PortSpec::Tls:
        optNetwork->setChecked(true);
        selectData(cboNetwork, spec.kind == PortSpec::Tls ? QStringLiteral("tls") : QStringLiteral("tcp"));
        txtHost->setText(spec.path);
        txtNetPort->setValue(spec.port);
        break;
    case PortSpec::Direct:
        optDirect->setChecked(true);
        cboPort->setCurrentText(spec.path);
        break;
    default:
        // Plain serial ports, and anything the parser rejects, land here; the stored text is shown
        // as it was so an unparsable port can be corrected.
        optSerial->setChecked(true);
        if (!start.port.isEmpty())
            cboPort->setCurrentText(start.port);
        break;
    }
    // Enables either the serial port box or the network fields, never both, and refreshes the port
    // status for the new choice.
    auto sync = [this] {
        const bool net = optNetwork->isChecked();
        cboPort->setEnabled(!net);
        cboNetwork->setEnabled(net);
        txtHost->setEnabled(net);
        txtNetPort->setEnabled(net);
        showPortStatus();
    };
    // Each radio switch emits toggled twice, once for the button turned off and once for the one
    // turned on, so sync runs twice; it only sets states, so that is harmless.
    for (QRadioButton *b : {optSerial, optDirect, optNetwork})
        connect(b, &QRadioButton::toggled, this, sync);
    // Tab in reading order: the port sits between the serial choices and
    // the network one.
    setTabOrder(optDirect, cboPort);
    setTabOrder(cboPort, optNetwork);
    setTabOrder(optNetwork, cboNetwork);
    connect(cboPort, &QComboBox::currentTextChanged, this, &AddModemDialog::showPortStatus);
    // The radio button was checked before the connections existed, so the widget states for the
    // starting choice are set here.
    sync();
    auto *box = okCancel(this);
    connect(box, &QDialogButtonBox::accepted, this, &AddModemDialog::acceptIfValid);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(box);
}

ModemEntry AddModemDialog::modem() const
{
    ModemEntry m;
    m.name = txtName->text().trimmed();
    m.config = m_config;
    if (optNetwork->isChecked()) {
        QString host = txtHost->text().trimmed();
        // A host containing a colon is bracketed so the port stays separable, e.g. host "::1",
        // TLS, port 5000 gives "tls:[::1]:5000".
        if (host.contains(u':'))
            host = u'[' + host + u']';
        m.port = cboNetwork->currentData().toString() + u':' + host + u':'
               + QString::number(txtNetPort->value());
    } else {
        // A listed port carries its path as data; a typed one is the text.
        QString path = cboPort->currentText().trimmed();
        // findText matches a whole item text, so a picked item such as "/dev/ttyUSB0  USB Serial"
        // is replaced by its data "/dev/ttyUSB0", while a typed path normally matches no item and
        // is kept as typed.
        const int i = cboPort->findText(path);
        if (i >= 0 && cboPort->itemData(i).isValid())
            path = cboPort->itemData(i).toString();
        m.port = optDirect->isChecked() ? QStringLiteral("direct:") + path : path;
    }
    // A modem left unnamed is named after its port string.
    if (m.name.isEmpty())
        m.name = m.port;
    return m;
}

void AddModemDialog::showPortStatus()
{
    // Network ports and an empty port field get no status line.
    if (optNetwork->isChecked() || cboPort->currentText().trimmed().isEmpty()) {
        lblPortStatus->clear();
        lblPortStatus->hide();
        return;
    }
    // Judged on the port string as modem() would save it, including the "direct:" prefix, so the
    // check sees the same kind the call would.
    const PortProblem p = portProblem(modem().port);
    lblPortStatus->setText(p.explanation());
    lblPortStatus->setVisible(!p.ok());
}

void AddModemDialog::acceptIfValid()
{
    // Only a port the parser rejects outright is refused here; other problems are only shown by
    // showPortStatus.
    if (PortSpec::parse(modem().port).kind == PortSpec::Invalid) {
        QMessageBox::warning(this, QStringLiteral("Tellaro"),
                             tr("Give a device path such as /dev/ttyUSB0, or a host and port."));
        return;
    }
    accept();
}

// ------------------------------------------------------------ modems list

ModemsDialog::ModemsDialog(QWidget *parent) : QDialog(parent), m_modems(loadModems())
{
    setObjectName(QStringLiteral("frmModems"));
    setWindowTitle(tr("Modems"));
    lstModems = named(new QListWidget(this), "lstModems");
    lstModems->setAccessibleName(tr("Modems"));
    auto *buttons = new QVBoxLayout;
    // Captures the button column by reference; it is used only while the constructor runs.
    auto button = [&](const QString &text, const char *name, void (ModemsDialog::*slot)()) {
        auto *b = named(new QPushButton(text, this), name);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(tr("&Add..."), "cmdAdd", &ModemsDialog::addModem);
    button(tr("&Edit..."), "cmdEdit", &ModemsDialog::editModem);
    button(tr("&Properties..."), "cmdProperties", &ModemsDialog::configureModem);
    button(tr("&Remove"), "cmdRemove", &ModemsDialog::removeModem);
    button(tr("&Query modem"), "cmdQuery", &ModemsDialog::queryModem);
    buttons->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(lstModems, 1);
    top->addLayout(buttons);
    txtQuery = named(new QPlainTextEdit(this), "txtQuery");
    txtQuery->setReadOnly(true);
    auto *box = okCancel(this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    // The whole story of an unusable port: the list has room for a few words.
    lblStatus = named(new QLabel(this), "lblStatus");
    lblStatus->setWordWrap(true);
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblStatus->setAccessibleDescription(tr("Modem status"));
    v->addWidget(lblStatus);
    connect(lstModems, &QListWidget::currentRowChanged, this, &ModemsDialog::showStatus);
    auto *answerCaption = new QLabel(tr("Modem's answer:"), this);
    answerCaption->setBuddy(txtQuery);
    v->addWidget(answerCaption);
    v->addWidget(txtQuery);
    v->addWidget(box);
    refresh();
}

void ModemsDialog::refresh()
{
    // clear() drops the selection, so the row is remembered first to restore it.
    const int row = lstModems->currentRow();
    lstModems->clear();
    for (const ModemEntry &m : m_modems) {
        const PortProblem p = portProblem(m.port);
        // Each line reads "name  (port)", with the port's short problem appended inside the
        // parentheses when it has one; the full explanation goes in the tooltip for showStatus.
        auto *item = new QListWidgetItem(m.name + QStringLiteral("  (") + m.port
                                             + (p.ok() ? QString() : QStringLiteral(": ") + p.summary())
                                             + u')',
                                         lstModems);
        item->setToolTip(p.explanation());
    }
    // Clamps the old row into the new list: after removing the last of three modems, row 2 becomes
    // 1; an empty list gives -1, no selection.
    lstModems->setCurrentRow(qBound(-1, row, int(m_modems.size()) - 1));
    // The list grows to show its longest line whole (a long modem name with
    // the state of its port), as far as the screen leaves room beside the
    // buttons; a line longer still scrolls.
    int widest = 0;
    for (int i = 0; i < lstModems->count(); ++i)
        widest = qMax(widest, lstModems->fontMetrics().horizontalAdvance(lstModems->item(i)->text()));
    const QScreen *s = screen();
    const int most = s ? s->availableGeometry().width() - 200 : 800;
    const int chrome = 2 * lstModems->frameWidth() + lstModems->verticalScrollBar()->sizeHint().width() + 12;
    // Width is the widest line plus frames, scrollbar and 12 pixels, at least 120 and at most the
    // screen width less 200 (800 without a screen); e.g. a 400-pixel line with 30 pixels of chrome
    // on a 1920-pixel screen gives 430.
    lstModems->setMinimumWidth(qMin(most, qMax(120, widest + chrome)));
    // setCurrentRow emits no signal when the row is unchanged, yet the item texts were rebuilt, so
    // the status is refreshed explicitly.
    showStatus();
}

void ModemsDialog::showStatus()
{
    const int row = lstModems->currentRow();
    // With no selection the label is emptied and hidden.
    const QString text = row >= 0 ? lstModems->item(row)->toolTip() : QString();
    lblStatus->setText(text);
    lblStatus->setVisible(!text.isEmpty());
}

void ModemsDialog::addModem()
{
    AddModemDialog d(this);
    if (d.exec() == QDialog::Accepted) {
        m_modems.append(d.modem());
        refresh();
        // Selects the new modem, which append put at the end of the list.
        lstModems->setCurrentRow(int(m_modems.size()) - 1);
    }
}

void ModemsDialog::editModem()
{
    const int row = lstModems->currentRow();
    if (row < 0)
        return;
    AddModemDialog d(this, m_modems.at(row));
    if (d.exec() == QDialog::Accepted) {
        m_modems[row] = d.modem();
        refresh();
    }
}

void ModemsDialog::configureModem()
{
    const int row = lstModems->currentRow();
    if (row < 0)
        return;
    DeviceConfig c;
    // c starts as a default configuration and fromBlob fills it from the stored blob; the result
    // goes back into the list as a blob, and the list text is not refreshed because it does not
    // show the configuration.
    DeviceConfig::fromBlob(m_modems.at(row).config, &c);
    ModemConfigDialog d(m_modems.at(row).name, c, this);
    if (d.exec() == QDialog::Accepted)
        m_modems[row].config = d.config().toBlob();
}

void ModemsDialog::removeModem()
{
    const int row = lstModems->currentRow();
    if (row < 0)
        return;
    m_modems.removeAt(row);
    refresh();
}

void ModemsDialog::queryModem()
{
    const int row = lstModems->currentRow();
    if (row < 0)
        return;
    // queryModem runs before control returns to the event loop, so the waiting text is painted at
    // once with repaint or it would never be seen.
    txtQuery->setPlainText(tr("Asking the modem..."));
    txtQuery->repaint();
    // Qualified to call the library function rather than this member of the same name.
    txtQuery->setPlainText(Telephony::queryModem(m_modems.at(row)));
}

// ------------------------------------------------------------ entry points

bool editModemConfig(QWidget *owner, const QString &modemName, DeviceConfig *config)
{
    // The caller's configuration is only read here and is overwritten only on acceptance.
    ModemConfigDialog d(modemName, *config, owner);
    if (d.exec() != QDialog::Accepted)
        return false;
    *config = d.config();
    return true;
}

bool editDialLocation(QWidget *owner)
{
    // Starts from the stored location and saves the whole edited location only when accepted.
    DialLocationDialog d(loadLocation(), owner);
    if (d.exec() != QDialog::Accepted)
        return false;
    saveLocation(d.location());
    return true;
}

bool editModems(QWidget *owner)
{
    // Every change made in the dialog, including added, edited and removed modems, is saved in one
    // go on acceptance, or discarded with it.
    ModemsDialog d(owner);
    if (d.exec() != QDialog::Accepted)
        return false;
    saveModems(d.modems());
    return true;
}

bool addModem(QWidget *owner)
{
    AddModemDialog d(owner);
    if (d.exec() != QDialog::Accepted)
        return false;
    // Reloads the stored list, so the new modem is appended to what the store holds now.
    QVector<ModemEntry> modems = loadModems();
    modems.append(d.modem());
    saveModems(modems);
    return true;
}

} // namespace Telephony
