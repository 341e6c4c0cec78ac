/*
 * Returns the FIXORA_VERSIONE macro, which must be a string literal.
 */
#include "platform/os/Versione.h"

namespace fx::os {

QString versioneProgramma()
{
    return QStringLiteral(FIXORA_VERSIONE);
}

} // namespace fx::os
