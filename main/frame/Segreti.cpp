#include "main/frame/Segreti.h"

#include "main/frame/PasswordOperatore.h"
#include "platform/db/Connection.h"
#include "platform/os/SecretStore.h"

#include <QStringList>
#include <vector>

namespace fx::frame {

namespace {

enum class Forma { Hash, Sigillo };

// One stored secret: the statement that lists it (key, value) and the one that rewrites it.
struct Segreto {
    const char* tabella;
    const char* leggi;
    const char* scrivi; // parameters: the new value, the key, the old value
    Forma forma;
};

const Segreto Segreti[] = {
    {"TOperatori", "Select NomeOperatore, PwdOperatore From TOperatori",
        "Update TOperatori Set PwdOperatore = ? Where NomeOperatore = ? And PwdOperatore = ?", Forma::Hash},
    {"TImpostazioni", "Select ID, PasswordProtezione From TImpostazioni",
        "Update TImpostazioni Set PasswordProtezione = ? Where ID = ? And PasswordProtezione = ?", Forma::Hash},
    {"TImpostazioni", "Select ID, smsPassword From TImpostazioni",
        "Update TImpostazioni Set smsPassword = ? Where ID = ? And smsPassword = ?", Forma::Sigillo},
    {"TImpostazioni", "Select ID, PasswordInfoBip From TImpostazioni",
        "Update TImpostazioni Set PasswordInfoBip = ? Where ID = ? And PasswordInfoBip = ?", Forma::Sigillo},
    {"TImpostEmail", "Select ID, ServerSMTPPassword From TImpostEmail",
        "Update TImpostEmail Set ServerSMTPPassword = ? Where ID = ? And ServerSMTPPassword = ?", Forma::Sigillo},
    {"TConfig", "Select ID, ValoreSetting From TConfig Where NomeSetting In ('PasswordScripts', 'PSWSKey')",
        "Update TConfig Set ValoreSetting = ? Where ID = ? And ValoreSetting = ?", Forma::Sigillo},
    // One row per device: only the values still in clear are read, so a start on a database
    // already sealed reads none. The prefix is the secret store's, compared with its letter
    // case (Substr, which both engines have, gives a text without the column's case-blind
    // comparison); inChiaro below stays the judge of what is sealed.
    {"TApparecchi", "Select ID, CodicePIN From TApparecchi Where CodicePIN <> '' And Substr(CodicePIN, 1, 5) <> 'fxs1:'",
        "Update TApparecchi Set CodicePIN = ? Where ID = ? And CodicePIN = ?", Forma::Sigillo},
    {"TApparecchi",
        "Select ID, CodiceSblocco From TApparecchi Where CodiceSblocco <> '' And Substr(CodiceSblocco, 1, 5) <> 'fxs1:'",
        "Update TApparecchi Set CodiceSblocco = ? Where ID = ? And CodiceSblocco = ?", Forma::Sigillo},
};

struct DaRiscrivere {
    const Segreto* segreto;
    Value chiave;
    QString chiaro;
};

bool inChiaro(const QString& valore, Forma forma)
{
    if (valore.isEmpty())
        return false;
    return forma == Forma::Hash ? !isPasswordHash(valore) : !fx::os::SecretStore::isSealed(valore);
}

std::vector<DaRiscrivere> inChiaroNelDatabase(fx::db::Connection& cn)
{
    const QStringList tabelle = cn.catalog().tables();
    std::vector<DaRiscrivere> trovati;
    for (const Segreto& s : Segreti) {
        if (!tabelle.contains(QLatin1String(s.tabella)))
            continue;
        const auto rs = cn.openRecordset(QString::fromLatin1(s.leggi), fx::db::CursorType::Static);
        for (; !rs->eof(); rs->moveNext()) {
            const QString valore = rs->value(1).toString();
            if (inChiaro(valore, s.forma))
                trovati.push_back({&s, rs->value(0), valore});
        }
    }
    return trovati;
}

} // namespace

int ProteggiSegretiInChiaro(fx::db::Connection& cn, const std::function<const fx::os::SecretStore&()>& segreti)
{
    if (inChiaroNelDatabase(cn).empty())
        return 0;
    int cambiati = 0;
    cn.writeTransaction([&] {
        cambiati = 0;
        // Read again under the write lock: another workstation may have done it meanwhile.
        for (const DaRiscrivere& d : inChiaroNelDatabase(cn)) {
            const QString nuovo = d.segreto->forma == Forma::Hash ? HashPassword(d.chiaro) : segreti().seal(d.chiaro);
            cambiati += static_cast<int>(cn.execute(QString::fromLatin1(d.segreto->scrivi), {nuovo, d.chiave, d.chiaro}));
        }
    });
    return cambiati;
}

} // namespace fx::frame
