#pragma once
// The program-wide state a test must not leave behind for the next one. The test main puts
// the dialog hook back after every test; a layer above the test support registers its own
// state here (the frame its program context), so that the support names none of them.
#include <functional>

namespace fx::test {

// What puts a state back as it was before the test.
using Ripristino = std::function<void()>;

// `salva` runs before every test and returns what runs after it, whatever the test did or
// where it stopped. Called from a static initialiser of the layer that owns the state.
void ripristinaDopoOgniTest(std::function<Ripristino()> salva);

// Called by the test main, once, before the tests run.
void InstallaRipristinoStato();

} // namespace fx::test
