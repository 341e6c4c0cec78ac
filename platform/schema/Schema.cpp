/*
 * Describes the suite's database as data: the tables with their columns, indexes and first rows,
 * and the settings kept by name. An item carries the release that brought it, or an empty mark
 * when it belongs to the delivered base. Small helpers build columns, indexes and rows,
 * costruisci() puts them together into one list, and tabelle() builds that list once and hands out
 * the same one afterwards. The lookups return pointers and references into that list, and the
 * current version is the highest mark found in it and in the settings. Nothing here opens a
 * database: a change to the schema is a change to these lists, with the right release mark.
 */
#include "platform/schema/Schema.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <stdexcept>

namespace fx::schema {

namespace {

using db::ColumnDef;
using db::ColumnKind;

// The date that stands for "not set" where a date column needs a value, as in DataUltCambiaStato
// or the first DataUltimoBackup. It and Vuoto must be initialised before the first call of
// tabelle(), because the list copies them when it is built.
const Value Data2000 = Value(QDate(2000, 1, 1));
// Not the same as passing {}: this gives a column the empty text as its default, while {} gives it
// no default at all. PIVA of TClienti went from the second to the first.
const Value Vuoto = Value(QString());

// The size counts characters and matters for Text only; the helpers below pass 0 for the other
// kinds. primaryKey is left as ColumnDef sets it, so chiave() has to set it itself.
ColumnDef definizione(const QString& nome, ColumnKind kind, int size, const Value& predefinito, bool notNull = false)
{
    ColumnDef d;
    d.name = nome;
    d.kind = kind;
    d.size = size;
    d.defaultValue = predefinito;
    d.notNull = notNull;
    return d;
}

// An empty dal means the column belongs to the base. righeEsistenti is kept apart from the default
// in def, because the two can differ: AliqIvaAcquistoPredef defaults to 0 but carries 22 for the
// rows already there.
Colonna colonna(ColumnDef def, const QString& dal, const Value& righeEsistenti = {})
{
    Colonna c;
    c.def = std::move(def);
    // segnoPiuAlto reads this mark too, so a mistyped higher release here would raise the version
    // of the whole schema.
    c.dal = dal;
    c.righeEsistenti = righeEsistenti;
    return c;
}

// The numbered key. It has no release mark of its own even in tables a later release creates,
// since it comes with its table. Rows in this description leave ID out and let the engine number
// them.
Colonna chiave()
{
    ColumnDef d = definizione(QStringLiteral("ID"), ColumnKind::AutoIncrement, 0, {});
    d.primaryKey = true;
    d.notNull = true;
    return colonna(d, {});
}

// Base columns: numbers default to 0 and yes/no columns to false, as the delivered
// file's tables do; base texts and dates have no default.
Colonna testoBase(const char* nome, int size)
{
    // The empty braces are no default and no release mark, in that order.
    return colonna(definizione(nome, ColumnKind::Text, size, {}), {});
}
Colonna memoBase(const char* nome)
{
    return colonna(definizione(nome, ColumnKind::Memo, 0, {}), {});
}
Colonna interoBase(const char* nome)
{
    return colonna(definizione(nome, ColumnKind::Integer, 0, 0), {});
}
Colonna valutaBase(const char* nome)
{
    return colonna(definizione(nome, ColumnKind::Money, 0, 0), {});
}
// The default can be turned round for a base column that starts switched on, such as
// MostraElencoSchede.
Colonna siNoBase(const char* nome, bool predefinito = false)
{
    return colonna(definizione(nome, ColumnKind::Bit, 0, predefinito), {});
}
// Without a default, a row that names no date leaves the column null instead of showing a made-up
// day.
Colonna dataBase(const char* nome)
{
    return colonna(definizione(nome, ColumnKind::DateTime, 0, {}), {});
}

// Columns the steps create: texts and memos default to the empty text, numbers to 0.
Colonna testo(const char* nome, int size, const char* dal, const Value& righe = {})
{
    // With righe left out there is no separate value for existing rows. FileIntestazioneDDT uses
    // it: new rows default to the empty text, existing ones get LogoDDT.gif.
    return colonna(definizione(nome, ColumnKind::Text, size, Vuoto), dal, righe);
}
// For a text whose default is not empty, such as SiglaDDT, which has R both as default and for the
// existing rows. The order of the arguments differs from testo(): here the default comes before
// the value for existing rows.
Colonna testoPredefinito(const char* nome, int size, const char* dal, const QString& predefinito, const Value& righe = {})
{
    return colonna(definizione(nome, ColumnKind::Text, size, predefinito), dal, righe);
}
Colonna memo(const char* nome, const char* dal)
{
    return colonna(definizione(nome, ColumnKind::Memo, 0, Vuoto), dal);
}
// The third argument is the default for new rows, the fourth the value for existing ones.
// ListinoVendita, written 0, 1, defaults to 0 while the customers already stored get 1; swapping
// the two would compile and change both.
Colonna intero(const char* nome, const char* dal, int predefinito = 0, const Value& righe = {})
{
    return colonna(definizione(nome, ColumnKind::Integer, 0, predefinito), dal, righe);
}
Colonna singolo(const char* nome, const char* dal, double predefinito = 0, const Value& righe = {})
{
    return colonna(definizione(nome, ColumnKind::Single, 0, predefinito), dal, righe);
}
Colonna valuta(const char* nome, const char* dal, const Value& righe = {})
{
    // Takes no default argument, unlike intero() and singolo(): a value after the release is the
    // one for existing rows, and the default is 0 in any case.
    return colonna(definizione(nome, ColumnKind::Money, 0, 0), dal, righe);
}
Colonna siNo(const char* nome, const char* dal, bool predefinito = false, const Value& righe = {})
{
    return colonna(definizione(nome, ColumnKind::Bit, 0, predefinito), dal, righe);
}
// Unlike the texts and numbers above, a date has no default unless one is passed: DataDoc of
// TDocTrasporto has none, DataOrdine has Data2000 both as default and for existing rows.
Colonna data(const char* nome, const char* dal, const Value& predefinito = {}, const Value& righe = {})
{
    return colonna(definizione(nome, ColumnKind::DateTime, 0, predefinito), dal, righe);
}

// Keeps two forms of one column: def is the form it has now, creataCome the one it was first made
// with. CodiceBarreEtich began with 13 characters and nullable and now has 20 and is NOT NULL. The
// name must be the same in both, as a rename is not expressed here.
Colonna creataCome(Colonna c, ColumnDef iniziale)
{
    c.creataCome = std::move(iniziale);
    return c;
}

// A dropped column stays in the list instead of being deleted from it, so Tabella::colonna() still
// finds it by name and its removal counts as a release mark. The Cliente_ columns of TApparecchi
// are kept this way.
Colonna eliminata(Colonna c, const char* dal)
{
    c.eliminataDal = dal;
    return c;
}

// Index names are unique per database on the engines the suite runs on: each carries
// its table's name.
Indice indice(const QString& tabella, const QString& nome, const QString& colonna, const char* dal)
{
    // Starts with a single column; a caller needing more appends them to def.columns, and their
    // order is the order of the index.
    Indice i;
    i.def.name = nome;
    i.def.table = tabella;
    i.def.columns = QStringList{colonna};
    i.dal = dal;
    return i;
}
// The usual case, named table_column: NumeroTelefono of TClienti gives TClienti_NumeroTelefono. A
// second index that starts with the same column needs the longer form and a name of its own.
Indice indice(const QString& tabella, const QString& colonna, const char* dal)
{
    return indice(tabella, tabella + u'_' + colonna, colonna, dal);
}

// A row of the base passes {} as dal, a null pointer that turns into an empty QString; that is
// what makes it equal to the empty mark of a base table in righeAllaCreazione().
RigaIniziale riga(const char* dal, Riga valori)
{
    return RigaIniziale{dal, std::move(valori)};
}

// One row of TColonneElenco. campo is written table.column and must name a column that exists
// under that spelling in this description; nothing here checks it.
Riga colonnaElenco(const char* campo, const char* nome, const char* descrizione, bool visibile, int ordine)
{
    return {{QStringLiteral("FieldName"), campo}, {QStringLiteral("NameInGrid"), nome},
        {QStringLiteral("Description"), descrizione}, {QStringLiteral("Visible"), visibile},
        {QStringLiteral("OrderInGrid"), ordine}};
}

// The job cards, the widest table. Columns of several releases stand side by side in one list, and
// the mark on each tells which step brings it, not its place. The later Cod_ and ID_ numbers are
// plain integers: no foreign keys are declared here.
Tabella apparecchi()
{
    const QString t = QStringLiteral("TApparecchi");
    Tabella tab{t, {}, {}, {}, {}};
    tab.colonne = {
        chiave(),
        interoBase("NumeroScheda"),
        testoBase("NomeOperatore", 50),
        dataBase("DataIngresso"),
        interoBase("ID_Cliente"),
        interoBase("Cod_Committente"),
        interoBase("Cod_TipoApparecchio"),
        interoBase("Cod_Marca"),
        testoBase("Modello", 50),
        testoBase("SerialNumber", 50),
        testoBase("SerialNumber2", 50),
        testo("SerialNumber3", 50, "2.0.2"),
        testoBase("AccessoriConsegnati", 255),
        testoBase("StatoGenerale", 255),
        testoBase("DifettoSegnalato", 255),
        testo("RiparazioneRichiesta", 254, "3.3.0"),
        interoBase("Cod_Ubicazione"),
        testo("Gruppo", 2, "2.4.9"),
        creataCome(colonna(definizione("CodiceBarreEtich", ColumnKind::Text, 20, Vuoto, true), "1.9.8"),
            definizione("CodiceBarreEtich", ColumnKind::Text, 13, Vuoto)),
        siNoBase("isArchivioFoto"),
        siNo("isEsameTecnico", "1.9.8", false, false),
        siNo("isFarePreventivo", "2.0.1", false, false),
        testoBase("TipoDocAcquisto", 10),
        testoBase("NumeroDocAcquisto", 255),
        dataBase("DataDocAcquisto"),
        siNoBase("isInGaranzia"),
        testoBase("Sost_MarcaModello", 50),
        testoBase("Sost_SerialNumber", 50),
        testoBase("Sost_StatoGenerale", 255),
        interoBase("ID_StatoRip"),
        data("DataUltCambiaStato", "3.0.0", Data2000),
        dataBase("DataPrevRip"),
        dataBase("DataRiparazione"),
        siNoBase("isRiparato"),
        siNoBase("isRiparazioneInSede"),
        siNoBase("RipaPagamento"),
        testoBase("DescrizioneRiparazione", 255),
        testoBase("NonConformita", 255),
        testo("TecnicoCheHaConcluso", 30, "2.5.4"),
        memo("NoteSullaRiparazione", "2.5.8"),
        siNoBase("isRiconsegnato"),
        dataBase("DataRiconsegna"),
        siNoBase("ConsegnatoSenzaDoc"),
        valutaBase("CostoSubito"),
        valutaBase("CostoAddebitato"),
        valutaBase("CostoPreventivo"),
        dataBase("DataPreventivo"),
        valuta("AccontoRiparazione", "1.9.3", 0),
        memoBase("NoteStampa"),
        memoBase("NoteInterne"),
        testoBase("Comunicazioni", 255),
        testoBase("RifDocRic", 50),
        intero("ID_CentroAss", "1.9.0", 0, 0),
        interoBase("Cod_CentroEsterno"),
        intero("ID_UltDDTEntrata", "1.9.0", 0, 0),
        intero("ID_UltDDTUscita", "1.9.0", 0, 0),
        testo("RifDDTEntrata", 50, "1.9.0"),
        testo("RifDDTUscita", 50, "1.9.0"),
        intero("ID_UltDDTEntrataComm", "1.9.1", 0, 0),
        intero("ID_UltDDTUscitaComm", "1.9.1", 0, 0),
        testo("RifDDTEntrataComm", 50, "1.9.1"),
        testo("RifDDTUscitaComm", 50, "1.9.1"),
        testo("FileAllegato1", 255, "1.9.7"),
        siNo("AttivaCQ", "3.1.0", false, false),
        data("DataOrdine", "3.3.0", Data2000, Data2000),
        testo("NumOrdine", 20, "3.3.0"),
        siNo("DaFatturare", "3.3.0", false, false),
        siNo("FatturaEseguita", "3.3.0", false, false),
        testo("CodicePIN", 20, "3.3.0"),
        testo("CodiceSblocco", 50, "3.3.0"),
        eliminata(testoBase("Cliente_NomeCognome", 50), "3.0.0"),
        eliminata(testoBase("Cliente_Indirizzo", 50), "3.0.0"),
        eliminata(testoBase("Cliente_Citta", 50), "3.0.0"),
        eliminata(testoBase("Cliente_Email", 50), "3.0.0"),
        eliminata(testoBase("Cliente_NumeroTelefono", 50), "3.0.0"),
    };
    // A shop keeps about a hundred thousand cards: the columns the job list, the
    // searches and the joins filter on are indexed.
    for (const char* c : {"NumeroScheda", "DataIngresso", "SerialNumber", "SerialNumber2", "SerialNumber3", "CodiceBarreEtich",
             "ID_Cliente", "NumOrdine", "DataRiparazione", "DataRiconsegna", "Cod_Committente", "ID_CentroAss"})
        tab.indici.push_back(indice(t, QString::fromLatin1(c), "3.3.3"));
    // The numbers of a customer's cards without reading the cards: the name search walks them.
    Indice numeriCliente = indice(t, t + QStringLiteral("_Cliente_NumeroScheda"), QStringLiteral("ID_Cliente"), "3.3.3");
    // The order matters: with ID_Cliente first, the entries of one customer lie together and their
    // card numbers are read from the index itself. The index needs its own name because the loop
    // above has already made TApparecchi_ID_Cliente.
    numeriCliente.def.columns << QStringLiteral("NumeroScheda");
    // push_back copies the index, so the second column has to be appended before this line; added
    // afterwards it would not reach the table.
    tab.indici.push_back(numeriCliente);
    return tab;
}

// The settings table with its single row. The row names the base columns except ID, and none that
// a later release brings; those take their values from the columns' own definitions. Its
// VersioneSW is therefore VersioneBase, matching the columns it fills, and not VersioneCorrente.
Tabella impostazioni()
{
    Tabella tab{QStringLiteral("TImpostazioni"), {}, {}, {}, {}};
    // Where the default and the value for existing rows differ, an installation already in use
    // behaves differently from a fresh row: StampaCheckOnLine is false for new rows and true for
    // existing ones, and the two VAT rates are 0 against 22. The colours in the row below have
    // blue in the high byte: 0x80FFFF is blue 80, green FF, red FF, so yellow; 0x8080FF keeps only
    // red at full.
    tab.colonne = {
        chiave(),
        siNoBase("MostraElencoSchede", true),
        siNoBase("MostraAnteprimaStampa", true),
        dataBase("DataUltimoBackup"),
        colonna(definizione("VersioneSW", ColumnKind::Text, 10, Vuoto), {}),
        siNoBase("GestioneOperatori"),
        siNo("AuthUserPerAction", "2.4.1", false, false),
        siNo("OperatoreSoloProprie", "1.9.7", false, false),
        testoBase("PasswordProtezione", 255),
        siNoBase("TutteDescrMaiusc"),
        siNo("NoteInterneConPassword", "1.9.8", false, false),
        intero("GiorniConsegnaPrevista", "2.3.9", 0, 0),
        intero("ID_StatoRipPredefinito", "2.3.9", 0, 0),
        siNo("AppCortesiaAutomaticoNote", "2.4.5", false, false),
        siNo("CaricaTuttiDatiSchedaPrec", "2.5.5", false, false),
        intero("TipoRicevuta", "2.0.1", 0, 0),
        siNoBase("NoDoppiaCopia"),
        testoBase("FileLogo", 255),
        memoBase("IndirizzoTelScheda"),
        memoBase("InfoSchedaManut"),
        siNoBase("NascondiAppCortesia"),
        siNoBase("NascondiFirmaRitiro"),
        siNo("NascondiConsegnaPrevista", "1.9.8", false, false),
        siNo("NascondiAcconto", "1.9.8", false, false),
        siNo("StampaNomeCommittente", "1.9.8", false, false),
        siNo("StampaTecnicoRiparatore", "2.3.5", false, false),
        siNo("StampaCheckOnLine", "2.3.0", false, true),
        testo("AvvisoControllaStatoRiparazione", 255, "3.1.0"),
        siNo("UtilizzaNotePerStampaCQ", "3.1.0", false, false),
        siNo("isStampaRiparatiConDifetto", "2.0.4", false, false),
        siNoBase("EscludiRiconsegnati"),
        singolo("DimFontElencoSchede", "2.0.1", 8.25, 8.25),
        interoBase("EvidEntrataGG1"),
        interoBase("EvidEntrataGG2"),
        interoBase("EvidEntrataColor1"),
        interoBase("EvidEntrataColor2"),
        testoBase("FiltriRicercaDefault", 255),
        testo("MessaggioPredefSMS", 160, "1.9.0"),
        siNoBase("InviaSMSClickatell"),
        testoBase("smsUserName", 50),
        testoBase("smsPassword", 255),
        testoBase("smsAPIID", 50),
        testoBase("smsFromNumber", 50),
        siNo("SMSUsaInfoBip", "3.2.0", false, false),
        testo("UsernameInfoBip", 30, "3.2.0"),
        testo("PasswordInfoBip", 30, "3.2.0"),
        testo("MittenteInfoBip", 11, "3.2.0"),
        memo("DefaultEmailCliente", "1.9.0"),
        memo("DefaultEmailCommittente", "1.9.0"),
        memo("DefaultEmailCentroAss", "1.9.0"),
        testoPredefinito("SiglaDDT", 1, "1.9.0", QStringLiteral("R"), QStringLiteral("R")),
        intero("UltNumDDT", "1.9.0", 0, 0),
        testo("FileIntestazioneDDT", 100, "1.9.0", QStringLiteral("LogoDDT.gif")),
        intero("ID_StatoPerRiconsegna", "1.9.8", 4, 4),
        siNo("isInserisciDescrRiparazione", "2.0.5", false, false),
        // Existing rows get the installation's status-page address (ValoriInstallazione).
        testo("OnLineWebBaseAddress", 100, "2.3.0"),
        intero("OnLineIntervalloMinuti", "2.3.0", 10, 10),
        intero("OnLineUltimiMesi", "2.3.0", 3, 3),
        siNo("UploadListinoRicambi", "3.0.0", false, false),
        intero("AliqIvaAcquistoPredef", "3.0.0", 0, 22),
        intero("AliqIvaVenditaPredef", "3.0.0", 0, 22),
    };
    // The one settings row of a new installation; 999 days switches the job list's
    // colouring by age off, the colours are light yellow and light red (Windows BGR).
    tab.righe = {riga({},
        {{QStringLiteral("MostraElencoSchede"), true}, {QStringLiteral("MostraAnteprimaStampa"), true},
            {QStringLiteral("DataUltimoBackup"), Data2000}, {QStringLiteral("VersioneSW"), VersioneBase},
            {QStringLiteral("GestioneOperatori"), false}, {QStringLiteral("PasswordProtezione"), QString()},
            {QStringLiteral("TutteDescrMaiusc"), false}, {QStringLiteral("NoDoppiaCopia"), false},
            {QStringLiteral("FileLogo"), QString()}, {QStringLiteral("IndirizzoTelScheda"), QString()},
            {QStringLiteral("InfoSchedaManut"), QString()}, {QStringLiteral("NascondiAppCortesia"), false},
            {QStringLiteral("NascondiFirmaRitiro"), false}, {QStringLiteral("EscludiRiconsegnati"), false},
            {QStringLiteral("EvidEntrataGG1"), 999}, {QStringLiteral("EvidEntrataGG2"), 999},
            {QStringLiteral("EvidEntrataColor1"), 0x80FFFF}, {QStringLiteral("EvidEntrataColor2"), 0x8080FF},
            {QStringLiteral("FiltriRicercaDefault"), QString()}, {QStringLiteral("InviaSMSClickatell"), false},
            {QStringLiteral("smsUserName"), QString()}, {QStringLiteral("smsPassword"), QString()},
            {QStringLiteral("smsAPIID"), QString()}, {QStringLiteral("smsFromNumber"), QString()}})};
    return tab;
}

// Builds the whole list: first the base tables, then those a release creates. The order is kept by
// tabelle(). Each Tabella is written as name, release, columns, indexes, first rows; an empty
// second field marks a base table.
std::vector<Tabella> costruisci()
{
    std::vector<Tabella> v;
    // Taking the table by value lets a braced list and a named local both be passed; a local is
    // copied once and then moved into the vector.
    const auto aggiungi = [&v](Tabella t) { v.push_back(std::move(t)); };

    // Base tables, delivered with the empty database.
    aggiungi(apparecchi());
    // A table with one column and no ID key, as is TOperatori without the key; code that expects
    // ID in each table has to allow for these.
    aggiungi({QStringLiteral("TStampaScheda"), {}, {interoBase("IDScheda")}, {}, {}});
    {
        Tabella t{QStringLiteral("TClienti"), {}, {}, {}, {}};
        // PIVA keeps its kind and its 15 characters in both forms; what changes is only the
        // default, from none to the empty text.
        t.colonne = {
            chiave(),
            testoBase("NomeCognome", 50),
            testoBase("NumeroTelefono", 50),
            testoBase("TelFisso", 50),
            testoBase("Indirizzo", 50),
            testoBase("Citta", 50),
            testo("Cap", 5, "1.9.4"),
            testo("Prov", 20, "1.9.4"),
            testoBase("Email", 50),
            testoBase("CodFis", 16),
            creataCome(
                colonna(definizione("PIVA", ColumnKind::Text, 15, Vuoto), {}), definizione("PIVA", ColumnKind::Text, 15, {})),
            testoBase("Annotazioni", 255),
            data("DataOraUltimaModifica", "3.3.0", Data2000, Data2000),
        };
        // The table belongs to the base but its index to 3.3.3: a mark on an index is independent
        // of the one on its table, so a database from before that release has the table without
        // it.
        t.indici = {indice(t.nome, QStringLiteral("NumeroTelefono"), "3.3.3")};
        aggiungi(t);
    }
    {
        Tabella t{QStringLiteral("TCommittenti"), {}, {}, {}, {}};
        // Codice is a plain integer beside the numbered ID, and the index below is on Codice. The
        // two need not agree, so a Codice must not be used where an ID is wanted.
        t.colonne = {
            chiave(),
            interoBase("Codice"),
            testoBase("Committente", 50),
            testo("Indirizzo", 50, "1.9.0"),
            testo("Cap", 5, "1.9.0"),
            testo("Citta", 30, "1.9.0"),
            testo("Prov", 2, "1.9.0"),
            testo("PIVA", 15, "1.9.0"),
            testo("Telefono", 30, "1.9.0"),
            testo("Email", 50, "1.9.0"),
            testo("Annotazioni", 200, "1.9.0"),
            testo("Utente", 20, "2.2.0"),
            testo("Pwd", 20, "2.2.0"),
            intero("ListinoVendita", "3.0.0", 0, 1),
            siNo("NoListino", "3.0.0", false, false),
            data("DataOraUltimaModifica", "3.3.0", Data2000, Data2000),
        };
        t.indici = {indice(t.nome, QStringLiteral("Codice"), "3.3.3")};
        aggiungi(t);
    }
    aggiungi({QStringLiteral("TCentriEsterni"), {}, {chiave(), interoBase("Codice"), testoBase("NomeCentro", 50)}, {}, {}});
    {
        Tabella t{QStringLiteral("TTipiApparecchi"), {}, {}, {}, {}};
        // The code 1 of the row below is the one the quality tests of TTestCQ are tied to;
        // changing it here means changing it there.
        t.colonne = {chiave(), interoBase("Codice"), testoBase("TipoApparecchio", 50), testo("UtentiAut", 50, "1.9.8"),
            memo("Annotazioni", "1.9.8")};
        t.indici = {indice(t.nome, QStringLiteral("Codice"), "3.3.3")};
        // The device type a new job card preselects.
        t.righe = {riga({}, {{QStringLiteral("Codice"), 1}, {QStringLiteral("TipoApparecchio"), "Cellulare"}})};
        aggiungi(t);
    }
    // Three tables of one shape: ID, Codice and a text whose name and width come from the tuple.
    // TLavorazioni gets Lavorazione with 100 characters and the index TLavorazioni_Codice.
    for (const auto& [nome, descrizione, size] : {std::tuple{"TMarche", "Marca", 50},
             std::tuple{"TLavorazioni", "Lavorazione", 100}, std::tuple{"TUbicazioni", "Ubicazione", 50}}) {
        Tabella t{QString::fromLatin1(nome), {}, {chiave(), interoBase("Codice"), testoBase(descrizione, size)}, {}, {}};
        t.indici = {indice(t.nome, QStringLiteral("Codice"), "3.3.3")};
        aggiungi(t);
    }
    {
        // The states of a new installation: ID 3 is the repaired state the job list looks
        // for, ID 4 the returned state that ID_StatoPerRiconsegna names by default.
        Tabella t{
            QStringLiteral("TStatoRip"), {}, {chiave(), testoBase("DescrBreve", 8), testoBase("StatoRiparazione", 50)}, {}, {}};
        // Inserted in this order into the new table, so they take the IDs 1 to 5.
        const auto stato = [](const char* breve, const char* descrizione) {
            // DescrBreve holds 8 characters, and INGRESSO, RIPARATO and NON RIP. fill it exactly;
            // a longer short name would not fit the column.
            return riga({}, {{QStringLiteral("DescrBreve"), breve}, {QStringLiteral("StatoRiparazione"), descrizione}});
        };
        // The position in this list decides the ID, so a new state goes at the end. Put in before
        // RIPARATO, it would push that state from 3 to 4 and the returned one from 4 to 5, away
        // from the default of ID_StatoPerRiconsegna.
        t.righe = {stato("INGRESSO", "In attesa di lavorazione"), stato("IN LAV.", "In lavorazione"),
            stato("RIPARATO", "Riparato, pronto per il ritiro"), stato("RICONS.", "Riconsegnato"),
            stato("NON RIP.", "Non riparabile")};
        aggiungi(t);
    }
    // Keyed by nothing: Codice is an ordinary integer here with default 0, so the table itself
    // does not refuse two operators with the same code.
    aggiungi({QStringLiteral("TOperatori"), {},
        {interoBase("Codice"), testoBase("NomeOperatore", 50), testoBase("PwdOperatore", 255)}, {}, {}});
    aggiungi(impostazioni());
    {
        Tabella t{QStringLiteral("TSmsOut"), {}, {}, {}, {}};
        t.colonne = {chiave(), interoBase("ID_Scheda"), testoBase("Destinatario", 50), memoBase("Messaggio"), siNoBase("Inviato"),
            dataBase("DataInvioSms")};
        t.indici = {indice(t.nome, QStringLiteral("ID_Scheda"), "3.3.3")};
        aggiungi(t);
    }
    {
        Tabella t{QStringLiteral("TTelefono"), {}, {}, {}, {}};
        // Each setting of the phone is stored as text, numbers included, which is why the row
        // below writes the speed and the timeout as "19200" and "10".
        t.colonne = {chiave(), testoBase("PortaCom", 50), testoBase("TipoModel", 50), testoBase("TipoConnection", 50),
            testoBase("SerialBaudRate", 50), testoBase("SmscTimeout", 50), testoBase("NomeOperatoreAbilitato", 50),
            testoBase("MessaggioPredef", 160)};
        t.righe = {riga({},
            {{QStringLiteral("PortaCom"), QString()}, {QStringLiteral("TipoModel"), "AT"},
                {QStringLiteral("TipoConnection"), "serial"}, {QStringLiteral("SerialBaudRate"), "19200"},
                {QStringLiteral("SmscTimeout"), "10"}, {QStringLiteral("NomeOperatoreAbilitato"), QString()},
                {QStringLiteral("MessaggioPredef"), QString()}})};
        aggiungi(t);
    }

    // Tables the steps create.
    aggiungi({QStringLiteral("TCentriAss"), "1.9.0",
        {chiave(), testo("RagioneSociale", 50, "1.9.0"), testo("Indirizzo", 50, "1.9.0"), testo("Cap", 5, "1.9.0"),
            testo("Citta", 30, "1.9.0"), testo("Prov", 2, "1.9.0"), testo("PIVA", 15, "1.9.0"), testo("Telefono", 30, "1.9.0"),
            testo("Email", 50, "1.9.0"), testo("Annotazioni", 200, "1.9.0")},
        {}, {}});
    {
        // The rows bear the same release as the table, so righeAllaCreazione() returns all of them
        // and they go in with the table itself.
        Tabella t{QStringLiteral("TCausaliDDT"), "1.9.0",
            {chiave(), testo("NomeCausale", 30, "1.9.0"), testo("TipoMovim", 1, "1.9.0")}, {}, {}};
        // TipoMovim holds one character: U for what leaves, E for what comes in, as the last two
        // pairs show.
        for (const auto& [nome, tipo] : {std::pair{"Invio a Centro Esterno", "U"}, std::pair{"Ricezione da Centro Esterno", "E"},
                 std::pair{"Uscita", "U"}, std::pair{"Entrata", "E"}})
            t.righe.push_back(riga("1.9.0", {{QStringLiteral("NomeCausale"), nome}, {QStringLiteral("TipoMovim"), tipo}}));
        aggiungi(t);
    }
    // Created in 1.9.0 but completed later: CausaleTrasporto came with 1.9.2,
    // AggiornaSchedaXUscita with 1.9.6, AspettoBeni, Peso and Porto with 1.9.8. The mark on the
    // table gives only the earliest release in which it exists.
    aggiungi({QStringLiteral("TDocTrasporto"), "1.9.0",
        {chiave(), data("DataDoc", "1.9.0"), data("DataReg", "1.9.0"), intero("ID_Causale", "1.9.0"),
            testo("TipoMovim", 1, "1.9.0"), testo("Sigla", 1, "1.9.0"), testo("Num", 20, "1.9.0"),
            testo("DataOraInizio", 50, "1.9.0"), intero("ID_CentroAss", "1.9.0"), intero("ID_Committente", "1.9.0"),
            intero("NumColli", "1.9.0"), memo("TrasportoEseguitoDa", "1.9.0"), memo("Destinazione", "1.9.0"),
            memo("Annotazioni", "1.9.0"), testo("CausaleTrasporto", 50, "1.9.2"), intero("AggiornaSchedaXUscita", "1.9.6", 0, 0),
            testo("AspettoBeni", 30, "1.9.8"), testo("Peso", 5, "1.9.8"), testo("Porto", 20, "1.9.8")},
        {}, {}});
    {
        Tabella t{QStringLiteral("TDocTrasportoRighe"), "1.9.0", {}, {}, {}};
        // NumScheda is a text, first of 7 characters and now of 15, while NumeroScheda of
        // TApparecchi is an integer: comparing the two needs a conversion. Descrizione changed
        // only in becoming NOT NULL. EU is defined by hand because testo() would give it the empty
        // text as default, and it has none.
        t.colonne = {
            chiave(),
            intero("ID_DocTrasporto", "1.9.0"),
            creataCome(testo("NumScheda", 15, "1.9.0"), definizione("NumScheda", ColumnKind::Text, 7, Vuoto)),
            testo("Matricola", 50, "1.9.0"),
            creataCome(colonna(definizione("Descrizione", ColumnKind::Text, 100, Vuoto, true), "1.9.0"),
                definizione("Descrizione", ColumnKind::Text, 100, Vuoto)),
            intero("Qta", "1.9.0"),
            colonna(definizione("EU", ColumnKind::Text, 1, {}), "1.9.0"),
        };
        t.indici
            = {indice(t.nome, QStringLiteral("ID_DocTrasporto"), "3.3.3"), indice(t.nome, QStringLiteral("NumScheda"), "3.3.3")};
        aggiungi(t);
    }
    aggiungi({QStringLiteral("TVettori"), "1.9.0",
        {chiave(), testo("RagioneSociale", 50, "1.9.0"), testo("Indirizzo", 50, "1.9.0"), testo("Cap", 5, "1.9.0"),
            testo("Citta", 30, "1.9.0"), testo("Prov", 2, "1.9.0"), testo("PIVA", 15, "1.9.0"), testo("Telefono", 30, "1.9.0"),
            testo("Annotazioni", 200, "1.9.0")},
        {}, {}});
    {
        Tabella t{QStringLiteral("TColonneElenco"), "1.9.1",
            {chiave(), testo("FieldName", 50, "1.9.1"), testo("NameInGrid", 50, "1.9.1"), testo("Description", 50, "1.9.1"),
                siNo("Visible", "1.9.1"), intero("OrderInGrid", "1.9.1")},
            {}, {}};
        // The order numbers run from 3 to 17 without gaps. The first eleven rows have the table's
        // own mark and are made with it; the last four have later ones, so a step of their release
        // has to add them. A new column of the list takes the next number and the mark of its
        // release.
        t.righe = {
            riga("1.9.1", colonnaElenco("TApparecchi.NumeroScheda", "Num", "Numero di scheda", true, 3)),
            riga("1.9.1", colonnaElenco("TApparecchi.DataIngresso", "Ingresso", "Data di entrata", true, 4)),
            riga("1.9.1", colonnaElenco("TApparecchi.DataRiconsegna", "Ricons", "Data di riconsegna", false, 5)),
            riga("1.9.1", colonnaElenco("TApparecchi.DataRiparazione", "Riparaz", "Data di riparazione", false, 6)),
            riga("1.9.1", colonnaElenco("TStatoRip.DescrBreve", "Stato Rip", "Stato di lavorazione", true, 7)),
            riga("1.9.1", colonnaElenco("TApparecchi.isRiconsegnato", "Riconsegnato", "Riconsegnato", true, 8)),
            riga("1.9.1", colonnaElenco("TMarche.Marca", "Marca", "Marca", true, 9)),
            riga("1.9.1", colonnaElenco("TApparecchi.Modello", "Modello", "Modello", true, 10)),
            riga("1.9.1", colonnaElenco("TApparecchi.SerialNumber", "Seriale", "Numero di serie", true, 11)),
            riga("1.9.1", colonnaElenco("TCommittenti.Committente", "Committente", "Committente", true, 12)),
            riga("1.9.1", colonnaElenco("TClienti.NomeCognome", "Cliente", "Nome cliente", true, 13)),
            riga("2.0.3", colonnaElenco("TCentriAss.RagioneSociale", "Centro Ass", "Centro assistenza", false, 14)),
            riga("2.4.9", colonnaElenco("TApparecchi.Gruppo", "Gruppo", "Gruppo", true, 15)),
            riga("2.5.1", colonnaElenco("TApparecchi.isInGaranzia", "Garanzia", "Garanzia", true, 16)),
            riga("3.3.1", colonnaElenco("TApparecchi.NumOrdine", "Num Ord", "Numero Ordine", false, 17)),
        };
        aggiungi(t);
    }
    aggiungi({QStringLiteral("TDestinazioni"), "1.9.1",
        {chiave(), intero("ID_Committente", "1.9.1"), intero("ID_CentroAssistenza", "1.9.1"), siNo("Predefinita", "1.9.1"),
            testo("Nome", 50, "1.9.1"), testo("Telefono", 50, "1.9.1"), testo("Email", 50, "1.9.1"),
            testo("Indirizzo", 50, "1.9.1"), testo("Citta", 50, "1.9.1"), testo("Cap", 5, "1.9.1"), testo("Prov", 10, "1.9.1"),
            testo("Nazione", 20, "1.9.1")},
        {}, {}});
    // The row sets no StampantePredef and no TestoPredefinito, so both take the empty text that is
    // their columns' default.
    aggiungi({QStringLiteral("TImpostEtichette"), "1.9.8",
        {chiave(), testo("MatriceBarCode", 7, "1.9.8"), intero("ContatoreBarCode", "1.9.8"),
            testo("StampantePredef", 200, "1.9.8"), intero("LarghezzaCarta", "1.9.8"), intero("AltezzaCarta", "1.9.8"),
            testo("OrientamentoCarta", 20, "1.9.8"), testo("TestoPredefinito", 30, "1.9.8")},
        {},
        {riga("1.9.8",
            {{QStringLiteral("MatriceBarCode"), "0000000"}, {QStringLiteral("ContatoreBarCode"), 0},
                {QStringLiteral("LarghezzaCarta"), 55}, {QStringLiteral("AltezzaCarta"), 30},
                {QStringLiteral("OrientamentoCarta"), "Verticale"}})}});
    {
        Tabella t{QStringLiteral("TAllegati"), "2.4.6",
            {chiave(), intero("ID_Scheda", "2.4.6"), intero("NumAllegato", "2.4.6"), testo("FileAllegato", 255, "2.4.6")}, {},
            {}};
        // The table dates from 2.4.6 and the index from 3.3.3, so the index is not part of what
        // the earlier releases created.
        t.indici = {indice(t.nome, QStringLiteral("ID_Scheda"), "3.3.3")};
        aggiungi(t);
    }
    {
        Tabella t{QStringLiteral("TRicambiScheda"), "2.5.4",
            {chiave(), intero("ID_Scheda", "2.5.4"), testo("CodiceRicambio", 30, "2.5.4")}, {}, {}};
        t.indici = {indice(t.nome, QStringLiteral("ID_Scheda"), "3.3.3")};
        aggiungi(t);
    }
    aggiungi({QStringLiteral("TMapColonneImportazione"), "2.5.4",
        {chiave(), testo("NomeColonna", 50, "2.5.4"), testo("NomeCampo", 50, "2.5.4")}, {}, {}});
    {
        // Built step by step, because the price and reference columns are added in loops. The
        // order of the push_back calls is the order of the columns, which colonneAttuali() keeps.
        const QString t = QStringLiteral("TPezziSchedario");
        Tabella tab{t, "3.0.0", {}, {}, {}};
        tab.colonne = {chiave(), testo("Codice", 30, "3.0.0"), testo("CodBarre", 20, "3.0.0"), testo("Descrizione", 255, "3.0.0"),
            testo("Annotazioni", 255, "3.0.0")};
        // The prices are Single and not Money as on the cards, so they are binary floating point
        // and sums of them can carry rounding errors.
        for (const char* c : {"PrzList1", "PrzList2", "PrzList3", "PrzList4", "PrzList5", "PrezzoAcq", "PrezzoUltAcq"})
            tab.colonne.push_back(singolo(c, "3.0.0"));
        tab.colonne.push_back(intero("ScortaMin", "3.0.0"));
        // Added by step 3.1.0 to tables an earlier release created without them.
        tab.colonne.push_back(singolo("AliqIvaAcquisto", "3.0.0", 0, 22));
        // As with the purchase rate, a new part defaults to 0 while one that was there before the
        // column gets 22.
        tab.colonne.push_back(singolo("AliqIvaVendita", "3.0.0", 0, 22));
        for (const char* c : {"ID_Fornitore", "ID_Marca", "ID_TipoApparecchio"}) tab.colonne.push_back(intero(c, "3.0.0"));
        tab.colonne.push_back(testo("PosizioneMagazzino", 50, "3.3.1"));
        // The two values differ on purpose in effect: a part inserted later starts at -1, one
        // present when the column was added holds -9999, so the two can be told apart. Both lie
        // below zero.
        tab.colonne.push_back(intero("GiacenzaSync", "3.3.3", -1, -9999));
        // These two names end in _idx and are passed in full; the short form of indice() would
        // give TPezziSchedario_Codice, a different name for the same column. Their mark equals the
        // table's.
        tab.indici = {indice(t, t + QStringLiteral("_Codice_idx"), QStringLiteral("Codice"), "3.0.0"),
            indice(t, t + QStringLiteral("_CodBarre_idx"), QStringLiteral("CodBarre"), "3.0.0")};
        aggiungi(tab);
    }
    aggiungi({QStringLiteral("TFornitori"), "3.0.0",
        {chiave(), testo("RagioneSociale", 255, "3.0.0"), testo("PIVA", 20, "3.0.0"), testo("Annotazioni", 255, "3.0.0")}, {},
        {}});
    {
        // DataMovim defaults to Data2000, so a movement stored without a date gets that day and
        // not a null.
        Tabella t{QStringLiteral("TPezziCarichi"), "3.0.0",
            {chiave(), data("DataMovim", "3.0.0", Data2000), testo("NumDoc", 30, "3.0.0"), testo("Annotazione", 255, "3.0.0"),
                singolo("TotaleDoc", "3.0.0"), intero("TipoMov", "3.0.0"), intero("ID_Scheda", "3.0.0"),
                intero("ID_Fornitore", "3.0.0")},
            {}, {}};
        t.indici = {indice(t.nome, QStringLiteral("ID_Scheda"), "3.0.0")};
        aggiungi(t);
    }
    {
        // EU is an integer in this table and a one-character text in TDocTrasportoRighe, so a
        // value cannot be carried over as it is. CodiceArticolo has the 30 characters of Codice in
        // TPezziSchedario.
        Tabella t{QStringLiteral("TRicambiMovim"), "3.0.0",
            {chiave(), intero("ID_PezziCarichi", "3.0.0"), testo("CodiceArticolo", 30, "3.0.0"), intero("Qta", "3.0.0"),
                singolo("Prezzo", "3.0.0"), singolo("AliqIva", "3.0.0"), intero("EU", "3.0.0"), testo("RifDocNum", 20, "3.3.1"),
                data("RifDocData", "3.3.1", Data2000)},
            {}, {}};
        // Both indexes are from the table's own release, unlike the 3.3.3 indexes of many other
        // tables.
        t.indici = {indice(t.nome, QStringLiteral("ID_PezziCarichi"), "3.0.0"),
            indice(t.nome, QStringLiteral("CodiceArticolo"), "3.0.0")};
        aggiungi(t);
    }
    // Three numbers default to something other than 0: port 25, the usual one of SMTP, method 1
    // for authentication and 2 for sending. No first row is described, so the defaults apply once
    // a row is inserted.
    aggiungi({QStringLiteral("TImpostEmail"), "3.1.0",
        {chiave(), testo("ServerSMTP", 255, "3.1.0"), intero("ServerSMTPPort", "3.1.0", 25), siNo("UseSSL", "3.1.0"),
            testo("ServerSMTPUsername", 255, "3.1.0"), testo("ServerSMTPPassword", 255, "3.1.0"),
            intero("ServerSMTPAuthMethod", "3.1.0", 1), intero("MailSendMethod", "3.1.0", 2)},
        {}, {}});
    aggiungi({QStringLiteral("TModelliEmail"), "3.1.0",
        {chiave(), testo("TipoDestinatario", 30, "3.1.0"), testo("NomeModello", 50, "3.1.0"), testo("Mittente", 255, "3.1.0"),
            testo("DestinatarioCC", 255, "3.1.0"), testo("DestinatarioBCC", 255, "3.1.0"), testo("Oggetto", 255, "3.1.0"),
            memo("CorpoMail", "3.1.0")},
        {}, {}});
    {
        Tabella t{QStringLiteral("TTestCQ"), "3.1.0",
            {chiave(), intero("Cod_TipoApparecchio", "3.1.0"), testo("DescrizioneTest", 50, "3.1.0"),
                siNo("Attivo", "3.1.0", true)},
            {}, {}};
        // Each name becomes one active test for device type 1, the Codice of the row in
        // TTipiApparecchi. The names must fit the 50 characters of DescrizioneTest.
        for (const char* test : {"TASTO ACCENSIONE", "TASTO VOLUME", "TASTO HOME", "SPEAKER", "VIVAVOCE", "MICROFONO",
                 "JACK CUFFIE", "SUONERIA", "LETTURA SIM CARD", "RICEZ. SEGNALE", "CONN. INTERNET", "WIFI", "BLUETOOTH",
                 "TOUCH SCREEN", "SENSORI PROSS.", "FOTOCAMERA ANT.", "FOTOCAMERA POST.", "BATTERIA", "CONNET. RICARICA"})
            t.righe.push_back(riga("3.1.0",
                {{QStringLiteral("Cod_TipoApparecchio"), 1}, {QStringLiteral("DescrizioneTest"), test},
                    {QStringLiteral("Attivo"), true}}));
        aggiungi(t);
    }
    {
        Tabella t{QStringLiteral("TTestCQSchede"), "3.1.0",
            {chiave(), intero("NumScheda", "3.1.0"), intero("ID_TestCQ", "3.1.0"), siNo("Esito", "3.1.0")}, {}, {}};
        // Named column first and table second, against the pattern of the others, and so passed in
        // full. It still contains the table's name, which keeps it unique in the database.
        t.indici = {indice(t.nome, QStringLiteral("NumScheda_TTestCQSchede"), QStringLiteral("NumScheda"), "3.1.0")};
        aggiungi(t);
    }
    // Name and value pairs. The rows are not listed here but in impostazioniConfig(), since the
    // value of some depends on the installation and has to go through
    // ValoriInstallazione::valore().
    aggiungi({QStringLiteral("TConfig"), "3.3.0", {chiave(), testo("NomeSetting", 50, "3.3.0"), memo("ValoreSetting", "3.3.0")},
        {}, {}});
    // The deletion log: no earlier release created it, step 3.3.3 does when missing.
    aggiungi({QStringLiteral("TRecEliminati"), "3.3.3",
        {chiave(), data("DataEsecuzione", "3.3.3"), testo("Utente", 50, "3.3.3"), testo("Tabella", 50, "3.3.3"),
            testo("Condizione", 50, "3.3.3"), memo("ContenutoRecord", "3.3.3")},
        {}, {}});
    return v;
}

} // namespace

// Compares names exactly, letter case included, and returns null for an unknown one. Dropped
// columns are found too, so a hit does not mean the column exists in a current database. The
// pointer reaches into this table's own list and is valid as long as that list is not changed.
const Colonna* Tabella::colonna(const QString& nomeColonna) const
{
    for (const Colonna& c : colonne)
        if (c.def.name == nomeColonna)
            return &c;
    return nullptr;
}

// Returns the columns in the order of the description, each in its present form: CodiceBarreEtich
// comes out with 20 characters and NOT NULL, not with the 13 it was created with. They are copies,
// so a caller may alter them freely.
std::vector<db::ColumnDef> Tabella::colonneAttuali() const
{
    std::vector<db::ColumnDef> v;
    for (const Colonna& c : colonne)
        if (c.attuale())
            v.push_back(c.def);
    return v;
}

// Compares the marks as texts, so the row must be marked exactly like the table: "1.9.0" and "1.9"
// would not match. For TColonneElenco it yields the eleven rows of 1.9.1; for a base table, the
// rows with an empty mark.
std::vector<Riga> Tabella::righeAllaCreazione() const
{
    std::vector<Riga> v;
    for (const RigaIniziale& r : righe)
        if (r.dal == dal)
            v.push_back(r.valori);
    return v;
}

// Looks for the first row holding this value in this column; later rows with the same value are
// not seen, so the column should tell the rows apart, as FieldName does in TColonneElenco. A row
// that does not name the column cannot match. Returns null if none does.
const RigaIniziale* Tabella::riga(const QString& colonnaChiave, const Value& valore) const
{
    for (const RigaIniziale& r : righe)
        for (const auto& [colonnaRiga, v] : r.valori)
            if (colonnaRiga == colonnaChiave && v == valore)
                return &r;
    return nullptr;
}

// The list is built at the first call, which C++ makes safe for several threads at once, and is
// const from then on. Pointers and references into it therefore stay good until the program ends.
const std::vector<Tabella>& tabelle()
{
    static const std::vector<Tabella> t = costruisci();
    return t;
}

// For names the caller knows to exist: a wrong one throws std::out_of_range instead of returning
// null. The match respects letter case.
const Tabella& tabella(const QString& nome)
{
    for (const Tabella& t : tabelle())
        if (t.nome == nome)
            return t;
    throw std::out_of_range("unknown table " + nome.toStdString());
}

// An unknown table throws from tabella() with the table's name alone, an unknown column from here
// with table.column, so the message shows which of the two was wrong. The member function of the
// same name returns null instead.
const Colonna& colonna(const QString& nomeTabella, const QString& nomeColonna)
{
    if (const Colonna* c = tabella(nomeTabella).colonna(nomeColonna))
        return *c;
    throw std::out_of_range("unknown column " + nomeTabella.toStdString() + "." + nomeColonna.toStdString());
}

// The settings stored in TConfig, each with its name, its text value and its release. Values are
// texts even where they act as switches, such as "0". For an entry with an O:: origin, the value
// written here is not used: valore() takes it from the installation.
const std::vector<ImpostazioneConfig>& impostazioniConfig()
{
    using O = ImpostazioneConfig::Origine;
    static const std::vector<ImpostazioneConfig> v = {
        {QStringLiteral("SincroOrdiniWeb"), QStringLiteral("0"), QStringLiteral("3.3.0")},
        {QStringLiteral("SincroInvioFatture"), QStringLiteral("0"), QStringLiteral("3.3.0")},
        {QStringLiteral("SerialeSoloIMEIValido"), QStringLiteral("0"), QStringLiteral("3.3.0")},
        {QStringLiteral("ScriptDownloadOrdini"), QStringLiteral("https://"), QStringLiteral("3.3.0")},
        {QStringLiteral("ScriptConfermaDownloadOrdini"), QStringLiteral("https://"), QStringLiteral("3.3.0")},
        {QStringLiteral("ScriptInvioRiparazioniFattura"), QStringLiteral("https://"), QStringLiteral("3.3.0")},
        {QStringLiteral("PasswordScripts"), QString(), QStringLiteral("3.3.0"), O::PasswordScript},
        {QStringLiteral("AttivaRicevutaAccettazione"), QStringLiteral("0"), QStringLiteral("3.3.1")},
        {QStringLiteral("AttivaRicevutaRiconsegna"), QStringLiteral("0"), QStringLiteral("3.3.1")},
        {QStringLiteral("ModuloRicevutaAccettazione"), QString(), QStringLiteral("3.3.1")},
        {QStringLiteral("ModuloRicevutaRiconsegna"), QString(), QStringLiteral("3.3.1")},
        {QStringLiteral("PSWSAddress"), QString(), QStringLiteral("3.3.3"), O::IndirizzoServizioGiacenze},
        {QStringLiteral("PSWSKey"), QString(), QStringLiteral("3.3.3"), O::ChiaveServizioGiacenze},
        {QStringLiteral("PSWSAggiornaGiacenza"), QStringLiteral("0"), QStringLiteral("3.3.3")},
    };
    return v;
}

// Returns -1, 0 or 1, comparing the parts as numbers: 1.10.0 is above 1.9.8, though as text it
// would sort below. Missing parts count as 0, so 3.3 equals 3.3.0. A part that is not a number
// also counts as 0, because toInt() gives 0 on failure; an empty text thus compares like 0.
int confrontaVersioni(const QString& a, const QString& b)
{
    const QStringList pa = a.split(u'.');
    const QStringList pb = b.split(u'.');
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const int na = i < pa.size() ? pa[i].toInt() : 0;
        const int nb = i < pb.size() ? pb[i].toInt() : 0;
        if (na != nb)
            return na < nb ? -1 : 1;
    }
    return 0;
}

