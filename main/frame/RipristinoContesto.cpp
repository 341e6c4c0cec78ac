// Linked into every test program that reaches the frame (fixora_test): the program's
// context goes back to what it was before each test.
#include "main/frame/Contesto.h"
#include "testsupport/StatoProgramma.h"

namespace {

struct Registrazione {
    Registrazione()
    {
        fx::test::ripristinaDopoOgniTest(
            [] { return [salvato = fx::frame::ContestoProgramma()] { fx::frame::ContestoProgramma() = salvato; }; });
    }
} registrazione;

} // namespace
