/* page7.cmd - Finished.

   Runs when the installation run has completed. "View Read me" shows README.TXT from
   package 0 in the installer's text viewer, a window of its own beside this one;
   "Restart" asks the system to restart, which some products need for their CONFIG.SYS
   entries to take effect; Finish ends the program. The first two lead to small pages
   (readme.cmd and restart.cmd) that do their one thing and bind this page's buttons
   again, so this window stays. */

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

heading = bk_text_new("Installation complete", 710)
call bk_window_set_font heading, "12.WarpSans Bold"
call bk_box_pack_start column, heading, 414, 30, TRUE, FALSE, 5

body = bk_text_new(INSTALLER_APPLICATION INSTALLER_VERSION "has been installed into" ||,
                   "0d0a"x || inst_findvar("DESTINATION") || "0d0a0d0a"x ||,
                   "The Read me tells you how to start it. Changes to CONFIG.SYS take " ||,
                   "effect when the computer is restarted.", 711)
call bk_window_set_style body, BK_DT_WORDBREAK, BK_DT_WORDBREAK
call bk_box_pack_start column, body, 414, 190, TRUE, TRUE, 5

buttons = bk_box_new(BOXHORZ, 0)
call bk_box_pack_start column, buttons, 0, 0, TRUE, FALSE, 0
readme = bk_button_new("View ~Read me", 104)
call bk_box_pack_start buttons, readme, 110, 30, FALSE, FALSE, 5
restart = bk_button_new("~Restart", 105)
call bk_box_pack_start buttons, restart, 90, 30, FALSE, FALSE, 5
filler = bk_text_new("", 0)
call bk_box_pack_start buttons, filler, 10, 30, TRUE, FALSE, 0
finish = bk_button_new("~Finish", 101)
call bk_box_pack_start buttons, finish, 90, 30, FALSE, FALSE, 5

call inst_setbutton 104, "readme.cmd"
call inst_setbutton 105, "restart.cmd"
call inst_setbutton 101, "exit"

width = 540
height = 360
call bk_window_set_pos_size frame, (bk_screen_width() - width) % 2, (bk_screen_height() - height) % 2, width, height
call bk_window_show frame
call inst_setwindow frame
if previous <> 0 then call bk_window_destroy previous
return 0
