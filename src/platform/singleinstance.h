#pragma once
// One running copy per data folder. The first copy listens on a local socket
// whose name is derived from the data folder; a later copy connects, asks the
// first to come to the front and press Enter on its focused control, waits
// for that to be done and ends.
#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString serverName(const QString &dataFolder);

    // Decides which copy this is: true when this process is now the running
    // copy (it listens), false when another copy answered and has been
    // activated; the caller then ends.
    bool claim(int answerTimeoutMs = 5000);
    // Stops being the running copy, so a copy started next can claim.
    void release();

Q_SIGNALS:
    // A later copy asked for the front. The handler runs synchronously and
    // the later copy is told "done" once it returns.
    void activationRequested();

private:
    bool tellRunningCopy(int answerTimeoutMs);
    void handleConnection();

    QString m_name;
    QLocalServer *m_server = nullptr;
};
