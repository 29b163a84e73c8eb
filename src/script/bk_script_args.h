// What every toolkit script function shares: reading handles, numbers and texts from the
// script's arguments, and the one signature of the handlers.
#pragma once

#include <string>

#include "platform/pm/pm.h"
#include "script/script_args.h"

namespace pmsfx::script {

// A window handle the script got from another function, as its decimal text.
inline HWND arg_window(const RXSTRING& arg) { return static_cast<HWND>(script_number(arg)); }
// Ids, resource ids, flags and style bits.
inline ULONG arg_unsigned(const RXSTRING& arg) { return script_number(arg); }
// Positions, sizes, padding and colour indexes (which may be negative).
inline LONG arg_signed(const RXSTRING& arg) { return script_signed(arg); }

// The toolkit's success flags ("%d").
inline void set_result_flag(PRXSTRING result, ULONG flag) {
  set_result_signed(result, static_cast<std::int32_t>(flag));
}
// Window handles and other unsigned results ("%lu").
inline void set_result_window(PRXSTRING result, ULONG value) {
  set_result_unsigned(result, static_cast<std::uint32_t>(value));
}

}  // namespace pmsfx::script

// The handler head of a toolkit script function: argc and argv name the arguments.
#define PMSFX_BK_HANDLER(name) \
  APIRET APIENTRY name(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result)
