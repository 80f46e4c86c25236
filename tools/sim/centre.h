#pragma once
// The far end of a call: a paging terminal speaking TAP, or one of the menu
// dialogues of the mobile networks. A centre only sees bytes: the call feeds
// it what the caller sent and forwards what it says; when the centre is done
// it drops the line, which the modem reports as NO CARRIER.
//
// Everything a centre says goes through one ordered queue, so that the
// "slow" behaviour (a delay before every reply) and the pauses before a
// re-prompt or a hang-up never reorder its replies.
#include "phonebook.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

class Recorder;

class Centre : public QObject
{
    Q_OBJECT
public:
    static Centre *create(const CentreConfig &cfg, const QString &dialled, int call,
                          Recorder *recorder, QObject *parent);

    void start();
    void receive(const QByteArray &bytes);
    // The caller went away: say nothing more.
    void carrierLost();
    bool hasEnded() const { return m_ended; }

Q_SIGNALS:
    void output(const QByteArray &bytes);
    void dropped(); // the centre hung up; everything it said came before

protected:
    Centre(const CentreConfig &cfg, const QString &dialled, int call, Recorder *recorder,
           QObject *parent);
    virtual void connected() = 0;
    virtual void received(const QByteArray &bytes) = 0;

    void say(const QByteArray &bytes, int pauseMs = 0);
    void sayText(const QString &text, int pauseMs = 0);
    void dropLine(int pauseMs = 0);
    // Whether the configured refusal applies to this recipient.
    bool refuses(const QString &recipient) const;
    bool limitReached() const { return m_cfg.maxBlocks > 0 && m_accepted >= m_cfg.maxBlocks; }
    void recordMessage(const QString &recipient, const QByteArray &text, bool accepted,
                       const QString &reason = {});

    const CentreConfig m_cfg;
    const QString m_dialled;
    const int m_call;
    Recorder *const m_recorder;

private:
    void pump();
    void sendNoise();

    struct Item {
        qint64 due;
        QByteArray bytes;
        bool drop;
    };
    QList<Item> m_queue;
    QTimer m_queueTimer;
    QTimer m_dropAfterTimer;
    QTimer m_noiseTimer;
    QElapsedTimer m_clock;
    qint64 m_lastDue = 0;
    int m_accepted = 0;
    bool m_ended = false;
};
