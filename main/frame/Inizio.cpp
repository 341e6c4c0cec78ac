#include "main/frame/Inizio.h"

#include "main/frame/Operatori.h"
#include "main/frame/frmInputBox.h"
#include "shared/programma/Errori.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"

#include <QLabel>
#include <QLineEdit>

namespace fx::frame {

bool ChiediPasswordMaster()
{
    const std::optional<QString> risposta = fx::ui::InputBoxOrCancel(
        QStringLiteral("Inserire la password Master"), QStringLiteral("Area protetta"), QString(), true);
    // Cancel refuses even when no master password is set.
    if (!risposta)
        return false;
    bool corretta = false;
    if (!Intercetta([&] {
            auto cn = fx::db::Connection::open(ContestoProgramma().StrConnessioneCorrente);
            corretta = VerificaPasswordMaster(*cn, *risposta);
        }))
        return false;
    if (!corretta)
        fx::ui::MsgBox(QStringLiteral("La password digitata non è corretta"), fx::ui::Critical, QStringLiteral("Errore"));
    return corretta;
}

QString RiconoscimentoUtente(const QString& strConn)
{
    frmInputBox dialogo;
    dialogo.setWindowTitle(QStringLiteral("Riconoscimento Utente"));
    dialogo.lblDescrizioneInput->setText(QStringLiteral("Codice Identificativo (Password)"));
    dialogo.txtInputString->clear();
    dialogo.StrConn = strConn;
    dialogo.exec();
    const QString risultato = dialogo.strOperatore;
    if (risultato != QLatin1String("-1"))
        ContestoProgramma().NomeOperatoreCorrente = risultato;
    return risultato;
}

} // namespace fx::frame
