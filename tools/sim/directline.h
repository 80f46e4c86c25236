#pragma once
// A terminal wired straight to the caller's serial port, no modem between:
// the centre is there as soon as the port is opened (or first spoken to),
// closing the port ends the session, and after the centre has finished a
// session the next bytes start a new one, as a terminal that is always
// listening does.
#include "phonebook.h"

#include <QObject>

class Call;
class Recorder;

class DirectLine : public QObject
{
    Q_OBJECT
public:
    DirectLine(const CentreConfig &centre, const QString &number, Recorder *recorder,
               QObject *parent = nullptr);

    void opened();
    void input(const QByteArray &bytes);
    void closed();

Q_SIGNALS:
    void output(const QByteArray &bytes);

private:
    void startCall();
    void endCall();

    const CentreConfig m_centre;
    const QString m_number;
    Recorder *m_recorder;
    Call *m_call = nullptr;
};
