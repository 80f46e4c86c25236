// The compose panel as a new user drives it, offscreen: a mistyped name never
// pages whoever was chosen before, the counter counts what the line carries,
// and the keyboard reaches the queue, send and quit commands.
#include "app/frmmain.h"
#include "ui/toolbar.h"
#include "store/datafiles.h"
#include "support/testenv.h"
#include "ui/showmessage.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

class tst_Compose : public QObject
{
    Q_OBJECT

    TestEnv::Folders m_folders;
    std::unique_ptr<frmMain> m_w;
    QList<TestEnv::Prompt> m_prompts;

    // Alpha (160 characters) and Beta; Alice on Alpha, Bob on Beta.
    frmMain *open()
    {
        const DataFolder f = m_folders.folder();
        if (!DataFiles::saveServiceCentres(f.smsc(), {TestEnv::centre(QStringLiteral("Alpha")),
                                                      TestEnv::centre(QStringLiteral("Beta"))})
                 .ok()
            || !DataFiles::saveDirectory(
                    f.phones(),
                    {DirectoryEntry{"Alice", "1", "0212", "5551111", "Alpha"},
                     DirectoryEntry{"Bob", "1", "0212", "5552222", "Beta"}})
                    .ok())
            return nullptr;
        m_w = std::make_unique<frmMain>();
        m_w->show();
        m_w->activateWindow();
        if (!QTest::qWaitForWindowActive(m_w.get()))
            return nullptr;
        return m_w.get();
    }

    // Bob chosen from the list, as a click would.
    static void chooseBob(frmMain *w)
    {
        const int bob = w->Names->findText(QStringLiteral("Bob"));
        w->Names->setCurrentIndex(bob);
        emit w->Names->activated(bob);
        QCOMPARE(w->txtNumber->text(), QStringLiteral("5552222"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(TestEnv::useForWindowTests(m_folders, &m_prompts));
        qputenv("TELLARO_TIME_SCALE", "0.05");
    }
    void init()
    {
        QVERIFY(m_folders.freshStart());
        m_prompts.clear();
    }
    void cleanup() { m_w.reset(); }

    // Bob was chosen, then a name that is not in the directory was typed
    // over his. However the queue command is reached, nothing is queued to
    // Bob's number: the number fields are empty and the queue asks for one.
    void unknownNameIsNotPaged_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("focus moves on to the message") << "focus";
        QTest::newRow("queue shortcut while still in Names") << "shortcut";
        QTest::newRow("queue icon while still in Names") << "icon";
        QTest::newRow("send command while still in Names") << "send";
    }
    void unknownNameIsNotPaged()
    {
        QFETCH(QString, how);
        frmMain *w = open();
        QVERIFY(w);
        w->txtMessage->setPlainText(QStringLiteral("Come to ward 4"));
        chooseBob(w);
        QLineEdit *name = w->Names->lineEdit();
        name->setFocus();
        QTRY_VERIFY(name->hasFocus());
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Zed Unknown"));
        QCOMPARE(w->Names->currentText(), QStringLiteral("Zed Unknown"));

        if (how == QLatin1String("focus")) {
            w->txtMessage->setFocus();
            QTRY_VERIFY(w->txtMessage->hasFocus());
            QCOMPARE(w->txtNumber->text(), QString());
            QCOMPARE(w->statusText(), QStringLiteral("Name Not in Telephone Directory  "));
            w->mnuQueue->trigger();
        } else if (how == QLatin1String("shortcut")) {
            QTest::keyClick(name, Qt::Key_Return, Qt::ControlModifier);
        } else if (how == QLatin1String("icon")) {
            // The icon takes no focus, so Names keeps it.
            for (ToolIcon *icon : w->findChildren<ToolIcon *>())
                if (icon->index() == 1)
                    emit icon->clicked(1);
        } else {
            w->mnuSend->trigger();
        }
        QCOMPARE(w->state().queue.count(), 0);
        QCOMPARE(w->txtCountryCode->text(), QString());
        QCOMPARE(w->txtAreaCode->text(), QString());
        QCOMPARE(w->txtNumber->text(), QString());
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts.at(0).text, QStringLiteral("Please Enter A Country Code"));
        QVERIFY(!w->timSendMessages->isActive());
    }

