// Start-up time: from starting a process to the main window shown, with an
// empty data folder and with a 10,000-entry directory and 500 groups.
// Each run is a fresh process (bench_startup --child) that goes through the
// program's start-up order: single-copy check, splash, main window load,
// show. Prints the median and spread of the runs for each data set.
#include "app/frmmain.h"
#include "app/frmsplash.h"
#include "platform/datalocation.h"
#include "platform/singleinstance.h"
#include "store/datafiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

int child(int argc, char **argv)
{
    QApplication app(argc, argv);
    SingleInstance instance(DataLocation::dataFolder());
    if (!instance.claim())
        return 2;
    auto *splash = new frmSplash;
    splash->show();
    QApplication::processEvents();
    frmMain window;
    delete splash;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 10000))
        return 3;
    std::printf("shown\n");
    std::fflush(stdout);
    return 0;
}

bool prepare(const QString &home, int entries, int groups)
{
    const DataFolder f{home};
    QDir().mkpath(f.dataDir());
    QVector<ServiceCentre> centres(1);
    centres[0].ProviderName = QStringLiteral("VoiceStream USA");
    centres[0].ProviderMaxChars = QStringLiteral("160");
    if (!DataFiles::saveServiceCentres(f.smsc(), centres).ok())
        return false;
    QVector<DirectoryEntry> directory;
    for (int i = 0; i < entries; ++i)
        directory.append({QStringLiteral("Person %1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("1"),
                          QStringLiteral("800"), QString::number(5550000 + i),
                          QStringLiteral("VoiceStream USA")});
    if (!DataFiles::saveDirectory(f.phones(), directory).ok())
        return false;
    QVector<NameRecord> names;
    for (int i = 0; i < groups; ++i)
        names.append({QStringLiteral("Group %1").arg(i, 3, 10, QLatin1Char('0'))});
    return DataFiles::saveNames(f.groups(), names).ok();
}

double runOnce(const QString &self, const QString &home, const QString &config)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TELLARO_HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(self, {QStringLiteral("--child")});
    while (p.waitForReadyRead(15000)) {
        if (p.readAllStandardOutput().contains("shown"))
            break;
    }
    const double ms = t.nsecsElapsed() / 1e6;
    p.waitForFinished(15000);
    return p.exitCode() == 0 ? ms : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 9;
    const QString self = QCoreApplication::applicationFilePath();
    QTextStream out(stdout);
    struct Case {
        const char *name;
        int entries;
        int groups;
        double target;
    } cases[] = {{"empty data folder", 0, 0, 300}, {"10,000 names, 500 groups", 10000, 500, 500}};
    for (const Case &c : cases) {
        QTemporaryDir home, config;
        if (!prepare(home.path(), c.entries, c.groups)) {
            out << c.name << ": could not write the data files\n";
            return 1;
        }
        runOnce(self, home.path(), config.path()); // warm the file cache
        QVector<double> times;
        for (int i = 0; i < runs; ++i) {
            const double ms = runOnce(self, home.path(), config.path());
            if (ms < 0) {
                out << c.name << ": the window was not shown\n";
                return 1;
            }
            times << ms;
        }
        std::sort(times.begin(), times.end());
        out << QStringLiteral("%1: median %2 ms (min %3, max %4, %5 runs; target %6 ms)\n")
                   .arg(QLatin1String(c.name))
                   .arg(times.at(times.size() / 2), 0, 'f', 1)
                   .arg(times.first(), 0, 'f', 1)
                   .arg(times.last(), 0, 'f', 1)
                   .arg(runs)
                   .arg(c.target);
        out.flush();
    }
    return 0;
}
