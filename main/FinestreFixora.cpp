/*
 * Ties the main program's commands to the windows they open, through two tables. One,
 * frame::Finestre, holds what a command runs; the other, the window registry, holds for each
 * window name a function that builds it. A command may look its window up by name through apri, as
 * the printer test does, or call the window's own Mostra and Chiudi. The factories that need the
 * program's context ask for it when the window is built.
 */
#include "main/FinestreFixora.h"

#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "main/frame/FinestreAnagrafiche.h"
#include "main/frame/frmBackup.h"
#include "main/frame/frmOperatori.h"
#include "main/frame/frmRicostruzioneDatabase.h"
#include "main/jobcard/frmScheda.h"
#include "main/joblist/frmSchede.h"
#include "main/joblist/frmStatCostiRicavi.h"
#include "main/joblist/frmTestStampante.h"
#include "main/notices/phone/frmConfigCell.h"
#include "main/notices/sms/FinestreSms.h"
#include "main/notices/sms/frmArchivioSms.h"
#include "main/settings/frmOpzioni.h"
#include "shared/programma/Errori.h"
#include "shared/programma/RegistroFinestre.h"

namespace fx {

namespace {

const QString kProgramma = QStringLiteral("Fixora");

// The wrapper lambda's declared return type turns each caller's own unique_ptr into one to
// QWidget, so a factory may return its concrete window type. It holds crea by copy, because the
// registry calls it long after voce has returned.
template <class Crea>
void voce(const char* nome, frame::GenereFinestra genere, bool modale, Crea crea, const QString& variante = QString())
{
    frame::RegistroFinestre::registra({kProgramma, QString::fromLatin1(nome), variante, genere, modale,
        [crea](const frame::AperturaFinestra& a) -> std::unique_ptr<QWidget> { return crea(a); }});
}

// Uses the same key as voce: program, name and variant. The name is plain text the compiler does
// not check, so it must match a voce entry exactly.
void apri(const char* nome, const QString& variante = QString(), const frame::AperturaFinestra& a = {})
{
    frame::RegistroFinestre::apri(kProgramma, QString::fromLatin1(nome), a, variante);
}

} // namespace

void RegistraFinestreFixora()
{
    using frame::GenereFinestra;
    // A pointer to the function, not its result: the lambdas below copy it and call it at each
    // opening.
    frame::Contesto& (*contesto)() = &frame::ContestoProgramma;

    frame::RegistraFinestreAnagrafiche();
    joblist::RegistraElencoSchede();
    jobcard::RegistraScheda();
    sms::RegistraFinestreSms();
    frame::Finestre::registraInvioSms(sms::MostraInvioSms);
    phone::RegistraConfigCell();
    // The name is looked up when the command runs, so its entry may be registered further down.
    frame::Finestre::registra(frame::Finestra::TestStampante, [] { apri("frmTestStampante"); });
    frame::Finestre::registra(frame::Finestra::Opzioni, settings::frmOpzioni::Mostra, settings::frmOpzioni::Chiudi);
    frame::Finestre::registra(
        frame::Finestra::StatCostiRicavi, joblist::frmStatCostiRicavi::Mostra, joblist::frmStatCostiRicavi::Chiudi);

    // The windows the commands above open, as they make them.
    voce("frmSchede", GenereFinestra::Elenco, false, [contesto](const frame::AperturaFinestra&) {
        auto f = std::make_unique<joblist::frmSchede>(contesto());
        // A list that cannot load never shows (the command's one box).
        return frame::Intercetta([&] { f->Form_Load(); }) ? std::move(f) : nullptr;
    });
    voce("frmOpzioni", GenereFinestra::Record, false, [contesto](const frame::AperturaFinestra&) {
        auto f = std::make_unique<settings::frmOpzioni>(contesto(), settings::ServiziOpzioni::delProgramma());
        // Nothing is called between construction and this question, so the load belongs to the
        // constructor. A null result tells the registry there is no window to show.
        return f->caricata() ? std::move(f) : nullptr;
    });
    voce("frmTestStampante", GenereFinestra::Elenco, true,
        [](const frame::AperturaFinestra& a) { return std::make_unique<joblist::frmTestStampante>(a.padre); });
    voce("frmStatCostiRicavi", GenereFinestra::Elenco, false,
        [contesto](const frame::AperturaFinestra&) { return std::make_unique<joblist::frmStatCostiRicavi>(contesto()); });
    voce("frmArchivioSms", GenereFinestra::Elenco, false, [contesto](const frame::AperturaFinestra&) {
        return std::make_unique<sms::frmArchivioSms>(contesto(), sms::ServiziSms::delProgramma());
    });
    voce("frmOperatori", GenereFinestra::Record, false,
        [contesto](const frame::AperturaFinestra&) { return std::make_unique<frame::frmOperatori>(contesto()); });
    voce("frmBackup", GenereFinestra::Elenco, false,
        [contesto](const frame::AperturaFinestra&) { return std::make_unique<frame::frmBackup>(contesto()); });
    // Like the printer test, a modal window, so it takes the opener's window as its parent; the
    // others here are given none.
    voce("frmRicostruzioneDatabase", GenereFinestra::Elenco, true, [contesto](const frame::AperturaFinestra& a) {
        return std::make_unique<frame::frmRicostruzioneDatabase>(contesto(), a.padre);
    });
}

} // namespace fx
