/* page1.cmd - Welcome.

   Every page of this installer is a REXX program like this one, taken from package 0
   (the "pages" folder of product.toml) and run with a prelude in front of it. The prelude
   gives the constants used below: BOXHORZ and BOXVERT, HWND_DESKTOP, the BK_FCF_ frame
   flags, the BK_DT_ text flags, the BK_CLR_ colours, TRUE and FALSE, and the header texts
   INSTALLER_APPLICATION, INSTALLER_VERSION, INSTALLER_TITLE and INSTALLER_PATH.

   How the pages of this sample are written:
   - A page builds a window, binds its buttons to the pages they lead to with
     inst_setbutton, and returns. The next page runs when one of those buttons is pressed.
   - The argument of a page is the window registered by the page before it with
     inst_setwindow ("0" on the first page). Each page registers its own window, so the
     next page can destroy it once its own window is up.
   - Windows are never placed by hand: controls are packed into boxes (rows and columns)
     and the layout sizes everything when the window is given its size at the end.
   - Functions whose result is not needed are called with CALL. A function written alone on
     a line would hand its result to the system as a command.
   - Button ids used on every page: 101 Next, 102 Cancel, 103 Back. */

parse arg previous

/* A top-level window: title bar, system menu, dialog border, an entry in the window list. */
flags = inst_bitor(BK_FCF_TITLEBAR, BK_FCF_SYSMENU, BK_FCF_DLGBORDER, BK_FCF_TASKLIST)
frame = bk_window_new(HWND_DESKTOP, INSTALLER_TITLE, flags)

/* One row packed into the window: the picture on the left, the text column on the right.
   Whatever is packed straight into a window grows with it in both directions. */
row = bk_box_new(BOXHORZ, 0)
call bk_box_pack_start frame, row, 0, 0, TRUE, TRUE, 0

/* The installer's own picture: resource bitmap 2001, 100 x 275 pixels. It is drawn at its
   own size whatever the window's size, so the window may grow with the row: a row whose
   fixed item is the tallest would hand all the spare height to the column beside it. */
picture = bk_bitmap_new(100)
call bk_window_set_bitmap picture, 2001
call bk_box_pack_start row, picture, 100, 275, FALSE, TRUE, 5

/* The column. bk_box_pack_start adds items in reading order: top to bottom here. Its texts
   are 414 pixels wide so that the row (110 for the picture and its padding, 424 for the
   column) is as wide as the window's inside: a window larger than what is packed into it
   stretches the fixed picture's share too, and the row would stick out on the right. */
column = bk_box_new(BOXVERT, 5)
call bk_box_pack_start row, column, 0, 0, TRUE, TRUE, 0

heading = bk_text_new("Welcome to" INSTALLER_APPLICATION INSTALLER_VERSION, 110)
call bk_window_set_font heading, "12.WarpSans Bold"
call bk_box_pack_start column, heading, 414, 30, TRUE, FALSE, 5

/* A static text breaks its lines at word boundaries once it has the DT_WORDBREAK style. */
body = bk_text_new("This program installs" INSTALLER_APPLICATION INSTALLER_VERSION "on your computer. " ||,
                   "It will ask you where the files should go and which parts of the product " ||,
                   "you want, and then copy them. At the end it can add Sample to your desktop " ||,
                   "and to CONFIG.SYS." || "0d0a0d0a"x ||,
                   "Press Next to go on, or Cancel to leave without installing anything.", 111)
call bk_window_set_style body, BK_DT_WORDBREAK, BK_DT_WORDBREAK
call bk_box_pack_start column, body, 414, 190, TRUE, TRUE, 5

/* The button row: an empty text that takes the spare width pushes the buttons right. */
buttons = bk_box_new(BOXHORZ, 0)
call bk_box_pack_start column, buttons, 0, 0, TRUE, FALSE, 0
filler = bk_text_new("", 0)
call bk_box_pack_start buttons, filler, 10, 30, TRUE, FALSE, 0
next = bk_button_new("~Next >", 101)
call bk_box_pack_start buttons, next, 90, 30, FALSE, FALSE, 5
cancel = bk_button_new("Cancel", 102)
call bk_box_pack_start buttons, cancel, 90, 30, FALSE, FALSE, 5

/* Values kept for later pages start here, so that every page can ask for them. */
call inst_savevar "LICENCE_ACCEPTED", 0

/* Where the buttons lead. The page name "exit" ends the program. */
call inst_setbutton 101, "page2.cmd"
call inst_setbutton 102, "exit"

/* Size and show the window in the middle of the screen; giving it its size lays it out. */
width = 540
height = 360
call bk_window_set_pos_size frame, (bk_screen_width() - width) % 2, (bk_screen_height() - height) % 2, width, height
call bk_window_show frame

/* Register this window for the next page, then take the previous page's window away. */
call inst_setwindow frame
if previous <> 0 then call bk_window_destroy previous
return 0
