// tellaro-demo-setup: writes a small demo data folder and settings file for
// trying Tellaro against the simulator, through the program's own file code
// so that the files are exactly what the program reads.
#include "store/datafiles.h"
#include "store/datafolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cstdio>

namespace {

bool saved(const FileResult &r)
{
    if (!r.ok())
        std::fprintf(stderr, "tellaro-demo-setup: %s\n", qPrintable(r.message));
    return r.ok();
}

ServiceCentre centre(const QString &name, const QString &password, const QString &number)
{
    ServiceCentre c;
    c.ProviderName = name;
    c.Password = password;
    c.TapiDevice = QStringLiteral("0"); // the first modem of [Modems]: the simulator
    c.CountryCode = QStringLiteral("44");
    c.AreaCode = QStringLiteral("20");
    c.Number = number;
    c.ProviderMaxChars = QStringLiteral("160");
    c.ProviderAutoSplit = 0;
    c.ProviderMultiMessage = 1;
    c.MaxMessages = QStringLiteral("5");
    return c;
}

DirectoryEntry person(const QString &name, const QString &number, const QString &service)
{
    return DirectoryEntry {name, QStringLiteral("44"), QStringLiteral("07700"), number, service};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tellaro-demo-setup"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Writes a demo data folder DIR (two service centres, a few directory entries, one group)\n"
        "and a settings file naming the simulator's modem."));
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("The data folder to fill (TELLARO_HOME)."));
    p.addOptions({
        {QStringLiteral("ini"), QStringLiteral("Settings file to write (…/Tellaro/Tellaro.ini)."), QStringLiteral("FILE")},
        {QStringLiteral("port"), QStringLiteral("The simulator's modem port."), QStringLiteral("PATH")},
        {QStringLiteral("tap-number"), QStringLiteral("Number of the TAP centre (5550100)."), QStringLiteral("N"), QStringLiteral("5550100")},
        {QStringLiteral("orange-number"), QStringLiteral("Number of the Orange centre (5550120)."), QStringLiteral("N"), QStringLiteral("5550120")},
        {QStringLiteral("password"), QStringLiteral("The TAP centre's password (DEMO)."), QStringLiteral("PW"), QStringLiteral("DEMO")},
        {QStringLiteral("reset"), QStringLiteral("Rewrite the data files and settings even when a demo folder is there already.")},
    });
    p.process(app);
    if (p.positionalArguments().size() != 1 || !p.isSet(QStringLiteral("ini")) || !p.isSet(QStringLiteral("port")))
        p.showHelp(2);

    const DataFolder folder {QDir(p.positionalArguments().first()).absolutePath()};
    if (!QDir().mkpath(folder.dataDir()) || !QDir().mkpath(folder.outbox())) {
        std::fprintf(stderr, "tellaro-demo-setup: cannot create %s\n", qPrintable(folder.root));
        return 1;
    }

    // A second run keeps what the user did in the demo folder; only the
    // modem's port, which changes with every simulator, is written again.
    const bool reset = p.isSet(QStringLiteral("reset"));
    const bool writeData = reset || !QFileInfo::exists(folder.smsc());

    const QString tapName = QStringLiteral("Demo Paging TAP");
    const QString orangeName = QStringLiteral("Orange Demo");
    // Stored sorted by name, as the program keeps the table.
    const QVector<ServiceCentre> centres {
        centre(tapName, p.value(QStringLiteral("password")), p.value(QStringLiteral("tap-number"))),
        centre(orangeName, QString(), p.value(QStringLiteral("orange-number"))),
    };
    const QVector<DirectoryEntry> phones {
        person(QStringLiteral("Alice"), QStringLiteral("900001"), tapName),
        person(QStringLiteral("Bob"), QStringLiteral("900002"), QString()),
        person(QStringLiteral("Carol"), QStringLiteral("900003"), orangeName),
    };
    const QString group = QStringLiteral("Demo Team");
    if (writeData
        && (!saved(DataFiles::saveServiceCentres(folder.smsc(), centres))
        || !saved(DataFiles::saveDirectory(folder.phones(), phones))
        || !saved(DataFiles::saveNames(folder.groups(), {NameRecord {group}}))
        || !saved(DataFiles::saveNames(folder.groupMembers(group),
                                       {NameRecord {QStringLiteral("Alice")},
                                        NameRecord {QStringLiteral("Bob")}}))))
        return 1;

    const QString ini = p.value(QStringLiteral("ini"));
    QDir().mkpath(QFileInfo(ini).absolutePath());
    QSettings s(ini, QSettings::IniFormat);
    if (reset)
        s.clear();
    s.remove(QStringLiteral("Modems"));
    s.beginWriteArray(QStringLiteral("Modems"), 1);
    s.setArrayIndex(0);
    s.setValue(QStringLiteral("Name"), QStringLiteral("Tellaro simulator modem"));
    s.setValue(QStringLiteral("Port"), p.value(QStringLiteral("port")));
    s.endArray();
    const auto setOnce = [&s](const char *key, const QString &value) {
        if (!s.contains(QLatin1String(key)))
            s.setValue(QLatin1String(key), value);
    };
    setOnce("SMSC/Default", tapName);
    // The centres' own country and area: their numbers are dialled as they are.
    setOnce("Location/CountryCode", QStringLiteral("44"));
    setOnce("Location/CityCode", QStringLiteral("20"));
    setOnce("Queue/View", QStringLiteral("1"));
    setOnce("Group/View", QStringLiteral("1"));
    s.sync();
    if (s.status() != QSettings::NoError) {
        std::fprintf(stderr, "tellaro-demo-setup: cannot write %s\n", qPrintable(ini));
        return 1;
    }
    std::printf("Demo data in %s (%s), settings in %s\n", qPrintable(folder.root),
                writeData ? "written" : "kept from an earlier run", qPrintable(ini));
    return 0;
}
