#pragma once
// For the tests of the shared routines without windows: keeps every message and answers
// the questions from a list (empty text once it runs out).
#include "shared/Avvisi.h"

#include <QStringList>
#include <vector>

namespace fx::test {

class AvvisiDiProva : public shared::Avvisi {
public:
    struct Messaggio {
        QString testo;
        shared::Tono tono;
        QString titolo;
    };
    void avvisa(const QString& testo, shared::Tono tono, const QString& titolo) override
    {
        messaggi.push_back({testo, tono, titolo});
    }
    QString chiedi(const QString& domanda, const QString& titolo, const QString& proposta) override
    {
        domande << domanda + u'|' + titolo + u'|' + proposta;
        return risposte.isEmpty() ? QString() : risposte.takeFirst();
    }

    std::vector<Messaggio> messaggi;
    QStringList domande; // "question|title|proposal"
    QStringList risposte;
};

} // namespace fx::test
