// Send Again from the sent-messages browser, end to end: a message really
// sent to the simulator leaves a record; the record is opened from View >
// Sent Messages, sent again, and the simulator gets the same recipient
// digits and text a second time. Also what Send Again does with a record
// whose labels are missing, and the pointer while the browser is open.
#include "app/e2e_fixture.h"
#include "outbox/frmfolders.h"
#include "outbox/frmopen.h"
#include "outbox/recordlist.h"
#include "ui/showmessage.h"
#include "support/dialogs.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

namespace {

const E2e::Centres kCentres = {
    {"Accept TAP", "5550101", "PW1", R"("protocol":"tap","password":"PW1")"},
    {"Second TAP", "5550102", "PW2", R"("protocol":"tap","password":"PW2")"},
};

using TestDialogs::whenShown;

} // namespace

class TestResend : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    E2e::Simulator m_sim;
    E2e::Session m_s;
    QStringList m_boxes;

    // Opens the browser from the main window's toolbar, opens the only record of the
    // Outbox and presses Send Again; returns whether the pointer was the
    // normal one while the browser was open.
    bool resendFromBrowser(const QString &file)
    {
        bool pointerNormal = false;
        bool opened = false;
        whenShown<frmFolders>([&](frmFolders *f) {
            pointerNormal = QApplication::overrideCursor() == nullptr;
            f->selectFolder(QStringLiteral("Outbox"));
            f->finishLoading();
            for (int r = 0; r < f->model()->rowCount(); ++r)
                if (f->model()->row(r).fileName == file)
                    f->lstData->setCurrentIndex(f->model()->index(r, 0));
            whenShown<frmOpen>([&, f](frmOpen *v) {
                opened = true;
                v->cmdResend->click();
                QTimer::singleShot(0, f, [f] { f->mnuExit->trigger(); });
            });
            f->mnuOpen->trigger();
        });
        // Toolbar icon 3 ("Sent Messages") opens it as mnuLog does.
        auto *icon = m_s.w->findChild<QWidget *>(QStringLiteral("picToolIcons_3"));
        if (!icon)
            return false;
        QTest::mouseClick(icon, Qt::LeftButton);
        return opened && pointerNormal;
    }

private Q_SLOTS:
    void initTestCase()
    {
        E2e::useTestEnvironment(m_dir.path());
        setMessageAnswerer([this](const QString &prompt, MsgStyle, const QString &) {
            m_boxes << prompt;
            return MsgResult::Ok;
        });
        m_sim.start(m_dir.path(), kCentres, QStringLiteral("Accept TAP"));
    }
    void cleanup() { m_s.close(); }
    void cleanupTestCase() { m_sim.stop(); }

    void sentAgainReachesTheCentre()
    {
        m_s.open(kCentres, 3, 30);
        QVERIFY(m_s.w->mnuLog->isEnabled());
        m_s.queueMessage(QStringLiteral("Second TAP"), QStringLiteral("900077"),
                         QStringLiteral("Boiler alarm, zone 2"));
        m_s.send();
        QTRY_VERIFY_WITH_TIMEOUT(m_s.runEnded(), 15000);
        QCOMPARE(m_s.outbox().size(), 1);
        const QStringList files = Outbox::listRecordFiles(
            DataFolder{qEnvironmentVariable("TELLARO_HOME")}.outbox());
        QCOMPARE(files.size(), 1);

        // Another centre chosen in the meantime must not be used.
        m_s.w->Services->setCurrentIndex(0);
        QVERIFY(resendFromBrowser(files.at(0)));
        QCOMPARE(m_s.w->txtCountryCode->text(), QStringLiteral("44"));
        QCOMPARE(m_s.w->txtAreaCode->text(), QStringLiteral("7700"));
        QCOMPARE(m_s.w->txtNumber->text(), QStringLiteral("900077"));
        QCOMPARE(m_s.w->Services->currentText(), QStringLiteral("Second TAP"));
        QCOMPARE(m_s.w->state().queue.count(), 1);
        QVERIFY(m_boxes.isEmpty());

        m_s.send();
        QTRY_VERIFY_WITH_TIMEOUT(m_s.runEnded() && m_s.outbox().size() == 2, 15000);
        const auto got = m_sim.records(QStringLiteral("447700900077"));
        QCOMPARE(got.size(), 2);
        for (const QJsonObject &o : got) {
            QCOMPARE(o.value("text").toString(), QStringLiteral("Boiler alarm, zone 2"));
            QCOMPARE(o.value("outcome").toString(), QStringLiteral("accepted"));
        }
        for (const E2e::Outcome &o : m_s.outbox()) {
            QCOMPARE(o.sentTo, QStringLiteral("+447700900077"));
            QCOMPARE(o.status, QStringLiteral("Message Sent Successfully"));
        }
    }

    // A record without its "Using:" line names no centre: nothing is
    // queued through the centre the compose panel had chosen before, and
    // nothing outside the record fills the fields.
    void missingLabelsUseNothingFromOutside()
    {
        m_s.open(kCentres, 3, 30);
        m_boxes.clear();
        m_s.w->Services->setCurrentIndex(1);
        m_s.w->txtMessage->setPlainText(QStringLiteral("typed before"));
        m_s.w->resendRecord(Outbox::resendFields(QStringLiteral(
            "Date: \tSunday, 13 December 2026\r\nSent To: \t+447700900099\r\n\r\nMessage: \r\n\r\nold\r\n")));
        QCOMPARE(m_s.w->Services->currentIndex(), -1);
        QCOMPARE(m_s.w->txtMessage->toPlainText(), QStringLiteral("old"));
        QCOMPARE(m_s.w->txtNumber->text(), QStringLiteral("900099"));
        QCOMPARE(m_s.w->state().queue.count(), 0);
        QCOMPARE(m_boxes, QStringList{"Please Set Up Your Pager Network"});
        QVERIFY(m_s.outbox().isEmpty());
    }
};

QTEST_MAIN(TestResend)
#include "tst_resend.moc"
