// `cmake --install` of the build tree into a staging folder (DESTDIR) under
// a prefix of its own, as a packager runs it: what lands where, that the
// files naming the program name it at the prefix rather than the staging
// folder, and that the desktop's and the manual's own checkers accept them.
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Installs the build tree once with cmake --install, staged under a temporary DESTDIR with a
// prefix of its own, then checks the staged tree. initTestCase must succeed first, because it sets
// m_root, which every later test uses to find files; when TELLARO_BUILD_DIR is unset the whole
// class is skipped. Each external program goes through run(), which waits up to two minutes and
// returns the exit code and both output streams. tool() looks a checker up on PATH, and a test
// whose checker is absent skips. The tests cover file presence and executable bits, icon sizes,
// the bus activation path, validator output, rendered manual pages and --version.
class TestInstall : public QObject
{
    Q_OBJECT

    QTemporaryDir m_destDir;
    // Empty until initTestCase succeeds; afterwards it is the staging folder followed by the
    // prefix, for example a staging folder S gives S/opt/tellaro-test.
    QString m_root; // DESTDIR + prefix
    // Passed to --prefix. Installed files must name this path, and the path must not exist on the
    // real system after installing, because DESTDIR is meant to redirect every write.
    const QString m_prefix = QStringLiteral("/opt/tellaro-test");

    // The outcome of one child process. code stays -1 when the process did not finish in time or
    // did not exit normally, so a comparison with 0 fails in both cases.
    struct Run {
        int code = -1;
        QString out;
        QString err;
    };
    // Blocks until the child ends or 120 seconds pass. On timeout it returns the default Run, with
    // code -1 and empty output.
    static Run run(const QString &program, const QStringList &args,
                   const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        Run r;
        if (!p.waitForFinished(120000))
            return r;
        // A crash gives -1 instead of whatever exitCode() reports, so a crashed tool can never
        // pass as exit code 0.
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

    // Returns an empty path when the program is not on PATH. Callers turn that into a skip, and
    // the warning names the script that installs the program.
    static QString tool(const char *name)
    {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (path.isEmpty())
            qWarning("%s is not installed (scripts/deps.sh installs it)", name);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString build = qEnvironmentVariable("TELLARO_BUILD_DIR");
        // Without a build tree there is nothing to install, and the skip here covers every test of
        // the class.
        if (build.isEmpty())
            QSKIP("TELLARO_BUILD_DIR is not set");
        QVERIFY(m_destDir.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // cmake's install step puts DESTDIR in front of every destination, so files land under the
        // temporary folder while their contents still name m_prefix.
        env.insert(QStringLiteral("DESTDIR"), m_destDir.path());
        const Run r = run(QStringLiteral(TELLARO_CMAKE_COMMAND),
                          {QStringLiteral("--install"), build, QStringLiteral("--prefix"), m_prefix},
                          env);
        // On failure, cmake's combined output becomes the failure message.
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        // Set only after a successful install; every later path is built from it.
        m_root = m_destDir.path() + m_prefix;
        // Nothing may be written outside the staging folder.
        QVERIFY(!QFileInfo::exists(m_prefix));
    }

    void installedFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        // The three programs must be executable; data files, including the compressed manual
        // pages, must not be.
        for (const char *bin : {"tellaro", "tellaro-data", "tellaro-sim"})
            QTest::newRow(bin) << QStringLiteral("bin/") + QLatin1String(bin) << true;
        for (const char *file :
             {"share/applications/org.tellaro.Tellaro.desktop",
              "share/metainfo/org.tellaro.Tellaro.metainfo.xml",
              "share/icons/hicolor/scalable/apps/org.tellaro.Tellaro.svg",
              "share/dbus-1/services/org.tellaro.Tellaro.service", "share/man/man1/tellaro.1.gz",
              "share/man/man1/tellaro-data.1.gz", "share/man/man1/tellaro-sim.1.gz"})
            QTest::newRow(file) << QString::fromLatin1(file) << false;
    }
    void installedFiles()
    {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        const QFileInfo info(m_root + u'/' + path);
        // An empty file counts as missing, and the full path is printed on failure.
        QVERIFY2(info.isFile() && info.size() > 0, qPrintable(info.filePath()));
        QCOMPARE(info.isExecutable(), executable);
    }

    // Each PNG is the size its folder promises.
    void themeIcons()
    {
        // Each hicolor folder NxN must hold an N by N image. For example, 48 looks in
        // .../48x48/apps/ and expects a 48x48 image.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            // The first arg() fills %1 with the root, and the second fills both %2 markers with
            // the size.
            const QString path = QStringLiteral("%1/share/icons/hicolor/%2x%2/apps/org.tellaro.Tellaro.png")
                                     .arg(m_root)
                                     .arg(size);
            const QImage image(path);
            QVERIFY2(!image.isNull(), qPrintable(path));
            QCOMPARE(image.size(), QSize(size, size));
            // An icon without an alpha channel fails, so every size must keep transparency.
            QVERIFY(image.hasAlphaChannel());
        }
    }

