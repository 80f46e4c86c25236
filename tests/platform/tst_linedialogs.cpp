// The line layer's dialogs and settings: the add-modem dialog's port
// choices, the modems list with its query test, the dialling location, and
// the default country code from the locale's territory.
#include "line/tst_tapisubs_fixture.h"

#include "platform/telephony/telephonydialogs.h"
#include "support/layoutcheck.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using namespace LineTest;
using namespace Telephony;

class tst_LineDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void territoryCountryCode_data();
    void territoryCountryCode();
    void portSpecs_data();
    void portSpecs();
    void addModemPorts();
    void modemsListAddRemoveQuery();
    void locationDialogSavesAndPreviews();
    void modemListBounded_data();
    void modemListBounded();
    void dialogsGrowWithFont_data();
    void dialogsGrowWithFont();

private:
    QScopedPointer<QTemporaryDir> m_settings;
};

void tst_LineDialogs::initTestCase()
{
    m_settings.reset(isolateSettings());
}

void tst_LineDialogs::territoryCountryCode_data()
{
    QTest::addColumn<QLocale::Territory>("territory");
    QTest::addColumn<QString>("code");
    QTest::newRow("United States") << QLocale::UnitedStates << "1";
    QTest::newRow("United Kingdom") << QLocale::UnitedKingdom << "44";
    QTest::newRow("Germany") << QLocale::Germany << "49";
    QTest::newRow("Czechia, named differently") << QLocale::CzechRepublic << "420";
    QTest::newRow("South Korea, named differently") << QLocale::SouthKorea << "82";
    QTest::newRow("no territory") << QLocale::AnyTerritory << "1";
    QTest::newRow("not in the table") << QLocale::Antarctica << "1";
}

void tst_LineDialogs::territoryCountryCode()
{
    QFETCH(QLocale::Territory, territory);
    QFETCH(QString, code);
    QCOMPARE(countryCodeForTerritory(territory), code);
}

void tst_LineDialogs::portSpecs_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("number");
    QTest::newRow("serial") << "/dev/ttyUSB0" << int(PortSpec::Hayes) << "/dev/ttyUSB0" << 0;
    QTest::newRow("direct") << "direct:/dev/ttyS1" << int(PortSpec::Direct) << "/dev/ttyS1" << 0;
    QTest::newRow("tcp") << "tcp:127.0.0.1:5000" << int(PortSpec::Tcp) << "127.0.0.1" << 5000;
    QTest::newRow("tls") << "tls:pager.example.net:6001" << int(PortSpec::Tls) << "pager.example.net" << 6001;
    QTest::newRow("ipv6") << "tcp:[::1]:5000" << int(PortSpec::Tcp) << "::1" << 5000;
    QTest::newRow("relative path") << "ttyS0" << int(PortSpec::Invalid) << "" << 0;
    QTest::newRow("port 0") << "tcp:host:0" << int(PortSpec::Invalid) << "" << 0;
    QTest::newRow("port too big") << "tcp:host:70000" << int(PortSpec::Invalid) << "" << 0;
    QTest::newRow("no host") << "tls::5000" << int(PortSpec::Invalid) << "" << 0;
    QTest::newRow("direct relative") << "direct:ttyS0" << int(PortSpec::Invalid) << "" << 0;
}

void tst_LineDialogs::portSpecs()
{
    QFETCH(QString, port);
    QFETCH(int, kind);
    QFETCH(QString, path);
    QFETCH(int, number);
    const PortSpec s = PortSpec::parse(port);
    QCOMPARE(int(s.kind), kind);
    QCOMPARE(s.path, path);
    QCOMPARE(int(s.port), number);
}

