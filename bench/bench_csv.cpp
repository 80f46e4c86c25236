// Export and import of the directory as comma-separated text through the
// program's own code: 10,000 and 100,000 lines each way. Export writes
// phones.csv; import reads the file, merges it into an empty directory and
// saves phones.dat with its backup, as the wizard does. Prints medians over
// repeated runs and the peak resident memory after each size.
#include "directory/csvexchange.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <time.h>
#include <vector>

namespace {

// Wall-clock medians are what a user waits; on a shared machine they also
// hold time spent waiting for a core, so the process's own CPU time is
// measured beside them.
bool g_cpuTime = false;

double cpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int k = 0; k < runs; ++k) {
        QElapsedTimer t;
        const double cpu0 = cpuNs();
        t.start();
        work();
        times.push_back(g_cpuTime ? (cpuNs() - cpu0) / 1e6 : double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QVector<DirectoryEntry> directoryOf(int n)
{
    QVector<DirectoryEntry> dir;
    dir.reserve(n);
    for (int i = 0; i < n; ++i)
        dir.append({QStringLiteral("Recipient number %1").arg(i), QStringLiteral("44"),
                    QStringLiteral("0207"), QString::number(7700900000LL + i),
                    QStringLiteral("VoiceStream USA")});
    return dir;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const DataFolder folder{dir.path()};
    bool ok = true;
    for (const bool cpu : {false, true})
    for (const int n : {10000, 100000}) {
        g_cpuTime = cpu;
        const int runs = n > 10000 ? 7 : 21;
        const QVector<DirectoryEntry> directory = directoryOf(n);
        const double exportMs = medianMs(runs, [&] {
            ok &= CsvExchange::writeExport(folder.phonesCsv(), directory).ok;
        });
        const double importMs = medianMs(runs, [&] {
            QStringList lines;
            QVector<DirectoryEntry> merged;
            ok &= CsvExchange::readLines(folder.phonesCsv(), &lines).ok;
            const CsvExchange::Result r = CsvExchange::importLines(lines, {}, &merged);
            ok &= r.ok && r.added == n;
            ok &= CsvExchange::saveImportedDirectory(folder, merged).ok();
        });
        // The import's three steps on their own, to see where its time goes.
        QStringList lines;
        QVector<DirectoryEntry> merged;
        const double readMs = medianMs(runs, [&] {
            ok &= CsvExchange::readLines(folder.phonesCsv(), &lines).ok;
        });
        const double mergeMs = medianMs(runs, [&] {
            ok &= CsvExchange::importLines(lines, {}, &merged).ok;
        });
        const double saveMs = medianMs(runs, [&] {
            ok &= CsvExchange::saveImportedDirectory(folder, merged).ok();
        });
        std::printf("%s %6d lines: export %9.3f ms   import %9.3f ms "
                    "(read %.3f, merge %.3f, save %.3f)   peak RSS %ld KiB\n",
                    cpu ? "cpu " : "wall", n, exportMs, importMs, readMs, mergeMs, saveMs, peakKiB());
    }
    if (!ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    return 0;
}
