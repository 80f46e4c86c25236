#include "app/composepanel.h"

#include "app/appstate.h"
#include "store/ansi.h"
#include "store/countries.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int kWidth = 480;
constexpr int kMargin = 10;
constexpr int kRowH = 24;
constexpr int kCaptionH = 16;
// At 9 points or less the geometry is exactly as drawn.
constexpr double kDrawnPoints = 9.0;

const QString kNotInDirectory = QStringLiteral("Name Not in Telephone Directory  ");
// What Names shows when the recipient was typed by hand.
const QString kNamesPlaceholder = QStringLiteral("Names");

QLabel *caption(const QString &text, QWidget *parent, int x, int y)
{
    auto *l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

bool isPrintable(char byte)
{
    return static_cast<unsigned char>(byte) > 31;
}

} // namespace

ComposePanel::ComposePanel(AppState &state, QComboBox *services, QWidget *parent)
    : QWidget(parent), Services(services), m_state(state)
{
    setObjectName(QStringLiteral("ComposePanel"));
    build();
}

int ComposePanel::scaled(int pixelsAt9Points) const
{
    return qRound(pixelsAt9Points * m_fontScale);
}

int ComposePanel::twipsToPixels(double twips) const
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInchX() : 96.0;
    return qRound(twips * dpi / 1440.0);
}

void ComposePanel::build()
{
    m_fontScale = qMax(1.0, QFontInfo(font()).pointSizeF() / kDrawnPoints);
    const QFontMetrics fm(font());
    // A row holds a line edit or combo box with its frame around the text.
    m_rowH = qMax(scaled(kRowH), fm.height() + 10);
    m_capH = qMax(scaled(kCaptionH), fm.height() + 1);
    m_baseWidth = scaled(kWidth);
    const int rowH = m_rowH;
    const int capH = m_capH;
    auto px = [this](int at9Points) { return scaled(at9Points); };

    int y = 6;
    // Each caption is its field's buddy, so a screen reader names the field
    // by it.
    QLabel *nameCaption = caption(QStringLiteral("Name"), this, kMargin, y);
    QLabel *countryCaption = caption(QStringLiteral("Country"), this, px(218), y);
    y += capH;
    Names = new QComboBox(this);
    Names->setObjectName(QStringLiteral("Names"));
    Names->setEditable(true);
    Names->setInsertPolicy(QComboBox::NoInsert);
    // Completion is the panel's own (namesAutoComplete): it completes in
    // place at the caret from the list's prefix search and stays quiet
    // after Backspace and Delete.
    Names->setCompleter(nullptr);
    Names->setGeometry(kMargin, y, px(200), rowH);
    Names->lineEdit()->setPlaceholderText(kNamesPlaceholder);
    // The typing field inside the box is a control of its own to a screen
    // reader; without a name it is known only by its placeholder.
    Names->lineEdit()->setAccessibleName(QStringLiteral("Name"));
    nameCaption->setBuddy(Names);
    Names->lineEdit()->installEventFilter(this);
    Names->installEventFilter(this);
    connect(Names->lineEdit(), &QLineEdit::textEdited, this, &ComposePanel::namesAutoComplete);
    connect(Names->lineEdit(), &QLineEdit::textEdited, this, [this] { m_namesEdited = true; });
    connect(Names, &QComboBox::activated, this, [this] {
        usePhoneEntry();
        txtMessage->setFocus();
    });

    Country = new QComboBox(this);
    Country->setObjectName(QStringLiteral("Country"));
    Country->setGeometry(px(218), y, px(140), rowH);
    Country->addItems(countryNames());
    Country->setCurrentIndex(-1);
    countryCaption->setBuddy(Country);
    Country->installEventFilter(this);
    connect(Country, &QComboBox::activated, this, [this](int index) {
        txtCountryCode->setText(LookupCountryCode(Country->itemText(index)));
        txtAreaCode->setFocus();
    });

    y += rowH + px(6);
    QLabel *countryCodeCaption = caption(QStringLiteral("Country code"), this, kMargin, y);
    QLabel *areaCodeCaption = caption(QStringLiteral("Area code"), this, px(104), y);
    QLabel *numberCaption = caption(QStringLiteral("Number"), this, px(198), y);
    y += capH;
    auto numberField = [&](const char *name, int x, int w) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(x, y, w, rowH);
        e->installEventFilter(this);
        return e;
    };
    txtCountryCode = numberField("txtCountryCode", kMargin, px(86));
    txtAreaCode = numberField("txtAreaCode", px(104), px(86));
    txtNumber = numberField("txtNumber", px(198), px(160));
    countryCodeCaption->setBuddy(txtCountryCode);
    areaCodeCaption->setBuddy(txtAreaCode);
    numberCaption->setBuddy(txtNumber);

    y += rowH + px(8);
    QLabel *messageCaption = caption(QStringLiteral("Message"), this, kMargin, y);
    y += capH;
    txtMessage = new QPlainTextEdit(this);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    txtMessage->setGeometry(kMargin, y, m_baseWidth - 2 * kMargin, px(64));
    txtMessage->setTabChangesFocus(true);
    messageCaption->setBuddy(txtMessage);
    txtMessage->installEventFilter(this);
    connect(txtMessage, &QPlainTextEdit::textChanged, this, &ComposePanel::countMessage);
    y += px(64) + 2;

    fraLogo = new QFrame(this);
    fraLogo->setObjectName(QStringLiteral("fraLogo"));
    fraLogo->setGeometry(kMargin, y, px(260), qMax(34, capH * 2));
    Picture1 = new QLabel(fraLogo);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFixedSize(40, 28);
    Picture1->move(twipsToPixels(30), 0);
    auto *brand = new QLabel(QStringLiteral("Tellaro"), fraLogo);
    QFont bf = brand->font();
    bf.setBold(true);
    bf.setPointSizeF(bf.pointSizeF() * 1.3);
    brand->setFont(bf);
    brand->setStyleSheet(QStringLiteral("color: palette(dark);"));
    brand->move(60, 4);
    brand->adjustSize();

    lblTextCounter = new QLabel(QStringLiteral("0"), this);
    lblTextCounter->setObjectName(QStringLiteral("lblTextCounter"));
    lblTextCounter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTextCounter->setGeometry(m_baseWidth - kMargin - px(100), y + 2, px(56), capH + 2);
    lblTotal = new QLabel(QStringLiteral("/0"), this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setGeometry(m_baseWidth - kMargin - px(44), y + 2, px(44), capH + 2);
    // A name would hide the figures a screen reader reads as the labels'
    // text; the descriptions say what the figures are.
    lblTextCounter->setAccessibleDescription(QStringLiteral("Characters in the message"));
    lblTotal->setAccessibleDescription(QStringLiteral("Most characters the service center takes"));

    resize(m_baseWidth, fraLogo->geometry().bottom() + 1);

    Services->installEventFilter(this);
    connect(Services, &QComboBox::currentIndexChanged, this, &ComposePanel::applyCentreLimit);
    connect(Services, &QComboBox::activated, this, &ComposePanel::applyCentreLimit);

    Names->setWhatsThis(QStringLiteral(
        "Choose a name from the telephone directory, or start typing one: the rest of "
        "the name is completed for you. Choosing a name fills in the number and the "
        "service center."));
    Country->setWhatsThis(QStringLiteral(
        "Choose the recipient's country to fill in its dialling code."));
    txtCountryCode->setWhatsThis(QStringLiteral("The recipient's country code (digits only)."));
    txtAreaCode->setWhatsThis(QStringLiteral("The recipient's area code (digits only)."));
    txtNumber->setWhatsThis(QStringLiteral("The recipient's pager or telephone number (digits only)."));
    txtMessage->setWhatsThis(QStringLiteral(
        "Type the message here. The counter below shows how many characters are used "
        "and how many the service center allows."));
    // A screen reader reads the description, not the What's This text.
    for (QWidget *w : {static_cast<QWidget *>(Names), static_cast<QWidget *>(Country),
                       static_cast<QWidget *>(txtCountryCode), static_cast<QWidget *>(txtAreaCode),
                       static_cast<QWidget *>(txtNumber), static_cast<QWidget *>(txtMessage)})
        w->setAccessibleDescription(w->whatsThis());
    Names->lineEdit()->setAccessibleDescription(Names->whatsThis());
}

