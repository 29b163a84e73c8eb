// Toolkit script functions that work on existing windows: packing, showing and hiding,
// position and size, style, font and colour, texts, pictures, check boxes, and the screen.
#include "script/bk_script_args.h"
#include "script/script_functions.h"
#include "toolkit/toolkit.h"

namespace pmsfx::script {

// Packing: box, item, width, height, hsize, vsize, pad.
#define PMSFX_BK_PACK(name)                                                    \
  PMSFX_BK_HANDLER(name) {                                                     \
    if (argc < 7) return kIncorrectCall;                                       \
    pmsfx::name(arg_window(argv[0]), arg_window(argv[1]), arg_signed(argv[2]), \
                arg_signed(argv[3]), arg_signed(argv[4]), arg_signed(argv[5]), \
                arg_signed(argv[6]));                                          \
    set_result_empty(result);                                                  \
    return 0;                                                                  \
  }

// The handler shares its name with the toolkit function it calls. The pmsfx:: qualifier in the
// macro keeps them apart, since the bare name inside this namespace would find the handler itself.
// Both functions take the same seven arguments in the same order.
PMSFX_BK_PACK(bk_box_pack_start)
PMSFX_BK_PACK(bk_box_pack_end)

#undef PMSFX_BK_PACK

// Operations on one window that report the platform's success flag ("%d").
#define PMSFX_BK_WINDOW_FLAG(name)                             \
  PMSFX_BK_HANDLER(name) {                                     \
    if (argc < 1) return kIncorrectCall;                       \
    set_result_flag(result, pmsfx::name(arg_window(argv[0]))); \
    return 0;                                                  \
  }

PMSFX_BK_WINDOW_FLAG(bk_window_hide)
PMSFX_BK_WINDOW_FLAG(bk_window_show)
PMSFX_BK_WINDOW_FLAG(bk_window_destroy)

#undef PMSFX_BK_WINDOW_FLAG

// Operations on one window whose result the script does not get.
#define PMSFX_BK_WINDOW_ACTION(name)     \
  PMSFX_BK_HANDLER(name) {               \
    if (argc < 1) return kIncorrectCall; \
    pmsfx::name(arg_window(argv[0]));    \
    set_result_empty(result);            \
    return 0;                            \
  }

PMSFX_BK_WINDOW_ACTION(bk_window_enable)
PMSFX_BK_WINDOW_ACTION(bk_window_disable)

#undef PMSFX_BK_WINDOW_ACTION

PMSFX_BK_HANDLER(bk_window_set_font) {
  // Only too few arguments fail the call; extra ones are ignored. The check has to come first
  // because argv[1] is read right after it.
  if (argc < 2) return kIncorrectCall;
  // The std::string from script_text is a temporary that lives until this whole statement ends, so
  // its c_str() pointer is good for the toolkit call and no longer.
  set_result_flag(result,
                  pmsfx::bk_window_set_font(arg_window(argv[0]), script_text(argv[1]).c_str()));
  // The return value only says that the call was well formed. Whether the toolkit succeeded is
  // told in result alone.
  return 0;
}

PMSFX_BK_HANDLER(bk_window_set_color) {
  if (argc < 3) return kIncorrectCall;
  // Colours are read signed so that an index such as -1 reaches the toolkit as -1.
  set_result_flag(result, pmsfx::bk_window_set_color(arg_window(argv[0]), arg_signed(argv[1]),
                                                     arg_signed(argv[2])));
  return 0;
}

// Window, two numbers.
#define PMSFX_BK_WINDOW_PAIR(name, convert)                               \
  PMSFX_BK_HANDLER(name) {                                                \
    if (argc < 3) return kIncorrectCall;                                  \
    pmsfx::name(arg_window(argv[0]), convert(argv[1]), convert(argv[2])); \
    set_result_empty(result);                                             \
    return 0;                                                             \
  }

// The second macro argument picks the conversion. Positions and sizes can be negative and are read
// signed; style bits are read unsigned, because a style with the top bit set, such as 2147483648,
// does not fit a 32-bit LONG.
PMSFX_BK_WINDOW_PAIR(bk_window_set_pos, arg_signed)
PMSFX_BK_WINDOW_PAIR(bk_window_set_usize, arg_signed)
PMSFX_BK_WINDOW_PAIR(bk_window_set_style, arg_unsigned)

#undef PMSFX_BK_WINDOW_PAIR

PMSFX_BK_HANDLER(bk_window_set_pos_size) {
  if (argc < 5) return kIncorrectCall;
  // The four numbers go on in the script's own order, unchecked.
  pmsfx::bk_window_set_pos_size(arg_window(argv[0]), arg_signed(argv[1]), arg_signed(argv[2]),
                                arg_signed(argv[3]), arg_signed(argv[4]));
  // REXX raises an error when a function used in an expression returns no value, so handlers with
  // nothing to report still set an empty result.
  set_result_empty(result);
  return 0;
}

PMSFX_BK_HANDLER(bk_window_set_icon) {
  if (argc < 2) return kIncorrectCall;
  pmsfx::bk_window_set_icon(arg_window(argv[0]), arg_unsigned(argv[1]));
  set_result_empty(result);
  return 0;
}

PMSFX_BK_HANDLER(bk_window_set_bitmap) {
  if (argc < 2) return kIncorrectCall;
  // The picture is chosen by a numeric resource id here; bk_bitmapfile_set_bitmap is the variant
  // that takes a file name.
  pmsfx::bk_window_set_bitmap(arg_window(argv[0]), arg_unsigned(argv[1]));
  set_result_empty(result);
  return 0;
}

PMSFX_BK_HANDLER(bk_window_set_text) {
  if (argc < 2) return kIncorrectCall;
  pmsfx::bk_window_set_text(arg_window(argv[0]), script_text(argv[1]).c_str());
  set_result_empty(result);
  return 0;
}

PMSFX_BK_HANDLER(bk_checkbox_query) {
  if (argc < 1) return kIncorrectCall;
  // The state is no window handle; set_result_window is used because it writes any unsigned number
  // as decimal text.
  set_result_window(result, pmsfx::bk_checkbox_query(arg_window(argv[0])));
  return 0;
}

PMSFX_BK_HANDLER(bk_checkbox_set) {
  if (argc < 2) return kIncorrectCall;
  // The number is passed on as given and is not reduced to 0 or 1 first.
  pmsfx::bk_checkbox_set(arg_window(argv[0]), arg_unsigned(argv[1]));
  set_result_empty(result);
  return 0;
}

// Any number of arguments, all ignored.
PMSFX_BK_HANDLER(bk_screen_width) {
  (void)argc;
  (void)argv;
  // The cast only fits the size to the helper's unsigned parameter.
  set_result_window(result, static_cast<ULONG>(pmsfx::bk_screen_width()));
  return 0;
}

PMSFX_BK_HANDLER(bk_screen_height) {
  (void)argc;
  (void)argv;
  set_result_window(result, static_cast<ULONG>(pmsfx::bk_screen_height()));
  return 0;
}

// Exactly a window and a file name (an OS/2 path).
PMSFX_BK_HANDLER(bk_bitmapfile_set_bitmap) {
  // The handlers above accept surplus arguments, but here three arguments fail just as one does.
  if (argc != 2) return kIncorrectCall;
  pmsfx::bk_bitmapfile_set_bitmap(arg_window(argv[0]), script_text(argv[1]).c_str());
  set_result_empty(result);
  return 0;
}

}  // namespace pmsfx::script
