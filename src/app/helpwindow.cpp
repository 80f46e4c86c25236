#include "app/helpwindow.h"

#include "ui/showmessage.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
const char *const kGuide = ":/help/guide.html";
}

HelpWindow::HelpWindow(QWidget *parent, const QString &guidePath) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Tellaro Help"));
    resize(720, 520);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("helpSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search the guide"));
    m_search->setClearButtonEnabled(true);
    m_topics = new QListWidget(this);
    m_topics->setObjectName(QStringLiteral("helpTopics"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setOpenExternalLinks(true);

    auto *left = new QWidget(this);
    auto *lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    auto *searchLabel = new QLabel(QStringLiteral("&Search:"), left);
    searchLabel->setBuddy(m_search);
    m_search->setAccessibleName(QStringLiteral("Search the guide"));
    lv->addWidget(searchLabel);
    lv->addWidget(m_search);
    auto *topicsLabel = new QLabel(QStringLiteral("&Topics:"), left);
    topicsLabel->setBuddy(m_topics);
    m_topics->setAccessibleName(QStringLiteral("Topics"));
    m_browser->setAccessibleName(QStringLiteral("Help text"));
    lv->addWidget(topicsLabel);
    lv->addWidget(m_topics);
    m_noHits = new QLabel(left);
    m_noHits->setObjectName(QStringLiteral("helpNoHits"));
    m_noHits->setWordWrap(true);
    m_noHits->hide();
    lv->addWidget(m_noHits);
    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(m_browser);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 520});
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(split);

    const QString path = guidePath.isEmpty() ? QString::fromLatin1(kGuide) : guidePath;
    QFile f(path);
    QString html;
    if (!f.open(QIODevice::ReadOnly))
        m_loadError = QStringLiteral("Unable to display Help Contents. %1").arg(f.errorString());
    else
        html = QString::fromUtf8(f.readAll());
    if (m_loadError.isEmpty() && f.error() != QFileDevice::NoError)
        m_loadError = QStringLiteral("Unable to display Help Contents. %1").arg(f.errorString());
    m_browser->setHtml(html);

    // Topics are the guide's <h2 id="..."> sections.
    static const QRegularExpression heading(
        QStringLiteral("<h2 id=\"([^\"]+)\">(.*?)</h2>(.*?)(?=<h2 |</body>)"),
        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = heading.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QTextDocument doc;
        doc.setHtml(m.captured(2) + QStringLiteral("<p>") + m.captured(3));
        m_topicList.append({m.captured(1), m.captured(2), doc.toPlainText()});
    }

    connect(m_search, &QLineEdit::textChanged, this, &HelpWindow::showResults);
    connect(m_topics, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { openTopic(item->data(Qt::UserRole).toString()); });
    connect(m_topics, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            openTopic(item->data(Qt::UserRole).toString());
    });
    showResults();
    if (m_loadError.isEmpty() && m_topicList.isEmpty())
        m_loadError = QStringLiteral("Unable to display Help Contents. The help guide %1 holds no topics.").arg(path);
}

bool HelpWindow::reportLoadError() const
{
    if (m_loadError.isEmpty())
        return false;
    ShowMessage(m_loadError, MsgStyle::Exclamation);
    return true;
}

// A window manager places a new top-level window where it likes, and with a
// large scale factor that can be partly off the screen. The guide opens on
// the screen that holds the main window, centred on it and wholly visible.
void HelpWindow::placeOnScreen()
{
    if (m_placed)
        return;
    m_placed = true;
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen *screen = owner ? owner->screen() : this->screen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    // Room for the frame the window manager adds around the window.
    const QMargins frame(8, 32, 8, 8);
    const QRect room = avail.marginsRemoved(frame);
    const QSize size = QSize(720, 520).boundedTo(room.size() * 9 / 10);
    resize(size);
    QRect r(QPoint(), size);
    r.moveCenter(owner ? owner->frameGeometry().center() : avail.center());
    if (r.right() > room.right())
        r.moveRight(room.right());
    if (r.bottom() > room.bottom())
        r.moveBottom(room.bottom());
    if (r.left() < room.left())
        r.moveLeft(room.left());
    if (r.top() < room.top())
        r.moveTop(room.top());
    move(r.topLeft());
}

QStringList HelpWindow::search(const QString &query) const
{
    const QStringList words = query.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList titles;
    for (const Topic &t : m_topicList) {
        bool all = true;
        for (const QString &w : words)
            all = all && t.text.contains(w, Qt::CaseInsensitive);
        if (all)
            titles << t.title;
    }
    return titles;
}

void HelpWindow::showResults()
{
    const QStringList titles = search(m_search->text());
    const QSignalBlocker block(m_topics);
    m_topics->clear();
    for (const Topic &t : m_topicList) {
        if (!titles.contains(t.title))
            continue;
        auto *item = new QListWidgetItem(t.title, m_topics);
        item->setData(Qt::UserRole, t.anchor);
    }
    const QString query = m_search->text().trimmed();
    const bool none = !query.isEmpty() && m_topics->count() == 0;
    m_noHits->setText(none ? QStringLiteral("No topic contains \"%1\".").arg(query) : QString());
    m_noHits->setVisible(none);
}

void HelpWindow::openTopic(const QString &anchor)
{
    m_browser->scrollToAnchor(anchor);
}

void HelpWindow::showContents()
{
    if (reportLoadError())
        return;
    placeOnScreen();
    m_search->clear();
    m_browser->scrollToAnchor(QStringLiteral("contents"));
    show();
    raise();
    activateWindow();
}

void HelpWindow::showSearch(const QString &key)
{
    if (reportLoadError())
        return;
    placeOnScreen();
    m_search->setText(key);
    show();
    raise();
    activateWindow();
    m_search->setFocus();
}
