#pragma once
// Repair states (TStatoRip): list, the two texts, the duplicate check on the abbreviation,
// insert, change and the delete guarded by the job cards in a state, without windows.
// frmStatiRiparazione wires its controls to these.
#include <QString>

namespace fx::db {
class Connection;
}

namespace fx::frame {

constexpr int kLunghezzaDescrBreve = 8;
constexpr int kLunghezzaStatoRiparazione = 50;

QString QueryElencoStati();

struct TestiStato {
    QString DescrBreve;
    QString StatoRiparazione;
};
// The first 8 characters of the abbreviation and the first 50 of the description.
TestiStato TagliaTestiStato(const QString& abbreviazione, const QString& descrizione);

// True when a state other than escludiId (0: none) has this abbreviation (quote filter
// applied, letter case ignored).
bool AbbreviazioneEsistente(fx::db::Connection& cn, const QString& abbreviazione, int escludiId = 0);
// Inserts a state with both texts quote-filtered; its ID read back from the insert.
int InserisciStato(fx::db::Connection& cn, const TestiStato& testi);
// Rewrites both texts of the state id (quote-filtered).
void ModificaStato(fx::db::Connection& cn, int id, const TestiStato& testi);

bool StatoUsatoDaSchede(fx::db::Connection& cn, int id);
// Deletes the state in one write transaction unless a job card is in it meanwhile; false
// when one is (nothing deleted).
bool EliminaStato(fx::db::Connection& cn, int id);

} // namespace fx::frame
