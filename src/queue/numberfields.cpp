#include "queue/numberfields.h"

bool isNumberFieldCharacter(QChar c)
{
    return c == u'+' || (c >= u'0' && c <= u'9');
}

bool isNumberFieldText(const QString &text)
{
    for (QChar c : text) {
        if (!isNumberFieldCharacter(c))
            return false;
    }
    return true;
}
