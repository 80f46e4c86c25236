#pragma once
// Why a serial port cannot be used, in words a user can act on. A missing
// device, a device the user has no rights to (its group, and whether
// joining that group would help), a port another program holds (which one,
// where the system lets us see it) and a path that is no serial device each
// get a sentence that says what to do about it. The line layer logs it, the
// modem dialogs show it; the modem list itself still says "Not Available".
#include <QString>

namespace Telephony {

struct PortProblem {
    enum Kind { None, Missing, NoPermission, InUse, NotSerial, Unusable, BadPort };
    Kind kind = None;
    QString port;        // the device path (the whole Port value for BadPort)
    QString user;        // the user the program runs as
    QString owner;       // the device's owner and group, and its mode bits
    QString group;
    quint32 mode = 0;
    bool groupMayUse = false;    // the group may read and write the device
    bool memberOnRecord = false; // the user is in the group, but not in this session
    QString holder;      // the program holding the port, when it could be found
    qint64 holderPid = 0;
    QString detail;      // the system's own words (Unusable)

    bool ok() const { return kind == None; }
    // A few words for a list entry ("no such device").
    QString summary() const;
    // The full sentence: what is wrong and what to do.
    QString explanation() const;
};

// Looks at a device path without opening it: exists, may be read and
// written by us, is a character device.
PortProblem inspectDevice(const QString &path);
// What a failed open() of path (its errno) means.
PortProblem problemFromErrno(const QString &path, int error);
// The port is held (an exclusive open or a lock of another holder); finds
// which process has it open, where /proc lets us see.
PortProblem portInUse(const QString &path);
// A Port value that names no device, direct line or network terminal.
PortProblem badPort(const QString &port);

} // namespace Telephony
