/*
 * Edits one directory entry in a fixed-size dialog that works on the caller's directory vector by
 * reference. OK gathers the boxes into an entry and checks it with DirectoryEdit::check. It then
 * stores the entry into that vector and rewrites phones.dat while a small bar beside "Saving ..."
 * shows progress. Signals tell the caller whether the entry was added, renamed or stored, and a
 * failed save is sent as status text. An event filter stops the two lists from taking typed
 * characters and selects a line edit's text when it gains focus.
 */
#include "directory/frmdirectoryadd.h"

#include "store/countries.h"
#include "ui/progressbar.h"
#include "ui/accessibility.h"
#include "ui/showmessage.h"
#include "ui/waitcursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace {

const QString kCaption = QStringLiteral("Directory Item");

} // namespace

QString frmDirectoryAdd::caption(const QString &what)
{
    return kCaption + QStringLiteral(" - ") + what;
}

// m_directory is a reference, so the caller's vector must outlive the window.
frmDirectoryAdd::frmDirectoryAdd(QVector<DirectoryEntry> &directory, const QString &phonesPath,
                                 const DirectoryEntry &pending, int openedIndex,
                                 const QStringList &centres, QWidget *parent)
    : QDialog(parent),
      m_directory(directory),
      m_phonesPath(phonesPath),
      m_pending(pending),
      m_openedIndex(openedIndex),
      m_openedName(pending.Name)
{
    setObjectName(QStringLiteral("frmDirectoryAdd"));
    setWindowTitle(kCaption);
    buildWidgets();

    txtName->setText(pending.Name);
    txtCountryCode->setText(pending.CountryCode);
    txtAreaCode->setText(pending.AreaCode);
    txtNumber->setText(pending.Number);
    Services->addItems(centres);
    Services->setCurrentIndex(-1);
    Services->setEnabled(false);
    // The loop does not stop at a match, so a centre listed twice selects its last copy. With no
    // match the box stays unchecked and the list stays empty and disabled.
    for (int i = 0; i < centres.size(); ++i) {
        if (centres.at(i) == pending.Service) {
            Services->setCurrentIndex(i);
            chkUseService->setChecked(true);
            Services->setEnabled(true);
        }
    }
}