void tst_LineDialogs::addModemPorts()
{
    AddModemDialog d;
    // Pseudo-terminals are never offered; a typed path is taken.
    for (int i = 0; i < d.cboPort->count(); ++i)
        QVERIFY(!d.cboPort->itemData(i).toString().startsWith(QLatin1String("/dev/pts")));
    d.txtName->setText(QStringLiteral("Pager line"));
    d.optSerial->setChecked(true);
    d.cboPort->setCurrentText(QStringLiteral("/dev/pts/7"));
    QCOMPARE(d.modem().port, QStringLiteral("/dev/pts/7"));
    d.optDirect->setChecked(true);
    QCOMPARE(d.modem().port, QStringLiteral("direct:/dev/pts/7"));
    d.optNetwork->setChecked(true);
    QVERIFY(!d.cboPort->isEnabled());
    d.txtHost->setText(QStringLiteral("pager.example.net"));
    d.txtNetPort->setValue(6001);
    QCOMPARE(d.modem().port, QStringLiteral("tls:pager.example.net:6001")); // TLS first
    d.cboNetwork->setCurrentIndex(d.cboNetwork->findData(QStringLiteral("tcp")));
    QCOMPARE(d.modem().port, QStringLiteral("tcp:pager.example.net:6001"));
    QCOMPARE(d.modem().name, QStringLiteral("Pager line"));

    // Editing starts from the modem as it is.
    AddModemDialog edit(nullptr, {QStringLiteral("Old"), QStringLiteral("tcp:10.0.0.1:99"), {}});
    QVERIFY(edit.optNetwork->isChecked());
    QCOMPARE(edit.txtHost->text(), QStringLiteral("10.0.0.1"));
    QCOMPARE(edit.modem().port, QStringLiteral("tcp:10.0.0.1:99"));

    // A relative path is refused and the dialog stays open.
    AddModemDialog bad;
    bad.optSerial->setChecked(true);
    bad.cboPort->setCurrentText(QStringLiteral("ttyS0"));
    bad.show();
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            box->reject();
    });
    bad.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    QVERIFY(bad.isVisible());
    QCOMPARE(bad.result(), 0);
}

void tst_LineDialogs::modemsListAddRemoveQuery()
{
    if (!Sim::available())
        QSKIP("tellaro-sim is not built");
    Sim sim({});
    QVERIFY(!sim.port().isEmpty());
    setModems({{QStringLiteral("Missing"), QStringLiteral("/dev/tellaro-no-such-modem"), {}}});
    ModemsDialog d;
    QCOMPARE(d.lstModems->count(), 1);
    QVERIFY(d.lstModems->item(0)->text().contains(QStringLiteral("no such device")));

    QTimer::singleShot(0, [&] {
        auto *add = qobject_cast<AddModemDialog *>(QApplication::activeModalWidget());
        QVERIFY(add);
        add->txtName->setText(QStringLiteral("Simulated"));
        add->optSerial->setChecked(true);
        add->cboPort->setCurrentText(sim.port());
        add->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    d.findChild<QPushButton *>(QStringLiteral("cmdAdd"))->click();
    QCOMPARE(d.lstModems->count(), 2);
    QCOMPARE(d.lstModems->currentRow(), 1);

    d.findChild<QPushButton *>(QStringLiteral("cmdQuery"))->click();
    const QString answer = d.txtQuery->toPlainText();
    QVERIFY2(!answer.isEmpty() && !answer.contains(QStringLiteral("did not answer"))
                 && !answer.contains(QStringLiteral("cannot be opened"))
                 && !answer.contains(QStringLiteral("in use")),
             qPrintable(answer));

    d.lstModems->setCurrentRow(0);
    d.findChild<QPushButton *>(QStringLiteral("cmdRemove"))->click();
    QCOMPARE(d.lstModems->count(), 1);
    // Nothing is written until OK.
    QCOMPARE(loadModems().size(), 1);
    QCOMPARE(loadModems().at(0).name, QStringLiteral("Missing"));
    d.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    saveModems(d.modems()); // what editModems does on OK
    const QVector<ModemEntry> saved = loadModems();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.at(0).name, QStringLiteral("Simulated"));
    QCOMPARE(saved.at(0).port, sim.port());
}

void tst_LineDialogs::locationDialogSavesAndPreviews()
{
    setLocation(QStringLiteral("44"), QStringLiteral("20"));
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<DialLocationDialog *>(QApplication::activeModalWidget());
        QVERIFY(d);
        QCOMPARE(d->txtCountryCode->text(), QStringLiteral("44"));
        QCOMPARE(d->txtLongDistance->text(), QStringLiteral("0"));
        d->txtOutsideLine->setText(QStringLiteral("9,"));
        d->txtSample->setText(QStringLiteral("+44 (161) 496 0000"));
        QCOMPARE(d->txtSampleResult->text(), QStringLiteral("9,01614960000"));
        d->optPulse->setChecked(true);
        d->accept();
    });
    QVERIFY(editDialLocation(nullptr));
    const DialLocation loc = loadLocation();
    QCOMPARE(loc.outsideLine, QStringLiteral("9,"));
    QVERIFY(loc.pulse);
    QCOMPARE(loc.cityCode, QStringLiteral("20"));

    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<DialLocationDialog *>(QApplication::activeModalWidget());
        QVERIFY(d);
        d->txtCityCode->setText(QStringLiteral("999"));
        d->reject();
    });
    QVERIFY(!editDialLocation(nullptr));
    QCOMPARE(loadLocation().cityCode, QStringLiteral("20"));
}

