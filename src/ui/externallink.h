#pragma once
// Opening the support addresses in the user's mail program or browser. Many
// Linux desktops have neither set up, and the desktop's opener then fails
// quietly; the user is then shown the address in a box they can copy it from.
#include <QUrl>

#include <functional>

class QWidget;

namespace ExternalLink {

inline constexpr const char *kSupportMail = "mailto:support@tellaro.org?subject=Tellaro";
inline constexpr const char *kSupportWeb = "https://www.tellaro.org/";

// Returns true when a program accepted the address. Otherwise a message
// box shows the address (selectable) and false is returned.
bool open(const QUrl &url);

// The text a user needs to reach the address by hand: the mail address of
// a mailto: link, the whole address otherwise.
QString readableAddress(const QUrl &url);

// Tests replace the desktop's opener; an empty function restores it.
using Opener = std::function<bool(const QUrl &)>;
Opener setOpener(Opener opener);

} // namespace ExternalLink
