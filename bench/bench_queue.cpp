// Queuing 2,000 messages by directory name along the path the queue command
// takes (name look-up, centre look-up, text preparation, numbering), then
// saving that queue to queue.dat and restoring it; the same through the main
// window (offscreen), with its list box, status line and progress bar.
// Prints the median of several rounds and the peak resident memory.
#include "app/frmmain.h"
#include "platform/datalocation.h"
#include "queue/queuetable.h"
#include "queue/textprep.h"
#include "store/datafiles.h"
#include "ui/showmessage.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
constexpr int kMessages = 2000;
constexpr int kCentres = 25;
constexpr int kRounds = 7;

double medianMs(const std::function<void()> &round)
{
    std::vector<double> ms;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer t;
        t.start();
        round();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window's data folder and settings live in a scratch folder.
    QTemporaryDir scratch;
    qputenv("TELLARO_HOME", scratch.filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication app(argc, argv);
    setMessageAnswerer([](const QString &, MsgStyle, const QString &) { return MsgResult::Yes; });

    QVector<ServiceCentre> centres(kCentres);
    for (int c = 0; c < kCentres; ++c)
        centres[c].ProviderName = QStringLiteral("Centre %1 TAP").arg(c, 2, 10, QLatin1Char('0'));
    QVector<DirectoryEntry> directory(kMessages);
    for (int i = 0; i < kMessages; ++i) {
        directory[i].Name = QStringLiteral("Recipient %1").arg(i);
        directory[i].CountryCode = QStringLiteral("44");
        directory[i].AreaCode = QStringLiteral("0207");
        directory[i].Number = QString::number(5550000 + i);
        directory[i].Service = centres[i % kCentres].ProviderName;
    }
    const QString text = QStringLiteral("Meeting moved to 15:00, room £12 – bring the {draft} "
                                        "and the figures for Q3. Reply ~ when read.");

    QueueTable table;
    const double queueMs = medianMs([&] {
        table = QueueTable();
        for (int i = 0; i < kMessages; ++i) {
            // Names are looked up in upper case to exercise the case-blind match.
            const int d = FindDirectoryEntry(directory, directory[i].Name.toUpper());
            const DirectoryEntry &p = directory[d];
            QueueEntry e;
            e.CountryCode = p.CountryCode;
            e.AreaCode = p.AreaCode;
            e.Number = p.Number;
            e.ServiceName = p.Service;
            e.Message = prepareForCentre(text, e.ServiceName);
            if (FindServiceIndex(centres, e.ServiceName) >= 0)
                table.add(e);
        }
    });
    if (table.count() != kMessages) {
        std::fprintf(stderr, "queued %d of %d\n", table.count(), kMessages);
        return 1;
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("queue.dat"));
    const double saveMs = medianMs([&] {
        const FileResult r = DataFiles::saveQueue(path, table.queue, [](int) {});
        if (!r.ok())
            std::fprintf(stderr, "save failed: %s\n", qPrintable(r.message));
    });
    QVector<QueueEntry> restored;
    const double loadMs = medianMs([&] {
        restored = QVector<QueueEntry>(1);
        DataFiles::loadQueue(path, &restored);
    });
    if (restored != table.queue) {
        std::fprintf(stderr, "restored queue differs\n");
        return 1;
    }
    const double moveMs = medianMs([&] {
        QueueTable t = table;
        t.MoveQueueToSendList(centres);
    });

    // The same through the main window.
    const DataFolder folder{DataLocation::dataFolder()};
    QDir().mkpath(folder.outbox());
    DataFiles::saveServiceCentres(folder.smsc(), centres);
    DataFiles::saveDirectory(folder.phones(), directory);
    SaveSetting(QStringLiteral("Queue"), QStringLiteral("View"), QStringLiteral("1"));
    double windowQueueMs = 0, windowSaveMs = 0;
    int windowQueued = 0;
    {
        frmMain w;
        w.show();
        app.processEvents();
        windowQueueMs = medianMs([&] {
            w.mnuClear->trigger();
            for (int i = 0; i < kMessages; ++i) {
                w.txtMessage->setPlainText(text);
                QString name = directory[i].Name.toUpper();
                w.RemoteQueueName(name);
            }
            // The queue reaches unsent.dat at the next turn of the event
            // loop; that write belongs to the cost of queuing.
            app.processEvents();
        });
        windowQueued = w.MessageQueue->count();
        // SaveQueue empties the list box but keeps the table, so each round
        // writes the same 2,000 messages.
        windowSaveMs = medianMs([&] { w.SaveQueue(); });
        w.mnuClear->trigger();
    }
    if (windowQueued != kMessages) {
        std::fprintf(stderr, "window queued %d of %d\n", windowQueued, kMessages);
        return 1;
    }

    std::printf("bench_queue: %d messages, %d centres, median of %d rounds\n", kMessages,
                kCentres, kRounds);
    std::printf("  queue by name (core path)   %8.2f ms\n", queueMs);
    std::printf("  save queue.dat              %8.2f ms  (%lld bytes)\n", saveMs,
                static_cast<long long>(QFileInfo(path).size()));
    std::printf("  restore queue.dat           %8.2f ms\n", loadMs);
    std::printf("  move to send list + sort    %8.2f ms\n", moveMs);
    std::printf("  queue by name (main window) %8.2f ms\n", windowQueueMs);
    std::printf("  SaveQueue (main window)     %8.2f ms\n", windowSaveMs);
    std::printf("  peak resident memory        %8ld KiB\n", peakKb());
    return 0;
}