void frmDirectoryAdd::buildWidgets()
{
    // Placed by hand: the saving bar has its own fixed place on this window.
    setFixedSize(400, 228);
    // Sizes each label to its text and makes it the buddy of its box, so the label's '&' key moves
    // focus there.
    auto label = [this](const QString &text, QWidget *buddy, int x, int y) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    auto edit = [this](const char *name, const QRect &at, bool digits) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(at);
        e->installEventFilter(this);
        // Only digits and '+' can be typed into the three number boxes. An empty box still gets
        // through here and is refused by check on OK.
        if (digits)
            e->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9+]*")), e));
        return e;
    };

    txtName = edit("txtName", QRect(100, 10, 290, 24), false);
    Country = new QComboBox(this);
    Country->setObjectName(QStringLiteral("Country"));
    Country->setGeometry(100, 40, 290, 24);
    Country->addItems(countryNames());
    Country->setCurrentIndex(-1);
    Country->setToolTip(QStringLiteral("Country Codes"));
    Country->installEventFilter(this);
    // activated fires only on a user's choice, not on setCurrentIndex, so opening the window never
    // overwrites the stored country code.
    connect(Country, &QComboBox::activated, this, [this](int index) {
        txtCountryCode->setText(LookupCountryCode(Country->itemText(index)));
    });
    txtCountryCode = edit("txtCountryCode", QRect(100, 70, 50, 24), true);
    txtCountryCode->setToolTip(QStringLiteral("Country Code"));
    txtAreaCode = edit("txtAreaCode", QRect(156, 70, 60, 24), true);
    txtAreaCode->setToolTip(QStringLiteral("Area Code"));
    txtNumber = edit("txtNumber", QRect(222, 70, 168, 24), true);
    txtNumber->setToolTip(QStringLiteral("Telephone Number"));

    chkUseService = new QCheckBox(QStringLiteral("Always use this &Service Center"), this);
    chkUseService->setObjectName(QStringLiteral("chkUseService"));
    chkUseService->setGeometry(100, 100, 290, 22);
    connect(chkUseService, &QCheckBox::toggled, this, [this](bool on) { Services->setEnabled(on); });
    Services = new QComboBox(this);
    Services->setObjectName(QStringLiteral("Services"));
    Services->setGeometry(100, 126, 290, 24);
    Services->setToolTip(QStringLiteral("Service Provider"));
    Services->installEventFilter(this);

    lblSaving = new QLabel(QStringLiteral("Saving ..."), this);
    lblSaving->setObjectName(QStringLiteral("lblSaving"));
    // The label ends at x = 205 and the bar made in StoreDirectoryEntry starts at x = 211 on the
    // same row.
    lblSaving->setGeometry(100, 161, 105, 16);
    lblSaving->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblSaving->hide();

    cmdProviderItemOk = new QPushButton(QStringLiteral("&OK"), this);
    cmdProviderItemOk->setObjectName(QStringLiteral("cmdProviderItemOk"));
    cmdProviderItemOk->setGeometry(230, 190, 75, 28);
    cmdProviderItemOk->setDefault(true);
    connect(cmdProviderItemOk, &QPushButton::clicked, this, &frmDirectoryAdd::cmdProviderItemOk_Click);
    cmdProviderItemCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdProviderItemCancel->setObjectName(QStringLiteral("cmdProviderItemCancel"));
    cmdProviderItemCancel->setGeometry(315, 190, 75, 28);
    // Keeps OK as the button Enter presses even while Cancel has focus.
    cmdProviderItemCancel->setAutoDefault(false);
    connect(cmdProviderItemCancel, &QPushButton::clicked, this, &frmDirectoryAdd::reject);

    label(QStringLiteral("&Name"), txtName, 10, 14);
    label(QStringLiteral("Countr&y"), Country, 10, 44);
    label(QStringLiteral("N&umber"), txtCountryCode, 10, 74);
    label(QStringLiteral("Se&rvice Center"), Services, 10, 130);

    QWidget *order[] = {txtName, Country, txtCountryCode, txtAreaCode, txtNumber, chkUseService,
                        Services, cmdProviderItemOk, cmdProviderItemCancel};
    // Links each widget to the next one in the array.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    txtName->setAccessibleName(QStringLiteral("Name"));
    Country->setAccessibleName(QStringLiteral("Country"));
    txtCountryCode->setAccessibleName(QStringLiteral("Country code"));
    txtAreaCode->setAccessibleName(QStringLiteral("Area code"));
    txtNumber->setAccessibleName(QStringLiteral("Telephone number"));
    chkUseService->setAccessibleName(chkUseService->text().remove(u'&'));
    Services->setAccessibleName(QStringLiteral("Service Provider"));
    cmdProviderItemOk->setAccessibleName(QStringLiteral("OK"));
    cmdProviderItemCancel->setAccessibleName(QStringLiteral("Cancel"));

    txtName->setWhatsThis(QStringLiteral(
        "The name this recipient is listed under. Each name is used once; names that differ "
        "only in capital letters count as the same name."));
    Country->setWhatsThis(QStringLiteral("Choose the recipient's country to fill in its dialling code."));
    txtCountryCode->setWhatsThis(QStringLiteral("The recipient's country code (digits only)."));
    txtAreaCode->setWhatsThis(QStringLiteral("The recipient's area (city) code."));
    txtNumber->setWhatsThis(QStringLiteral("The recipient's pager or telephone number."));
    chkUseService->setWhatsThis(QStringLiteral(
        "Messages to this name always go through the service center chosen below. Untick it "
        "to use the default service center."));
    Services->setWhatsThis(QStringLiteral("The service center for this name."));
    cmdProviderItemOk->setWhatsThis(QStringLiteral("Checks the entry and saves it in the directory."));
    cmdProviderItemCancel->setWhatsThis(QStringLiteral("Closes the window without saving."));
    Accessibility::describeFromHelp(this);
}

