#include "app/helpwindow.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
const char *const kGuide = ":/help/guide.html";
}

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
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
    lv->addWidget(new QLabel(QStringLiteral("Search:"), left));
    lv->addWidget(m_search);
    lv->addWidget(new QLabel(QStringLiteral("Topics:"), left));
    lv->addWidget(m_topics);
    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(m_browser);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 520});
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(split);

    QFile f(QString::fromLatin1(kGuide));
    QString html;
    if (f.open(QIODevice::ReadOnly))
        html = QString::fromUtf8(f.readAll());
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
}

void HelpWindow::openTopic(const QString &anchor)
{
    m_browser->scrollToAnchor(anchor);
}

void HelpWindow::showContents()
{
    m_search->clear();
    m_browser->scrollToAnchor(QStringLiteral("contents"));
    show();
    raise();
    activateWindow();
}

void HelpWindow::showSearch(const QString &key)
{
    m_search->setText(key);
    show();
    raise();
    activateWindow();
    m_search->setFocus();
}
