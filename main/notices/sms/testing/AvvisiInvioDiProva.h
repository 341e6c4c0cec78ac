#pragma once
// For the tests of the send run without windows: keeps every message and question in the
// order they came, and answers from scripted lists (an empty text and "No" once they run out,
// the safest answers, as the program's boxes give on Esc).
#include "main/notices/sms/CodaSms.h"

#include <QStringList>
#include <deque>
#include <vector>

namespace fx::sms::test {

class AvvisiInvioDiProva : public AvvisiInvio {
public:
    enum class Tipo { Avviso, Domanda, Conferma };
    struct Voce {
        Tipo tipo;
        QString testo;
        QString titolo;
        shared::Tono tono = shared::Tono::Semplice;
        QString proposta;
    };

    void avvisa(const QString& testo, shared::Tono tono, const QString& titolo) override
    {
        voci.push_back({Tipo::Avviso, testo, titolo, tono, {}});
    }
    QString chiedi(const QString& domanda, const QString& titolo, const QString& proposta) override
    {
        voci.push_back({Tipo::Domanda, domanda, titolo, shared::Tono::Semplice, proposta});
        return risposte.isEmpty() ? QString() : risposte.takeFirst();
    }
    bool conferma(const QString& domanda, const QString& titolo) override
    {
        voci.push_back({Tipo::Conferma, domanda, titolo, shared::Tono::Semplice, {}});
        if (conferme.empty())
            return false;
        const bool si = conferme.front();
        conferme.pop_front();
        return si;
    }

    // The texts of the messages and questions, in order.
    std::vector<QString> testi() const
    {
        std::vector<QString> t;
        for (const Voce& v : voci) t.push_back(v.testo);
        return t;
    }
    const Voce& ultima() const { return voci.back(); }
    void azzera()
    {
        voci.clear();
        risposte.clear();
        conferme.clear();
    }

    std::vector<Voce> voci;
    QStringList risposte; // typed answers
    std::deque<bool> conferme; // true for "Sì"
};

} // namespace fx::sms::test
