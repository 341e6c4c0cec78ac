#pragma once
// What makes one editor program out of the list-and-record template: the table it keeps,
// the list's query, filter and order, the guard before a delete, the rule a save may
// refuse by, the fields of the record window and the captions and sizes of both windows.
// Each program gives its description; the template (Anagrafica, frmMain, frmEdit) does
// the rest.
#include <QString>
#include <optional>
#include <vector>

namespace fx::editors {

enum class Genere {
    Testo, // stored as typed (the empty text for an empty box)
    Intero, // the whole number typed
    Spunta, // a check box: True when checked
};

enum class Allineamento { Sinistra, Destra, Centro };

struct Campo {
    QString controllo; // objectName: txtRagioneSociale, chkNoListino
    QString etichetta; // the caption of its label; a check box's own text
    QString colonna; // the table's column
    int lunghezza = 0; // the longest text the box takes; 0 no limit
    Genere genere = Genere::Testo;
    Allineamento allineamento = Allineamento::Sinistra;
    bool multiriga = false; // several lines, vertical scroll bar
    bool senzaSpazi = false; // stored and compared without surrounding blanks
    bool mascherato = false; // its characters are shown masked (passwords)
    QString predefinito; // the box's text on a new record; a number box left with
        // anything but a number takes it back
    QString sopra; // a caption above the field
    bool aCapo = false; // the field begins the record window's next column
    bool cifre = false; // it holds digits (a postcode): its box is as wide as they are

    // The variations of a field, as the descriptions write them.
    Campo destra() const
    {
        return con([](Campo& c) { c.allineamento = Allineamento::Destra; });
    }
    Campo centrato() const
    {
        return con([](Campo& c) { c.allineamento = Allineamento::Centro; });
    }
    Campo diCifre() const
    {
        return con([](Campo& c) { c.cifre = true; });
    }
    Campo suPiuRighe() const
    {
        return con([](Campo& c) { c.multiriga = true; });
    }
    Campo ripulito() const
    {
        return con([](Campo& c) { c.senzaSpazi = true; });
    }
    Campo nascosto() const
    {
        return con([](Campo& c) { c.mascherato = true; });
    }
    Campo conPredefinito(const QString& t) const
    {
        return con([&](Campo& c) { c.predefinito = t; });
    }
    Campo conTitolo(const QString& t) const
    {
        return con([&](Campo& c) { c.sopra = t; });
    }
    Campo inNuovaColonna() const
    {
        return con([](Campo& c) { c.aCapo = true; });
    }

private:
    template <class F> Campo con(F f) const
    {
        Campo c = *this;
        f(c);
        return c;
    }
};

// A text box of `lunghezza` characters at most (0: no limit).
inline Campo testo(const QString& controllo, const QString& etichetta, const QString& colonna, int lunghezza = 0)
{
    Campo c;
    c.controllo = controllo;
    c.etichetta = etichetta;
    c.colonna = colonna;
    c.lunghezza = lunghezza;
    return c;
}
inline Campo intero(const QString& controllo, const QString& etichetta, const QString& colonna, int lunghezza)
{
    Campo c = testo(controllo, etichetta, colonna, lunghezza);
    c.genere = Genere::Intero;
    return c;
}
inline Campo spunta(const QString& controllo, const QString& testoSpunta, const QString& colonna)
{
    Campo c = testo(controllo, testoSpunta, colonna);
    c.genere = Genere::Spunta;
    return c;
}

// The rule a save refuses by: no other row may hold the same non-empty value.
struct Unicita {
    QString colonna; // Utente, PIVA
    QString messaggio; // followed by the name of the row that holds it
    QString colonnaNome; // that row's name column
};

// The query that must find no row before a delete; the key is appended as a number.
struct Guardia {
    QString selezione;
    QString messaggio;
    int colonnaChiave = 1; // the grid column that holds the key the query takes
    QString dopo; // text after the key
};

struct Descrizione {
    QString programma; // Committenti
    // The table and the list.
    QString tabella; // TCommittenti
    QString colonnaNome; // the name column, which also takes the placeholder of a new row
    QString colonnaChiave = QStringLiteral("ID"); // what the list's column 1 holds
    QString selezione; // the list query's select list and From, without a condition
    QString ordine; // " Order By Committente"
    QString filtroColonna; // the column the name filter looks in; empty: no filter
    std::optional<Guardia> guardia;
    QString domandaElimina = QStringLiteral("Eliminare la riga selezionata?");
    std::optional<Unicita> unicita;
    bool codiceUgualeId = false; // a new row's Codice is its ID
    bool soloUltimaEvidenziata = false; // a refreshed row takes the yellow from the earlier ones
    std::vector<Campo> campi;

    // The list window.
    QString titoloElenco;
    int larghezzaElenco = 11880, altezzaElenco = 8595; // client area, twips
    QString filtroControllo = QStringLiteral("txtTesto");
    QString filtroEtichettaNome = QStringLiteral("lblFiltroRagioneSociale");
    QString filtroEtichetta;
    int filtroLunghezza = 0;
    QString testoCerca = QStringLiteral("Ce&rca"); // Alt+E is the list's "&Elimina"
    bool resetFiltri = false; // a "Reset Filtri" button that empties the filter box
    QString cornice = QStringLiteral("FrameElencoRecords");
    QString titoloCornice;
    // Layout (twips): ID column, fractions of the grid width of the following columns,
    // the list margin and the distance of FrameBottoni from the window's bottom.
    int larghezzaId = 400;
    std::vector<double> quote;
    int margine = 700;
    int distanzaBottoni = 1000;

    // The record window.
    QString titoloRecord;
    QString titoloNuovo; // the caption for a new record; empty: titoloRecord
    int larghezzaRecord = 11880, altezzaRecord = 8595;
    // The destinations editor this program starts from the record window, with the owner
    // key ("ID_Committente="); empty: none.
    QString chiaveDestinazioni;
};

} // namespace fx::editors
