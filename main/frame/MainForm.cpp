#include "main/frame/MainForm.h"

#include "main/frame/BackupPeriodico.h"
#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "main/frame/Inizio.h"
#include "main/frame/Satelliti.h"
#include "main/frame/frmBackup.h"
#include "main/frame/frmNovita.h"
#include "main/frame/frmOperatori.h"
#include "main/frame/frmRicostruzioneDatabase.h"
#include "shared/programma/AttesaDatabase.h"
#include "shared/programma/Errori.h"

#include "platform/db/Connection.h"
#include "platform/os/Versione.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SingleInstance.h"
#include "shared/Compattazione.h"
#include "shared/SuSchermo.h"
#include "shared/TitoliFinestre.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QWindow>

namespace fx::frame {

namespace {

struct VoceMenu {
    const char* nome; // objectName of the item
    const char* testo;
    Comando comando;
};

struct Menu {
    const char* nome;
    const char* testo;
    std::vector<std::optional<VoceMenu>> voci; // nullopt: separator
};

const std::vector<Menu>& Menus()
{
    static const std::vector<Menu> m = {
        {"mnuFile", "&File",
            {VoceMenu{"mnuImpostazioni", "Opzioni", Comando::Impostazioni},
                VoceMenu{"mnuConfigCell", "Configurazione Cellulare", Comando::ConfigCell},
                VoceMenu{"mnuParametriPosta", "ParametriPosta", Comando::ParametriPosta}, std::nullopt,
                VoceMenu{"mnuBackup", "Copia Dati", Comando::Backup},
                VoceMenu{"mnuCompattaDatabase", "Compatta Database", Comando::CompattaDatabase},
                VoceMenu{"mnuRicostruzioneDatabase", "Ricostruzione Database e Indici", Comando::RicostruzioneDatabase},
                std::nullopt, VoceMenu{"mnuTestStampante", "Test Stampante", Comando::TestStampante},
                VoceMenu{"mnuEsci", "&Esci", Comando::Esci}}},
        {"mnuGestione", "&Gestione",
            {VoceMenu{"mnuElencoSchede", "Elenco Schede", Comando::ElencoSchede},
                VoceMenu{"mnuClientiElenco", "Elenco Clienti", Comando::ClientiElenco},
                VoceMenu{"mnuStatCostiRicavi", "Statistiche Costi e Ricavi", Comando::StatCostiRicavi},
                VoceMenu{"mnuTipiApparecchi", "Categorie Apparecchiature", Comando::TipiApparecchi},
                VoceMenu{"mnuMarchi", "Marchi dei Prodotti", Comando::Marchi},
                VoceMenu{"mnuArchivioUbicazioni", "Archivio Ubicazioni", Comando::ArchivioUbicazioni},
                VoceMenu{"mnuLavorazioni", "Archivio Lavorazioni", Comando::Lavorazioni},
                VoceMenu{"mnuGestioneOperatori", "Operatori/Utenti", Comando::GestioneOperatori},
                VoceMenu{"mnuStatiRiparazione", "Stati di Riparazione", Comando::StatiRiparazione},
                VoceMenu{"mnuCollaudiFinali", "Test di Controllo Qualità", Comando::CollaudiFinali}, std::nullopt,
                VoceMenu{"mnuImportaSchedeDaCSV", "Import/Export Schede da CSV", Comando::ImportaSchedeDaCSV}}},
        {"mnuMagazzinoRicambi", "Magazzino Ricambi",
            {VoceMenu{"mnuSchedeMaterialiRicambi", "Schede Materiali Ricambi", Comando::SchedeMaterialiRicambi},
                VoceMenu{"mnuFornitori", "Fornitori", Comando::Fornitori},
                VoceMenu{"mnuRicambiMovim", "Carico e Scarico Ricambi", Comando::RicambiMovim}}},
        {"mnuSms", "&SMS", {VoceMenu{"mnuArchivioSms", "Archivio Coda Invio SMS", Comando::ArchivioSms}}},
        {"mnuFixoraOnLine", "F&ixora OnLine", {VoceMenu{"mnuUpdateDatabase", "Aggiorna Database", Comando::UpdateDatabase}}},
        {"mnuDDT", "&DDT",
            {VoceMenu{"mnuDocumentiTrasporto", "Documenti di Trasporto", Comando::DocumentiTrasporto},
                VoceMenu{"mnuPuntiRiparazione", "Centri di Assistenza", Comando::PuntiRiparazione},
                VoceMenu{"mnuCommittenti", "Committenti", Comando::Committenti},
                VoceMenu{"mnuVettori", "Vettori", Comando::Vettori},
                VoceMenu{"mnuTransitiCellulari", "Registro Movimentazione Apparecchiature", Comando::TransitiCellulari}}},
    };
    return m;
}

struct Pulsante {
    const char* nome;
    const char* testo;
    Comando comando;
};

const Pulsante kPulsanti[4][3] = {
    {{"cmdElencoSchede", "Elenco Schede", Comando::ElencoSchede}, {"cmdClienti", "Clienti", Comando::ClientiElenco},
        {"cmdDDT", "DDT", Comando::DocumentiTrasporto}},
    {{"cmdArchivioSms", "Coda Invio SMS", Comando::ArchivioSms}, {"cmdWebDatabase", "Upload -> Sito", Comando::UpdateDatabase},
        {"cmdCopiaDati", "Copia Dati", Comando::Backup}},
    {{"cmdImpostazioni", "Impostazioni", Comando::Impostazioni}, {"cmdUtenti", "Utenti/Password", Comando::GestioneOperatori},
        {"cmdStatistiche", "Statistiche Ricavi", Comando::StatCostiRicavi}},
    {{"cmdRicambi", "Ricambi", Comando::SchedeMaterialiRicambi}, {"cmdMovimentiRicambi", "Movim. Ricambi", Comando::RicambiMovim},
        {"cmdUscita", "Uscita", Comando::Esci}},
};

VerificheAccesso VerificheReali()
{
    return {RiconoscimentoUtente, ChiediPasswordMaster};
}

// The compaction's refusals, in boxes the work's notice, kept above every window, would cover.
class AvvisiDopoIlLavoro : public fx::shared::Avvisi {
public:
    explicit AvvisiDopoIlLavoro(AvvisoLavoro& avviso) : avviso_(avviso) { }
    void avvisa(const QString& testo, fx::shared::Tono tono, const QString& titolo) override
    {
        avviso_.chiudi();
        fx::shared::avvisiFinestra().avvisa(testo, tono, titolo);
    }
    QString chiedi(const QString& domanda, const QString& titolo, const QString& proposta) override
    {
        avviso_.chiudi();
        return fx::shared::avvisiFinestra().chiedi(domanda, titolo, proposta);
    }

private:
    AvvisoLavoro& avviso_;
};

} // namespace

QString MainForm::Didascalia()
{
    return shared::titoloFinestra(shared::Programma::Fixora) + QStringLiteral(" 2016 - Prog. ver: ")
        + fx::os::versioneProgramma();
}

MainForm::MainForm(Contesto& contesto, QWidget* parent) : QMainWindow(parent), contesto_(contesto)
{
    setObjectName(QStringLiteral("MainForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Didascalia());
    costruisciMenu();
    costruisciPannello();
    resize(900, 640);
    Finestre::registra(Finestra::ArchivioRicambi, [this] { mnuSchedeMaterialiRicambi_Click(); });
}

MainForm::MainForm(QWidget* parent) : MainForm(ContestoProgramma(), parent) { }

MainForm::~MainForm()
{
    Finestre::registra(Finestra::ArchivioRicambi, {});
}

void MainForm::costruisciMenu()
{
    for (const Menu& m : Menus()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(m.testo));
        menu->setObjectName(QString::fromLatin1(m.nome));
        for (const auto& v : m.voci) {
            if (!v) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(QString::fromUtf8(v->testo));
            a->setObjectName(QString::fromLatin1(v->nome));
            const Comando c = v->comando;
            connect(a, &QAction::triggered, this, [this, c] { Esegui(c); });
            azioni_[c] = a;
        }
    }
    QAction* novita = menuBar()->addAction(QStringLiteral("Novità 2016 - Versione 3.3"));
    novita->setObjectName(QStringLiteral("mnuNovitaVersione"));
    connect(novita, &QAction::triggered, this, [this] { Esegui(Comando::NovitaVersione); });
    azioni_[Comando::NovitaVersione] = novita;
}

void MainForm::costruisciPannello()
{
    auto* centro = new QWidget(this);
    setCentralWidget(centro);
    Picture1 = new QWidget(centro);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    auto* griglia = new QGridLayout(Picture1);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            const Pulsante& p = kPulsanti[r][c];
            auto* b = new QPushButton(QString::fromUtf8(p.testo), Picture1);
            b->setObjectName(QString::fromLatin1(p.nome));
            b->setFixedSize(160, 72);
            const Comando comando = p.comando;
            connect(b, &QPushButton::clicked, this, [this, comando] { Esegui(comando); });
            griglia->addWidget(b, r, c);
        }
    }
    Picture1->adjustSize();
    Picture1->setFixedSize(Picture1->sizeHint());
}

