/*
 * Turns outbox outcomes into notification and title texts: only the exact success status counts as
 * delivered, and the body names the recipient by matching normalised digits against the directory.
 */
#include "outbox/failurenotice.h"

namespace FailureNotice {

bool isFailure(const QString &status)
{
    return status != QLatin1String("Message Sent Successfully");
}

QString summary()
{
    return QStringLiteral("Tellaro: Message Not Sent");
}

QString body(const QString &status, const QueueEntry &entry,
             const QVector<DirectoryEntry> &directory)
{
    const QString digits = recipientDigits(entry);
    QString name;
    // Several names may share a number; the first is as good as any, and
    // the number is shown beside it.
    for (const DirectoryEntry &person : directory) {
        // Wrapping the directory number as a queue entry lets recipientDigits normalise both sides
        // alike; an entry without digits matches no one and shows "No number".
        const QueueEntry as{person.CountryCode, person.AreaCode, person.Number, QString(), 0, 0,
                            QString()};
        if (!digits.isEmpty() && recipientDigits(as) == digits) {
            name = person.Name;
            break;
        }
    }
    QString who = digits.isEmpty() ? QStringLiteral("No number") : u'+' + digits;
    if (!name.isEmpty())
        who = name + QStringLiteral(" (") + who + u')';
    return QStringLiteral("To ") + who + QStringLiteral(": ") + status;
}

QString windowTitle(int failures)
{
    if (failures <= 0)
        return QStringLiteral("Tellaro");
    // Example: 1 gives "... 1 Message Not Sent", and 3 gives "... 3 Messages Not Sent".
    return QStringLiteral("Tellaro - Last Send: %1 %2 Not Sent")
        .arg(failures)
        .arg(failures == 1 ? QStringLiteral("Message") : QStringLiteral("Messages"));
}

} // namespace FailureNotice
