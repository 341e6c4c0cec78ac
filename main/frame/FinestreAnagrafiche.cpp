#include "main/frame/FinestreAnagrafiche.h"

#include "main/frame/Finestre.h"
#include "main/frame/frmClientiElenco.h"
#include "main/frame/frmGestioneDescrizioni.h"
#include "main/frame/frmStatiRiparazione.h"

#include "platform/ui/SingleInstance.h"

namespace fx::frame {

void RegistraFinestreAnagrafiche()
{
    Finestre::registra(Finestra::ClientiElenco, [] {
        frmClientiElenco elenco;
        elenco.exec();
    });
    Finestre::registra(Finestra::StatiRiparazione, [] {
        fx::ui::SingleInstance<frmStatiRiparazione>::get()->exec();
        fx::ui::SingleInstance<frmStatiRiparazione>::release();
    });
    Finestre::registraDescrizioni([](const ParametriDescrizioni& p) {
        frmGestioneDescrizioni elenco;
        elenco.pblTitoloFinestra = p.pblTitoloFinestra;
        elenco.pblTitoloFrame = p.pblTitoloFrame;
        elenco.pblNomeCampoCodice = p.pblNomeCampoCodice;
        elenco.pblNomeCampoDescrizione = p.pblNomeCampoDescrizione;
        elenco.pblNomeTabella = p.pblNomeTabella;
        elenco.exec();
    });
}

} // namespace fx::frame