void MainForm::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    const QWidget* area = centralWidget();
    const int sinistra = (area->width() - Picture1->width()) / 2;
    const int alto = int(std::lround((area->height() - Picture1->height()) / 6.0));
    Picture1->move(sinistra, alto);
}

void MainForm::closeEvent(QCloseEvent* e)
{
    Finestre::chiudi(Finestra::ElencoSchede);
    QMainWindow::closeEvent(e);
    if (e->isAccepted())
        LasciaAperteLeFinestreSopra();
}

// A window kept above this one (the news window) stays open after it. Qt counts no window
// transient for another among those that keep the program running: still transient for this
// one, it would end the program with this one and be closed by it.
void MainForm::LasciaAperteLeFinestreSopra()
{
    const QWindow* questa = windowHandle();
    if (!questa)
        return;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->transientParent() == questa && w->isVisible())
            w->setTransientParent(nullptr);
}

void MainForm::MostraOppureAvvisa(bool mostrata)
{
    if (!mostrata)
        fx::ui::MsgBox(kFunzioneNonDisponibile, fx::ui::Information, QStringLiteral("Attenzione"));
}

void MainForm::Esegui(Comando c)
{
    Intercetta([&] {
        if (!AutorizzaComando(c, VerificheReali())) {
            const QString rifiuto = MessaggioRifiuto(c);
            if (!rifiuto.isEmpty())
                fx::ui::MsgBox(rifiuto, fx::ui::Exclamation, QStringLiteral("Attenzione"));
            return;
        }
        if (SatelliteDelComando(c)) {
            AvviaSatellite(c);
            return;
        }
        switch (c) {
        case Comando::Impostazioni:
            MostraOppureAvvisa(Finestre::mostra(Finestra::Opzioni));
            break;
        case Comando::ConfigCell:
            MostraOppureAvvisa(Finestre::mostra(Finestra::ConfigCell));
            break;
        case Comando::TestStampante:
            MostraOppureAvvisa(Finestre::mostra(Finestra::TestStampante));
            break;
        case Comando::ElencoSchede:
            MostraOppureAvvisa(Finestre::mostra(Finestra::ElencoSchede));
            break;
        case Comando::ClientiElenco:
            MostraOppureAvvisa(Finestre::mostra(Finestra::ClientiElenco));
            break;
        case Comando::StatCostiRicavi:
            MostraOppureAvvisa(Finestre::mostra(Finestra::StatCostiRicavi));
            break;
        case Comando::StatiRiparazione:
            MostraOppureAvvisa(Finestre::mostra(Finestra::StatiRiparazione));
            break;
        case Comando::ArchivioSms:
            MostraOppureAvvisa(Finestre::mostra(Finestra::ArchivioSms));
            break;
        case Comando::Marchi:
            MostraOppureAvvisa(Finestre::mostraDescrizioni(DescrizioniDellaTabella(QStringLiteral("TMarche"))));
            break;
        case Comando::ArchivioUbicazioni:
            MostraOppureAvvisa(Finestre::mostraDescrizioni(DescrizioniDellaTabella(QStringLiteral("TUbicazioni"))));
            break;
        case Comando::Lavorazioni:
            MostraOppureAvvisa(Finestre::mostraDescrizioni(DescrizioniDellaTabella(QStringLiteral("TLavorazioni"))));
            break;
        case Comando::GestioneOperatori: {
            frmOperatori* f = fx::ui::SingleInstance<frmOperatori>::get(contesto_);
            f->show();
            f->raise();
            break;
        }
        case Comando::NovitaVersione:
            frmNovita::mostra(this);
            break;
        case Comando::Backup:
            CopiaDati();
            break;
        case Comando::CompattaDatabase:
            CompattaDatabase();
            break;
        case Comando::RicostruzioneDatabase:
            RicostruzioneDatabase();
            break;
        case Comando::Esci:
            close();
            break;
        default:
            break;
        }
    });
}