namespace {

// Finds the release the description as a whole stands at. Marking a new item with a higher release
// is enough to raise VersioneCorrente; there is no separate number to update. With the marks
// above, the highest one is 3.3.3.
QString segnoPiuAlto()
{
    // Starting from the base version gives a valid result even if no item had a mark.
    QString piuAlto = VersioneBase;
    const auto considera = [&piuAlto](const QString& v) {
        if (!v.isEmpty() && confrontaVersioni(v, piuAlto) > 0)
            piuAlto = v;
    };
    for (const Tabella& t : tabelle()) {
        considera(t.dal);
        for (const Colonna& c : t.colonne) {
            considera(c.dal);
            // A removal is a change to the schema as well, so a release that only dropped a column
            // would still raise the version.
            considera(c.eliminataDal);
        }
        for (const Indice& i : t.indici) considera(i.dal);
        for (const RigaIniziale& r : t.righe) considera(r.dal);
    }
    // Settings are counted apart because they are not rows of any table in tabelle(); without this
    // line a release that added only a setting would leave the version where it was.
    for (const ImpostazioneConfig& i : impostazioniConfig()) considera(i.dal);
    return piuAlto;
}

} // namespace

// Defined after the description's own constants, which this unit initialises first.
const QString VersioneCorrente = segnoPiuAlto();

// Gives the value to store for a setting: the installation's own for the three origins that name
// one, otherwise the text written in impostazioniConfig(). AttivaRicevutaRiconsegna, for example,
// comes back as "0".
QString ValoriInstallazione::valore(const ImpostazioneConfig& impostazione) const
{
    switch (impostazione.origine) {
    case ImpostazioneConfig::Origine::PasswordScript:
        return passwordScript;
    case ImpostazioneConfig::Origine::IndirizzoServizioGiacenze:
        return indirizzoServizioGiacenze;
    case ImpostazioneConfig::Origine::ChiaveServizioGiacenze:
        return chiaveServizioGiacenze;
    // Leaves the switch for the common return below. There is no default branch, so a compiler can
    // warn when a new origin is added without a case; at run time such an origin would fall back
    // to the fixed value.
    case ImpostazioneConfig::Origine::Fissa:
        break;
    }
    return impostazione.valore;
}

} // namespace fx::schema
