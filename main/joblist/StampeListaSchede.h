#pragma once
// The three prints of the job list's print menu: the device list grouped by principal or
// by service centre, and the list with the repair notes. Each print writes the listed
// cards into the print table tmp_StampaSelCommittente on a connection of its own, opened
// with the job list's connection string; the table is private to that connection, so two
// workstations printing at once never see each other's rows, and the report reads it on
// that same connection. The cards themselves are never changed.
#include "platform/report/Document.h"

#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

namespace fx::db {
class Connection;
}

namespace fx::joblist {

// What the job list hands to its prints, taken from the window when the menu item is chosen.
struct ElencoDaStampare {
    QString strConn; // the job list's connection string
    QStringList idSchede; // the texts of the card column (ColID) of grid rows 1.., in grid order
    QString strTitoloStampa; // the parameters line "Stampa Lista" composed
    QString txtDataIngressoDal; // the intake date boxes' texts
    QString txtDataIngressoAl;
    int cboStatoRipListIndex = 0; // the state combo's selected item: 0 is "0 - TUTTI - TUTTI"
    QString cboStatoRipText; // its text: ID - DescrBreve - StatoRiparazione
};

class StampeListaSchede {
public:
    explicit StampeListaSchede(ElencoDaStampare elenco);
    ~StampeListaSchede();
    StampeListaSchede(const StampeListaSchede&) = delete;
    StampeListaSchede& operator=(const StampeListaSchede&) = delete;

    // "Committente" or "CentroAssistenza".
    static inline const QString Committente = QStringLiteral("Committente");
    static inline const QString CentroAssistenza = QStringLiteral("CentroAssistenza");

    // The menu commands: compose the print and show it in a modal preview. A failure is
    // reported in the error box and no preview opens; false then.
    bool StampaListaApparecchi(const QString& tipo, QWidget* parent = nullptr);
    bool StampaAnnotazioniSullaRiparazione(QWidget* parent = nullptr);

    // The same prints composed without a preview; they throw on failure (fx::db::DbError,
    // fx::report::ReportError, fx::ComError TypeMismatch for a card cell that is not a whole
    // number, std::invalid_argument for a kind of list that does not exist).
    fx::report::Document ComponiListaApparecchi(const QString& tipo);
    fx::report::Document ComponiAnnotazioniSullaRiparazione();

    // The parameters line: after the notes print, the line of its own that it composed,
    // which the job list keeps as its strTitoloStampa.
    const QString& strTitoloStampa() const { return elenco_.strTitoloStampa; }

    // The notes print's line for the given boxes and state item.
    static QString TitoloAnnotazioni(const QString& dal, const QString& al, int statoListIndex, const QString& statoText);
    // The two statements (the pieces the reports run).
    static QString SqlListaApparecchi(const QString& tipo);
    static QString SqlAnnotazioni();

    // Drops and creates tmp_StampaSelCommittente on the connection and writes one row per
    // listed card in grid order; throws on a cell that is not a whole number, keeping the
    // rows written before it.
    static void CreaTabellaSchedeElencate(fx::db::Connection& connessione, const QStringList& idSchede);

private:
    ElencoDaStampare elenco_;
};

} // namespace fx::joblist
