#pragma once
// The windows of the other subsystems of the main program that the main window opens or
// closes. Each subsystem registers its window here from the program's main.cpp; a command
// whose window is not registered says so in a message box. Also the hook that starts the
// satellite programs, which the tests replace.
#include "main/frame/Diritti.h"
#include "shared/programma/AvvioSP.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace fx::frame {

enum class Finestra {
    Opzioni, // frmOpzioni, not modal
    ConfigCell, // frmConfigCell, modal
    TestStampante, // frmTestStampante, modal
    ElencoSchede, // frmSchede, not modal, with the focus
    ClientiElenco, // frmClientiElenco, modal
    StatCostiRicavi, // frmStatCostiRicavi, not modal
    StatiRiparazione, // frmStatiRiparazione, modal
    ArchivioSms, // frmArchivioSms, not modal
    Scheda, // frmScheda: only closed by the main window
    ArchivioRicambi, // the main window's "Archivio Ricambi" (the spare-parts registry program)
};

// What the job card's opener hands it.
struct ParametriScheda {
    long long IDScheda = 0; // 0: a new card
};

// The five public texts of frmGestioneDescrizioni.
struct ParametriDescrizioni {
    QString pblTitoloFinestra;
    QString pblTitoloFrame;
    QString pblNomeCampoCodice;
    QString pblNomeCampoDescrizione;
    QString pblNomeTabella;
};

// The code tables the main window's commands open.
const std::vector<ParametriDescrizioni>& TabelleDescrizioni();
// The one of the table; the program's fault when there is none (fx::Error).
const ParametriDescrizioni& DescrizioniDellaTabella(const QString& tabella);

inline const QString kFunzioneNonDisponibile = QStringLiteral("Funzione non ancora disponibile.");

class Finestre {
public:
    static void registra(Finestra f, std::function<void()> mostra, std::function<void()> chiudi = {});
    // mostra returns whether the list was loaded when it closed.
    static void registraDescrizioni(std::function<bool(const ParametriDescrizioni&)> mostra);
    // The job card, modal over the parent.
    static void registraScheda(std::function<void(const ParametriScheda&, QWidget* padre)> mostra);
    // The SMS compose window for the cards (IDs joined by commas).
    static void registraInvioSms(std::function<void(const QString& strIDSchede)> mostra);
    static void azzera();

    // Shows the window; false when no subsystem registered it.
    static bool mostra(Finestra f);
    // Closes the window when it is open; nothing when it is not registered or not open.
    static void chiudi(Finestra f);
    // False when no window is registered; caricata: whether the list was loaded when it closed.
    static bool mostraDescrizioni(const ParametriDescrizioni& p, bool* caricata = nullptr);
    static bool mostraScheda(const ParametriScheda& p, QWidget* padre);
    static bool mostraInvioSms(const QString& strIDSchede);

    // Starts the command's program in SP/ with its fields (frame::avviaProgrammaOAvvisa).
    static bool avviaSatellite(Comando c, const QString& strConn, const QString& cartellaProgramma);
    // The stand-in for the start of the satellites in a test (frame::avviaProgramma).
    using Avviatore = frame::Avviatore;
    static void impostaAvviatore(Avviatore a) { frame::impostaAvviatore(std::move(a)); }
};

} // namespace fx::frame
