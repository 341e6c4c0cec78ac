#include "platform/schema/Aggiornamento.h"

#include "platform/db/Connection.h"
#include "platform/schema/Creazione.h"
#include "platform/schema/LimitiValori.h"
#include "platform/schema/OggettiDerivati.h"
#include "platform/schema/ReporterAggiornamento.h"
#include "platform/types/PathText.h"
#include "platform/types/SqlText.h"
#include "platform/types/TextCase.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

namespace fx::schema {

namespace {

// The item of that name, letter case aside, or null. The search starts after the last one
// found: the description and the database mostly list them in the same order, so a check
// of the whole schema reads each list about once. Letter case aside, two names of another
// length differ, and that is the cheap test.
template <class T> const T* perNome(const std::vector<T>& voci, const QString& nome, size_t& da)
{
    for (size_t k = 0; k < voci.size(); ++k) {
        const size_t i = (da + k) % voci.size();
        if (voci[i].name.size() == nome.size() && voci[i].name.compare(nome, Qt::CaseInsensitive) == 0) {
            da = i + 1;
            return &voci[i];
        }
    }
    return nullptr;
}

const QString Blocco = QStringLiteral("schema-upgrade");
const QString TitoloFinestra = QStringLiteral("Controllo aggiornamento database");
const QString TitoloErrore = QStringLiteral("Errore");

} // namespace

struct Aggiornamento::Passo {
    QString versione;
    QStringList soloDa; // the step runs only on exactly these versions, when given
    QString finoA; // otherwise when the current version is at most this
    bool copiaPrima = false;
    void (Aggiornamento::*corpo)() = nullptr;

    bool siApplica(const QString& attuale) const
    {
        return soloDa.isEmpty() ? confrontaVersioni(attuale, finoA) <= 0 : soloDa.contains(attuale);
    }
};

// What the description marks and the database lacks, found in one reading of the catalog.
struct Aggiornamento::Mancanze {
    std::vector<const Tabella*> tabelle; // created whole, at their current shape
    std::vector<std::pair<const Tabella*, const Colonna*>> colonne;
    std::vector<const Indice*> indici;
    std::vector<QString> righeElenco; // FieldName of the job list's rows
    std::vector<const ImpostazioneConfig*> impostazioni;

