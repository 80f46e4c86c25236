#pragma once
// CallView: what a call session shows and asks. The main window implements
// it; tests implement it with a recorder. Everything here is display or a
// question to the user: the session takes no decision from what a view shows.
#include "store/records.h"

#include <QString>

class CallView
{
public:
    virtual ~CallView() = default;

    // The status line.
    virtual void showCallStatus(const QString &text) = 0;
    // The call state as it arrived (the line library's numeric state), for
    // the window's passive mirror of the last call state.
    virtual void showCallState(quint32 state) = 0;
    // The message being dialled, shown in the compose panel.
    virtual void showHead(const QueueEntry &head) = 0;
    // After a hang-up: the location's country code, no recipient or
    // message, the default centre selected.
    virtual void resetComposePanel() = 0;
    // Stop on, send and queue off while calling; the other way round after.
    virtual void setCallingState(bool calling) = 0;
    virtual void disableStopIcon() = 0;

    // A Yes/No question; true for Yes.
    virtual bool askYesNo(const QString &prompt) = 0;
    // The no-response prompt, modal: 1 (Yes), 0 (No or its own time limit)
    // or -1 when closeNoResponsePrompt() closed it.
    virtual int showNoResponsePrompt(int timeoutSeconds) = 0;
    virtual void closeNoResponsePrompt() = 0;
};
