#pragma once
// Paths below the data folder. The folder itself is chosen by the platform
// layer ($TELLARO_HOME, else $XDG_DATA_HOME/Tellaro) and passed in, so the
// core never looks at the environment.
#include <QDir>
#include <QString>

struct DataFolder {
    QString root;

    QString smsc() const { return root + QStringLiteral("/smsc.dat"); }
    QString phones() const { return root + QStringLiteral("/phones.dat"); }
    QString phonesBak() const { return root + QStringLiteral("/phones.bak"); }
    QString phonesCsv() const { return root + QStringLiteral("/phones.csv"); }
    QString queue() const { return root + QStringLiteral("/queue.dat"); }
    // Every message not yet recorded in the outbox, kept while the program
    // runs; found at start-up only when the last run did not shut down.
    QString unsent() const { return root + QStringLiteral("/unsent.dat"); }
    QString dataDir() const { return root + QStringLiteral("/Data"); }
    QString groups() const { return dataDir() + QStringLiteral("/group.dat"); }
    QString groupMembers(const QString &group) const
    {
        return dataDir() + u'/' + group + QStringLiteral(".dat");
    }
    QString pager() const { return root + QStringLiteral("/Pager"); }
    QString outbox() const { return pager() + QStringLiteral("/Outbox"); }
};
