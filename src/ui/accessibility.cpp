#include "ui/accessibility.h"

#include <QWidget>

namespace Accessibility {

void describeFromHelp(QWidget *window)
{
    if (!window)
        return;
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets)
        if (w->accessibleDescription().isEmpty() && !w->whatsThis().isEmpty())
            w->setAccessibleDescription(w->whatsThis());
}

} // namespace Accessibility
