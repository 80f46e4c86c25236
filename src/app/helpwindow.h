#pragma once
// The user guide: bundled HTML pages shown with a contents list and a search
// box. Opened by Help > Contents and Help > Search.
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QTextBrowser;

class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    // guidePath is the bundled guide; tests point it elsewhere.
    explicit HelpWindow(QWidget *parent = nullptr, const QString &guidePath = QString());

    // Empty when the guide was read; otherwise why it could not be, as the
    // user is told when asking for help.
    QString loadError() const { return m_loadError; }

    // Both show the window, or, when the guide could not be read, a
    // message with the reason instead of an empty window.
    void showContents();
    // Opens the search box with key filled in.
    void showSearch(const QString &key);
    // Titles of the topics whose text contains every word of query,
    // ignoring case; all topics for an empty query.
    QStringList search(const QString &query) const;

    QTextBrowser *browser() const { return m_browser; }
    QListWidget *topics() const { return m_topics; }
    QLineEdit *searchBox() const { return m_search; }
    QLabel *noHitsLabel() const { return m_noHits; }

private:
    struct Topic {
        QString anchor;
        QString title;
        QString text; // plain text, for searching
    };
    void showResults();
    void openTopic(const QString &anchor);
    bool reportLoadError() const;
    void placeOnScreen();

    QList<Topic> m_topicList;
    QTextBrowser *m_browser = nullptr;
    QListWidget *m_topics = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_noHits = nullptr;
    QString m_loadError;
    bool m_placed = false;
};
