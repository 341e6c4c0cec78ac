#pragma once
// The Jet dialect the suite's statements are written in, in three parts: the tokens
// (JetTokens.h), the translation of DML into an engine's SQL (JetTranslate.h) and the parse
// of run-time DDL into catalog calls (JetDdl.h). The engine connections include this one.
#include "platform/db/JetDdl.h"
#include "platform/db/JetTokens.h"
#include "platform/db/JetTranslate.h"
