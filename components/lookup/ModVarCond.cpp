/*
 * Holds the one set of lookup values, built on the first call.
 */
#include "components/lookup/ModVarCond.h"

namespace fx::lookup {

ModVarCond& varCond()
{
    static ModVarCond values;
    return values;
}

} // namespace fx::lookup