void MainForm::mnuSchedeMaterialiRicambi_Click()
{
    Esegui(Comando::SchedeMaterialiRicambi);
}

void MainForm::AvviaSatellite(Comando c)
{
    Finestre::avviaSatellite(c, contesto_.StrConnessioneDB, contesto_.CartellaProgramma);
}

void MainForm::CopiaDati()
{
    fx::ui::MsgBox(QStringLiteral("Prima di eseguire la copia dei dati, accertarsi che tutte le eventuali postazioni di "
                                  "rete abbiano chiuso Fixora"),
        fx::ui::Information, QStringLiteral("Attenzione"));
    Finestre::chiudi(Finestra::ArchivioSms);
    Finestre::chiudi(Finestra::Scheda);
    Finestre::chiudi(Finestra::ElencoSchede);
    frmBackup* f = fx::ui::SingleInstance<frmBackup>::get(contesto_);
    f->show();
    f->raise();
}

void MainForm::CompattaDatabase()
{
    // The copy and the compaction hold the window's thread: the menu the command came from is
    // closed and the notice is on the screen before they start.
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();
    AvvisoLavoro avviso(QStringLiteral("Attendere prego: copia e compattazione del database in corso…"));
    Finestre::chiudi(Finestra::ElencoSchede);
    {
        auto cn = fx::db::Connection::open(contesto_.StrConnessioneDB);
        CopiaDatabaseInBackup(*cn, contesto_.CartellaProgramma, OraDiSistema());
    }
    const MotivoAttesa motivo(AttesaAltriProgrammi);
    AvvisiDopoIlLavoro avvisi(avviso);
    const bool compattato = fx::shared::CompattaDatabase(contesto_.StrConnessioneDB, avvisi);
    avviso.chiudi();
    if (compattato)
        fx::ui::MsgBox(QStringLiteral("Compattazione eseguita"), fx::ui::OkOnly, QStringLiteral("Fine"));
    else
        fx::ui::MsgBox(QStringLiteral("Compattazione non avvenuta"), fx::ui::Critical, QStringLiteral("Errore"));
}

void MainForm::RicostruzioneDatabase()
{
    Finestre::chiudi(Finestra::Scheda);
    Finestre::chiudi(Finestra::ElencoSchede);
    frmRicostruzioneDatabase finestra(contesto_, this);
    finestra.exec();
}

} // namespace fx::frame
