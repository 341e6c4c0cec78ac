/*
 * Starts the card window for one command line. avvia registers the windows the card can open and
 * the card's own factory, then asks the registry for the card; the factory calls apriScheda, which
 * checks the ID, fills the shared program context and loads the form. The registrations must come
 * before the registry is asked, and the context before the form is built, since the form is
 * constructed with it.
 */
#include "card_opener/VistaPratica.h"

#include "card_opener/RigaVista.h"

#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "main/frame/FinestreAnagrafiche.h"
#include "main/notices/sms/FinestreSms.h"
#include "shared/programma/RegistroFinestre.h"

#include <QCoreApplication>

namespace fx::vista {

void impostaContesto(const frame::RigaAvvio& riga)
{
    frame::Contesto& c = frame::ContestoProgramma();
    c.CartellaProgramma = riga.cartellaPrincipale;
    c.StrConnessioneDB = c.StrConnessioneCorrente = riga.strConn;
    c.NomeOperatoreCorrente.clear();
    c.blnGestioneOperatori = false;
    c.blnAuthUserPerAction = false;
}

std::unique_ptr<jobcard::frmScheda> apriScheda(const frame::RigaAvvio& riga)
{
    // The ID is checked before the context is set, so a bad field 2 leaves the shared context as
    // it was.
    const auto id = idScheda(riga.campo(2));
    if (!id)
        return nullptr;
    impostaContesto(riga);
    auto f = std::make_unique<jobcard::frmScheda>(
        frame::ContestoProgramma(), frame::ParametriScheda{*id}, nullptr, jobcard::ProfiloScheda::vistaPratica());
    f->Form_Load();
    return f;
}

void registraVista()
{
    frame::RegistroFinestre::registra({QStringLiteral("VistaPratica"), QStringLiteral("frmScheda"), QString(),
        frame::GenereFinestra::Record, false, [](const frame::AperturaFinestra& a) -> std::unique_ptr<QWidget> {
            frame::RigaAvvio riga = a.riga;
            // Fields count from 1 with the connection first: key 57 gives {conn, "57"}, and
            // campo(2) then reads "57".
            if (a.chiave > 0)
                riga.campi = QStringList{riga.strConn, QString::number(a.chiave)};
            return apriScheda(riga);
        }});
}

bool avvia(const frame::RigaAvvio& riga)
{
    // The code/description editors and the SMS window that the card's commands open.
    frame::RegistraFinestreAnagrafiche();
    frame::Finestre::registraInvioSms(sms::MostraInvioSms);
    registraVista();
    std::unique_ptr<QWidget> f = frame::RegistroFinestre::crea(
        QStringLiteral("VistaPratica"), QStringLiteral("frmScheda"), frame::AperturaFinestra::diRiga(riga));
    if (!f)
        return false;
    // Released here, the window is freed by its own close.
    auto* scheda = static_cast<jobcard::frmScheda*>(f.release());
    scheda->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(scheda, &QDialog::finished, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    scheda->show();
    return true;
}

} // namespace fx::vista
