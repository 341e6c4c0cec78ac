/*
 * Checks Libreria against the system's own dynamic loader: a function that exists is found and
 * called, while a missing library or function ends in an fx::Error whose Italian text is examined
 * piece by piece.
 */
#include "platform/lazy/Libreria.h"

#include "platform/types/Error.h"

#include <cmath>
#include <gtest/gtest.h>

using fx::lazy::Libreria;

TEST(Libreria, FindsAFunctionOfTheLibraryAtItsFirstUse)
{
    constexpr Libreria m("libm.so.6", "i calcoli", "libc6");
    using Coseno = double (*)(double);
    const auto coseno = reinterpret_cast<Coseno>(m.simbolo("cos"));
    ASSERT_TRUE(coseno);
    EXPECT_DOUBLE_EQ(coseno(0.0), 1.0);
    // A second lookup goes through the handle kept for the process and must give the same address.
    EXPECT_EQ(m.simbolo("cos"), reinterpret_cast<void*>(coseno));
}

// A library or a function that is not there stops the command with what is missing, what
// needs it and which package brings it.
TEST(Libreria, MissingLibraryOrFunctionIsSaidInItalian)
{
    struct Caso {
        Libreria libreria;
        const char* funzione;
        const char* nominato;
    };
    // The first case fails at dlopen, so its function name is never looked up; the second loads
    // libm and fails at dlsym.
    const Caso casi[] = {
        {Libreria("libfixora_inesistente.so.1", "il collegamento di prova", "libfixora-prova1"), "qualunque",
            "libfixora_inesistente.so.1"},
        {Libreria("libm.so.6", "i calcoli", "libc6"), "fixora_funzione_inesistente", "fixora_funzione_inesistente"},
    };
    for (const Caso& c : casi) {
        try {
            c.libreria.simbolo(c.funzione);
            ADD_FAILURE() << "nessun errore per " << c.funzione;
        } catch (const fx::Error& e) {
            const QString d = e.description();
            EXPECT_TRUE(d.startsWith(QStringLiteral("Impossibile caricare la libreria "))) << d.toStdString();
            // The message has no place of its own for the function's name: in the second case it
            // arrives only within dlerror's text.
            EXPECT_TRUE(d.contains(QString::fromLatin1(c.nominato))) << d.toStdString();
            EXPECT_TRUE(d.contains(QStringLiteral(", necessaria per "))) << d.toStdString();
            EXPECT_TRUE(d.contains(QStringLiteral("Installare il pacchetto "))) << d.toStdString();
        }
    }
}
