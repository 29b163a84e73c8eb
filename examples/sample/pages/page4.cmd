/* page4.cmd - The packages.

   Reached from the destination page, this page first takes the destination out of the
   entry field there. inst_updateentry makes it the install path and the user path (the
   folder that package members named USERDIR\... go to); a page could also call
   inst_setdir to send those members somewhere else. The value is kept in the variable
   store for the pages that show it.

   Then inst_packages shows the "Packages to Install" dialog over this page and records
   the choice. "Choose again" runs this page once more, which shows the dialog again. */

parse arg previous

if previous = inst_findvar("DESTINATION_WINDOW") then do
  path = strip(inst_querytext(inst_findvar("DESTINATION_ENTRY")))
  if length(path) < 3 | substr(path, 2, 2) <> ":\" then do
    call inst_mesg "Please give the destination with its drive, as in C:\APPS\SAMPLE."
    call inst_setbutton 103, "page2.cmd"
    call inst_setbutton 101, "page4.cmd"
    call inst_setbutton 102, "exit"
    return 0
  end
  call inst_updateentry path
  call inst_savevar "DESTINATION", path
end

flags = inst_bitor(BK_FCF_TITLEBAR, BK_FCF_SYSMENU, BK_FCF_DLGBORDER, BK_FCF_TASKLIST)
frame = bk_window_new(HWND_DESKTOP, INSTALLER_TITLE, flags)

row = bk_box_new(BOXHORZ, 0)
call bk_box_pack_start frame, row, 0, 0, TRUE, TRUE, 0
picture = bk_bitmap_new(100)
call bk_window_set_bitmap picture, 2001
call bk_box_pack_start row, picture, 100, 275, FALSE, TRUE, 5

column = bk_box_new(BOXVERT, 5)
call bk_box_pack_start row, column, 0, 0, TRUE, TRUE, 0

heading = bk_text_new("Packages", 410)
call bk_window_set_font heading, "12.WarpSans Bold"
call bk_box_pack_start column, heading, 414, 30, TRUE, FALSE, 5

body = bk_text_new(INSTALLER_APPLICATION "comes in three packages: the program files, " ||,
                   "the documentation and some extras. Choose the ones you want in the " ||,
                   "dialog; Select All takes them all." || "0d0a0d0a"x ||,
                   "They go to" inst_findvar("DESTINATION") || ".", 411)
call bk_window_set_style body, BK_DT_WORDBREAK, BK_DT_WORDBREAK
call bk_box_pack_start column, body, 414, 150, TRUE, TRUE, 5

again = bk_button_new("Choose ~again...", 104)
call bk_box_pack_start column, again, 140, 30, FALSE, FALSE, 5

buttons = bk_box_new(BOXHORZ, 0)
call bk_box_pack_start column, buttons, 0, 0, TRUE, FALSE, 0
filler = bk_text_new("", 0)
call bk_box_pack_start buttons, filler, 10, 30, TRUE, FALSE, 0
back = bk_button_new("< ~Back", 103)
call bk_box_pack_start buttons, back, 90, 30, FALSE, FALSE, 5
next = bk_button_new("~Next >", 101)
call bk_box_pack_start buttons, next, 90, 30, FALSE, FALSE, 5
cancel = bk_button_new("Cancel", 102)
call bk_box_pack_start buttons, cancel, 90, 30, FALSE, FALSE, 5

call inst_setbutton 104, "page4.cmd"
call inst_setbutton 103, "page3.cmd"
call inst_setbutton 101, "page5.cmd"
call inst_setbutton 102, "exit"

width = 540
height = 360
call bk_window_set_pos_size frame, (bk_screen_width() - width) % 2, (bk_screen_height() - height) % 2, width, height
call bk_window_show frame
call inst_setwindow frame
if previous <> 0 then call bk_window_destroy previous

/* The dialog is modal: the script goes on when it is closed. */
call inst_packages
return 0
