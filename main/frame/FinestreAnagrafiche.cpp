#include "FinestreAnagrafiche.h"

#include "Finestre.h"
#include "frmClientiElenco.h"
#include "frmGestioneDescrizioni.h"
#include "frmStatiRiparazione.h"

#include "SingleInstance.h"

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