void frmDirectoryAdd::cmdProviderItemOk_Click()
{
    DirectoryEntry e;
    e.Name = txtName->text();
    e.CountryCode = txtCountryCode->text();
    e.AreaCode = txtAreaCode->text();
    e.Number = txtNumber->text();
    // An unticked box stores an empty service, even if a centre is still selected in the list.
    e.Service = chkUseService->isChecked() ? Services->currentText() : QString();

    DirectoryEdit::Refusal refusal;
    {
        // Scoped so the wait cursor is gone before any message box appears.
        WaitCursor wait;
        refusal = DirectoryEdit::check(e, m_openedIndex, m_directory);
    }
    if (!refusal.ok()) {
        ShowMessage(refusal.text, refusal.warning ? MsgStyle::Exclamation : MsgStyle::Information,
                    QStringLiteral("Tellaro"));
        using F = DirectoryEdit::Field;
        // Field::Name and Field::None both lead to txtName.
        QWidget *focus = refusal.field == F::CountryCode ? txtCountryCode
                       : refusal.field == F::AreaCode    ? txtAreaCode
                       : refusal.field == F::Number      ? txtNumber
                                                         : txtName;
        focus->setFocus();
        return;
    }

    // m_pending takes the entry only after check passes, so a refused click leaves it as it was.
    m_pending = e;
    StoreDirectoryEntry();
    emit entryStored(m_pending.Name);
    QCoreApplication::processEvents();
    accept();
}

void frmDirectoryAdd::reject()
{
    // An empty name is what StoreDirectoryEntry and DirectoryEdit::store treat as nothing to
    // store.
    m_pending.Name.clear();
    QDialog::reject();
}

void frmDirectoryAdd::StoreDirectoryEntry()
{
    if (m_pending.Name.isEmpty())
        return;
    lblSaving->show();
    const DirectoryEdit::Stored s = DirectoryEdit::store(m_directory, m_pending, m_openedIndex);
    // The name comparison is case-sensitive, so changing only case ("bob" to "Bob") emits
    // entryRenamed, while storing under an unchanged name emits neither signal.
    if (s.added)
        emit entryAdded(m_pending.Name);
    else if (s.replacedName != m_pending.Name)
        emit entryRenamed(s.index, s.replacedName, m_pending.Name);

    // The stored entry guarantees a non-empty vector here. The bar moves only when save reports a
    // new position.
    if (!m_directory.isEmpty()) {
        WaitCursor wait;
        ProgressBar bar;
        bar.setParent(this);
        bar.Create(211, 164, 76, 13, false);
        const FileResult r = DirectoryEdit::save(m_phonesPath, m_directory,
                                                 [&bar](int pos) { bar.SetProgBarPos(pos); });
        bar.DestroyProgBar();
        // A failed save leaves the vector changed and is only reported through statusText.
        if (!r.ok())
            emit statusText(DirectoryEdit::failureText(r, QStringLiteral(" Saving Pager Telephone Directory ")));
    }
    lblSaving->hide();
}

bool frmDirectoryAdd::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == Country || watched == Services)) {
        // Both lists are chosen from, never typed into.
        auto *key = static_cast<QKeyEvent *>(event);
        // Backspace is swallowed for Country but passed on to Services. Any other key that
        // produces printable text is swallowed, while arrows, Tab and other non-printing keys
        // still reach the list.
        if (key->key() == Qt::Key_Backspace)
            return watched == Country;
        return !key->text().isEmpty() && key->text().at(0).isPrint();
    }
    if (event->type() == QEvent::FocusIn) {
        if (auto *e = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, e, [e] { e->selectAll(); });
    }
    return QDialog::eventFilter(watched, event);
}
