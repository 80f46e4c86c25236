#include "directline.h"

#include "call.h"
#include "modem.h"
#include "recorder.h"

DirectLine::DirectLine(const CentreConfig &centre, const QString &number, Recorder *recorder,
                       QObject *parent)
    : QObject(parent), m_centre(centre), m_number(number), m_recorder(recorder)
{
}

void DirectLine::opened()
{
    if (!m_call)
        startCall();
}

void DirectLine::input(const QByteArray &bytes)
{
    if (!m_call)
        startCall();
    m_call->fromCaller(bytes);
}

void DirectLine::closed()
{
    if (!m_call)
        return;
    m_call->hangUpByCaller();
    endCall();
}

void DirectLine::startCall()
{
    m_call = new Call(m_centre, m_number, Modem::nextCallId(), m_recorder, this);
    m_recorder->event(m_call->id(), QStringLiteral("direct line to %1 (%2)")
                                        .arg(m_centre.name, protocolName(m_centre.protocol)));
    connect(m_call, &Call::toCaller, this, &DirectLine::output);
    connect(m_call, &Call::ended, this, &DirectLine::endCall);
    m_call->start();
}

void DirectLine::endCall()
{
    if (m_call)
        m_call->deleteLater();
    m_call = nullptr;
}
