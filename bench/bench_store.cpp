// Load and save times of a large directory and queue, and the country
// look-ups, through the program's own file code. Prints medians over
// repeated runs and the peak resident memory of the whole run.
#include "store/countries.h"
#include "store/datafiles.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int k = 0; k < runs; ++k) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char *what, double ms)
{
    std::printf("%-40s %10.3f ms\n", what, ms);
}

} // namespace

int main()
{
    constexpr int kRuns = 21;
    QTemporaryDir dir;
    const QString phones = dir.filePath(QStringLiteral("phones.dat"));
    const QString queue = dir.filePath(QStringLiteral("queue.dat"));

    QVector<DirectoryEntry> directory;
    for (int i = 0; i < 10000; ++i)
        directory.append({QStringLiteral("Recipient number %1").arg(i), QStringLiteral("44"),
                          QStringLiteral("0207"), QString::number(7700900000LL + i),
                          QStringLiteral("VoiceStream USA")});
    QVector<QueueEntry> messages(1);
    for (int i = 1; i <= 2000; ++i) {
        QueueEntry e;
        e.CountryCode = QStringLiteral("1");
        e.AreaCode = QStringLiteral("555");
        e.Number = QString::number(1000000 + i);
        e.Message = QStringLiteral("Message %1: ").arg(i) + QString(140, u'x');
        e.MessageId = i;
        e.ServiceName = QStringLiteral("VoiceStream USA");
        messages.append(e);
    }

    bool ok = true;
    report("save phones.dat, 10000 entries", medianMs(kRuns, [&] {
               ok &= DataFiles::saveDirectory(phones, directory).ok();
           }));
    report("load phones.dat, 10000 entries", medianMs(kRuns, [&] {
               QVector<DirectoryEntry> t;
               ok &= DataFiles::loadDirectory(phones, &t).ok() && t.size() == 10000;
           }));
    report("save queue.dat, 2000 messages", medianMs(kRuns, [&] {
               ok &= DataFiles::saveQueue(queue, messages).ok();
           }));
    report("load queue.dat, 2000 messages", medianMs(kRuns, [&] {
               QVector<QueueEntry> t;
               ok &= DataFiles::loadQueue(queue, &t).ok() && t.size() == 2001;
           }));
    const QStringList names = countryNames();
    report("242 country look-ups", medianMs(kRuns, [&] {
               for (const QString &n : names)
                   ok &= !LookupCountryCode(n).isEmpty();
           }));

    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%-40s %10ld KiB\n", "peak resident memory", usage.ru_maxrss);
    if (!ok) {
        std::printf("a load or save failed\n");
        return 1;
    }
    return 0;
}
