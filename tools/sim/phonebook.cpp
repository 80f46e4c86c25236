#include "phonebook.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
struct ProtocolName { CentreProtocol p; const char *name; };
const ProtocolName kProtocols[] = {
    {CentreProtocol::Tap, "tap"},
    {CentreProtocol::Orange, "orange"},
    {CentreProtocol::Vodafone, "vodafone"},
    {CentreProtocol::Libertel, "libertel"},
};
struct BehaviourName { Behaviour b; const char *name; };
const BehaviourName kBehaviours[] = {
    {Behaviour::Accept, "accept"},
    {Behaviour::RefuseRs, "refuse-rs"},
    {Behaviour::RefuseNak, "refuse-nak"},
    {Behaviour::RefuseText, "refuse-text"},
    {Behaviour::BadPassword, "bad-password"},
    {Behaviour::PasswordInvalid, "password-invalid"},
    {Behaviour::Busy, "busy"},
    {Behaviour::NoAnswer, "no-answer"},
    {Behaviour::NoDialtone, "no-dialtone"},
    {Behaviour::DropAfter, "drop-after"},
    {Behaviour::Silent, "silent"},
    {Behaviour::Slow, "slow"},
    {Behaviour::Noise, "noise"},
};

bool readInt(const QJsonObject &obj, const char *key, int min, int max, int *out,
             QString *error)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    bool ok = v.isDouble() && v.toDouble() == double(v.toInt());
    int value = v.toInt();
    if (v.isString())
        value = v.toString().toInt(&ok);
    if (!ok || value < min || value > max) {
        *error = QStringLiteral("%1 must be a number from %2 to %3").arg(QLatin1String(key)).arg(min).arg(max);
        return false;
    }
    *out = value;
    return true;
}
} // namespace

QString protocolName(CentreProtocol p)
{
    for (const auto &e : kProtocols)
        if (e.p == p)
            return QLatin1String(e.name);
    return {};
}

bool parseProtocol(const QString &text, CentreProtocol *out)
{
    for (const auto &e : kProtocols)
        if (text.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) {
            *out = e.p;
            return true;
        }
    return false;
}

QString behaviourName(Behaviour b)
{
    for (const auto &e : kBehaviours)
        if (e.b == b)
            return QLatin1String(e.name);
    return {};
}

bool parseBehaviour(const QString &text, Behaviour *out)
{
    for (const auto &e : kBehaviours)
        if (text.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) {
            *out = e.b;
            return true;
        }
    return false;
}

QString digitsOnly(const QString &dialString)
{
    QString out;
    for (QChar c : dialString)
        if (c.isDigit() && c.unicode() < 128)
            out += c;
    return out;
}

bool PhoneBook::centreFromJson(const QJsonObject &obj, const CentreConfig &base,
                               CentreConfig *out, QString *error)
{
    CentreConfig c = base;
    if (obj.contains(QLatin1String("number")))
        c.number = digitsOnly(obj.value(QLatin1String("number")).toString());
    c.name = obj.value(QLatin1String("name")).toString(c.name);
    if (obj.contains(QLatin1String("protocol"))
        && !parseProtocol(obj.value(QLatin1String("protocol")).toString(), &c.protocol)) {
        *error = QStringLiteral("unknown protocol \"%1\"").arg(obj.value(QLatin1String("protocol")).toString());
        return false;
    }
    if (obj.contains(QLatin1String("password"))) {
        c.password = obj.value(QLatin1String("password")).toString();
        c.checkPassword = true;
    }
    if (obj.contains(QLatin1String("behaviour"))
        && !parseBehaviour(obj.value(QLatin1String("behaviour")).toString(), &c.behaviour)) {
        *error = QStringLiteral("unknown behaviour \"%1\"").arg(obj.value(QLatin1String("behaviour")).toString());
        return false;
    }
    if (c.behaviour == Behaviour::Slow && !obj.contains(QLatin1String("replyDelayMs")) && c.replyDelayMs == 0)
        c.replyDelayMs = 3000;
    const int hour = 3600 * 1000;
    if (!readInt(obj, "baud", 0, 115200, &c.baud, error)
        || !readInt(obj, "jitterMs", 0, 1000, &c.jitterMs, error)
        || !readInt(obj, "maxBlocks", 0, 1000000, &c.maxBlocks, error)
        || !readInt(obj, "dropAfterSeconds", 0, 86400, &c.dropAfterSeconds, error)
        || !readInt(obj, "replyDelayMs", 0, hour, &c.replyDelayMs, error)
        || !readInt(obj, "answerDelayMs", 0, hour, &c.answerDelayMs, error)
        || !readInt(obj, "repromptDelayMs", 0, hour, &c.repromptDelayMs, error)
        || !readInt(obj, "hangupDelayMs", 0, hour, &c.hangupDelayMs, error)
        || !readInt(obj, "noiseIntervalMs", 10, hour, &c.noiseIntervalMs, error)
        || !readInt(obj, "maxLogonAttempts", 1, 1000, &c.maxLogonAttempts, error))
        return false;
    c.echo = obj.value(QLatin1String("echo")).toBool(c.echo);
    c.refusalText = obj.value(QLatin1String("refusalText")).toString(c.refusalText);
    if (obj.contains(QLatin1String("refuseIds"))) {
        c.refuseIds.clear();
        for (const QJsonValue &v : obj.value(QLatin1String("refuseIds")).toArray())
            c.refuseIds << digitsOnly(v.toString());
    }
    if (c.name.isEmpty())
        c.name = protocolName(c.protocol).toUpper() + QStringLiteral(" centre");
    *out = c;
    return true;
}

bool PhoneBook::load(const QString &path, const CentreConfig &base, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (doc.isNull()) {
        *error = QStringLiteral("%1: %2 at offset %3").arg(path, pe.errorString()).arg(pe.offset);
        return false;
    }
    // Either a plain list of centres or {"centres": [...], "default": {...}}.
    QJsonArray list;
    if (doc.isArray()) {
        list = doc.array();
    } else {
        list = doc.object().value(QLatin1String("centres")).toArray();
        const QJsonValue def = doc.object().value(QLatin1String("default"));
        if (def.isObject()) {
            CentreConfig c;
            if (!centreFromJson(def.toObject(), base, &c, error)) {
                *error = QStringLiteral("%1: default centre: %2").arg(path, *error);
                return false;
            }
            setDefault(c);
        }
    }
    for (int i = 0; i < list.size(); ++i) {
        const QJsonObject obj = list.at(i).toObject();
        CentreConfig c;
        if (!centreFromJson(obj, base, &c, error)) {
            *error = QStringLiteral("%1: centre %2: %3").arg(path).arg(i + 1).arg(*error);
            return false;
        }
        if (obj.value(QLatin1String("number")).toString() == QLatin1String("*"))
            setDefault(c);
        else if (c.number.isEmpty()) {
            *error = QStringLiteral("%1: centre %2 has no number").arg(path).arg(i + 1);
            return false;
        } else
            add(c);
    }
    return true;
}

const CentreConfig *PhoneBook::find(const QString &dialled) const
{
    const QString digits = digitsOnly(dialled);
    for (const CentreConfig &c : m_centres)
        if (c.number == digits)
            return &c;
    return m_hasDefault ? &m_default : nullptr;
}
