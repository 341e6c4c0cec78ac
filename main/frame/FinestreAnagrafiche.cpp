#include "main/frame/FinestreAnagrafiche.h"

#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "main/frame/frmClientiElenco.h"
#include "main/frame/frmGestioneDescrizioni.h"
#include "main/frame/frmStatiRiparazione.h"

namespace fx::frame {

void RegistraFinestreAnagrafiche()
{
    Finestre::registra(Finestra::ClientiElenco, [] {
        frmClientiElenco elenco(ContestoProgramma());
        elenco.exec();
    });
    // Modal: one at a time by its nature, gone when closed.
    Finestre::registra(Finestra::StatiRiparazione, [] {
        frmStatiRiparazione stati(ContestoProgramma());
        stati.exec();
    });
    Finestre::registraDescrizioni([](const ParametriDescrizioni& p) {
        frmGestioneDescrizioni elenco(ContestoProgramma(), p);
        elenco.exec();
    });
}

} // namespace fx::frame
