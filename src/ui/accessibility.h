#pragma once
// Help for screen-reader users that the windows share.
class QWidget;

namespace Accessibility {
// Gives every control below window that has What's This help and no
// accessible description that help as its description: a screen reader
// reads the description, never the What's This text. Call it once the
// window's help texts are set.
void describeFromHelp(QWidget *window);
}