    bool vuote() const
    {
        return tabelle.empty() && colonne.empty() && indici.empty() && righeElenco.empty() && impostazioni.empty();
    }
};

const std::vector<Aggiornamento::Passo>& Aggiornamento::passi()
{
    using A = Aggiornamento;
    const auto esatto = [](const char* v, QStringList da, bool copia, void (A::*corpo)()) {
        return Passo{QString::fromLatin1(v), std::move(da), {}, copia, corpo};
    };
    const auto finoA = [](const char* v, const char* soglia, bool copia, void (A::*corpo)()) {
        return Passo{QString::fromLatin1(v), {}, QString::fromLatin1(soglia), copia, corpo};
    };
    static const std::vector<Passo> p = {
        esatto("1.9.0", {QStringLiteral("1.8.0"), QStringLiteral("1.8.2")}, true, &A::passo_1_9_0),
        esatto("1.9.1", {QStringLiteral("1.9.0")}, true, &A::passo_1_9_1),
        esatto("1.9.2", {QStringLiteral("1.9.1")}, false, &A::passo_1_9_2),
        esatto("1.9.3", {QStringLiteral("1.9.2")}, false, &A::passo_1_9_3),
        finoA("1.9.4", "1.9.3", false, &A::passo_1_9_4),
        finoA("1.9.6", "1.9.5", false, &A::passo_1_9_6),
        finoA("1.9.7", "1.9.6", true, &A::passo_1_9_7),
        finoA("1.9.8", "1.9.8", true, &A::passo_1_9_8),
        finoA("2.0.1", "2.0.0", true, &A::passo_2_0_1),
        finoA("2.0.2", "2.0.1", false, &A::passo_2_0_2),
        finoA("2.0.3", "2.0.2", false, &A::passo_2_0_3),
        finoA("2.0.4", "2.0.3", false, &A::passo_2_0_4),
        finoA("2.0.5", "2.0.4", false, &A::passo_2_0_5),
        finoA("2.1.3", "2.0.5", false, &A::passo_2_1_3),
        finoA("2.2.0", "2.1.3", false, &A::passo_2_2_0),
        finoA("2.3.0", "2.2.0", false, &A::passo_2_3_0),
        finoA("2.3.5", "2.3.0", false, &A::passo_2_3_5),
        finoA("2.3.9", "2.3.5", false, &A::passo_2_3_9),
        finoA("2.4.1", "2.3.9", false, &A::passo_2_4_1),
        finoA("2.4.5", "2.4.1", false, &A::passo_2_4_5),
        finoA("2.4.6", "2.4.6", false, &A::passo_2_4_6),
        finoA("2.4.7", "2.4.6", false, &A::passo_2_4_7),
        finoA("2.4.9", "2.4.7", true, &A::passo_2_4_9),
        finoA("2.5.1", "2.4.9", false, &A::passo_2_5_1),
        finoA("2.5.4", "2.5.1", false, &A::passo_2_5_4),
        finoA("2.5.5", "2.5.5", false, &A::passo_2_5_5),
        finoA("2.5.8", "2.5.8", false, &A::passo_2_5_8),
        finoA("3.0.0", "3.0.0", true, &A::passo_3_0_0),
        finoA("3.1.0", "3.1.0", false, &A::passo_3_1_0),
        finoA("3.2.0", "3.2.0", false, &A::passo_3_2_0),
        finoA("3.3.0", "3.3.0", true, &A::passo_3_3_0),
        finoA("3.3.1", "3.3.1", false, &A::passo_3_3_1),
    };
    return p;
}

bool Aggiornamento::passoDellaCatena(const QString& versione)
{
    if (versione == VersioneCorrente)
        return true;
    for (const Passo& p : passi())
        if (p.versione == versione)
            return true;
    return false;
}

const QString& Aggiornamento::ultimoPasso()
{
    return passi().back().versione;
}

QStringList Aggiornamento::versioniDeiPassi()
{
    QStringList v;
    for (const Passo& p : passi()) v << p.versione;
    return v;
}

// Every release up to the last step wrote one digit per part; later ones number each part freely.
bool Aggiornamento::formaDiVersione(const QString& versione)
{
    static const QRegularExpression storica(QStringLiteral("^\\d\\.\\d\\.\\d$"));
    static const QRegularExpression numerica(QStringLiteral("^\\d{1,4}\\.\\d{1,4}\\.\\d{1,4}$"));
    if (storica.match(versione).hasMatch())
        return true;
    return numerica.match(versione).hasMatch() && confrontaVersioni(versione, ultimoPasso()) > 0;
}

bool Aggiornamento::versioneNota(const QString& versione)
{
    if (!formaDiVersione(versione) || confrontaVersioni(versione, VersioneCorrente) > 0)
        return false;
    // Below the first step tested with "at most" only the versions the first four
    // steps match exactly lead anywhere.
    static const QStringList esatte = {QStringLiteral("1.8.0"), QStringLiteral("1.8.2"), QStringLiteral("1.9.0"),
        QStringLiteral("1.9.1"), QStringLiteral("1.9.2")};
    return confrontaVersioni(versione, QStringLiteral("1.9.3")) >= 0 || esatte.contains(versione);
}

QString Aggiornamento::motivoRifiuto(const QString& versione)
{
    // A newer program may have changed the meaning of what it wrote: running this chain on
    // it, or working on it, could damage data this program does not know.
    if (formaDiVersione(versione) && confrontaVersioni(versione, VersioneCorrente) > 0)
        return QStringLiteral("Il database è alla versione %1, più recente di questo programma (%2): "
                              "installare su questa postazione la versione aggiornata del programma prima di aprirlo.")
            .arg(versione, VersioneCorrente);
    // Empty, "1.0" (the settings table made by the chain itself) and older releases are the
    // base database; any other text is not a version this suite ever wrote.
    if (!versione.isEmpty() && versione != QLatin1String("1.0") && !formaDiVersione(versione))
        return QStringLiteral("La versione del database (\"%1\") non è una versione conosciuta: il database non viene aperto "
                              "per non danneggiarlo. Ripristinare una copia di sicurezza (Archivi/Backup) o rivolgersi "
                              "all'assistenza.")
            .arg(versione.left(40));
    return {};
}

QString Aggiornamento::motivoRifiuto(db::Connection& cn)
{
    if (!cn.catalog().tables().contains(QStringLiteral("TImpostazioni")))
        return {};
    return motivoRifiuto(cn.scalar(QStringLiteral("Select VersioneSW From TImpostazioni")).toString());
}

Aggiornamento::Aggiornamento(QString strConnessione, ReporterAggiornamento& reporter, CopiaDatabase copia, Opzioni opzioni)
    : strConnessione_(std::move(strConnessione)), reporter_(reporter), copia_(std::move(copia)), opzioni_(std::move(opzioni))
{
}

Aggiornamento::~Aggiornamento() = default;

void Aggiornamento::AggiornaDatabase()
{
    const auto cn = db::Connection::open(strConnessione_);
    AggiornaDatabase(*cn);
}

void Aggiornamento::AggiornaDatabase(db::Connection& cn)
{
    conn_ = &cn;
    finestraMostrata_ = false;
    const auto chiudiTutto = [this] {
        if (finestraMostrata_)
            reporter_.chiudi();
        finestraMostrata_ = false;
        conn_ = nullptr;
    };
    try {
        db::TurnLock turno(cn.connectionString(), TurnoAggiornamento);
        const std::optional<QString> primaDellAttesa = attendiTurno(turno);
        QString versione = preparaInizio();
        // The steps another workstation ran while this one waited are done, its last one too,
        // whose version would let it run again.
        QString fatta = primaDellAttesa && *primaDellAttesa != versione ? versione : QString();
        const bool finoAllaFine = opzioni_.finoA.isEmpty() || opzioni_.finoA == VersioneCorrente;
        for (const Passo& p : passi()) {
            if (p.siApplica(versione) && p.versione != fatta)
                eseguiPasso(p, turno, versione, fatta);
            if (p.versione == opzioni_.finoA)
                break;
        }
        if (finoAllaFine) {
            attendiTurno(turno);
            completaSchema(versione, turno);
            if (const QString avviso = assicuraOggettiDerivati(*conn_); !avviso.isEmpty())
                reporter_.errore(QStringLiteral("Attenzione"), avviso);
            assicuraLimitiValori(*conn_);
        }
    } catch (...) {
        chiudiTutto();
        throw;
    }
    chiudiTutto();
}

// A step runs with the turn alone: one lost with its session (ended from outside, or by the
// server's limit for an idle transaction) is noticed before the step and again under the steps'
// lock, and taken again, or waited for while another workstation holds it; that one's steps are
// then not run again here.
void Aggiornamento::eseguiPasso(const Passo& p, db::TurnLock& turno, QString& versione, QString& fatta)
{
    for (;;) {
        attendiTurno(turno);
        if (!p.siApplica(versione) || p.versione == fatta)
            return;
        attendiPassoAltrui(turno);
        if (p.copiaPrima)
            BackupPrimaDiAggiornare();
        mostraFinestra();
        bool perso = false;
        bool eseguito = false;
        conn_->writeTransaction([&] {
            perso = eseguito = false;
            conn_->lockCounter(Blocco);
            if (!turno.held()) {
                perso = true;
                return db::TransactionEnd::Cancel;
            }
            // Another workstation may have run steps meanwhile, up to the version it wrote.
            const QString attuale = leggiVersione();
            if (attuale != versione)
                versione = fatta = attuale;
            if (!p.siApplica(attuale) || p.versione == fatta)
                return db::TransactionEnd::Commit;
            reporter_.passoInCorso(QStringLiteral("Aggiornamento alla versione %1 in corso").arg(p.versione));
            (this->*p.corpo)();
            conn_->execute(QStringLiteral("Update TImpostazioni Set VersioneSW = '%1'").arg(p.versione));
            eseguito = true;
            return db::TransactionEnd::Commit;
        });
        if (perso)
            continue;
        if (eseguito) {
            versione = p.versione;
            reporter_.passoCompletato(QStringLiteral("Aggiornamento alla versione %1").arg(p.versione));
        }
        return;
    }
}

// Another workstation that is upgrading is waited for under the window, however long its steps
// take; then the version is read again, as the steps do. The version before the wait, if any.
std::optional<QString> Aggiornamento::attendiTurno(db::TurnLock& turno)
{
    if (turno.held() || turno.take())
        return std::nullopt;
    const QString prima = EsisteTabella(QStringLiteral("TImpostazioni")) ? leggiVersione() : QString();
    attendiAltraPostazione([&] { return turno.take(); });
    return prima;
}

// With the turn, a step of another workstation that lost its turn while the step ran may still
// be writing: it is waited for as the turn is, not by this step's lock wait, which would refuse
// this start once the other's step lasts longer.
void Aggiornamento::attendiPassoAltrui(db::TurnLock& turno)
{
    if (turno.heldElsewhere(Blocco))
        attendiAltraPostazione([&] { return !turno.heldElsewhere(Blocco); });
}

// Told once; the window's events run between the tries.
void Aggiornamento::attendiAltraPostazione(const std::function<bool()>& libera)
{
    mostraFinestra();
    reporter_.passoInCorso(AttesaAltraPostazione);
    do {
        QThread::msleep(50);
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } while (!libera());
}

QString Aggiornamento::leggiVersione()
{
    const auto rs = conn_->openRecordset(QStringLiteral("Select VersioneSW From TImpostazioni"));
    return rs->eof() ? QString() : rs->value(0).toString();
}

// A missing settings table or row and a version the chain cannot go on from make the
// database a base one: every base table and column is completed and the whole chain runs.
QString Aggiornamento::preparaInizio()
{
    QString versione;
    // A read first: a database at a known version needs no write (and waits for no other
    // workstation's lock) before the chain; one this program must not touch is refused.
    if (EsisteTabella(QStringLiteral("TImpostazioni"))) {
        versione = leggiVersione();
        if (const QString motivo = motivoRifiuto(versione); !motivo.isEmpty())
            throw db::DbError(db::DbError::Generic, motivo);
        if (versioneNota(versione))
            return versione;
    }
    conn_->writeTransaction([&] {
        conn_->lockCounter(Blocco);
        bool creata = false;
        if (!EsisteTabella(QStringLiteral("TImpostazioni"))) {
            creaTabella(*conn_, tabella(QStringLiteral("TImpostazioni")), false);
            creata = true;
        }
        versione = leggiVersione();
        if (const QString motivo = motivoRifiuto(versione); !motivo.isEmpty())
            throw db::DbError(db::DbError::Generic, motivo);
        if (creata || !versioneNota(versione)) {
            mostraFinestra();
            preparaBase(creata);
            versione = VersioneBase;
        }
    });
    return versione;
}

void Aggiornamento::preparaBase(bool tabellaCreata)
{
    reporter_.passoInCorso(QStringLiteral("Completamento delle tabelle di base in corso"));
    for (const Tabella& t : tabelle()) {
        if (!t.dal.isEmpty() || (tabellaCreata && t.nome == QLatin1String("TImpostazioni")))
            continue;
        if (!EsisteTabella(t.nome)) {
            creaTabella(*conn_, t, false);
            continue;
        }
        for (const Colonna& c : t.colonne)
            if (c.dal.isEmpty() && c.attuale() && !c.def.primaryKey)
                AggiungiCampo(t.nome, c.definizioneIniziale(), {});
    }
    bool senzaRiga = false;
    {
        const auto rs = conn_->openRecordset(QStringLiteral("Select VersioneSW From TImpostazioni"));
        senzaRiga = rs->eof();
    }
    if (senzaRiga)
        inserisciRiga(*conn_, QStringLiteral("TImpostazioni"), tabella(QStringLiteral("TImpostazioni")).righe.front().valori);
    else
        conn_->execute(QStringLiteral("Update TImpostazioni Set VersioneSW = ?"), {VersioneBase});
    reporter_.passoCompletato(QStringLiteral("Tabelle di base completate"));
}

void Aggiornamento::mostraFinestra()
{
    if (finestraMostrata_)
        return;
    reporter_.mostra(TitoloFinestra);
    finestraMostrata_ = true;
}

void Aggiornamento::segnalaErrore(const QString& testo, const db::DbError& e)
{
    reporter_.errore(TitoloErrore,
        testo + QStringLiteral("\nErrore: ") + e.description() + QStringLiteral("\nCodice errore: ")
            + QString::number(e.number()));
}

// A savepoint keeps the transaction usable after a refusal, on every engine: the refusal is
// reported and the caller goes on. Where the engine ended the whole transaction (a full disk,
// a lost session) nothing can go on: the failure itself leaves the upgrade.
void Aggiornamento::riportandoErrore(const QString& savepoint, const std::function<void()>& corpo, const QString& testo)
{
    conn_->savepoint(savepoint);
    try {
        corpo();
        conn_->releaseSavepoint(savepoint);
    } catch (const db::DbError& e) {
        if (!conn_->undoSavepoint(savepoint))
            throw;
        segnalaErrore(testo, e);
    }
}

bool Aggiornamento::AggiungiCampo(const QString& tabella, const db::ColumnDef& colonna, const Value& righeEsistenti)
{
    bool aggiunto = false;
    riportandoErrore(
        QStringLiteral("AggiungiCampo"),
        [&] {
            for (const db::ColumnDef& c : conn_->catalog().columns(tabella))
                if (c.name == colonna.name)
                    return;
            conn_->catalog().addColumn(tabella, colonna);
            if (!righeEsistenti.isEmpty())
                conn_->execute(QStringLiteral("Update %1 Set %2 = ?").arg(tabella, colonna.name), {righeEsistenti});
            aggiunto = true;
        },
        QStringLiteral("Errore verificatosi durante l'aggiunta del campo %1 nella tabella %2").arg(colonna.name, tabella));
    return aggiunto;
}

bool Aggiornamento::AggiungiCampo(const QString& tabella, const QString& colonna)
{
    const Colonna& c = schema::colonna(tabella, colonna);
    return AggiungiCampo(tabella, c.definizioneIniziale(), c.righeEsistenti);
}

void Aggiornamento::EliminaCampo(const QString& tabella, const QString& colonna)
{
    riportandoErrore(
        QStringLiteral("EliminaCampo"),
        [&] {
            // The engines refuse to drop an indexed column: its indexes go first.
            for (const db::IndexDef& i : conn_->catalog().indexes(tabella))
                if (i.name == colonna || i.columns.contains(colonna))
                    conn_->catalog().dropIndex(tabella, i.name);
            for (const db::ColumnDef& c : conn_->catalog().columns(tabella))
                if (c.name == colonna)
                    conn_->catalog().dropColumn(tabella, colonna);
        },
        QStringLiteral("Errore verificatosi durante l'eliminazione del campo %1 dalla tabella %2").arg(colonna, tabella));
}

bool Aggiornamento::EsisteTabella(const QString& nome)
{
    return conn_->catalog().tables().contains(nome, Qt::CaseSensitive);
}

bool Aggiornamento::InserisciConfigSeMancante(const QString& nome, const QString& valore)
{
    {
        const auto rs
            = conn_->openRecordset(QStringLiteral("Select NomeSetting, ValoreSetting From TConfig Where NomeSetting = ?"),
                db::CursorType::ForwardOnly, {nome});
        if (!rs->eof())
            return false;
    }
    conn_->execute(QStringLiteral("Insert Into TConfig (NomeSetting, ValoreSetting) Values (?, ?)"), {nome, valore});
    return true;
}

void Aggiornamento::BackupPrimaDiAggiornare()
{
    if (copiaPresa_)
        return;
    if (copia_)
        copia_(*conn_);
    copiaPresa_ = true;
}

bool Aggiornamento::creaSeManca(const QString& nome)
{
    if (EsisteTabella(nome))
        return false;
    creaTabella(*conn_, tabella(nome));
    return true;
}

// Alters the column to its current definition; Null values become the default first
// when the column turns not null (the catalog does that).
void Aggiornamento::alteraColonna(const QString& nomeTabella, const QString& nomeColonna)
{
    conn_->catalog().alterColumn(nomeTabella, colonna(nomeTabella, nomeColonna).def);
}

void Aggiornamento::colonnaElencoSeManca(const QString& fieldName)
{
    {
        const auto rs = conn_->openRecordset(
            QStringLiteral("Select ID From TColonneElenco Where FieldName = ?"), db::CursorType::ForwardOnly, {fieldName});
        if (!rs->eof())
            return;
    }
    const Tabella& t = tabella(QStringLiteral("TColonneElenco"));
    inserisciRiga(*conn_, t.nome, t.riga(QStringLiteral("FieldName"), fieldName)->valori);
}

void Aggiornamento::scriviImpostazione(const QString& colonna, const QString& valore)
{
    conn_->execute(QStringLiteral("Update TImpostazioni Set %1 = ?").arg(colonna), {valore});
}

void Aggiornamento::impostazioniConfigDelPasso(const QString& versione)
{
    for (const ImpostazioneConfig& i : impostazioniConfig())
        if (i.dal == versione)
            InserisciConfigSeMancante(i.nome, opzioni_.valori.valore(i));
}

// Article codes are joined as text: they are kept in upper case.
void Aggiornamento::maiuscolo(const QString& tabella, const QString& colonna)
{
    const auto rs = conn_->openRecordset(QStringLiteral("Select ID, %1 From %2").arg(colonna, tabella), db::CursorType::Static);
    for (; !rs->eof(); rs->moveNext()) {
        const Value& v = rs->value(1);
        if (v.isMissing())
            continue;
        const QString testo = v.toString();
        const QString maiuscole = upperCase(testo);
        if (maiuscole != testo)
            conn_->execute(QStringLiteral("Update %1 Set %2 = ? Where ID = ?").arg(tabella, colonna), {maiuscole, rs->value(0)});
    }
}

// ---- What the description marks and the database lacks ----

Aggiornamento::Mancanze Aggiornamento::cercaMancanze()
{
    Mancanze m;
    // Names compare as the engines take them in a statement, letter case aside: a column in
    // other letter case is there, and asking for it again would only be refused again.
    // Only the described tables are read: the others are no concern of the schema.
    static const QStringList descritte = [] {
        QStringList nomi;
        for (const Tabella& t : tabelle()) nomi << t.nome;
        return nomi;
    }();
    const std::vector<db::TableDef> catalogo = conn_->catalog().snapshot(descritte);
    size_t tabellaDa = 0;
    const auto presente = [&](const QString& nome) { return perNome(catalogo, nome, tabellaDa) != nullptr; };
    for (const Tabella& t : tabelle()) {
        const db::TableDef* letta = perNome(catalogo, t.nome, tabellaDa);
        if (!letta) {
            m.tabelle.push_back(&t);
            continue;
        }
        size_t colonnaDa = 0;
        for (const Colonna& c : t.colonne)
            if (c.attuale() && !c.def.primaryKey && !perNome(letta->columns, c.def.name, colonnaDa))
                m.colonne.emplace_back(&t, &c);
        size_t indiceDa = 0;
        for (const Indice& i : t.indici)
            if (!perNome(letta->indexes, i.def.name, indiceDa))
                m.indici.push_back(&i);
    }
    // Settings and job-list rows by name, as the engines compare it; a table created whole
    // brings its rows with it.
    const auto nomi = [this](const QString& sql) {
        QSet<QString> v;
        for (auto rs = conn_->openRecordset(sql); !rs->eof(); rs->moveNext()) v.insert(rs->value(0).toString().toLower());
        return v;
    };
    const QSet<QString> impostazioni
        = presente(QStringLiteral("TConfig")) ? nomi(QStringLiteral("Select NomeSetting From TConfig")) : QSet<QString>();
    for (const ImpostazioneConfig& i : impostazioniConfig())
        if (!impostazioni.contains(i.nome.toLower()))
            m.impostazioni.push_back(&i);
    const QString elenco = QStringLiteral("TColonneElenco");
    if (presente(elenco)) {
        const QSet<QString> righe = nomi(QStringLiteral("Select FieldName From TColonneElenco"));
        for (const RigaIniziale& r : tabella(elenco).righe)
            for (const auto& [colonna, valore] : r.valori)
                if (colonna == QLatin1String("FieldName") && !righe.contains(valore.toString().toLower()))
                    m.righeElenco.push_back(valore.toString());
    }
    return m;
}

// Run at the end of every upgrade, and so at every start: what the description marks and the
// database lacks is added, whatever its mark; a database that has it all is only read.
void Aggiornamento::completaSchema(const QString& versione, db::TurnLock& turno)
{
    if (versione == VersioneCorrente && cercaMancanze().vuote())
        return;
    attendiPassoAltrui(turno);
    bool scritto = false;
    conn_->writeTransaction([&] {
        scritto = false;
        conn_->lockCounter(Blocco);
        // Another workstation may have completed it meanwhile.
        const Mancanze m = cercaMancanze();
        if (m.vuote() && leggiVersione() == VersioneCorrente)
            return;
        reporter_.passoInCorso(QStringLiteral("Aggiornamento alla versione %1 in corso").arg(VersioneCorrente));
        for (const Tabella* t : m.tabelle) {
            conn_->catalog().createTable(t->nome, t->colonneAttuali());
            for (const RigaIniziale& r : t->righe) inserisciRiga(*conn_, t->nome, r.valori);
            for (const Indice& i : t->indici) creaIndice(i);
        }
        for (const auto& [t, c] : m.colonne) AggiungiCampo(t->nome, c->def, c->righeEsistenti);
        for (const Indice* i : m.indici) creaIndice(*i);
        for (const QString& campo : m.righeElenco) colonnaElencoSeManca(campo);
        for (const ImpostazioneConfig* i : m.impostazioni) InserisciConfigSeMancante(i->nome, opzioni_.valori.valore(*i));
        conn_->execute(QStringLiteral("Update TImpostazioni Set VersioneSW = ?"), {VersioneCorrente});
        scritto = true;
    });
    if (scritto)
        reporter_.passoCompletato(QStringLiteral("Aggiornamento alla versione %1").arg(VersioneCorrente));
}

// An index the rows do not allow (a unique one over doubled values) is reported and the
// start goes on without it.
void Aggiornamento::creaIndice(const Indice& indice)
{
    riportandoErrore(
        QStringLiteral("CreaIndice"), [&] { conn_->catalog().createIndex(indice.def); },
        QStringLiteral("Errore verificatosi durante la creazione dell'indice %1 nella tabella %2")
            .arg(indice.def.name, indice.def.table));
}

// ---- The steps ----

void Aggiornamento::passo_1_9_0()
{
    const QString app = QStringLiteral("TApparecchi");
    AggiungiCampo(app, QStringLiteral("ID_CentroAss"));
    if (!EsisteTabella(QStringLiteral("TCentriAss"))) {
        creaTabella(*conn_, tabella(QStringLiteral("TCentriAss")));
        conn_->refreshCache();
        // The former service centres become rows of the new table; the cards follow them.
        const auto rs = conn_->openRecordset(QStringLiteral("Select * From TCentriEsterni"), db::CursorType::Static);
        for (; !rs->eof(); rs->moveNext()) {
            const long long id = conn_->insertGetId(QStringLiteral("Insert Into TCentriAss (RagioneSociale) Values (?)"),
                {rs->value(QStringLiteral("NomeCentro")).toString()});
            const Value& codice = rs->value(QStringLiteral("Codice"));
            if (!codice.isMissing())
                conn_->execute(
                    QStringLiteral("Update TApparecchi Set ID_CentroAss = ? Where Cod_CentroEsterno = ?"), {id, codice});
        }
    }
    for (const char* c : {"Indirizzo", "Cap", "Citta", "Prov", "PIVA", "Telefono", "Email", "Annotazioni"})
        AggiungiCampo(QStringLiteral("TCommittenti"), QString::fromLatin1(c));
    for (const char* t : {"TCausaliDDT", "TDocTrasporto", "TDocTrasportoRighe", "TVettori"}) creaSeManca(QString::fromLatin1(t));
    const QString imp = QStringLiteral("TImpostazioni");
    for (const char* c : {"SiglaDDT", "UltNumDDT", "FileIntestazioneDDT"}) AggiungiCampo(imp, QString::fromLatin1(c));
    for (const char* c : {"ID_UltDDTEntrata", "ID_UltDDTUscita", "RifDDTEntrata", "RifDDTUscita"})
        AggiungiCampo(app, QString::fromLatin1(c));
    if (AggiungiCampo(imp, QStringLiteral("DefaultEmailCommittente")))
        scriviImpostazione(QStringLiteral("DefaultEmailCommittente"), testi::EmailIniziale);
    if (AggiungiCampo(imp, QStringLiteral("DefaultEmailCentroAss")))
        scriviImpostazione(QStringLiteral("DefaultEmailCentroAss"), testi::EmailIniziale);
    if (AggiungiCampo(imp, QStringLiteral("DefaultEmailCliente")))
        scriviImpostazione(QStringLiteral("DefaultEmailCliente"), testi::EmailInizialeCliente);
    if (AggiungiCampo(imp, QStringLiteral("MessaggioPredefSMS"))) {
        const auto rs = conn_->openRecordset(QStringLiteral("Select MessaggioPredef From TTelefono"));
        if (!rs->eof()) {
            const QString messaggio = sqltext::quoteFilter(rs->value(0).toString());
            conn_->execute(QStringLiteral("Update TImpostazioni Set MessaggioPredefSMS = ?"), {messaggio});
        }
    }
}

void Aggiornamento::passo_1_9_1()
{
    alteraColonna(QStringLiteral("TDocTrasportoRighe"), QStringLiteral("Descrizione"));
    for (const char* c : {"ID_UltDDTEntrataComm", "ID_UltDDTUscitaComm", "RifDDTEntrataComm", "RifDDTUscitaComm"})
        AggiungiCampo(QStringLiteral("TApparecchi"), QString::fromLatin1(c));
    AggiungiCampo(QStringLiteral("TDocTrasporto"), QStringLiteral("Destinazione"));
    creaSeManca(QStringLiteral("TColonneElenco"));
    creaSeManca(QStringLiteral("TDestinazioni"));
}

void Aggiornamento::passo_1_9_2()
{
    AggiungiCampo(QStringLiteral("TDocTrasporto"), QStringLiteral("CausaleTrasporto"));
}

void Aggiornamento::passo_1_9_3()
{
    AggiungiCampo(QStringLiteral("TApparecchi"), QStringLiteral("AccontoRiparazione"));
}

void Aggiornamento::passo_1_9_4()
{
    AggiungiCampo(QStringLiteral("TClienti"), QStringLiteral("Cap"));
    AggiungiCampo(QStringLiteral("TClienti"), QStringLiteral("Prov"));
}

void Aggiornamento::passo_1_9_6()
{
    AggiungiCampo(QStringLiteral("TDocTrasporto"), QStringLiteral("AggiornaSchedaXUscita"));
}

void Aggiornamento::passo_1_9_7()
{
    AggiungiCampo(QStringLiteral("TImpostazioni"), QStringLiteral("OperatoreSoloProprie"));
    AggiungiCampo(QStringLiteral("TApparecchi"), QStringLiteral("FileAllegato1"));
}

void Aggiornamento::passo_1_9_8()
{
    const QString app = QStringLiteral("TApparecchi");
    const QString imp = QStringLiteral("TImpostazioni");
    creaSeManca(QStringLiteral("TImpostEtichette"));
    AggiungiCampo(app, QStringLiteral("CodiceBarreEtich"));
    AggiungiCampo(QStringLiteral("TTipiApparecchi"), QStringLiteral("UtentiAut"));
    AggiungiCampo(QStringLiteral("TTipiApparecchi"), QStringLiteral("Annotazioni"));
    AggiungiCampo(imp, QStringLiteral("NascondiConsegnaPrevista"));
    AggiungiCampo(imp, QStringLiteral("NascondiAcconto"));
    AggiungiCampo(app, QStringLiteral("isEsameTecnico"));
    AggiungiCampo(imp, QStringLiteral("StampaNomeCommittente"));
    AggiungiCampo(imp, QStringLiteral("NoteInterneConPassword"));
    for (const char* c : {"Porto", "AspettoBeni", "Peso"}) AggiungiCampo(QStringLiteral("TDocTrasporto"), QString::fromLatin1(c));
    AggiungiCampo(imp, QStringLiteral("ID_StatoPerRiconsegna"));
}

void Aggiornamento::passo_2_0_1()
{
    AggiungiCampo(QStringLiteral("TImpostazioni"), QStringLiteral("TipoRicevuta"));
    AggiungiCampo(QStringLiteral("TApparecchi"), QStringLiteral("isFarePreventivo"));
    AggiungiCampo(QStringLiteral("TImpostazioni"), QStringLiteral("DimFontElencoSchede"));
    // The one-line device detail of the first e-mail templates becomes five lines.
    const QStringList colonne = {QStringLiteral("DefaultEmailCliente"), QStringLiteral("DefaultEmailCommittente"),
        QStringLiteral("DefaultEmailCentroAss")};
    QStringList daRiscrivere;
    {
        const auto rs = conn_->openRecordset(
            QStringLiteral("Select DefaultEmailCliente, DefaultEmailCommittente, DefaultEmailCentroAss From TImpostazioni"));
        if (rs->eof())
            return;
        for (const QString& c : colonne) {
            const Value& v = rs->value(c);
            if (!v.isMissing() && v.toString().contains(testi::EmailVecchioDettaglio))
                daRiscrivere << c;
        }
    }
    for (const QString& c : daRiscrivere) scriviImpostazione(c, testi::EmailDettaglio);
}

void Aggiornamento::passo_2_0_2()
{
    AggiungiCampo(QStringLiteral("TApparecchi"), QStringLiteral("SerialNumber3"));
}

void Aggiornamento::passo_2_0_3()
{
    colonnaElencoSeManca(QStringLiteral("TCentriAss.RagioneSociale"));
}

void Aggiornamento::passo_2_0_4()
{
    AggiungiCampo(QStringLiteral("TImpostazioni"), QStringLiteral("isStampaRiparatiConDifetto"));
}

void Aggiornamento::passo_2_0_5()
{
    AggiungiCampo(QStringLiteral("TImpostazioni"), QStringLiteral("isInserisciDescrRiparazione"));
}

void Aggiornamento::passo_2_1_3()
{
    const QString t = QStringLiteral("TDocTrasportoRighe");
    const QString c = QStringLiteral("NumScheda");
    if (conn_->catalog().columnSize(t, c) != colonna(t, c).def.size)
        alteraColonna(t, c);
}

void Aggiornamento::passo_2_2_0()
{
    AggiungiCampo(QStringLiteral("TCommittenti"), QStringLiteral("Utente"));
    AggiungiCampo(QStringLiteral("TCommittenti"), QStringLiteral("Pwd"));
}

void Aggiornamento::passo_2_3_0()
{
    const QString imp = QStringLiteral("TImpostazioni");
    const Colonna& indirizzo = colonna(imp, QStringLiteral("OnLineWebBaseAddress"));
    AggiungiCampo(imp, indirizzo.def, opzioni_.valori.indirizzoStatoRiparazione);
    for (const char* c : {"OnLineIntervalloMinuti", "OnLineUltimiMesi", "StampaCheckOnLine"})
        AggiungiCampo(imp, QString::fromLatin1(c));
}

void Aggiornamento::passo_2_3_5()
{
    AggiungiCampo(QStringLiteral("TImpostazioni"), QStringLiteral("StampaTecnicoRiparatore"));
}

void Aggiornamento::passo_2_3_9()
{
    AggiungiCampo(QStringLiteral("TImpostazioni"), QStringLiteral("ID_StatoRipPredefinito"));
    AggiungiCampo(QStringLiteral("TImpostazioni"), QStringLiteral("GiorniConsegnaPrevista"));
}

void Aggiornamento::passo_2_4_1()
{
    AggiungiCampo(QStringLiteral("TImpostazioni"), QStringLiteral("AuthUserPerAction"));
}

void Aggiornamento::passo_2_4_5()
{
    AggiungiCampo(QStringLiteral("TImpostazioni"), QStringLiteral("AppCortesiaAutomaticoNote"));
}

void Aggiornamento::passo_2_4_6()
{
    if (creaSeManca(QStringLiteral("TAllegati"))) {
        // The single attachment of the former layout becomes attachment 5, by file name.
        const auto rs = conn_->openRecordset(
            QStringLiteral("Select ID, FileAllegato1 From TApparecchi Where FileAllegato1 <> ''"), db::CursorType::Static);
        for (; !rs->eof(); rs->moveNext()) {
            const QString file = rs->value(1).toString();
            if (file.size() > 3)
                conn_->execute(QStringLiteral("Insert Into TAllegati (ID_Scheda, NumAllegato, FileAllegato) values (?, 5, ?)"),
                    {rs->value(0), sqltext::quoteFilter(pathtext::fileName(file))});
        }
    }
    Value committente;
    Value centro;
    {
        const auto rs
            = conn_->openRecordset(QStringLiteral("Select DefaultEmailCommittente, DefaultEmailCentroAss From TImpostazioni"));
        if (rs->eof())
            return;
        committente = rs->value(0);
        centro = rs->value(1);
    }
    if (committente.isMissing() || committente.toString().contains(QLatin1String("[NumScheda]")))
        return;
    scriviImpostazione(QStringLiteral("DefaultEmailCommittente"), testi::EmailNumScheda + committente.toString());
    scriviImpostazione(QStringLiteral("DefaultEmailCentroAss"), testi::EmailNumScheda + centro.toString());
}

void Aggiornamento::passo_2_4_7()
{
    alteraColonna(QStringLiteral("TApparecchi"), QStringLiteral("CodiceBarreEtich"));
}

void Aggiornamento::passo_2_4_9()
{
    if (AggiungiCampo(QStringLiteral("TApparecchi"), QStringLiteral("Gruppo")))
        colonnaElencoSeManca(QStringLiteral("TApparecchi.Gruppo"));
}

void Aggiornamento::passo_2_5_1()
{
    colonnaElencoSeManca(QStringLiteral("TApparecchi.isInGaranzia"));
}

void Aggiornamento::passo_2_5_4()
{
    AggiungiCampo(QStringLiteral("TApparecchi"), QStringLiteral("TecnicoCheHaConcluso"));
    creaSeManca(QStringLiteral("TRicambiScheda"));
    creaSeManca(QStringLiteral("TMapColonneImportazione"));
}

void Aggiornamento::passo_2_5_5()
{
    AggiungiCampo(QStringLiteral("TImpostazioni"), QStringLiteral("CaricaTuttiDatiSchedaPrec"));
}

void Aggiornamento::passo_2_5_8()
{
    AggiungiCampo(QStringLiteral("TApparecchi"), QStringLiteral("NoteSullaRiparazione"));
}

void Aggiornamento::passo_3_0_0()
{
    const QString imp = QStringLiteral("TImpostazioni");
    const QString app = QStringLiteral("TApparecchi");
    const QStringList colonne = {QStringLiteral("DefaultEmailCentroAss"), QStringLiteral("DefaultEmailCommittente"),
        QStringLiteral("DefaultEmailCliente")};
    std::vector<std::pair<QString, QString>> daRiscrivere;
    {
        const auto rs = conn_->openRecordset(
            QStringLiteral("Select DefaultEmailCentroAss, DefaultEmailCommittente, DefaultEmailCliente From TImpostazioni"));
        if (!rs->eof())
            for (const QString& c : colonne) {
                const Value& v = rs->value(c);
                if (!v.isMissing() && !v.toString().contains(QLatin1String("[CostoPreventivo]")))
                    daRiscrivere.emplace_back(c, v.toString() + QStringLiteral("\r\n[CostoPreventivo]"));
            }
    }
    for (const auto& [c, testo] : daRiscrivere) scriviImpostazione(c, testo);

    if (!EsisteTabella(QStringLiteral("TPezziSchedario"))) {
        // Customers live in TClienti: a card whose customer is only in its own columns
        // keeps it as a row there before the columns go.
        clientiDalleSchede();
        for (const char* c :
            {"Cliente_NomeCognome", "Cliente_Indirizzo", "Cliente_Citta", "Cliente_Email", "Cliente_NumeroTelefono"})
            EliminaCampo(app, QString::fromLatin1(c));
        AggiungiCampo(imp, QStringLiteral("UploadListinoRicambi"));
        AggiungiCampo(QStringLiteral("TCommittenti"), QStringLiteral("ListinoVendita"));
        AggiungiCampo(QStringLiteral("TCommittenti"), QStringLiteral("NoListino"));
        conn_->execute(QStringLiteral("Update TImpostazioni Set FiltriRicercaDefault = ''"));
        if (AggiungiCampo(app, QStringLiteral("DataUltCambiaStato")))
            conn_->execute(QStringLiteral(
                "Update TApparecchi Set DataUltCambiaStato = DataIngresso Where IsRiparato = False or IsRiconsegnato = False"));
        AggiungiCampo(imp, QStringLiteral("AliqIvaAcquistoPredef"));
        AggiungiCampo(imp, QStringLiteral("AliqIvaVenditaPredef"));
        creaTabella(*conn_, tabella(QStringLiteral("TPezziSchedario")));
    }
    creaSeManca(QStringLiteral("TFornitori"));
    creaSeManca(QStringLiteral("TPezziCarichi"));
    creaSeManca(QStringLiteral("TRicambiMovim"));
}

void Aggiornamento::passo_3_1_0()
{
    if (creaSeManca(QStringLiteral("TImpostEmail")))
        conn_->execute(
            QStringLiteral("Insert Into TImpostEmail (ServerSMTP, ServerSMTPUsername, ServerSMTPPassword, ServerSMTPPort, "
                           "UseSSL, ServerSMTPAuthMethod, MailSendMethod) Values (?, ?, ?, 25, False, 1, 2)"),
            {opzioni_.valori.smtpServer, opzioni_.valori.smtpUtente, opzioni_.valori.smtpPassword});
    creaSeManca(QStringLiteral("TModelliEmail"));
    creaSeManca(QStringLiteral("TTestCQ"));
    creaSeManca(QStringLiteral("TTestCQSchede"));
    AggiungiCampo(QStringLiteral("TApparecchi"), QStringLiteral("AttivaCQ"));
    AggiungiCampo(QStringLiteral("TImpostazioni"), QStringLiteral("UtilizzaNotePerStampaCQ"));
    AggiungiCampo(QStringLiteral("TImpostazioni"), QStringLiteral("AvvisoControllaStatoRiparazione"));
    AggiungiCampo(QStringLiteral("TPezziSchedario"), QStringLiteral("AliqIvaAcquisto"));
    AggiungiCampo(QStringLiteral("TPezziSchedario"), QStringLiteral("AliqIvaVendita"));
}

void Aggiornamento::passo_3_2_0()
{
    for (const char* c : {"SMSUsaInfoBip", "UsernameInfoBip", "PasswordInfoBip", "MittenteInfoBip"})
        AggiungiCampo(QStringLiteral("TImpostazioni"), QString::fromLatin1(c));
}

void Aggiornamento::passo_3_3_0()
{
    alteraColonna(QStringLiteral("TClienti"), QStringLiteral("PIVA"));
    for (const char* c :
        {"DataOrdine", "NumOrdine", "DaFatturare", "FatturaEseguita", "CodicePIN", "CodiceSblocco", "RiparazioneRichiesta"})
        AggiungiCampo(QStringLiteral("TApparecchi"), QString::fromLatin1(c));
    AggiungiCampo(QStringLiteral("TCommittenti"), QStringLiteral("DataOraUltimaModifica"));
    AggiungiCampo(QStringLiteral("TClienti"), QStringLiteral("DataOraUltimaModifica"));
    creaSeManca(QStringLiteral("TConfig"));
    impostazioniConfigDelPasso(QStringLiteral("3.3.0"));
}

void Aggiornamento::passo_3_3_1()
{
    AggiungiCampo(QStringLiteral("TPezziSchedario"), QStringLiteral("PosizioneMagazzino"));
    maiuscolo(QStringLiteral("TPezziSchedario"), QStringLiteral("Codice"));
    maiuscolo(QStringLiteral("TRicambiMovim"), QStringLiteral("CodiceArticolo"));
    impostazioniConfigDelPasso(QStringLiteral("3.3.1"));
    AggiungiCampo(QStringLiteral("TRicambiMovim"), QStringLiteral("RifDocNum"));
    AggiungiCampo(QStringLiteral("TRicambiMovim"), QStringLiteral("RifDocData"));
    colonnaElencoSeManca(QStringLiteral("TApparecchi.NumOrdine"));
}

void Aggiornamento::clientiDalleSchede()
{
    const QStringList vecchie = {QStringLiteral("Cliente_NomeCognome"), QStringLiteral("Cliente_Indirizzo"),
        QStringLiteral("Cliente_Citta"), QStringLiteral("Cliente_Email"), QStringLiteral("Cliente_NumeroTelefono")};
    const QStringList nuove = {QStringLiteral("NomeCognome"), QStringLiteral("Indirizzo"), QStringLiteral("Citta"),
        QStringLiteral("Email"), QStringLiteral("NumeroTelefono")};
    const QString app = QStringLiteral("TApparecchi");
    for (const QString& c : vecchie)
        if (!conn_->catalog().columnExists(app, c))
            return;
    const auto rs = conn_->openRecordset(
        QStringLiteral("Select ID, %1 From TApparecchi Where (ID_Cliente Is Null Or ID_Cliente = 0 Or ID_Cliente Not In "
                       "(Select ID From TClienti)) Order By ID")
            .arg(vecchie.join(QStringLiteral(", "))),
        db::CursorType::Static);
    QStringList uguali;
    for (const QString& c : nuove) uguali << QStringLiteral("Coalesce(%1, '') = ?").arg(c);
    const QString cerca = QStringLiteral("Select ID From TClienti Where ") + uguali.join(QStringLiteral(" And "))
        + QStringLiteral(" Order By ID");
    const QString inserisci
        = QStringLiteral("Insert Into TClienti (%1) Values (?, ?, ?, ?, ?)").arg(nuove.join(QStringLiteral(", ")));
    for (; !rs->eof(); rs->moveNext()) {
        Params valori;
        bool vuoto = true;
        for (int i = 0; i < vecchie.size(); ++i) {
            const QString v = rs->value(i + 1).toString().left(50);
            vuoto = vuoto && v.trimmed().isEmpty();
            valori.push_back(v);
        }
        if (vuoto)
            continue;
        // The same customer on several cards becomes one row.
        const Value trovato = conn_->scalar(cerca, valori);
        const long long id = trovato.isNull() ? conn_->insertGetId(inserisci, valori) : trovato.toInt();
        conn_->execute(QStringLiteral("Update TApparecchi Set ID_Cliente = ? Where ID = ?"), {id, rs->value(0)});
    }
}

} // namespace fx::schema
