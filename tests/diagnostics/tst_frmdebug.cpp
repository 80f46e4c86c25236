#include "diagnostics/debugpanes.h"
#include "diagnostics/frmdebug.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

class tst_frmDebug : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void layout();
    void panesFollowWhileHidden();
    void exitAndShowKeepsTapiPane();
    void staysAboveOwner();
};

void tst_frmDebug::layout()
{
    DebugPanes panes;
    frmDebug w(&panes);
    QCOMPARE(w.windowTitle(), QStringLiteral("Debug"));
    const struct { const char *name; const char *text; } labels[] = {
        {"lblTAPI", "TAPI Messages:"}, {"lblSent", "Data Transmitted:"},
        {"lblReceived", "Data Received:"}};
    for (const auto &l : labels) {
        auto *label = w.findChild<QLabel *>(QLatin1String(l.name));
        QVERIFY2(label, l.name);
        QCOMPARE(label->text(), QLatin1String(l.text));
    }
    for (const char *name : {"Text1", "ToServer", "FromServer"})
        QVERIFY2(w.findChild<QPlainTextEdit *>(QLatin1String(name)), name);
    const struct { const char *name; const char *text; bool enabled; } buttons[] = {
        {"cmdSave", "Save To File", true}, {"cmdSystem", "System Info", true},
        {"cmdExit", "Exit", true}};
    for (const auto &b : buttons) {
        auto *button = w.findChild<QPushButton *>(QLatin1String(b.name));
        QVERIFY2(button, b.name);
        QCOMPARE(button->text(), QLatin1String(b.text));
        QCOMPARE(button->isEnabled(), b.enabled);
    }
}

void tst_frmDebug::panesFollowWhileHidden()
{
    DebugPanes panes;
    frmDebug w(&panes);
    QVERIFY(!w.isVisible());
    panes.AppendTapiLog(QStringLiteral("Success! - lineInitialize"));
    panes.mirrorReceived(QByteArray("ID=\r"));
    QVERIFY(w.Text1->toPlainText().contains(QStringLiteral("001: Success! - lineInitialize")));
    QCOMPARE(w.FromServer->toPlainText(), QStringLiteral("ID=<13>"));
    QCOMPARE(w.ToServer->toPlainText(), QStringLiteral("......."));
}

void tst_frmDebug::exitAndShowKeepsTapiPane()
{
    DebugPanes panes;
    frmDebug w(&panes);
    panes.AppendTapiLog(QStringLiteral("Success! - lineMakeCall"));
    panes.mirrorSent(QStringLiteral("\r"));
    panes.mirrorReceived(QByteArray("ID="));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.cmdExit, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    w.show();
    QVERIFY(w.Text1->toPlainText().contains(QStringLiteral("001: Success! - lineMakeCall")));
    QVERIFY(w.ToServer->toPlainText().isEmpty());
    QVERIFY(w.FromServer->toPlainText().isEmpty());
    QVERIFY(panes.toServer().isEmpty() && panes.fromServer().isEmpty());
}

void tst_frmDebug::staysAboveOwner()
{
    DebugPanes panes;
    QWidget owner;
    auto *w = new frmDebug(&panes, &owner);
    QCOMPARE(w->parentWidget(), &owner);
    QVERIFY(w->isWindow());
}

QTEST_MAIN(tst_frmDebug)
#include "tst_frmdebug.moc"
