#pragma once
// Set-up shared by tests that run the program's windows or write its files:
// a settings store and a data folder of the test's own, message boxes
// answered by a recorder, and a service centre with the values most tests
// use.
#include "store/datafolder.h"
#include "store/records.h"
#include "ui/showmessage.h"

#include <QList>
#include <QString>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace TestEnv {

// $XDG_CONFIG_HOME for a whole test file (useConfig, from initTestCase) and
// a fresh $TELLARO_HOME for each test (newHome, from init). Each is false
// when its folder could not be made.
class Folders
{
public:
    bool useConfig()
    {
        if (!m_config.isValid())
            return false;
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        return true;
    }

    bool newHome()
    {
        m_home = std::make_unique<QTemporaryDir>();
        if (!m_home->isValid())
            return false;
        qputenv("TELLARO_HOME", m_home->path().toUtf8());
        return true;
    }

    // Settings cleared and a new home: each test starts as a new user.
    bool freshStart()
    {
        QSettings ini(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tellaro"),
                      QStringLiteral("Tellaro"));
        ini.clear();
        ini.sync();
        return newHome();
    }

    QString config() const { return m_config.path(); }
    QString home() const { return m_home ? m_home->path() : QString(); }
    DataFolder folder() const { return DataFolder{home()}; }

private:
    QTemporaryDir m_config;
    std::unique_ptr<QTemporaryDir> m_home;
};

struct Prompt {
    QString text;
    int style; // the numeric style, as scripts and the log know it
    QString title;
};

// An answerer for setMessageAnswerer: every prompt is appended to *prompts
// and answered with *answer as it is at that moment (Ok without one).
inline MessageAnswerer recordPrompts(QList<Prompt> *prompts, const MsgResult *answer = nullptr)
{
    return [prompts, answer](const QString &text, MsgStyle style, const QString &title) {
        prompts->append({text, int(style), title});
        return answer ? *answer : MsgResult::Ok;
    };
}

// For a test file that opens the program's windows (from initTestCase): a
// settings store of its own, no automation published on a shared bus (other
// tests own it), and every prompt recorded as recordPrompts does. False when
// the settings folder could not be made.
inline bool useForWindowTests(Folders &folders, QList<Prompt> *prompts,
                              const MsgResult *answer = nullptr)
{
    if (!folders.useConfig())
        return false;
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    setMessageAnswerer(recordPrompts(prompts, answer));
    return true;
}

// Dialled on modem 0 at +1 (800) 5550100; 160 characters a message, up to
// five messages a call.
inline ServiceCentre centre(const QString &name)
{
    ServiceCentre c;
    c.ProviderName = name;
    c.TapiDevice = QStringLiteral("0");
    c.CountryCode = QStringLiteral("1");
    c.AreaCode = QStringLiteral("800");
    c.Number = QStringLiteral("5550100");
    c.ProviderMaxChars = QStringLiteral("160");
    c.MaxMessages = QStringLiteral("5");
    return c;
}

} // namespace TestEnv
