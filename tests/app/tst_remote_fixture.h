#pragma once
// Fixtures shared by the automation and command-line tests:
//  - PrivateBus (support/privatebus.h): a session bus of the test's own;
//  - writeDataFolder: a small data folder with two centres, a directory and
//    two groups, written through the program's own file writers.
#include "outbox/outboxrecord.h"
#include "store/datafiles.h"
#include "store/datafolder.h"
#include "support/privatebus.h"
#include "support/testenv.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace Fixture {

inline ServiceCentre centre(const QString &name, const QString &tapiDevice = QStringLiteral("0"))
{
    ServiceCentre c = TestEnv::centre(name);
    c.Password = QStringLiteral("secret");
    c.TapiDevice = tapiDevice;
    return c;
}

inline DirectoryEntry person(const QString &name, const QString &number, const QString &service)
{
    return DirectoryEntry{name, QStringLiteral("1"), QStringLiteral("0212"), number, service};
}

// Centres "Alpha Paging" (0) and "Beta Paging" (1); Alice on Alpha, Bob on
// Beta; group "Team" holds both, group "Nobody" has no members.
inline void writeDataFolder(const QString &root)
{
    const DataFolder f{root};
    QDir().mkpath(f.dataDir());
    QVERIFY(DataFiles::saveServiceCentres(
                f.smsc(), {centre(QStringLiteral("Alpha Paging")), centre(QStringLiteral("Beta Paging"))})
                .ok());
    QVERIFY(DataFiles::saveDirectory(
                f.phones(), {person(QStringLiteral("Alice"), QStringLiteral("5551111"),
                                    QStringLiteral("Alpha Paging")),
                             person(QStringLiteral("Bob"), QStringLiteral("5552222"),
                                    QStringLiteral("Beta Paging"))})
                .ok());
    QVERIFY(DataFiles::saveNames(f.groups(), {NameRecord{QStringLiteral("Team")},
                                              NameRecord{QStringLiteral("Nobody")}})
                .ok());
    QVERIFY(DataFiles::saveNames(f.groupMembers(QStringLiteral("Team")),
                                 {NameRecord{QStringLiteral("Alice")}, NameRecord{QStringLiteral("Bob")}})
                .ok());
}

inline QStringList outboxStatuses(const QString &root)
{
    const DataFolder f{root};
    QStringList statuses;
    for (const QString &name :
         QDir(f.outbox()).entryList({QStringLiteral("*.msg")}, QDir::Files, QDir::Name))
        statuses << Outbox::readStatus(Outbox::readFile(f.outbox() + u'/' + name));
    return statuses;
}

inline void clearOutbox(const QString &root)
{
    const DataFolder f{root};
    for (const QString &name : QDir(f.outbox()).entryList({QStringLiteral("*.msg")}, QDir::Files))
        QFile::remove(f.outbox() + u'/' + name);
}

} // namespace Fixture