    // The placeholder and directory names work as before: a recipient
    // typed by hand keeps its numbers, a name from the directory fills them.
    void knownNamesAndPlaceholder()
    {
        frmMain *w = open();
        QVERIFY(w);
        w->txtMessage->setPlainText(QStringLiteral("hello"));
        w->txtNumber->setFocus();
        QTRY_VERIFY(w->txtNumber->hasFocus());
        QTest::keyClicks(w->txtAreaCode, QStringLiteral("20"));
        QTest::keyClicks(w->txtNumber, QStringLiteral("79460000"));
        QCOMPARE(w->Names->currentText(), QStringLiteral("Names"));
        w->UsePhoneEntry(); // Names left with its placeholder
        QCOMPARE(w->txtNumber->text(), QStringLiteral("79460000"));
        QTest::keyClick(w->txtNumber, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(w->state().queue.count(), 1);
        QCOMPARE(w->state().queue.queue.at(1).Number, QStringLiteral("79460000"));

        QLineEdit *name = w->Names->lineEdit();
        name->setFocus();
        QTRY_VERIFY(name->hasFocus());
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("ali")); // completed to Alice
        w->txtMessage->setPlainText(QStringLiteral("second"));
        QTest::keyClick(name, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(w->state().queue.count(), 2);
        QCOMPARE(w->state().queue.queue.at(2).Number, QStringLiteral("5551111"));
        QCOMPARE(w->state().queue.queue.at(2).ServiceName, QStringLiteral("Alpha"));
        QVERIFY(m_prompts.isEmpty());
    }

    // The counter counts characters as the line carries them: an emoji is
    // one, and the limit of the key filter and of Insert follows the count.
    void counterCountsCarriedCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("latin") << QStringLiteral("caf\u00E9") << 4;
        QTest::newRow("emoji is one") << QStringLiteral("ok \U0001F600") << 4;
        QTest::newRow("159 and an emoji reach the limit")
            << QString(159, u'x') + QStringLiteral("\U0001F600") << 160;
    }
    void counterCountsCarriedCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        frmMain *w = open();
        QVERIFY(w);
        w->txtMessage->setPlainText(text);
        QCOMPARE(w->lblTextCounter->text(), QString::number(count));
        QCOMPARE(w->mnuInsert->isEnabled(), count != 160);
    }

    // The queue command refuses text the line would turn into "?", naming
    // the characters, before anything is queued; the TAP
    // substitutions of Windows-1252 characters still pass.
    void uncarriedTextRefused()
    {
        frmMain *w = open();
        QVERIFY(w);
        chooseBob(w);
        w->txtMessage->setPlainText(QStringLiteral("\u0393\u03B5\u03B9\u03AC \u2713 \U0001F600"));
        w->mnuQueue->trigger();
        QCOMPARE(w->state().queue.count(), 0);
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts.at(0).style, 48);
        QVERIFY2(m_prompts.at(0).text.contains(
                     QStringLiteral("\"\u0393\" (U+0393), \"\u03B5\" (U+03B5), \"\u03B9\" (U+03B9), "
                                    "\"\u03AC\" (U+03AC), \"\u2713\" (U+2713), \"\U0001F600\" (U+1F600)")),
                 qPrintable(m_prompts.at(0).text));
        QCOMPARE(w->txtMessage->toPlainText(), QStringLiteral("\u0393\u03B5\u03B9\u03AC \u2713 \U0001F600"));

        w->txtMessage->setPlainText(QStringLiteral("caf\u00E9 \u00A35"));
        w->mnuQueue->trigger();
        QCOMPARE(w->state().queue.count(), 1);
        QCOMPARE(m_prompts.size(), 1);
    }

    // Queue and Send show their shortcuts in the File menu; the desktop's
    // quit shortcut ends the program as File > Exit does.
    void keyboardCommands()
    {
        frmMain *w = open();
        QVERIFY(w);
        QVERIFY(!w->mnuQueue->shortcut().isEmpty());
        QVERIFY(!w->mnuSend->shortcut().isEmpty());
        QCOMPARE(w->mnuExit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

        chooseBob(w);
        w->txtMessage->setFocus();
        QTRY_VERIFY(w->txtMessage->hasFocus());
        QTest::keyClicks(w->txtMessage, QStringLiteral("by keyboard"));
        QTest::keyClick(w->txtMessage, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(w->state().queue.count(), 1);
        QCOMPARE(w->txtMessage->toPlainText(), QString());
        QTest::keyClick(w->txtMessage, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(w->timSendMessages->isActive());
        w->timSendMessages->stop();

        QSignalSpy exits(w->mnuExit, &QAction::triggered);
        QTest::keyClick(w->txtMessage, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(exits.size(), 1);
        QVERIFY(!w->isVisible());
        // File > Exit saves the queue on the way out.
        QVERIFY(QFileInfo::exists(m_folders.folder().queue()));
    }
};

QTEST_MAIN(tst_Compose)
#include "tst_compose.moc"
