// A new user from an empty data folder, offscreen, against the simulator on
// a real pseudo-terminal: a service centre set up through the centre
// editor, three names through the directory window, a group of them
// through the group panel, and a group message queued and sent. Every
// member's page must reach the simulator and be in the outbox as sent.
#include "e2e_fixture.h"

#include "centres/frmsmscedit.h"
#include "diagnostics/debugpanes.h"
#include "directory/frmdirectoryadd.h"
#include "directory/frmgroupadd.h"
#include "support/dialogs.h"
#include "ui/showmessage.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using TestDialogs::whenShown;

namespace {
// The single centre: its name, dial number, password and the simulator's settings for it.
const E2e::Centres kCentres = {
    {"Sim TAP", "5550101", "PW1", R"("protocol":"tap","password":"PW1")"},
};
}

class TestE2eEditors : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    E2e::Simulator m_sim;
    // Each message-box prompt is recorded here and answered Yes; the isEmpty checks assert that no
    // box appeared during a step.
    QStringList m_boxes;

private Q_SLOTS:
    void initTestCase()
    {
        E2e::useTestEnvironment(m_dir.path());
        setMessageAnswerer([this](const QString &prompt, MsgStyle, const QString &) {
            m_boxes << prompt;
            return MsgResult::Yes;
        });
        m_sim.start(m_dir.path(), kCentres, QStringLiteral("Sim TAP"));
    }

    void cleanupTestCase() { m_sim.stop(); }

    void newUserSendsToAGroup()
    {
        QTemporaryDir home;
        // Pointing the home folder at an empty temporary folder before frmMain is built makes the
        // window start as a new user with no data.
        qputenv("TELLARO_HOME", home.filePath(QStringLiteral("Tellaro")).toLocal8Bit());
        frmMain w;

        bool ran = false;
        // whenShown queues the editor's handler before mnuNewSMSC opens it, and sets ran once the
        // handler has run.
        whenShown<frmSMSCEdit>([](frmSMSCEdit *d) {
            d->txtProviderName->setText(QStringLiteral("Sim TAP"));
            d->txtPassword->setText(QStringLiteral("PW1"));
            d->cboTapiDevice->setCurrentIndex(0);
            // setCurrentIndex does not emit activated, which Qt sends only for user choices, so
            // the signal is emitted by hand to run the editor's device handling.
            emit d->cboTapiDevice->activated(0);
            d->txtNumber->setText(QStringLiteral("5550101"));
            d->txtProviderMaxChars->setText(QStringLiteral("160"));
            d->chkProviderMultiMessage->setChecked(true);
            d->txtMaxMessages->setText(QStringLiteral("5"));
            d->chkDefaultSMSC->setChecked(true);
            d->cmdProviderItemOk->click();
        }, &ran);
        w.mnuNewSMSC->trigger();
        QVERIFY(ran);
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('|')));

        const QStringList names{"Ann", "Ben", "Cat"};
        for (int i = 0; i < names.size(); ++i) {
            // The name is typed into the main Names box, not the add window, which fills in only
            // the number; for i = 0 this gives Ann at 44 07700 900001.
            w.Names->setEditText(names.at(i));
            whenShown<frmDirectoryAdd>([i](frmDirectoryAdd *d) {
                d->txtCountryCode->setText(QStringLiteral("44"));
                d->txtAreaCode->setText(QStringLiteral("07700"));
                d->txtNumber->setText(QStringLiteral("90000%1").arg(i + 1));
                d->cmdProviderItemOk->click();
            }, &ran);
            w.mnuNew->trigger();
            QVERIFY(ran);
        }
        QCOMPARE(w.Names->count(), 3);

        whenShown<frmGroupAdd>([](frmGroupAdd *d) {
            d->txtName->setText(QStringLiteral("On call"));
            d->cmdOK->click();
        }, &ran);
        // The new group becomes the current one in cmbGroupName; each name is then selected in
        // Names and added with actAddToGroup.
        w.actAddGroup->trigger();
        QVERIFY(ran);
        QCOMPARE(w.cmbGroupName->currentText(), QStringLiteral("On call"));
        for (const QString &name : names) {
            w.Names->setCurrentIndex(w.Names->findText(name));
            w.actAddToGroup->trigger();
        }
        QCOMPARE(w.lstGroup->count(), 3);
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('|')));

        w.txtMessage->setPlainText(QStringLiteral("Pager drill at noon"));
        // Using the group queues one message per member, so three.
        w.actUseGroup->trigger();
        QCOMPARE(w.state().queue.count(), 3);
        w.mnuSend->trigger();
        // Waits up to 30 s for the status that says the queue is empty; the two trailing spaces
        // are part of the text.
        QTRY_VERIFY_WITH_TIMEOUT(
            w.statusText() == QStringLiteral("There are no more messages in the queue  "), 30000);

        const QDir outbox(DataFolder{home.filePath(QStringLiteral("Tellaro"))}.outbox());
        const QStringList files = outbox.entryList({QStringLiteral("*.msg")}, QDir::Files, QDir::Name);
        QStringList sentTo;
        for (const QString &f : files) {
            const QString text = Outbox::readFile(outbox.filePath(f));
            QVERIFY2(Outbox::readStatus(text) == QStringLiteral("Message Sent Successfully"),
                     qPrintable(Outbox::readStatus(text) + "\n" + w.debugPanes().tapiLog()));
            // The recipients are sorted so the comparison does not depend on the order the pages
            // went out; the area code's leading zero is gone in each, as in +447700900001.
            sentTo << Outbox::readSentTo(text);
        }
        sentTo.sort();
        QCOMPARE(sentTo, (QStringList{"+447700900001", "+447700900002", "+447700900003"}));
        for (int i = 1; i <= 3; ++i) {
            // The simulator keys its records by the number without the plus; each pager must have
            // received exactly one accepted page with the message text.
            const auto got = m_sim.records(QStringLiteral("44770090000%1").arg(i));
            QCOMPARE(got.size(), 1);
            QCOMPARE(got[0].value("text").toString(), QStringLiteral("Pager drill at noon"));
            QCOMPARE(got[0].value("outcome").toString(), QStringLiteral("accepted"));
        }
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('|')));
    }
};

QTEST_MAIN(TestE2eEditors)
#include "tst_e2e_editors.moc"
