/* page2.cmd - finished: one button that ends the program. */
parse arg previous

flags = inst_bitor(BK_FCF_TITLEBAR, BK_FCF_SYSMENU, BK_FCF_DLGBORDER, BK_FCF_TASKLIST)
frame = bk_window_new(HWND_DESKTOP, INSTALLER_TITLE, flags)
column = bk_box_new(BOXVERT, 8)
call bk_box_pack_start frame, column, 0, 0, TRUE, TRUE, 0
done = bk_text_new(INSTALLER_APPLICATION "is installed.", 710)
call bk_box_pack_start column, done, 480, 22, TRUE, FALSE, 5
finish = bk_button_new("~Finish", 101)
call bk_box_pack_start column, finish, 90, 30, FALSE, FALSE, 5
call inst_setbutton 101, "exit"
call bk_window_set_pos_size frame, 0, 0, 520, 180
call bk_window_show frame

call inst_setwindow frame
if previous <> 0 then call bk_window_destroy previous
return 0
