// libgnokii, for the phone link (SMS through a phone).
#include "platform/lazy/Libreria.h"

#include <gnokii.h>

namespace {
// Being constexpr, the object only keeps three pointers and opens nothing at program start. The
// second and third strings are not used for loading: they end up in the error text, as what needs
// the library and which package to install.
constexpr fx::lazy::Libreria gnokii(FIXORA_SONAME, "il collegamento al telefono cellulare", "libgnokii6");
}

// The parameter list serves both as the forward's signature and as the type the found address is
// cast to, so it must agree with gnokii.h. A lookup that throws leaves the static pointer unset,
// and the next call tries again.
FX_PIGRA(gnokii, int, gn_char_def_alphabet, (unsigned char* string), (string))
FX_PIGRA(gnokii, void, gn_char_set_encoding, (const char* encoding), (encoding))
FX_PIGRA(gnokii, void, gn_data_clear, (gn_data * data), (data))
FX_PIGRA(gnokii, char*, gn_error_print, (gn_error e), (e))
FX_PIGRA(gnokii, const char*, gn_lib_get_phone_imei, (struct gn_statemachine * state), (state))
FX_PIGRA(gnokii, const char*, gn_lib_get_phone_manufacturer, (struct gn_statemachine * state), (state))
FX_PIGRA(gnokii, const char*, gn_lib_get_phone_model, (struct gn_statemachine * state), (state))
FX_PIGRA(gnokii, const char*, gn_lib_get_phone_revision, (struct gn_statemachine * state), (state))
FX_PIGRA(gnokii, void, gn_lib_library_free, (void), ())
FX_PIGRA(gnokii, gn_error, gn_lib_phone_close, (struct gn_statemachine * state), (state))
FX_PIGRA(gnokii, gn_error, gn_lib_phone_open, (struct gn_statemachine * state), (state))
FX_PIGRA(gnokii, gn_error, gn_lib_phoneprofile_free, (struct gn_statemachine * *state), (state))
FX_PIGRA(gnokii, gn_error, gn_lib_phoneprofile_load_from_file,
    (const char* configfile, const char* configname, struct gn_statemachine** state), (configfile, configname, state))
FX_PIGRA(gnokii, gn_error, gn_sm_functions, (gn_operation op, gn_data* data, struct gn_statemachine* sm), (op, data, sm))
FX_PIGRA(gnokii, void, gn_sms_default_submit, (gn_sms * sms), (sms))
FX_PIGRA(gnokii, gn_error, gn_sms_send, (gn_data * data, struct gn_statemachine* state), (data, state))
