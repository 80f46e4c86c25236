#pragma once
// The user guide: bundled HTML pages shown with a contents list and a search
// box. Opened by Help > Contents and Help > Search.
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTextBrowser;

class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    void showContents();
    // Opens the search box with key filled in.
    void showSearch(const QString &key);
    // Titles of the topics whose text contains every word of query,
    // ignoring case; all topics for an empty query.
    QStringList search(const QString &query) const;

    QTextBrowser *browser() const { return m_browser; }
    QListWidget *topics() const { return m_topics; }
    QLineEdit *searchBox() const { return m_search; }

private:
    struct Topic {
        QString anchor;
        QString title;
        QString text; // plain text, for searching
    };
    void showResults();
    void openTopic(const QString &anchor);

    QList<Topic> m_topicList;
    QTextBrowser *m_browser = nullptr;
    QListWidget *m_topics = nullptr;
    QLineEdit *m_search = nullptr;
};
