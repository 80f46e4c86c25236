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
#include <vector>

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
    for (const int n : {10000, 100000}) {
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
        std::printf("%6d lines: export %9.3f ms   import %9.3f ms   peak RSS %ld KiB\n", n,
                    exportMs, importMs, peakKiB());
    }
    if (!ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    return 0;
}
