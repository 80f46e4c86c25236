#pragma once
// ComposePanel: the recipient fields, the message box with its character
// counter and the logo strip of the main window. It reads the directory,
// the centres and the settings from AppState and keeps MaxMessageLength, the
// limit of the centre last chosen in Services (a combo box the window places
// in its toolbar band and hands in). What the window must show or change in
// return travels as signals: a status text, the message's count against the
// limit.
//
// The layout is computed on a fixed grid drawn for a 9-point font: the
// window's panels add fixed amounts around it, so positions are computed,
// not left to a layout manager. A larger font scales positions and sizes so
// that captions neither overlap nor clip.
#include <QWidget>

struct AppState;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class ComposePanel : public QWidget
{
    Q_OBJECT
public:
    ComposePanel(AppState &state, QComboBox *services, QWidget *parent);

    QComboBox *Names = nullptr;
    QComboBox *Country = nullptr;
    QLineEdit *txtCountryCode = nullptr;
    QLineEdit *txtAreaCode = nullptr;
    QLineEdit *txtNumber = nullptr;
    QComboBox *Services = nullptr; // owned by the window
    QPlainTextEdit *txtMessage = nullptr;
    QLabel *lblTextCounter = nullptr;
    QLabel *lblTotal = nullptr;
    QFrame *fraLogo = nullptr;
    QLabel *Picture1 = nullptr;

    // The panel's width at the current font, and the height of one field
    // row (the window's status line and group chooser use the same).
    int baseWidth() const { return m_baseWidth; }
    int rowHeight() const { return m_rowH; }
    int captionHeight() const { return m_capH; }
    int scaled(int pixelsAt9Points) const;

    // UsePhoneEntry: the recipient and the centre from the directory entry
    // named in Names; a name not in the directory empties the number fields.
    void usePhoneEntry();
    // A name still being typed is resolved before a command reads the
    // number fields (a menu command does not take the focus from Names).
    void resolveTypedName();
    // The chosen centre's limit into MaxMessageLength and lblTotal.
    void applyCentreLimit();
    // The centres' names into Services (none chosen) and the limit to 0.
    void fillCentres();
    // Characters of the message as the line will carry them.
    int messageLength() const;
    // A text file's bytes (Windows-1252) appended to the message up to the
    // limit; true when the file was cut short there.
    bool appendFileText(const QByteArray &bytes);
    // While the window closes, leaving Names no longer looks the name up.
    void stopFollowingFocus() { m_followFocus = false; }

Q_SIGNALS:
    void statusChanged(const QString &text);
    void messageCounted(int count, int limit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void namesAutoComplete(const QString &typed);
    void countMessage();
    void nameNotInDirectory(const QString &typed);
    int twipsToPixels(double twips) const;

    AppState &m_state;
    double m_fontScale = 1.0; // the desktop font's size over 9 points
    int m_rowH = 24;
    int m_capH = 16;
    int m_baseWidth = 480;
    bool m_suppressAutoComplete = false;
    bool m_namesEdited = false; // Names typed into since usePhoneEntry last ran
    bool m_followFocus = true;
};
