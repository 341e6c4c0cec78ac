#pragma once
// Secrets an older version kept in clear, put into their stored form once the schema is
// current: the operators' and the master password one-way (they are only compared), the
// secrets the suite hands on to its peers (SMTP, SMS gateways, web scripts) sealed with
// the installation key (they must be read back).
#include <functional>

namespace fx::db {
class Connection;
}
namespace fx::os {
class SecretStore;
}

namespace fx::frame {

// Reads first and writes only what is still in clear, in one write transaction, so a start
// on a database already protected writes nothing. Returns how many values it changed. The
// store is asked for only when something is to be sealed (its key file is made then).
int ProteggiSegretiInChiaro(fx::db::Connection& cn, const std::function<const fx::os::SecretStore&()>& segreti);

} // namespace fx::frame
