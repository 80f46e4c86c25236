#pragma once
// What the simulator knows about each number that can be dialled: which
// dialogue the centre at the far end speaks and how it behaves. Loaded from a
// JSON phone book, or built from command-line options for the common case.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

enum class CentreProtocol { Tap, Orange, Vodafone, Libertel };

enum class Behaviour {
    Accept,
    RefuseRs,        // every message answered RS
    RefuseNak,       // every message answered NAK
    RefuseText,      // a refusal text instead of the acknowledgement
    BadPassword,     // "BAD PASSWORD" after the logon
    PasswordInvalid, // "PASSWORD INVALID" after the logon
    Busy,
    NoAnswer,
    NoDialtone,
    DropAfter,       // carrier lost dropAfterSeconds after connecting
    Silent,          // connects, never says a word
    Slow,            // every reply waits replyDelayMs
    Noise,           // bursts of line noise between the replies
};

struct CentreConfig {
    QString number;             // digits as dialled; empty for the default centre
    QString name;
    CentreProtocol protocol = CentreProtocol::Tap;
    QString password;           // TAP logon password ("" accepts any)
    bool checkPassword = false; // true when the book gave a password
    Behaviour behaviour = Behaviour::Accept;
    int baud = 0;               // 0: no pacing
    int jitterMs = 0;           // added at random to each paced byte the centre sends
    int maxBlocks = 0;          // messages per call, 0 = no limit
    int dropAfterSeconds = 5;
    int replyDelayMs = 0;       // added to every reply (behaviour slow: default 3000)
    int answerDelayMs = 300;    // from the dial command to the result code
    int repromptDelayMs = 500;  // menus: pause before prompting for the next message
    int hangupDelayMs = 500;    // pause between a final text and dropping the line
    int noiseIntervalMs = 700;
    int maxLogonAttempts = 3;
    bool echo = false;          // menus echo what the caller types
    QString refusalText = QStringLiteral("Message refused: sorry");
    QStringList refuseIds;      // when given, refusals apply to these recipients only
};

QString protocolName(CentreProtocol p);
bool parseProtocol(const QString &text, CentreProtocol *out);
QString behaviourName(Behaviour b);
bool parseBehaviour(const QString &text, Behaviour *out);
// Keeps the dialable digits only: what a number is looked up by.
QString digitsOnly(const QString &dialString);

class PhoneBook
{
public:
    // Fields missing from obj keep the values of base.
    static bool centreFromJson(const QJsonObject &obj, const CentreConfig &base,
                               CentreConfig *out, QString *error);
    bool load(const QString &path, const CentreConfig &base, QString *error);
    void add(const CentreConfig &c) { m_centres.append(c); }
    void setDefault(const CentreConfig &c) { m_default = c; m_hasDefault = true; }
    // nullptr when nobody answers at that number.
    const CentreConfig *find(const QString &dialled) const;
    const QVector<CentreConfig> &centres() const { return m_centres; }

private:
    QVector<CentreConfig> m_centres;
    CentreConfig m_default;
    bool m_hasDefault = false;
};
