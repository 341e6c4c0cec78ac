// The translation unit that carries the suite's precompiled header.
