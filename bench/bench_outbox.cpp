// The sent-messages browser on a large Outbox: time from creating the
// window to every record listed, for 10,000 and 100,000 records, and one
// sort of the 100,000 by the date column. Prints medians and the peak
// resident memory after each size. Run with QT_QPA_PLATFORM=offscreen.
#include "outbox/frmfolders.h"
#include "outbox/outboxrecord.h"
#include "outbox/recordlist.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <time.h>

namespace {

const char *const kStatuses[] = {"Message Sent Successfully", "Message Rejected By Pager Company",
                                 "Message Sending Timed Out", "Aborted - User Pressed Stop"};

bool makeOutbox(const QString &outbox, int count)
{
    if (!QDir().mkpath(outbox))
        return false;
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0, 0));
    for (int i = 0; i < count; ++i) {
        // An alarm system's year: a record every few minutes.
        const QDateTime when = start.addSecs(qint64(i) * 311);
        QueueEntry e;
        e.CountryCode = QStringLiteral("44");
        e.AreaCode = QStringLiteral("7700");
        e.Number = QString::number(900000 + (i * 7919) % 100000);
        e.Message = QStringLiteral("Alarm %1: zone %2 opened").arg(i).arg(i % 17);
        e.ServiceIndex = 0;
        const QByteArray bytes = QString(Outbox::recordText(QLatin1String(kStatuses[i % 4]), e,
                                                            QStringLiteral("Orange"), when))
                                     .toLatin1();
        QFile f(outbox + u'/' + when.toString(QStringLiteral("yyMMdd HHmmss")) + QStringLiteral(".msg"));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The machine is often shared: CPU time of the process beside the wall
// time shows what the work costs whatever else runs.
double cpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double peakMiB()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// Window created, Outbox chosen, every row listed (the window's own
// event-driven reading, not finishLoading) and the view's own pending work
// done: laying out the rows and painting them.
double openAndList(const QString &pager, int expected, std::vector<double> *cpu)
{
    const double cpuStart = cpuMs();
    QElapsedTimer t;
    t.start();
    frmFolders f(pager, nullptr);
    f.show();
    QEventLoop loop;
    QObject::connect(&f, &frmFolders::folderLoaded, &loop, &QEventLoop::quit);
    f.selectFolder(QStringLiteral("Outbox"));
    if (f.model()->loading())
        loop.exec();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    cpu->push_back(cpuMs() - cpuStart);
    if (f.model()->rowCount() != expected)
        std::fprintf(stderr, "listed %d of %d\n", f.model()->rowCount(), expected);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    for (const int count : {10000, 100000}) {
        const QString pager = dir.filePath(QStringLiteral("Pager%1").arg(count));
        QElapsedTimer made;
        made.start();
        if (!makeOutbox(pager + QStringLiteral("/Outbox"), count)) {
            std::fprintf(stderr, "could not write the records\n");
            return 1;
        }
        std::printf("%d records written in %.0f ms\n", count, double(made.elapsed()));
        std::vector<double> times;
        std::vector<double> cpu;
        const int runs = count > 10000 ? 5 : 11;
        for (int k = 0; k < runs; ++k)
            times.push_back(openAndList(pager, count, &cpu));
        std::printf("open and list %6d records: median %8.1f ms (min %.1f, max %.1f, %d runs), "
                    "CPU median %.1f ms\n",
                    count, median(times), *std::min_element(times.begin(), times.end()),
                    *std::max_element(times.begin(), times.end()), runs, median(cpu));

        if (count == 100000) {
            frmFolders f(pager, nullptr);
            f.show();
            f.selectFolder(QStringLiteral("Outbox"));
            f.finishLoading();
            QHeaderView *header = f.lstData->header();
            QCoreApplication::processEvents();
            std::vector<double> sorts;
            std::vector<double> sortCpu;
            for (int k = 0; k < 11; ++k) {
                const double cpuStart = cpuMs();
                QElapsedTimer t;
                t.start();
                // Alternates ascending and descending, as repeated clicks do.
                Q_EMIT header->sectionClicked(0);
                QCoreApplication::processEvents();
                sorts.push_back(double(t.nsecsElapsed()) / 1e6);
                sortCpu.push_back(cpuMs() - cpuStart);
            }
            std::printf("sort %d records by date:   median %8.1f ms (11 runs), CPU median %.1f ms\n",
                        count, median(sorts), median(sortCpu));
        }
        std::printf("peak resident memory so far: %.1f MiB\n", peakMiB());
        std::fflush(stdout);
    }
    return 0;
}
