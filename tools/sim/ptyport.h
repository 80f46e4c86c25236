#pragma once
// The computer's end of the modem cable: a pseudo-terminal whose slave side
// the caller opens like a serial port. The simulator keeps a slave descriptor
// of its own open, so the master never sees a hang-up when a caller closes
// the port and the raw line settings survive between callers; an inotify
// watch on the slave device tells when callers open and close it, and the
// descriptors that other processes hold on it say who still has it: the
// last caller's close stands in for DTR dropping.
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>

class QSocketNotifier;

class PtyPort : public QObject
{
    Q_OBJECT
public:
    explicit PtyPort(QObject *parent = nullptr);
    ~PtyPort() override;
    bool open(QString *error);
    QString slavePath() const { return m_slavePath; }
    void write(const QByteArray &bytes);

Q_SIGNALS:
    void received(const QByteArray &bytes);
    void openedByCaller();
    void closedByCaller();

private:
    void readMaster();
    void readWatch();

    int m_master = -1;
    int m_slave = -1;
    int m_watch = -1;
    // Who has the port open: "pid/fd" of every descriptor on it but ours.
    QSet<QString> openers() const;
    QSet<QString> m_openers;
    static constexpr int kQuietMs = 100;
    QElapsedTimer m_lastRead;
    QString m_slavePath;
    QSocketNotifier *m_masterNotifier = nullptr;
    QSocketNotifier *m_watchNotifier = nullptr;
};
