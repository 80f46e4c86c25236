// The dial-attempts and time-out dialogs, and the no-response prompt.
#include "line/frmdial.h"
#include "line/frmnoresponse.h"
#include "platform/datalocation.h"
#include "support/layoutcheck.h"
#include "ui/showmessage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

// Drives the dial-attempts and time-out setting dialogs and the no-response prompt through their
// widgets, with a temporary settings store and a message answerer in place of real boxes.
class TestSendRunDialogs : public QObject
{
    Q_OBJECT
    QTemporaryDir m_config;
    // Each message shown, as "title: prompt"; init() empties it so each test row sees only its own
    // messages.
    QStringList m_messages;

private Q_SLOTS:
    void initTestCase()
    {
        // Before anything reads the clock or the settings store.
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        // Set here, before any dialog reads the clock, so that timed tests such as the prompt's
        // tick count run under the scaled clock.
        qputenv("TELLARO_TIME_SCALE", "0.002");
        // Records each message and answers Ok at once, so a refusal never blocks on a modal box
        // and can be checked through m_messages.
        setMessageAnswerer([this](const QString &prompt, MsgStyle, const QString &title) {
            m_messages << title + ": " + prompt;
            return MsgResult::Ok;
        });
    }
    void init() { m_messages.clear(); }

    // Each row gives the dialog, the text typed, whether it is accepted, and the expected qint16
    // result; for example, 99999 does not fit 16 bits and is held at 32767, and 45.6 becomes 46.
    void settingDialog_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("value");
        const QString dial = QStringLiteral("You must enter a number even if it is only 1");
        QTest::newRow("attempts: empty refused") << "dial" << "" << false << 0;
        QTest::newRow("attempts: 0 refused") << "dial" << "0" << false << 0;
        QTest::newRow("attempts: + alone refused") << "dial" << "+" << false << 0;
        QTest::newRow("attempts: 1 accepted") << "dial" << "1" << true << 1;
        QTest::newRow("attempts: +5 accepted") << "dial" << "+5" << true << 5;
        QTest::newRow("attempts: beyond 16 bits held at the limit") << "dial" << "99999" << true
                                                                    << 32767;
        QTest::newRow("timeout: 29 refused") << "timeout" << "29" << false << 0;
        QTest::newRow("timeout: empty refused") << "timeout" << "" << false << 0;
        QTest::newRow("timeout: 30 accepted") << "timeout" << "30" << true << 30;
        QTest::newRow("timeout: 45.6 rounded") << "timeout" << "45.6" << true << 46;
    }
    void settingDialog()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(int, value);
        const bool isDial = dialog == "dial";
        const QString key = isDial ? "MaxDial" : "Timeout";
        // The setting starts at "7" so the dialog can be seen opening on it, and a refusal can be
        // seen leaving both the setting and the target at 7.
        SaveSetting("Settings", key, "7");
        qint16 target = 7;
        // The static_cast gives both branches of the conditional the common type SettingDialog.
        QScopedPointer<SettingDialog> d(isDial ? static_cast<SettingDialog *>(new frmDial(target))
                                               : new frmTimeout(target));
        auto *box = d->findChild<QLineEdit *>(isDial ? "txtDialAttempts" : "txtResponseSecs");
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("7")); // opens on the stored setting
        QCOMPARE(d->windowTitle(), isDial ? QStringLiteral("Dialing Attempts")
                                          : QStringLiteral("Server Timeout"));
        d->show();
        box->setText(typed);
        // Clicking the close button is what runs the check: it either accepts and stores the
        // value, or shows a message and stays open.
        QTest::mouseClick(d->cmdProvidersClose, Qt::LeftButton);
        if (accepted) {
            QVERIFY(m_messages.isEmpty());
            QCOMPARE(d->result(), int(QDialog::Accepted));
            QCOMPARE(int(target), value);
            // The stored text keeps the typed number, capped at 32767, while the target is
            // rounded: typing "45.6" stores 45.6 but sets the target to 46.
            QCOMPARE(SettingDialog::numericValue(GetSetting("Settings", key, "")),
                     qMin(SettingDialog::numericValue(typed), 32767.0));
        } else {
            QCOMPARE(m_messages,
                     QStringList{"Tellaro: "
                                 + QString(isDial ? "You must enter a number even if it is only 1"
                                                  : "You must enter a number of at least 30")});
            // A refused entry leaves the dialog open, so the user can correct it.
            QVERIFY(d->isVisible());
            QCOMPARE(int(target), 7);
            QCOMPARE(GetSetting("Settings", key, ""), QStringLiteral("7"));
        }
    }

    void attemptsBoxTakesOnlyDigitsAndPlus()
    {
        qint16 target = 3;
        frmDial d(target);
        d.show();
        d.txtDialAttempts->clear();
        // Only digits and '+' get through: "1a+2-.3 " becomes "1+23".
        QTest::keyClicks(d.txtDialAttempts, "1a+2-.3 ");
        QCOMPARE(d.txtDialAttempts->text(), QStringLiteral("1+23"));
        QTest::keyClick(d.txtDialAttempts, Qt::Key_Backspace);
        QCOMPARE(d.txtDialAttempts->text(), QStringLiteral("1+2"));
    }

    // Laid out, not placed: at any font size nothing is clipped or covered.
    void growWithFont_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<qreal>("points");
        // Three dialogs at three sizes make nine rows.
        for (const char *dialog : {"frmDial", "frmTimeout", "frmNoResponse"})
            for (qreal points : {9.0, 12.0, 16.0})
                QTest::addRow("%s at %g points", dialog, points) << QString::fromLatin1(dialog) << points;
    }
    void growWithFont()
    {
        QFETCH(QString, dialog);
        QFETCH(qreal, points);
        LayoutCheck::FontSize font(points);
        qint16 target = 3;
        std::unique_ptr<QDialog> d;
        if (dialog == "frmDial")
            d.reset(new frmDial(target));
        else if (dialog == "frmTimeout")
            d.reset(new frmTimeout(target));
        else
            d.reset(new frmNoResponse(300));
        // The row name must equal the dialog's object name, so a constructor mix-up fails here.
        QCOMPARE(d->objectName(), dialog);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        const QStringList faults = LayoutCheck::faults(d.get());
        // The faults are joined with "; " so that a failure lists every clipped or covered widget.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        // Every control is named for a screen reader.
        for (QWidget *w : d->findChildren<QWidget *>())
            if (w->focusPolicy() != Qt::NoFocus)
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
    }

    void promptAnswers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes waits") << "cmdYes" << 1;
        QTest::newRow("No stops") << "cmdNo" << 0;
    }
    void promptAnswers()
    {
        QFETCH(QString, button);
        QFETCH(int, answer);
        frmNoResponse p(30);
        QCOMPARE(p.windowTitle(), QStringLiteral("No Response"));
        QCOMPARE(p.lblMessage->text(),
                 QStringLiteral("The remote server has not responded for 30 seconds"));
        QCOMPARE(p.lblQuestion->text(), QStringLiteral("Do you want to wait?"));
        QCOMPARE(p.cmdYes->text(), QStringLiteral("&Yes"));
        QCOMPARE(p.cmdNo->text(), QStringLiteral("&No"));
        // ask() blocks in its own event loop; a zero-delay timer queues the click so that it runs
        // inside that loop.
        QTimer::singleShot(0, &p, [&] {
            QTest::mouseClick(p.findChild<QPushButton *>(button), Qt::LeftButton);
        });
        QCOMPARE(p.ask(), answer);
        // An answered prompt stops before the 61 ticks at which it gives up.
        QVERIFY(p.ticks() <= 60);
    }

    // Unanswered, the prompt gives up after more than 60 ticks with "stop";
    // shown again, it counts its minute from the start.
    void promptGivesUpOnItsOwn()
    {
        frmNoResponse p(30);
        // With no click, ask() returns 0, the same as No.
        QCOMPARE(p.ask(), 0);
        QCOMPARE(p.ticks(), 61);
        // Shown a second time, it counts from zero again, so the tick count is 61 once more rather
        // than growing.
        QCOMPARE(p.ask(), 0);
        QCOMPARE(p.ticks(), 61);
    }

    void promptClosedFromOutside()
    {
        frmNoResponse p(30);
        QTimer::singleShot(0, &p, [&] { p.closeFromOutside(); });
        // Closing from outside returns -1, which sets it apart from Yes (1) and No (0).
        QCOMPARE(p.ask(), -1);
    }
};

QTEST_MAIN(TestSendRunDialogs)
#include "tst_sendrun_dialogs.moc"
