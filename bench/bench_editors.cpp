// Two editing paths at size, offscreen:
//  - a group message for a group of 500 members through the main window
//    (icon 11: each member looked up, its centre chosen, the message
//    queued, the progress bar moved);
//  - adding one entry to a directory of 10,000 through the entry window's
//    StoreDirectoryEntry (the table change and phones.dat rewritten with
//    the saving bar).
// Prints the median of several rounds (wall and CPU time) and the peak
// resident memory.
#include "app/frmmain.h"
#include "directory/frmdirectoryadd.h"
#include "directory/groups.h"
#include "store/datafiles.h"
#include "ui/showmessage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
constexpr int kMembers = 500;
constexpr int kDirectory = 10000;
constexpr int kRounds = 9;

// The machine the benchmarks run on is often shared, so each timed part is
// given both as wall time (what the user waits) and as the process's CPU
// time (what the work costs, much less sensitive to other load).
struct Times {
    double wall = 0;
    double cpu = 0;
};

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

class Stopwatch
{
public:
    Stopwatch() : m_cpu(cpuMs()) { m_wall.start(); }
    Times read() const { return {double(m_wall.nsecsElapsed()) / 1e6, cpuMs() - m_cpu}; }

private:
    QElapsedTimer m_wall;
    double m_cpu;
};

// round() returns the times of its timed part; the medians are taken apart.
Times median(const std::function<Times()> &round)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < kRounds; ++i) {
        const Times t = round();
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

DirectoryEntry person(int i)
{
    return DirectoryEntry{QStringLiteral("Recipient %1").arg(i), QStringLiteral("44"),
                          QStringLiteral("0207"), QString::number(5550000 + i), QString()};
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    const DataFolder folder{scratch.filePath(QStringLiteral("home"))};
    qputenv("TELLARO_HOME", folder.root.toUtf8());
    qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication app(argc, argv);
    setMessageAnswerer([](const QString &, MsgStyle, const QString &) { return MsgResult::Yes; });

    QDir().mkpath(folder.dataDir());
    ServiceCentre centre;
    centre.ProviderName = QStringLiteral("VoiceStream USA");
    centre.ProviderMaxChars = QStringLiteral("160");
    DataFiles::saveServiceCentres(folder.smsc(), {centre});
    QVector<DirectoryEntry> members;
    QStringList names;
    for (int i = 0; i < kMembers; ++i) {
        members << person(i);
        names << members.last().Name;
    }
    DataFiles::saveDirectory(folder.phones(), members);
    Groups::saveNames(folder, {QStringLiteral("Everyone")});
    Groups::saveMembers(folder, QStringLiteral("Everyone"), names);

    const Times groupMs = [&] {
        frmMain w;
        w.show();
        w.cmbGroupName->setCurrentIndex(0);
        return median([&] {
            w.ClearQueue();
            w.txtMessage->setPlainText(QStringLiteral("Fire drill at 15:00, meet in the car park."));
            const Stopwatch t;
            w.actUseGroup->trigger();
            const Times ms = t.read();
            if (w.state().queue.count() != kMembers)
                std::fprintf(stderr, "queued %d of %d\n", w.state().queue.count(), kMembers);
            return ms;
        });
    }();

    QVector<DirectoryEntry> big;
    for (int i = 0; i < kDirectory; ++i)
        big << person(i);
    const Times addMs = median([&] {
        QVector<DirectoryEntry> directory = big;
        DirectoryEntry pending = person(kDirectory);
        frmDirectoryAdd item(directory, folder.phones(), pending, -1, {}, nullptr);
        item.show();
        const Stopwatch t;
        item.StoreDirectoryEntry();
        const Times ms = t.read();
        if (directory.size() != kDirectory + 1)
            std::fprintf(stderr, "directory holds %d\n", int(directory.size()));
        return ms;
    });

    std::printf("group send, %d members, main window: median %.1f ms (CPU %.1f ms)\n", kMembers,
                groupMs.wall, groupMs.cpu);
    std::printf("add one entry to %d, store and save: median %.1f ms (CPU %.1f ms)\n", kDirectory,
                addMs.wall, addMs.cpu);
    std::printf("peak resident memory: %ld KiB\n", peakKb());
    return 0;
}