    // The bus starts the program where it will be after installation.
    void activationFileNamesInstalledProgram()
    {
        QFile f(m_root + QStringLiteral("/share/dbus-1/services/org.tellaro.Tellaro.service"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // The Exec line must quote the installed path, for example
        // Exec="/opt/tellaro-test/bin/tellaro" -Embedding, with the staging folder left out.
        QVERIFY2(text.contains(QStringLiteral("Exec=\"%1/bin/tellaro\" -Embedding").arg(m_prefix)),
                 qPrintable(text));
        // A staging path inside the file would point the bus at a folder that is gone once the
        // package is installed.
        QVERIFY(!text.contains(m_destDir.path()));
    }

    void desktopEntryValidates()
    {
        const QString validate = tool("desktop-file-validate");
        if (validate.isEmpty())
            QSKIP("desktop-file-validate is missing");
        const Run r = run(validate, {m_root + QStringLiteral("/share/applications/org.tellaro.Tellaro.desktop")});
        QCOMPARE(r.code, 0);
        // Any output at all, even a hint, fails the test, not only a nonzero exit.
        QCOMPARE(r.out + r.err, QString());
    }

    void metainfoValidates()
    {
        const QString appstream = tool("appstreamcli");
        if (appstream.isEmpty())
            QSKIP("appstreamcli is missing");
        // --no-net keeps validation offline, so remote URL checks cannot make the result depend on
        // the network.
        const Run r = run(appstream, {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                      m_root + QStringLiteral("/share/metainfo/org.tellaro.Tellaro.metainfo.xml")});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        // Errors and warnings fail; infos are advice.
        QVERIFY2(!r.out.contains(QRegularExpression(QStringLiteral("^[EW]: "),
                                                    QRegularExpression::MultilineOption)),
                 qPrintable(r.out));
    }

    // Rendered as man would show them, with every warning of the formatter on.
    void manualPagesRenderWithoutWarnings_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("name");
        // The third column is the expected NAME line text, matched after whitespace is collapsed.
        QTest::newRow("tellaro") << "tellaro" << "tellaro - send short text messages";
        QTest::newRow("tellaro-data") << "tellaro-data" << "tellaro-data - print Tellaro's data files";
        QTest::newRow("tellaro-sim") << "tellaro-sim" << "tellaro-sim - a simulated modem";
    }
    void manualPagesRenderWithoutWarnings()
    {
        QFETCH(QString, page);
        QFETCH(QString, name);
        const QString man = tool("man");
        if (man.isEmpty())
            QSKIP("man is missing");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A fixed width and a UTF-8 locale make the rendering the same whatever terminal or locale
        // runs the test.
        env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        // Pager settings are removed, so the output goes straight into the captured pipe.
        env.remove(QStringLiteral("MANPAGER"));
        env.remove(QStringLiteral("PAGER"));
        const Run r = run(man, {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"),
                                QStringLiteral("-l"), QStringLiteral("-Tutf8"), QStringLiteral("-Z"),
                                m_root + QStringLiteral("/share/man/man1/") + page + QStringLiteral(".1.gz")},
                          env);
        QCOMPARE(r.code, 0);
        // Formatter warnings arrive on standard error, so any text there fails the page.
        QCOMPARE(r.err, QString());
        // Plain text of the NAME section, without the formatter's markup.
        const Run text = run(man, {QStringLiteral("-l"), QStringLiteral("-Tascii"), QStringLiteral("-P"),
                                   QStringLiteral("cat"),
                                   m_root + QStringLiteral("/share/man/man1/") + page + QStringLiteral(".1.gz")},
                             env);
        // simplified() joins the rendered lines and runs of blanks, so the NAME line matches as
        // one string; the first 400 characters are shown on failure.
        QVERIFY2(text.out.simplified().contains(name), qPrintable(text.out.left(400)));
    }

    // The installed program runs from where it was put.
    void installedProgramRuns()
    {
        // Runs the staged binary directly from its staged path, not one found on PATH.
        const Run r = run(m_root + QStringLiteral("/bin/tellaro"), {QStringLiteral("--version")});
        QCOMPARE(r.code, 0);
        // The version text must begin with the program name and a space.
        QVERIFY(r.out.startsWith(QLatin1String("Tellaro ")));
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
