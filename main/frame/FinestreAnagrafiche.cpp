#include "main/frame/FinestreAnagrafiche.h"

#include "main/frame/Contesto.h"
#include "main/frame/frmClientiElenco.h"
#include "main/frame/frmGestioneDescrizioni.h"
#include "main/frame/frmStatiRiparazione.h"
#include "shared/programma/RegistroFinestre.h"

namespace fx::frame {

namespace {

// The main program's, and the opener's where its card opens them.
const QString kProgramma = QStringLiteral("Fixora");

} // namespace

void RegistraFinestreAnagrafiche()
{
    RegistroFinestre::registra({kProgramma, QStringLiteral("frmClientiElenco"), QString(), GenereFinestra::Elenco, true,
        [](const AperturaFinestra& a) -> std::unique_ptr<QWidget> {
            return std::make_unique<frmClientiElenco>(ContestoProgramma(), a.padre);
        }});
    // Modal: one at a time by its nature, gone when closed.
    RegistroFinestre::registra({kProgramma, QStringLiteral("frmStatiRiparazione"), QString(), GenereFinestra::Elenco, true,
        [](const AperturaFinestra& a) -> std::unique_ptr<QWidget> {
            return std::make_unique<frmStatiRiparazione>(ContestoProgramma(), a.padre);
        }});
    for (const ParametriDescrizioni& p : TabelleDescrizioni())
        RegistroFinestre::registra({kProgramma, QStringLiteral("frmGestioneDescrizioni"), p.pblNomeTabella,
            GenereFinestra::Elenco, true, [p](const AperturaFinestra& a) -> std::unique_ptr<QWidget> {
                return std::make_unique<frmGestioneDescrizioni>(ContestoProgramma(), p, a.padre);
            }});

    Finestre::registra(
        Finestra::ClientiElenco, [] { RegistroFinestre::apri(kProgramma, QStringLiteral("frmClientiElenco"), {}); });
    Finestre::registra(
        Finestra::StatiRiparazione, [] { RegistroFinestre::apri(kProgramma, QStringLiteral("frmStatiRiparazione"), {}); });
    // The job card opens the tables with texts of its own: the window is made from them.
    Finestre::registraDescrizioni([](const ParametriDescrizioni& p) {
        frmGestioneDescrizioni elenco(ContestoProgramma(), p);
        elenco.exec();
        return elenco.caricataAllaChiusura();
    });
}

} // namespace fx::frame
