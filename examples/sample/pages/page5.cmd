/* page5.cmd - Ready to install.

   A summary before anything is copied. Install leads to the installing page, which
   starts the run. */

parse arg previous

flags = inst_bitor(BK_FCF_TITLEBAR, BK_FCF_SYSMENU, BK_FCF_DLGBORDER, BK_FCF_TASKLIST)
frame = bk_window_new(HWND_DESKTOP, INSTALLER_TITLE, flags)

row = bk_box_new(BOXHORZ, 0)
call bk_box_pack_start frame, row, 0, 0, TRUE, TRUE, 0
picture = bk_bitmap_new(100)
call bk_window_set_bitmap picture, 2001
call bk_box_pack_start row, picture, 100, 275, FALSE, TRUE, 5

column = bk_box_new(BOXVERT, 5)
call bk_box_pack_start row, column, 0, 0, TRUE, TRUE, 0

heading = bk_text_new("Ready to install", 510)
call bk_window_set_font heading, "12.WarpSans Bold"
call bk_box_pack_start column, heading, 414, 30, TRUE, FALSE, 5

body = bk_text_new(INSTALLER_APPLICATION INSTALLER_VERSION "will be installed into" ||,
                   "0d0a"x || inst_findvar("DESTINATION") || "0d0a0d0a"x ||,
                   "Press Install to copy the files. If a file is there already you are " ||,
                   "asked whether to replace it. You can stop the copying with " ||,
                   """Exit Installation"".", 511)
call bk_window_set_style body, BK_DT_WORDBREAK, BK_DT_WORDBREAK
call bk_box_pack_start column, body, 414, 190, TRUE, TRUE, 5

buttons = bk_box_new(BOXHORZ, 0)
call bk_box_pack_start column, buttons, 0, 0, TRUE, FALSE, 0
filler = bk_text_new("", 0)
call bk_box_pack_start buttons, filler, 10, 30, TRUE, FALSE, 0
back = bk_button_new("< ~Back", 103)
call bk_box_pack_start buttons, back, 90, 30, FALSE, FALSE, 5
install = bk_button_new("~Install", 101)
call bk_box_pack_start buttons, install, 90, 30, FALSE, FALSE, 5
cancel = bk_button_new("Cancel", 102)
call bk_box_pack_start buttons, cancel, 90, 30, FALSE, FALSE, 5

call inst_setbutton 103, "page4.cmd"
call inst_setbutton 101, "page6.cmd"
call inst_setbutton 102, "exit"

width = 540
height = 360
call bk_window_set_pos_size frame, (bk_screen_width() - width) % 2, (bk_screen_height() - height) % 2, width, height
call bk_window_show frame
call inst_setwindow frame
if previous <> 0 then call bk_window_destroy previous
return 0
