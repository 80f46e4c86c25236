// ProgressBar: creation rules, defaults and the operations on a bar that
// was never created.
#include "ui/progressbar.h"

#include <QWidget>
#include <QtTest>

namespace {
// A bar given a small form as its parent, not yet created.
struct OnForm {
    OnForm()
    {
        form.resize(200, 100);
        bar.setParent(&form);
    }
    QWidget form;
    ProgressBar bar;
};
} // namespace

class tst_ProgressBar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void createNeedsAParent();
    void createGeometry_data();
    void createGeometry();
    void positionAndDestroy();
    void eventsRunOnlyWhenTheBarMoves();
    void neverCreated();
};

void tst_ProgressBar::createNeedsAParent()
{
    ProgressBar bar;
    QVERIFY(!bar.Create());
    QVERIFY(!bar.Create(1, 2, 3, 4, true));
    QVERIFY(!bar.ProgBarHwnd());
}

void tst_ProgressBar::createGeometry_data()
{
    QTest::addColumn<bool>("viaWindow"); // SethWndParent instead of Parent
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QList<int>>("args"); // Left, Top, Width, Height; fewer = missing
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("defaults") << false << false << QList<int>{} << QRect(0, 0, 300, 20);
    QTest::newRow("left and top") << false << false << QList<int>{220, 273} << QRect(220, 273, 300, 20);
    QTest::newRow("all given") << false << true << QList<int>{5, 6, 185, 13} << QRect(5, 6, 185, 13);
    QTest::newRow("window parent") << true << false << QList<int>{1, 2} << QRect(1, 2, 300, 20);
}

void tst_ProgressBar::createGeometry()
{
    QFETCH(bool, viaWindow);
    QFETCH(bool, vertical);
    QFETCH(QList<int>, args);
    QFETCH(QRect, geometry);
    QWidget form;
    form.resize(300, 200);
    ProgressBar bar;
    if (viaWindow)
        bar.SethWndParent(&form);
    else
        bar.setParent(&form);
    bar.SetProgVert(vertical);
    auto arg = [&](int i) { return i < args.size() ? std::optional<int>(args.at(i)) : std::nullopt; };
    QVERIFY(bar.Create(arg(0), arg(1), arg(2), arg(3)));
    QProgressBar *p = bar.ProgBarHwnd();
    QVERIFY(p);
    QCOMPARE(p->parentWidget(), &form);
    QCOMPARE(p->geometry(), geometry);
    QCOMPARE(p->orientation(), vertical ? Qt::Vertical : Qt::Horizontal);
    QCOMPARE(p->minimum(), 0);
    QCOMPARE(p->maximum(), 100);
    QVERIFY(!p->isHidden());
}

void tst_ProgressBar::positionAndDestroy()
{
    OnForm r;
    QWidget &form = r.form;
    ProgressBar &bar = r.bar;
    QVERIFY(bar.Create());
    bar.SetProgBarPos(40);
    QCOMPARE(bar.ProgBarHwnd()->value(), 40);
    bar.ClearProgBar();
    QCOMPARE(bar.ProgBarHwnd()->value(), 0);
    // A second Create replaces the bar instead of leaving one behind.
    QVERIFY(bar.Create());
    QCOMPARE(form.findChildren<QProgressBar *>().size(), 1);
    bar.DestroyProgBar();
    QVERIFY(!bar.ProgBarHwnd());
    QVERIFY(form.findChildren<QProgressBar *>().isEmpty());
}

void tst_ProgressBar::eventsRunOnlyWhenTheBarMoves()
{
    OnForm r;
    QWidget &form = r.form;
    ProgressBar &bar = r.bar;
    QVERIFY(bar.Create());
    int ran = 0;
    // A queued call stands for the window's pending work; it runs only
    // when the bar lets the event loop turn.
    const auto moveTo = [&](int pos) {
        QMetaObject::invokeMethod(&form, [&ran] { ++ran; }, Qt::QueuedConnection);
        bar.SetProgBarPos(pos);
        return ran;
    };
    QCOMPARE(moveTo(0), 1); // the first move shows the bar even at 0
    QCOMPARE(moveTo(0), 1);
    QCOMPARE(moveTo(0), 1);
    QThread::msleep(ProgressBar::kPumpEveryMs + 10);
    QElapsedTimer since;
    since.start();
    QCOMPARE(moveTo(1), 4); // the three calls waiting run together
    QCOMPARE(bar.ProgBarHwnd()->value(), 1);
    // A move soon after the last turn shows the value and leaves the
    // events for later (checked only when the machine was quick enough).
    const int soon = moveTo(2);
    if (since.elapsed() < ProgressBar::kPumpEveryMs)
        QCOMPARE(soon, 4);
    QCOMPARE(bar.ProgBarHwnd()->value(), 2);
    QCOMPARE(moveTo(250), 6); // the end, clamped to 100, always runs them
    QCOMPARE(moveTo(100), 6);
    QCOMPARE(bar.ProgBarHwnd()->value(), 100);
    bar.ClearProgBar();
    QCOMPARE(moveTo(0), 8);
    QVERIFY(bar.Create());
    QCOMPARE(moveTo(0), 9);
}

void tst_ProgressBar::neverCreated()
{
    ProgressBar bar;
    bar.DestroyProgBar();
    bar.ClearProgBar();
    bar.SetProgBarPos(50);
    bar.DelayProgBar(1);
    QVERIFY(!bar.ProgBarHwnd());
}

QTEST_MAIN(tst_ProgressBar)
#include "tst_progressbar.moc"
