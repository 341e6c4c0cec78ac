#pragma once
// What the intake and the return receipt programs share: the command line, the start, the
// print queue, most of the layout and the formatting of each copy.
#include "platform/report/Output.h"
#include "platform/report/Report.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace fx::db {
class Connection;
}

namespace fx::receipts {

// The command line after the program file, split on "ç": the connection string, the main
// program's folder (where the logo lies) and the card's ID.
struct RigaComando {
    QString strConn;
    QString cartellaProgramma;
    long long idScheda = 0;
};
// None when there are fewer than three fields or the third is not a whole number.
std::optional<RigaComando> leggiRigaComando(const QStringList& arguments);

// One receipt per copy of the card. The shared controls sit where each kind puts them; a
// kind's own controls and texts are added by its layout.
class rptRicevuta : public report::Report {
public:
    enum class Tipo { Accettazione, Riconsegna };
    rptRicevuta(Tipo tipo, db::Connection& conn, QString cartellaProgramma);

    // The card to print, set by the start before the report runs.
    long long ID_Scheda = 0;
    Tipo tipo() const { return tipo_; }
    int copie() const { return tipo_ == Tipo::Accettazione ? 2 : 1; }

protected:
    // The kind's own part of each copy, after the shared one.
    virtual void formattaRicevuta() = 0;
    // Controls in the receipts' type: captions on one line, fields that wrap, amounts on one
    // line against their right edge.
    static report::Label& etichetta(report::Section& s, const QString& nome, report::Twips l, report::Twips t, report::Twips w,
        report::Twips h, const QString& testo);
    static report::Field& campo(
        report::Section& s, const QString& nome, report::Twips l, report::Twips t, report::Twips w, report::Twips h);
    static report::Field& campoImporto(
        report::Section& s, const QString& nome, report::Twips l, report::Twips t, report::Twips w, report::Twips h);
    // An amount into its box: a long one takes a smaller body, so that it prints whole and clear
    // of the caption before it (an amount of everyday size keeps the receipts' body).
    static void scriviImporto(report::Field& campo, const QString& testo);
    db::Connection& conn_;

private:
    void ReportStart();
    void Detail_Format();

    Tipo tipo_;
    QString cartella_;
};

using CreaRicevuta = std::function<std::unique_ptr<rptRicevuta>(db::Connection& conn, const QString& cartellaProgramma)>;

// The start (Main): reads the command line, refills the print queue with the card's copies
// and opens the receipt's preview, not modal; the program then runs until it is closed.
// Null, without any window, when the command line is malformed or names no card; a
// database failure is reported in a message box and gives null too.
report::Preview* Main(const QStringList& arguments, const CreaRicevuta& crea);

// The whole program: the application, Main and its event loop.
int eseguiModulo(int argc, char** argv, const QString& titolo, const CreaRicevuta& crea);

} // namespace fx::receipts