void ComposePanel::fillCentres()
{
    {
        const QSignalBlocker block(Services);
        Services->clear();
        for (const ServiceCentre &sc : m_state.centres)
            Services->addItem(sc.ProviderName);
        Services->setCurrentIndex(-1);
    }
    m_state.MaxMessageLength = 0;
    lblTotal->setText(QStringLiteral("/") + QString::number(m_state.MaxMessageLength));
}

void ComposePanel::usePhoneEntry()
{
    m_namesEdited = false;
    const int i = FindDirectoryEntry(m_state.directory, Names->currentText());
    if (i < 0) {
        nameNotInDirectory(Names->currentText());
        return;
    }
    const DirectoryEntry &e = m_state.directory.at(i);
    txtCountryCode->setText(e.CountryCode);
    txtNumber->setText(e.Number);
    txtAreaCode->setText(e.AreaCode);
    {
        const QSignalBlocker block(Names);
        Names->setEditText(e.Name);
    }

    int selected = -1;
    for (int k = 0; k < m_state.centres.size() && k < Services->count(); ++k)
        if (m_state.centres.at(k).ProviderName == e.Service)
            selected = k;
    if (selected < 0)
        selected = Services->findText(m_state.settings.defaultCentre,
                                      Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (selected < 0 && Services->count() > 0)
        selected = 0;
    if (Services->currentIndex() == selected)
        applyCentreLimit(); // selecting the same item still applies its limit
    else
        Services->setCurrentIndex(selected);
}

void ComposePanel::resolveTypedName()
{
    if (m_namesEdited)
        usePhoneEntry();
}

// A name that is neither the placeholder nor in the directory: the number
// fields no longer belong to anybody, so the queue's own checks ask for a
// number instead of paging whoever was chosen before.
void ComposePanel::nameNotInDirectory(const QString &typed)
{
    if (typed.trimmed().isEmpty() || typed == kNamesPlaceholder)
        return;
    txtCountryCode->clear();
    txtAreaCode->clear();
    txtNumber->clear();
    emit statusChanged(kNotInDirectory);
}

void ComposePanel::applyCentreLimit()
{
    const int i = Services->currentIndex();
    if (i < 0 || i >= m_state.centres.size())
        return;
    m_state.MaxMessageLength = decimalValue16(m_state.centres.at(i).ProviderMaxChars);
    lblTotal->setText(QStringLiteral("/") + QString::number(m_state.MaxMessageLength));
    countMessage();
}

void ComposePanel::namesAutoComplete(const QString &typed)
{
    if (m_suppressAutoComplete) {
        m_suppressAutoComplete = false;
        return;
    }
    if (typed.isEmpty())
        return;
    const int found = Names->findText(typed, Qt::MatchStartsWith);
    if (found < 0)
        return;
    const QString item = Names->itemText(found);
    const int d = item.size() - typed.size();
    if (d <= 0)
        return;
    QLineEdit *edit = Names->lineEdit();
    const int caret = edit->cursorPosition();
    m_suppressAutoComplete = true;
    edit->insert(item.right(d));
    m_suppressAutoComplete = false; // the insert is programmatic: no second Change
    edit->setCursorPosition(caret + d);
    edit->setSelection(typed.size(), d);
}

int ComposePanel::messageLength() const
{
    // As the line will carry it: an emoji is one character, not two.
    return Ansi::carriedLength(txtMessage->toPlainText());
}

void ComposePanel::countMessage()
{
    const int count = messageLength();
    lblTextCounter->setText(QString::number(count));
    emit messageCounted(count, m_state.MaxMessageLength);
}

bool ComposePanel::appendFileText(const QByteArray &bytes)
{
    // One character per byte, as a text file is read; the limit is tested
    // after every character read, as an equality, so a message already
    // past the limit keeps growing to the end of the file.
    const int limit = m_state.MaxMessageLength;
    QString text = txtMessage->toPlainText();
    // Counted as the counter counts: the text already typed may hold
    // characters of two UTF-16 units; every byte of the file is one.
    const int doubleUnits = text.size() - Ansi::carriedLength(text);
    bool truncated = false;
    for (char byte : bytes) {
        if (isPrintable(byte))
            text += Ansi::fromCode(static_cast<unsigned char>(byte));
        if (text.size() - doubleUnits == limit) {
            truncated = true;
            break;
        }
    }
    txtMessage->setPlainText(text);
    txtMessage->moveCursor(QTextCursor::End);
    return truncated;
}

bool ComposePanel::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();

    if (type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        const bool isBackspace = key->key() == Qt::Key_Backspace;
        // Keys that produce a character code, as a key-press handler sees
        // them; navigation, Tab and Delete do not.
        const bool typing = isBackspace || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                            || (!text.isEmpty() && key->key() != Qt::Key_Tab
                                && key->key() != Qt::Key_Backtab && key->key() != Qt::Key_Delete);

        if (watched == Names->lineEdit()) {
            if (isBackspace || key->key() == Qt::Key_Delete)
                m_suppressAutoComplete = true;
            return false;
        }
        if (watched == Country || watched == Services) {
            // Typing into these lists is refused; navigation keys still move.
            return !text.isEmpty() && text.at(0).isPrint();
        }
        // A validator cannot do this: every key, refused or not, marks the
        // recipient as typed by hand, and a pasted text is not filtered.
        if (watched == txtCountryCode || watched == txtAreaCode || watched == txtNumber) {
            if (!typing)
                return false;
            const QChar ch = text.isEmpty() ? QChar() : text.at(0);
            const bool pass = isBackspace || ch == u'+' || (ch >= u'0' && ch <= u'9');
            {
                const QSignalBlocker block(Names);
                Names->setCurrentIndex(-1);
                Names->setEditText(kNamesPlaceholder);
            }
            if (watched == txtAreaCode)
                txtAreaCode->setFocus();
            return !pass;
        }
        if (watched == txtMessage) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                || text == QLatin1String("\n") || text == QLatin1String("\r"))
                return true;
            // Text pasted in is not limited; typing stops at the limit.
            if (typing && !isBackspace && messageLength() >= m_state.MaxMessageLength)
                return true;
            return false;
        }
    }

    if (type == QEvent::FocusIn) {
        if (watched == txtCountryCode || watched == txtAreaCode || watched == txtNumber) {
            auto *edit = static_cast<QLineEdit *>(watched);
            // After the click that gave focus has placed the caret.
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        }
    }

    // The combo box is its line edit's focus proxy: the focus-out arrives
    // at Names, which hands it to the line edit past any event filter.
    if (type == QEvent::FocusOut && (watched == Names || watched == Names->lineEdit())) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && m_followFocus)
            usePhoneEntry(); // a name typed and left is used as if chosen
    }

    return QWidget::eventFilter(watched, event);
}