// A long modem name with the reason its port cannot be used, and the
// sample number and its translation, are shown whole at any font size.
void tst_LineDialogs::dialogsGrowWithFont_data()
{
    QTest::addColumn<qreal>("points");
    QTest::newRow("9 points") << 9.0;
    QTest::newRow("12 points") << 12.0;
    QTest::newRow("16 points") << 16.0;
}

void tst_LineDialogs::dialogsGrowWithFont()
{
    QFETCH(qreal, points);
    LayoutCheck::FontSize font(points);
    setModems({{QStringLiteral("Hayes Accura 56K Voice Fax"), QStringLiteral("tcp:localhost:5000"), {}}});
    ModemsDialog modems;
    modems.show();
    QVERIFY(QTest::qWaitForWindowExposed(&modems));
    const QListWidgetItem *item = modems.lstModems->item(0);
    QVERIFY(modems.lstModems->viewport()->width()
            >= modems.lstModems->fontMetrics().horizontalAdvance(item->text()));
    QStringList faults = LayoutCheck::faults(&modems);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));

    DialLocationDialog location(loadLocation());
    location.show();
    QVERIFY(QTest::qWaitForWindowExposed(&location));
    faults = LayoutCheck::faults(&location);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    location.txtSample->setText(QStringLiteral("x"));
    QCOMPARE(location.txtSampleResult->text(), QStringLiteral("(not a number that can be dialled)"));
    faults = LayoutCheck::faults(&location);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

QTEST_MAIN(tst_LineDialogs)
#include "tst_linedialogs.moc"

void tst_LineDialogs::modemListBounded_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QList<int>>("present");   // entry numbers written to the file
    QTest::addColumn<int>("loaded");
    QTest::addColumn<bool>("warned");
    QTest::newRow("huge size, two entries") << "2000000000" << QList<int>{1, 2} << 2 << true;
    QTest::newRow("gap kept in place") << "3" << QList<int>{1, 3} << 3 << false;
    QTest::newRow("size past the entries") << "10" << QList<int>{1} << 1 << false;
    QTest::newRow("entries past the bound") << "300" << QList<int>{1, 256, 300} << 256 << true;
    QTest::newRow("entry past the size") << "1" << QList<int>{1, 2} << 1 << false;
    QTest::newRow("negative size") << "-5" << QList<int>{1} << 0 << false;
}

// The settings file is the user's text: a size of two thousand million must
// not make the program build that many modems and die.
void tst_LineDialogs::modemListBounded()
{
    QFETCH(QString, size);
    QFETCH(QList<int>, present);
    QFETCH(int, loaded);
    QFETCH(bool, warned);
    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tellaro"),
                    QStringLiteral("Tellaro"));
        s.remove(QStringLiteral("Modems"));
        s.setValue(QStringLiteral("Modems/size"), size);
        for (int i : present) {
            s.setValue(QStringLiteral("Modems/%1/Name").arg(i), QStringLiteral("Modem %1").arg(i));
            s.setValue(QStringLiteral("Modems/%1/Port").arg(i), QStringLiteral("/dev/null"));
        }
    }
    if (warned)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("only the first 256 modems")));
    const QVector<ModemEntry> modems = loadModems();
    QCOMPARE(modems.size(), loaded);
    for (int i : present) {
        if (i <= loaded)
            QCOMPARE(modems.at(i - 1).name, QStringLiteral("Modem %1").arg(i));
    }
    setModems({});
}
